// Binding the element list to the models' signals, reconciling the data-properties file and
// the design with what the model offers, and the DataQueue of bound parameters.
#include "CLayoutorApp.h"
#include "CLayoutorMainWnd.h"
#include "CLayoutorMeasureMDI.h"
#include "CLayoutorWizzard.h"
#include "CLayoutor_PARAMETERS.h"
#include "Simgate.h"
#include "platform/MessageService.h"
#include "platform/TextFile.h"
#include "platform/Trace.h"

#include <algorithm>
#include <set>

namespace {

const char* const kKindCaption = "Aktualisiere Parameterart - Bitte warten...";
const char* const kInsertCaption = "Füge neue Parameter ein - Bitte warten...";
const char* const kDeleteCaption = "Lösche alte Parameter - Bitte warten...";
const char* const kKindError = "Fehler beim Update der Parameterart";
const char* const kInsertError = "Fehler beim Einfügen neuer Parameter in die Datei \"Properties.csv\"!";
const char* const kDeleteError = "Fehler beim Löschen alter Parameter in der Datei \"Properties.csv\"!";
const char* const kQueueError = "Fehler beim Aktualisieren der DataQueue!";
const char* const kUpdateDesignError = "Fehler beim Aktualisieren der Datei \"UserInterface_SETTINGS_SINGLE.xml\"!";
const char* const kCreateDesignError = "Fehler beim Erstellen der Datei \"UserInterface_SETTINGS_SINGLE.xml\"!";
const char* const kIdQuestionStart = "\n\nSollen die Parameter mit Parameter-ID\n\n";
const char* const kNewQuestion = "Neue Parameter im Simulationsmodell gefunden!";
const char* const kNewQuestionEnd = "\n\nim User-Interface integriert werden?";
const char* const kOldQuestion = "Alte Parameter im User-Interface gefunden!";
const char* const kOldQuestionEnd = "\n\naus dem User-Interface entfernt werden?";
const char* const kNewGroup = "Neue Parameter";

std::string activatedHint(int nParameterID, std::string_view group)
{
    return "Hinweis!\n\n Der Parameter mit Parameter-ID\n\n\t" + std::to_string(nParameterID)
        + "\n\nwar bereits in der Datei \"Properties.csv\" vorhanden.\nDer Parameter wurde aktiviert und befindet"
          " sich im Board mit folgender Bezeichnung:\n\n\t"
        + std::string(group);
}

bool askYesNo(const std::string& text)
{
    return platform::messageBox(text, CLayoutorApp::instance().AppName(), platform::MessageButtons::YesNo,
                                platform::MessageIcon::Question)
        == platform::IdYes;
}

int progressOf(std::size_t i, std::size_t n)
{
    return n == 0 ? 100 : static_cast<int>(i * 100 / n);
}

} // namespace

std::string CLayoutorMeasureMDI::FormatParameterIds(const std::vector<SctLayoutor_PARAMETERS>& rows)
{
    std::string text;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (k > 0)
            text += k % 11 == 10 ? ",\n" : ", ";
        text += std::to_string(rows[k].nParameterID);
    }
    return text;
}

bool CLayoutorMeasureMDI::InitMdiServer()
{
    CLayoutorApp& app = CLayoutorApp::instance();
    SimgateRows rows = app.ElementList();
    CLayoutor_PARAMETERS record;
    CLayoutor_PARAMETERS::Copy(&record, &app.MainWnd()->ProjectBlock());
    SimgateRows newRows;
    SimgateRows oldRows;
    const int result = Simgate_InitMdiServer(&record, &rows, &newRows, &oldRows);
    // 0: MDI.xml unreadable or nothing to bind; Simgate has said so. Nothing is written then.
    if (result <= 0)
        return false;

    auto& list = app.ElementList();
    list.clear();
    for (const SctLayoutor_PARAMETERS& row : rows)
        app.AppendElement(row);

    if ((result == 3 || result == 4) && !UpdateParameterKinds())
        return false;
    if ((result == 2 || result == 4) && !ReconcileModelParameters(newRows, oldRows))
        return false;
    BuildDataQueue(newRows, oldRows);
    return SetStartValues();
}

