/*
 * Builds a project's user interface from templates. It copies two template files from the data
 * folder's Programm folder into the project, adds data property rows for eleven quantities across
 * the given number of chart pages, has the Layoutor design the interface, and then moves eight tab
 * registers into place while showing progress. DesignUserInterface runs these steps in that order,
 * and it stops with false at the first one that fails.
 */
#include "CUserInterfaceDesign.h"

#include "JobUi.h"

#include "CLayoutor_PARAMETERS.h"
#include "Layoutor.h"

#include "platform/AtomicFileBatch.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

#include <array>

namespace {

const char* const kArrangeCaption = "Ordne User Interface - Bitte warten...";

// Each row's ID is firstId plus the page index. With chartCount 3, "Spannung DC" gets the rows
// 401, 402 and 403, while "Monatsertrag WR" gets only 101 and 102.
struct Quantity {
    const char* name;
    const char* group;
    int registerNr;
    int firstId;    // the row of the first chart page
    bool perPage;   // a row for every page; else for pages 2 and up only
};

// In the order in which their rows are inserted.
constexpr std::array<Quantity, 11> kQuantities = {{
    {"#Monatsertrag WR#", "Monatsertrag WR", 60, 101, false},
    {"#Jahresertrag WR#", "Jahresertrag WR", 70, 201, false},
    {"#Gesamtertrag WR#", "Gesamtertrag WR", 80, 301, false},
    {"#Spannung DC#", "Spannung DC", 1000, 401, true},
    {"#Strom DC#", "Strom DC", 1100, 501, true},
    {"#Leistung DC#", "Leistung DC", 1200, 601, true},
    {"#Spannung AC#", "Spannung AC", 1300, 701, true},
    {"#Strom AC#", "Strom AC", 1400, 801, true},
    {"#Leistung AC#", "Leistung AC", 1500, 901, true},
    {"#Temperatur#", "Temperatur", 1600, 1001, true},
    {"#Ertrag#", "Ertrag", 1700, 1101, true},
}};

// progressAfter is the progress value shown once this register has been moved.
struct Move {
    const char* board;
    const char* place;
    int progressAfter;
};

constexpr std::array<Move, 8> kMoves = {{
    {"Spannung DC", "Tageswerte_1", 18},
    {"Strom DC", "Tageswerte_2", 31},
    {"Leistung DC", "Tageswerte_3", 43},
    {"Spannung AC", "Tageswerte_4", 56},
    {"Strom AC", "Tageswerte_5", 68},
    {"Leistung AC", "Tageswerte_6", 81},
    {"Temperatur", "Tageswerte_7", 93},
    {"Ertrag", "Tageswerte_8", 100},
}};

std::string templateError(const std::string& path)
{
    return "Fehler!\n\nDie Vorlage\n\n" + path + "\n\nkann nicht kopiert werden.";
}

// These values are the same for every inserted row. InsertDataProperties sets the name, group,
// register and ID on top of them for each row.
void setFixedFields(CLayoutor_PARAMETERS& row)
{
    row.chKurzbezeichnung = "Tageswerte PV-Anlage";
    row.nAktiv = 1;
    row.nDarstellung = 3;
    row.chParameterart = "Anzeige";
    row.nWertNormiert = 0;
    row.nAbtastrate = 10;
    row.chEinheit = "-";
    row.chAngezeigteEinheit = "-";
    row.nAutomEinheitsanpassung = 0;
    row.nKommastellen = 0;
    row.chSkala = "-";
    row.dStartwert = 0.0;
    row.dWertebereichMin = 0.0;
    row.dGrenzwertMin = 0.0;
    row.dWertebereichMax = 10.0;
    row.dGrenzwertMax = 10.0;
    row.nBereichsanpassung = 0;
    row.chMotormanagement = "X";
    row.chBeschreibung = "-";
}

} // namespace

CUserInterfaceDesign::CUserInterfaceDesign(JobUi& ui, std::string dataFolder, std::string projectPath)
    : m_ui(ui), m_dataFolder(std::move(dataFolder)), m_projectPath(std::move(projectPath))
{
}

// Both templates are read before either project file is replaced, and both are replaced
// together: a template that cannot be copied leaves the project as it was.
bool CUserInterfaceDesign::copyTemplates()
{
    const std::string programm = platform::Paths::join(m_dataFolder, "Programm");
    const std::array<std::pair<std::string, std::string>, 2> copies = {{
        {platform::Paths::join(programm, "UserInterface_org.xml"),
         platform::Paths::join(m_projectPath, "UserInterface_SETTINGS_SINGLE.xml")},
        {platform::Paths::join(programm, "DataProperties_org.csv"),
         platform::Paths::join(m_projectPath, "DataProperties.csv")},
    }};
    platform::AtomicFileBatch batch;
    // The first template that cannot be read or staged is named in the message, and nothing is
    // committed, so both project files stay as they were.
    for (const auto& [from, to] : copies) {
        std::string bytes;
        if (!platform::TextFile::readBytes(from, bytes) || !batch.stage(to, bytes)) {
            m_ui.message(templateError(from));
            return false;
        }
    }
    if (!batch.commit()) {
        // A failed commit always names the first template, whichever file could not be replaced.
        m_ui.message(templateError(copies.front().first));
        return false;
    }
    return true;
}

bool CUserInterfaceDesign::DesignUserInterface(int chartCount)
{
    if (!copyTemplates())
        return false;
    if (!InsertDataProperties(chartCount))
        return false;
    CLayoutor_PARAMETERS design;
    design.nArrangement = 1;
    design.bCreateUserInterface = false;
    // Returns without a message of its own, and before the progress box is shown.
    if (!Layoutor_DesignUserInterface_Auto(&design))
        return false;
    // hideProgress runs whether the arranging succeeded or not. Only this step shows the box, so
    // earlier failures have nothing to hide.
    const bool result = ArrangeTabRegisters();
    m_ui.hideProgress();
    return result;
}

bool CUserInterfaceDesign::InsertDataProperties(int chartCount)
{
    CLayoutor_PARAMETERS row;
    setFixedFields(row);
    for (const Quantity& quantity : kQuantities) {
        row.chName = quantity.name;
        row.chGruppe = quantity.group;
        row.nRegisterNr = quantity.registerNr;
        // With chartCount 1, the quantities that are not per page get no rows. With chartCount 0
        // or less, no quantity gets any rows.
        const int rows = quantity.perPage ? chartCount : chartCount - 1;
        for (int page = 0; page < rows; ++page) {
            row.nParameterID = quantity.firstId + page;
            // Rows already inserted stay when a later insert fails.
            if (!Layoutor_InsertPropertiesDataSet(&row))
                return false;
        }
    }
    return true;
}

bool CUserInterfaceDesign::ArrangeTabRegisters()
{
    m_ui.showProgress(kArrangeCaption);
    // The bar starts at 6 and reaches 100 only after the last move. A failed move leaves it at the
    // last value set.
    m_ui.setProgress(6);
    for (const Move& move : kMoves) {
        if (!Layoutor_MoveTabRegister(move.board, move.place, 0))
            return false;
        m_ui.setProgress(move.progressAfter);
    }
    return true;
}