// The data-properties rows take over the kinds that the model decided.
bool CLayoutorMeasureMDI::UpdateParameterKinds()
{
    CLayoutorApp& app = CLayoutorApp::instance();
    layoutor::CDataPropertiesFile& file = app.DataPropertiesFile();
    CLayoutorSpy::Pause pause(app.Spy());
    app.BeginProgress(kKindCaption);
    const auto list = app.ElementList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const SctLayoutor_PARAMETERS& entry = list[i];
        if (entry.nParameterID <= 0)
            continue;
        app.SetProgress(progressOf(i, list.size()));
        CLayoutor_PARAMETERS row;
        if (!file.ReadDataSet(true, true, &row, entry.nParameterID, 0))
            continue;
        if (row.chParameterart.view() == entry.chParameterart.view())
            continue;
        row.chParameterart = entry.chParameterart.view();
        if (!file.WriteDataSet(true, &row, entry.nParameterID, 0)) {
            app.EndProgress();
            app.ShowMessage(kKindError);
            return false;
        }
    }
    app.EndProgress();
    return true;
}

bool CLayoutorMeasureMDI::ReconcileModelParameters(const SimgateRows& newRows, const SimgateRows& oldRows)
{
    bool changed = false;
    if (!newRows.empty()
        && askYesNo(kNewQuestion + std::string(kIdQuestionStart) + FormatParameterIds(newRows) + kNewQuestionEnd)) {
        changed = true;
        if (!insertNewParameters(newRows))
            return false;
    }
    if (!oldRows.empty()
        && askYesNo(kOldQuestion + std::string(kIdQuestionStart) + FormatParameterIds(oldRows) + kOldQuestionEnd)) {
        changed = true;
        if (!removeOldParameters(oldRows))
            return false;
    }
    if (!changed)
        return true;

    CLayoutorApp& app = CLayoutorApp::instance();
    CLayoutor_PARAMETERS first;
    const bool heldDesign = app.UserInterfaceFile().CountSingleElements() > 0
        && app.UserInterfaceFile().ReadWriteSingleFile(true, true, &first, false, "", 1)
        && first.chObjektID.view() != "NULL";
    return regenerateDesign(heldDesign) && rebindElementList();
}

// Each Parameter-ID once: a model with two signals of one id gives two new rows.
bool CLayoutorMeasureMDI::insertNewParameters(const SimgateRows& newRows)
{
    CLayoutorApp& app = CLayoutorApp::instance();
    layoutor::CDataPropertiesFile& file = app.DataPropertiesFile();
    CLayoutorSpy::Pause pause(app.Spy());
    app.BeginProgress(kInsertCaption);
    std::set<int> handled;
    for (std::size_t i = 0; i < newRows.size(); ++i) {
        const SctLayoutor_PARAMETERS& newRow = newRows[i];
        app.SetProgress(progressOf(i, newRows.size()));
        if (handled.insert(newRow.nParameterID).second) {
            CLayoutor_PARAMETERS existing;
            if (file.ReadDataSet(true, true, &existing, newRow.nParameterID, 0)) {
                existing.nAktiv = 1;
                if (!file.WriteDataSet(true, &existing, newRow.nParameterID, 0)) {
                    app.EndProgress();
                    app.ShowMessage(kInsertError);
                    return false;
                }
                app.ShowMessage(activatedHint(newRow.nParameterID, existing.chGruppe.view()));
            } else if (!AddModelParameterRow(newRow)) {
                app.EndProgress();
                app.ShowMessage(kInsertError);
                return false;
            }
        }
        app.AppendElement(newRow);
    }
    app.EndProgress();
    return true;
}

// Rows the design added for the model go; any other row is set inactive. Each Parameter-ID
// once: two unbound panels of one parameter give two old rows.
bool CLayoutorMeasureMDI::removeOldParameters(const SimgateRows& oldRows)
{
    CLayoutorApp& app = CLayoutorApp::instance();
    layoutor::CDataPropertiesFile& file = app.DataPropertiesFile();
    CLayoutorSpy::Pause pause(app.Spy());
    app.BeginProgress(kDeleteCaption);
    std::set<int> handled;
    for (std::size_t i = 0; i < oldRows.size(); ++i) {
        const int id = oldRows[i].nParameterID;
        app.SetProgress(progressOf(i, oldRows.size()));
        if (!handled.insert(id).second)
            continue;
        CLayoutor_PARAMETERS existing;
        bool ok = file.ReadDataSet(true, true, &existing, id, 0);
        if (ok && existing.chGruppe.view() != kNewGroup) {
            existing.nAktiv = 0;
            ok = file.WriteDataSet(true, &existing, id, 0);
        } else if (ok) {
            ok = file.DeleteDataSet(true, id, 0);
        }
        if (!ok) {
            app.EndProgress();
            app.ShowMessage(kDeleteError);
            return false;
        }
    }
    app.EndProgress();
    return true;
}

bool CLayoutorMeasureMDI::AddModelParameterRow(const SctLayoutor_PARAMETERS& newRow)
{
    CLayoutor_PARAMETERS record;
    record.nParameterID = newRow.nParameterID;
    record.chParameterart = newRow.chParameterart.view();
    record.chName = newRow.chName.view();
    record.chKurzbezeichnung = newRow.chKurzbezeichnung.view();
    record.nAktiv = 1;
    record.chGruppe = kNewGroup;
    record.nRegisterNr = 998877;
    record.nDarstellung = 1;
    record.nWertNormiert = 0;
    record.nAbtastrate = 100;
    record.chEinheit = "V";
    record.chAngezeigteEinheit = "V";
    record.nAutomEinheitsanpassung = 1;
    record.nKommastellen = 2;
    record.chSkala = "Skala";
    record.dStartwert = 0.0;
    record.dWertebereichMin = -1000.0;
    record.dWertebereichMax = 1000.0;
    record.dGrenzwertMin = -900.0;
    record.dGrenzwertMax = 900.0;
    record.nBereichsanpassung = 1;
    record.chMotormanagement = "MM";
    record.chBeschreibung = "Neuer Parameter im Simulationsmodell";
    // A default row in Parameter-ID order, then the record's fields: one rewrite.
    return CLayoutorApp::instance().DataPropertiesFile().InsertPropertiesDataSet(&record);
}

// A full design of 8 elements per page; the next update of the design compares against the
// data properties it was made from, as after every automatic design.
bool CLayoutorMeasureMDI::regenerateDesign(bool heldDesign)
{
    CLayoutorApp& app = CLayoutorApp::instance();
    CLayoutorWizzard wizard;
    if (!wizard.GenerateDesign()) {
        app.ShowMessage(heldDesign ? kUpdateDesignError : kCreateDesignError);
        return false;
    }
    const std::string folder = app.Locations().ProjectFolder();
    if (!platform::TextFile::copyFile(folder + "DataProperties.csv", folder + "DataProperties.old"))
        PLATFORM_TRACE("Layoutor: DataProperties.old nicht geschrieben\n");
    return true;
}

// The element list of the new design keeps the bindings: every parameter takes the signal of
// the first entry of the same Parameter-ID before. Boards and pages need none; a parameter
// without one stays unbound.
bool CLayoutorMeasureMDI::rebindElementList()
{
    CLayoutorApp& app = CLayoutorApp::instance();
    const std::vector<SctLayoutor_PARAMETERS> kept = app.ElementList();
    if (!app.InitProject()) {
        app.ShowMessage(kQueueError);
        return false;
    }
    for (SctLayoutor_PARAMETERS& entry : app.ElementList()) {
        if (entry.nParameterID <= 0)
            continue;
        const auto partner = std::find_if(kept.begin(), kept.end(), [&entry](const SctLayoutor_PARAMETERS& e) {
            return e.nParameterID == entry.nParameterID;
        });
        if (partner != kept.end())
            entry.nSignalID = partner->nSignalID;
    }
    return true;
}

void CLayoutorMeasureMDI::BuildDataQueue(const SimgateRows& newRows, const SimgateRows& oldRows)
{
    m_DataQueue.clear();
    for (const SctLayoutor_PARAMETERS& entry : CLayoutorApp::instance().ElementList()) {
        const bool old = std::any_of(oldRows.begin(), oldRows.end(), [&entry](const SctLayoutor_PARAMETERS& row) {
            return row.nParameterID == entry.nParameterID;
        });
        if (!old)
            m_DataQueue.push_back(entry);
    }
    m_DataQueue.insert(m_DataQueue.end(), newRows.begin(), newRows.end());
}
