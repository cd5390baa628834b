/*
 * Builds and edits the user-interface design, a single document of boards, register pages and
 * elements, from the data-properties rows. GenerateDesign loads a template, groups the active rows
 * by register number into pages and turns a page with more parameters than fit into a board of
 * numbered sub-pages. UpdateDesign compares the current rows with DataProperties.old and deletes,
 * moves or places only the parameters that changed. MoveTabRegister puts one register page in the
 * place of another. Each public step edits an in-memory document and saves it only when every step
 * succeeded. Meanwhile the window hook is paused and a progress window or wait cursor is shown
 * through GuiBridge.
 */
#include "CLayoutorWizzard.h"

#include "CKel_Cursor1.h"
#include "CLayoutorApp.h"
#include "CLayoutorBreakDlg.h"
#include "CLayoutorMainWnd.h"
#include "ObjektId.h"

#include "platform/GuiBridge.h"
#include "platform/MessageService.h"
#include "platform/TextFile.h"
#include "platform/Trace.h"
#include "platform/WholeFile.h"

#include <algorithm>
#include <set>

using layoutor::ObjektId;
using layoutor::UserInterfaceDocument;
using platform::GuiBridge;

namespace {

const char* const kNoProject = "Fehler!\n\nKein gültiges Projekt geladen oder Projektdateien sind unvollständig.";
const char* const kOpenError = "Fehler beim Öffnen der User-Interface-Datei!";
const char* const kDesignExists = "Das Design des User Interface für dieses Projekt ist bereits definiert!\n"
                                  "Sollen alle Festlegungen gelöscht und neu generiert werden?";
const char* const kRegenerate = "Alle User-Interface-Festlegungen werden gelöscht und neu generiert.";
const char* const kUpdate = "Die User-Interface-Festlegungen werden aktualisiert.";
const char* const kDesignCaption = "Auto-Design - Bitte warten...";
const char* const kCreateError = "Fehler beim Erstellen der Datei \"UserInterface_SETTINGS_SINGLE.xml\"!";
const char* const kUpdateError = "Fehler beim Aktualisieren der Datei \"UserInterface_SETTINGS_SINGLE.xml\"!";
const char* const kOldCopyError = "Fehler beim Kopieren der Datei \"DataProperties.csv\" nach \"DataProperties.old\"!";
const char* const kNewTabError = "Fehler bei der Erstellung eines neuen Tab-Registers!";
const char* const kTemplateName = "UserInterface_org.xml";
// Element types written into the document and matched when it is searched; parameter elements are
// PLOTWERK or DIALDECK by elementType.
const char* const kRegister = "TAFELIX_REGISTER";
const char* const kBoard = "TAFELIX";

// Shown when rows of one register number carry different group names; the design is then not
// generated.
std::string groupConflict(int registerNr)
{
    return "Fehler!\n\nIn der Datei >DataProperties.csv< dieses Projektes sind für RegisterNr. "
        + std::to_string(registerNr)
        + "\nunterschiedliche Gruppennamen definiert.\n\nBitte korrigieren Sie die Datei >DataProperties.csv<.";
}

std::string templateError(const std::string& path)
{
    return "Fehler!\n\nDie Vorlage\n\n" + path + "\n\nkann nicht kopiert werden.";
}

// Appends "_" and the number: numbered("1.2", 3) gives "1.2_3", the id of slot 3 under place 1.2.
std::string numbered(std::string_view text, int number)
{
    return std::string(text) + "_" + std::to_string(number);
}

// Only a regular file: a FIFO in its place would block the caller.
bool readable(const std::string& path)
{
    return !path.empty() && platform::WholeFile::canRead(path);
}

CLayoutorApp& app()
{
    return CLayoutorApp::instance();
}

void showMessage(const std::string& text)
{
    app().ShowMessage(text);
}

bool ask(const char* text)
{
    return platform::messageBox(text, app().AppName(), platform::MessageButtons::YesNo,
                                platform::MessageIcon::Question)
        == platform::IdYes;
}

// The window hook switched off for the lifetime, then back as it was; on the GUI thread.
class HookPause {
public:
    // The hook state is read before switching it off, so the destructor restores exactly what it
    // found.
    HookPause() : m_bWasOn(GuiBridge::call([] { return app().Spy().IsOn(); }))
    {
        GuiBridge::run([] { app().Spy().SetHookState(false); });
    }
    ~HookPause()
    {
        const bool wasOn = m_bWasOn;
        GuiBridge::run([wasOn] { app().Spy().SetHookState(wasOn); });
    }
    HookPause(const HookPause&) = delete;
    HookPause& operator=(const HookPause&) = delete;

private:
    bool m_bWasOn;
};

// Layoutor's progress window with its caption and the wait cursor for the lifetime.
class ProgressDisplay {
public:
    explicit ProgressDisplay(const std::string& caption)
    {
        GuiBridge::run([&caption] { app().BeginProgress(caption); });
    }
    ~ProgressDisplay()
    {
        GuiBridge::run([] { app().EndProgress(); });
    }
    ProgressDisplay(const ProgressDisplay&) = delete;
    ProgressDisplay& operator=(const ProgressDisplay&) = delete;
};

// The wait cursor for the lifetime.
class WaitCursor {
public:
    WaitCursor()
    {
        GuiBridge::run([] {
            // Without a cursor object neither the push nor the matching pop happens.
            if (app().Cursor())
                app().Cursor()->PushWait();
        });
    }
    ~WaitCursor()
    {
        GuiBridge::run([] {
            if (app().Cursor())
                app().Cursor()->PopWait();
        });
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

bool isType(const CLayoutor_PARAMETERS& record, const char* type)
{
    return record.chType.view() == type;
}

} // namespace

CLayoutorWizzard::CLayoutorWizzard() = default;

void CLayoutorWizzard::SetElementsPerPage(int nArrangement)
{
    // A count outside 1 to kMaxElementsPerPage is ignored and the previous count stays.
    if (nArrangement >= 1 && nArrangement <= kMaxElementsPerPage)
        m_nElementsPerPage = nArrangement;
}

void CLayoutorWizzard::setProgress(int percent)
{
    // Only a change costs a call on the GUI thread.
    if (percent == m_nProgress)
        return;
    // The last value sent is remembered, so repeated calls with the same percentage reach the GUI
    // only once.
    m_nProgress = percent;
    GuiBridge::run([percent] { app().SetProgress(percent); });
}

const char* CLayoutorWizzard::elementType(int nDarstellung)
{
    // Darstellung 3 becomes a chart element; any other value becomes a panel element.
    return nDarstellung == 3 ? "PLOTWERK" : "DIALDECK";
}

// ----- the design as a whole -----

bool CLayoutorWizzard::DesignUserInterface(const CLayoutor_PARAMETERS* p)
{
    if (!p)
        return false;
    // The project state is read on the GUI thread, since the main window belongs to it.
    const bool loaded = GuiBridge::call([] {
        const CLayoutorMainWnd* wnd = app().MainWnd();
        return wnd && wnd->ProjectLoaded();
    });
    if (!loaded) {
        showMessage(kNoProject);
        return false;
    }
    GuiBridge::run([] { app().MainWnd()->DestroyAllWindows(); });
    CLayoutorBreakDlg::Run();

    layoutor::CUserInterfaceFile& file = app().UserInterfaceFile();
    UserInterfaceDocument current(file.MessageShower());
    // The design's own message for a file it cannot read, in place of the file layer's.
    if (!file.SetActiveFile("SINGLE") || !readable(file.GetActiveFilePath())) {
        showMessage(kOpenError);
        return false;
    }
    if (!file.LoadSingleDocument(current)) {
        showMessage(kOpenError);
        return false;
    }
    CLayoutor_PARAMETERS first;
    if (current.Count() < 1 || !current.ReadAt(0, first)) {
        showMessage(kOpenError);
        return false;
    }
    // A first Objekt-ID of "NULL" marks a file without a design; no question is asked then and a
    // full design is generated.
    const bool hasDesign = first.chObjektID.view() != "NULL";
    bool update = false;
    if (hasDesign && !p->bNoQuery) {
        // Yes to the first question and then Yes to its confirmation regenerates; No and then Yes
        // to the second question updates. A No to either confirmation returns false with the file
        // unchanged.
        if (ask(kDesignExists)) {
            if (!ask(kRegenerate))
                return false;
        } else {
            if (!ask(kUpdate))
                return false;
            update = true;
        }
    }
    const bool result = update ? UpdateDesign() : GenerateDesign();
    if (!result)
        return false;

    // The next update compares against the state this design was made from.
    const std::string folder = app().Locations().ProjectFolder();
    // The copy is the base the next UpdateDesign compares with, so a failure here ends the whole
    // step with false even though the design is already saved.
    if (!platform::TextFile::copyFile(folder + "DataProperties.csv", folder + "DataProperties.old")) {
        showMessage(kOldCopyError);
        return false;
    }
    // The user interface is built again only when InitProject succeeds.
    if (p->bCreateUserInterface) {
        GuiBridge::run([] {
            if (app().InitProject())
                app().MainWnd()->CreateUserInterface(nullptr);
        });
    }
    return true;
}

bool CLayoutorWizzard::readRows(layoutor::CDataPropertiesFile& file, std::vector<SctRegisterInfo>& rows) const
{
    std::vector<SctLayoutor_PARAMETERS> records;
    if (!file.ReadAllDataSets(records))
        return false;
    // Rows the host inserted are made durable before a design is built on them.
    file.SyncFile();
    rows.clear();
    rows.reserve(records.size());
    for (const SctLayoutor_PARAMETERS& record : records) {
        // Only the five fields the design needs are kept per row.
        SctRegisterInfo row;
        row.nParameterID = record.nParameterID;
        row.nAktiv = record.nAktiv;
        row.chGruppe = record.chGruppe.view();
        row.nRegisterNr = record.nRegisterNr;
        row.nDarstellung = record.nDarstellung;
        rows.push_back(row);
    }
    return true;
}

// ----- generation -----

bool CLayoutorWizzard::GenerateDesign()
{
    // The guards are destroyed in reverse order: the progress window closes first, then the hook
    // comes back on and places the windows once if a resize came meanwhile.
    HookPause pause;
    ProgressDisplay progress(kDesignCaption);

    // The template is the document the design is written into; the project's file is
    // replaced only by the finished design.
    const std::string templatePath = app().Locations().SettingsFolder() + kTemplateName;
    layoutor::CUserInterfaceFile& file = app().UserInterfaceFile();
    UserInterfaceDocument doc(file.MessageShower());
    if (!readable(templatePath)) {
        showMessage(templateError(templatePath));
        return false;
    }
    if (!doc.Load(templatePath)) {
        ShowXmlParseError(doc.Xml());
        return false;
    }
    std::vector<SctRegisterInfo> rows;
    if (!readRows(app().DataPropertiesFile(), rows))
        return false;
    // Progress: 5 after reading the rows, 10 after collecting the registers, 10 to 100 while the
    // design is written.
    setProgress(5);
    std::vector<Register> registers;
    if (!collectRegisters(rows, registers))
        return false;
    setProgress(10);
    if (!writeGeneratedDesign(doc, rows, registers)) {
        // When the document layer has already shown its own message, no second message is added.
        if (!doc.MessageShown())
            showMessage(kCreateError);
        return false;
    }
    if (!file.SaveSingleDocument(doc)) {
        showMessage(kCreateError);
        return false;
    }
    setProgress(100);
    return true;
}

// The registers in ascending order that hold an active row, each with its one group name.
bool CLayoutorWizzard::collectRegisters(const std::vector<SctRegisterInfo>& rows,
                                        std::vector<Register>& registers) const
{
    // The set yields each register number once, in ascending order, which gives the page order.
    std::set<int> numbers;
    for (const SctRegisterInfo& row : rows)
        numbers.insert(row.nRegisterNr);
    for (const int number : numbers) {
        const SctRegisterInfo* first = nullptr;
        bool active = false;
        for (const SctRegisterInfo& row : rows) {
            if (row.nRegisterNr != number)
                continue;
            if (!first)
                first = &row;
            // Every row of a register, active or not, must carry the first row's group name; one
            // difference stops the generation before anything is written.
            if (row.chGruppe.view() != first->chGruppe.view()) {
                showMessage(groupConflict(number));
                return false;
            }
            active = active || row.nAktiv != 0;
            PLATFORM_TRACE("Gelöschtes Register: %d\n", number);
        }
        // A register whose rows are all inactive gets no page.
        if (active)
            registers.push_back({number, first->chGruppe.str()});
    }
    return true;
}

bool CLayoutorWizzard::writeElement(UserInterfaceDocument& doc, std::string_view objektId, const char* type,
                                    std::string_view name, int nParameterID, int nArrangement,
                                    int nGraficElementNo)
{
    CLayoutor_PARAMETERS record;
    record.chType = type;
    // An empty name leaves the record's default name in place.
    if (!name.empty())
        record.chName = name;
    record.nParameterID = nParameterID;
    record.nArrangement = nArrangement;
    record.nGraficElementNo = nGraficElementNo;
    return doc.InsertAndWrite(record, objektId);
}

bool CLayoutorWizzard::writeParameter(UserInterfaceDocument& doc, std::string_view objektId,
                                      const SctRegisterInfo& row, int nArrangement, int nGraficElementNo)
{
    return writeElement(doc, objektId, elementType(row.nDarstellung), {}, row.nParameterID, nArrangement,
                        nGraficElementNo);
}

bool CLayoutorWizzard::writeGeneratedDesign(UserInterfaceDocument& doc, const std::vector<SctRegisterInfo>& rows,
                                            const std::vector<Register>& registers)
{
    // Root board "1"; the loop below gives it pages 1_1 to 1_k, one per register, titled with the
    // register's group.
    if (!writeElement(doc, "1", kBoard, {}, 0, 1, 1))
        return false;
    const int k = static_cast<int>(registers.size());
    for (int u = 1; u <= k; ++u) {
        if (!writeElement(doc, numbered("1", u), kRegister, registers[u - 1].chGruppe, 0, 1, 1))
            return false;
        // The page titles take progress from 10 to 15: with k = 4 and u = 2, 10 + 10 / 4 gives 12.
        // With k = 0 neither loop runs, so nothing is divided by zero.
        setProgress(10 + 5 * u / k);
    }
    const int e = m_nElementsPerPage;
    for (int u = 1; u <= k; ++u) {
        const Register& reg = registers[u - 1];
        std::vector<const SctRegisterInfo*> params;
        for (const SctRegisterInfo& row : rows) {
            if (row.nRegisterNr == reg.nRegisterNr && row.nAktiv != 0)
                params.push_back(&row);
        }
        const int c = static_cast<int>(params.size());
        const std::string page = "1." + std::to_string(u);
        // At most e active parameters go straight onto page 1.u as slots 1.u_1 to 1.u_c, each with
        // arrangement e.
        if (c <= e) {
            for (int i = 1; i <= c; ++i) {
                if (!writeParameter(doc, numbered(page, i), *params[i - 1], e, i))
                    return false;
            }
        } else {
            // More than e parameters: page 1.u holds a board 1.u_1 with sub-pages 1.u.1_g titled
            // group_g.
            if (!writeElement(doc, page + "_1", kBoard, {}, 0, 1, 1))
                return false;
            // Rounded-up division: c = 19 and e = 8 give 26 / 8 = 3 sub-pages, holding 8, 8 and 3
            // parameters in slots 1.u.1.g_i.
            const int pages = (c + e - 1) / e;
            for (int g = 1; g <= pages; ++g) {
                if (!writeElement(doc, numbered(page + ".1", g), kRegister, numbered(reg.chGruppe, g), 0, 1, 1))
                    return false;
                const std::string subPage = page + ".1." + std::to_string(g);
                for (int i = 1; i <= e && (g - 1) * e + i <= c; ++i) {
                    if (!writeParameter(doc, numbered(subPage, i), *params[(g - 1) * e + i - 1], e, i))
                        return false;
                }
            }
        }
        // Each register moves progress on, from 15 up to exactly 100 when u reaches k.
        setProgress(15 + 85 * u / k);
    }
    return true;
}

// ----- update -----

bool CLayoutorWizzard::UpdateDesign()
{
    HookPause pause;
    ProgressDisplay progress(kDesignCaption);

    std::vector<SctRegisterInfo> current;
    std::vector<SctRegisterInfo> old;
    if (!readRows(app().DataPropertiesFile(), current))
        return false;
    setProgress(10);
    // The old rows are read through a separate file object that points at the same project
    // locations but at the file DataProperties.old.
    layoutor::CDataPropertiesFile oldFile;
    oldFile.SetLocations(&app().Locations());
    oldFile.SetFileName("DataProperties.old");
    if (!readRows(oldFile, old))
        return false;
    setProgress(20);

    layoutor::CUserInterfaceFile& file = app().UserInterfaceFile();
    UserInterfaceDocument doc(file.MessageShower());
    if (!file.LoadSingleDocument(doc))
        return false;
    if (!applyUpdate(doc, current, old)) {
        if (!doc.MessageShown())
            showMessage(kUpdateError);
        return false;
    }
    if (!file.SaveSingleDocument(doc)) {
        showMessage(kUpdateError);
        return false;
    }
    setProgress(100);
    return true;
}

bool CLayoutorWizzard::applyUpdate(UserInterfaceDocument& doc, const std::vector<SctRegisterInfo>& current,
                                   const std::vector<SctRegisterInfo>& old)
{
    // Finds the first row of the id whose nAktiv is exactly 1; any other value counts as inactive.
    const auto activeIn = [](const std::vector<SctRegisterInfo>& rows, int id) -> const SctRegisterInfo* {
        for (const SctRegisterInfo& row : rows) {
            if (row.nParameterID == id && row.nAktiv == 1)
                return &row;
        }
        return nullptr;
    };
    std::vector<SctRegisterInfo> added;
    std::vector<SctRegisterInfo> moved;
    std::vector<int> removed;
    for (const SctRegisterInfo& row : current) {
        // Each current row is sorted into one of three cases. Active before and now but under
        // another group is moved, and keeps the old group. Active now but not before is added.
        // Anything else is left alone, and an inactive current row is never added or moved.
        const SctRegisterInfo* before = row.nAktiv == 1 ? activeIn(old, row.nParameterID) : nullptr;
        if (before && before->chGruppe.view() != row.chGruppe.view()) {
            SctRegisterInfo change = row;
            change.chGruppeAlt = before->chGruppe.view();
            moved.push_back(change);
        } else if (!before && row.nAktiv == 1) {
            added.push_back(row);
        }
    }
    setProgress(30);
    for (const SctRegisterInfo& row : old) {
        // Ids active before and no longer active now; their elements are deleted wherever they
        // appear.
        if (row.nAktiv == 1 && !activeIn(current, row.nParameterID))
            removed.push_back(row.nParameterID);
    }
    setProgress(40);

    // The ids are taken once before any deletion; deleteWhere skips ids that are gone already.
    std::vector<std::string> all;
    for (std::size_t i = 0; i < doc.Size(); ++i)
        all.push_back(doc.IdAt(i));
    for (const int id : removed) {
        if (!deleteWhere(doc, all, id))
            return false;
    }
    setProgress(45);
    // A moved parameter is deleted only from the subtrees of register pages titled with its old
    // group; placement below then puts it under the new group.
    for (const SctRegisterInfo& change : moved) {
        for (std::size_t i = 0; i < doc.Size(); ++i) {
            CLayoutor_PARAMETERS page;
            if (!doc.ReadAt(i, page))
                return false;
            if (isType(page, kRegister) && page.chName.view() == change.chGruppeAlt.view()
                && !deleteWhere(doc, doc.SubtreeIds(doc.IdAt(i)), change.nParameterID))
                return false;
        }
    }
    setProgress(50);
    // Added parameters are placed first, then moved ones, both by placeParameter's rules.
    if (!CreateTabRegister(doc, added))
        return false;
    setProgress(60);
    if (!CreateTabRegister(doc, moved))
        return false;
    setProgress(70);
    return removeEmptyBoards(doc);
}

// Deletes those of the elements that show the parameter.
bool CLayoutorWizzard::deleteWhere(UserInterfaceDocument& doc, const std::vector<std::string>& ids, int nParameterID)
{
    for (const std::string& id : ids) {
        CLayoutor_PARAMETERS record;
        if (!doc.Read(id, record))
            continue;  // gone already
        if (record.nParameterID == nParameterID && !doc.Delete(id))
            return false;
    }
    return true;
}

bool CLayoutorWizzard::removeEmptyBoards(UserInterfaceDocument& doc)
{
    std::vector<std::string> boards;
    for (std::size_t i = 0; i < doc.Size(); ++i) {
        CLayoutor_PARAMETERS record;
        if (!doc.ReadAt(i, record))
            return false;
        if (isType(record, kRegister) || isType(record, kBoard))
            boards.push_back(doc.IdAt(i));
    }
    // Walked from the last collected element to the first, each checked for a subtree only when it
    // is reached, so a deletion late in the list can leave an earlier board empty in time for its
    // own check.
    for (auto it = boards.rbegin(); it != boards.rend(); ++it) {
        if (!doc.HasSubtree(*it) && !doc.Delete(*it))
            return false;
    }
    setProgress(90);
    return true;
}

bool CLayoutorWizzard::CreateTabRegister(UserInterfaceDocument& doc, const std::vector<SctRegisterInfo>& list)
{
    for (const SctRegisterInfo& entry : list) {
        if (!placeParameter(doc, entry))
            return false;
    }
    return true;
}

// The group's page: the first register page titled with the group.
std::string CLayoutorWizzard::findPage(const UserInterfaceDocument& doc, std::string_view title)
{
    for (std::size_t i = 0; i < doc.Size(); ++i) {
        if (doc.TypeAt(i) == kRegister && doc.NameAt(i) == title)
            return doc.IdAt(i);
    }
    // An empty id means no page has that title; placeParameter then adds a new register page.
    return std::string();
}

// Walks the slots place_1, place_2, ...: an existing slot tells the page's arrangement; the
// first missing one is free while no arrangement is known or the arrangement reaches it.
// False when the page is full; arrangement then holds the page's.
bool CLayoutorWizzard::freeSlotOf(const UserInterfaceDocument& doc, const std::string& place, int& arrangement,
                                  Slot& slot) const
{
    arrangement = 0;
    // The arrangement of the last existing slot decides. Slots place_1 to place_3 with arrangement
    // 8 leave m = 4 free with arrangement 8, while arrangement 3 makes m = 4 full. An empty page
    // takes slot 1 with m_nElementsPerPage.
    for (int m = 1;; ++m) {
        const std::string id = numbered(place, m);
        CLayoutor_PARAMETERS record;
        if (doc.Read(id, record)) {
            arrangement = record.nArrangement;
            continue;
        }
        if (arrangement >= 1 && arrangement < m)
            return false;
        slot = {id, arrangement >= 1 ? arrangement : m_nElementsPerPage, m};
        return true;
    }
}

bool CLayoutorWizzard::placeParameter(UserInterfaceDocument& doc, const SctRegisterInfo& entry)
{
    const std::string pageId = findPage(doc, entry.chGruppe.view());
    if (pageId.empty())
        return addRegisterPage(doc, entry);
    // Objekt-ID prefix of the page's children, used to probe its slots and sub-pages.
    const std::string q = ObjektId::Place(pageId);

    // The page's sub-pages q.1_l, when it has become a board.
    const int count = doc.Count();
    bool subPages = false;
    int firstFree = 0;
    int fullArrangement = m_nElementsPerPage;
    // Sub-pages q.1_1 to q.1_count are probed. The first missing number is kept for a new
    // sub-page, and the arrangement of the last full sub-page found is kept for its first slot.
    for (int l = 1; l <= count; ++l) {
        CLayoutor_PARAMETERS sub;
        if (!doc.Read(numbered(q + ".1", l), sub)) {
            if (firstFree == 0)
                firstFree = l;
            continue;
        }
        if (!isType(sub, kRegister))
            continue;
        subPages = true;
        int arrangement = 0;
        Slot slot;
        if (freeSlotOf(doc, q + ".1." + std::to_string(l), arrangement, slot))
            return writeParameter(doc, slot.objektId, entry, slot.nArrangement, slot.nGraficElementNo);
        if (arrangement >= 1)
            fullArrangement = arrangement;
    }
    if (subPages) {
        // With no free sub-page number a message is shown, but true lets the update go on with the
        // next parameter.
        if (firstFree == 0) {
            showMessage(kNewTabError);
            return true;  // the parameter stays unplaced
        }
        // A new sub-page titled group_n for the first free number n, with the parameter in its
        // first slot.
        return writeElement(doc, numbered(q + ".1", firstFree), kRegister, numbered(entry.chGruppe.view(), firstFree),
                            0, 1, 1)
            && writeParameter(doc, q + ".1." + std::to_string(firstFree) + "_1", entry, fullArrangement, 1);
    }
    int arrangement = 0;
    Slot slot;
    if (freeSlotOf(doc, q, arrangement, slot))
        return writeParameter(doc, slot.objektId, entry, slot.nArrangement, slot.nGraficElementNo);
    // A full page without sub-pages is split into a board.
    return turnPageIntoBoard(doc, pageId, q, entry);
}

// A new register page after the highest page 1_k of the root board, with the parameter on it.
bool CLayoutorWizzard::addRegisterPage(UserInterfaceDocument& doc, const SctRegisterInfo& entry)
{
    long highest = 0;
    for (std::size_t i = 0; i < doc.Size(); ++i) {
        const ObjektId::Key key = ObjektId::MakeKey(doc.IdAt(i));
        // Only ids with the single place number 1 count. The new page takes the highest such
        // register number plus one, so pages 1_1 to 1_3 give 1_4.
        if (!key.valid || !key.hasPlace || key.place.size() != 1 || key.place.front() != 1)
            continue;
        CLayoutor_PARAMETERS record;
        if (doc.ReadAt(i, record) && isType(record, kRegister))
            highest = std::max(highest, key.n);
    }
    const int k = static_cast<int>(highest) + 1;
    return writeElement(doc, numbered("1", k), kRegister, entry.chGruppe.view(), 0, 1, 1)
        && writeParameter(doc, "1." + std::to_string(k) + "_1", entry, m_nElementsPerPage, 1);
}

// A full page becomes a board: its elements move to the board's first page with their
// numbers and fields kept, and the parameter opens the second page.
bool CLayoutorWizzard::turnPageIntoBoard(UserInterfaceDocument& doc, const std::string& pageId,
                                         const std::string& place, const SctRegisterInfo& entry)
{
    const std::string firstPage = place + ".1_1";
    // Each element under the page is renamed from the page's subtree into place.1_1's subtree. A
    // failed rebase or rename returns false, and the caller then saves nothing.
    for (const std::string& id : doc.SubtreeIds(pageId)) {
        std::string newId;
        if (!ObjektId::Rebase(id, pageId, firstPage, newId) || !doc.Rename(id, newId))
            return false;
    }
    const std::string group = entry.chGruppe.str();
    // The page becomes the parent of a board place_1 with two sub-pages: group_1 holds the
    // elements moved above and group_2 starts with the new parameter.
    return writeElement(doc, place + "_1", kBoard, {}, 0, 1, 1)
        && writeElement(doc, place + ".1_1", kRegister, numbered(group, 1), 0, 1, 1)
        && writeElement(doc, place + ".1_2", kRegister, numbered(group, 2), 0, 1, 1)
        && writeParameter(doc, place + ".1.2_1", entry, m_nElementsPerPage, 1);
}

// ----- moving a register page -----

bool CLayoutorWizzard::MoveTabRegister(std::string_view chID_TabToMove, std::string_view chID_TabNewPosition, int)
{
    HookPause pause;
    WaitCursor wait;
    layoutor::CUserInterfaceFile& file = app().UserInterfaceFile();
    UserInterfaceDocument doc(file.MessageShower());
    if (!file.LoadSingleDocument(doc))
        return false;
    if (!moveTabRegister(doc, chID_TabToMove, chID_TabNewPosition))
        return false;
    if (!file.SaveSingleDocument(doc)) {
        showMessage(kUpdateError);
        return false;
    }
    return true;
}

bool CLayoutorWizzard::moveTabRegister(UserInterfaceDocument& doc, std::string_view toMove,
                                       std::string_view newPosition)
{
    std::string source;
    std::string target;
    // For each title the first register page found wins; the scan stops once both pages are found.
    for (std::size_t i = 0; i < doc.Size() && (source.empty() || target.empty()); ++i) {
        if (doc.TypeAt(i) != kRegister)
            continue;
        const std::string title = doc.NameAt(i);
        if (source.empty() && title == toMove)
            source = doc.IdAt(i);
        if (target.empty() && title == newPosition)
            target = doc.IdAt(i);
    }
    // Both pages must be known and apart: one page cannot move onto itself or into its own tree.
    if (source.empty() || target.empty() || source == target || ObjektId::IsInSubtree(target, source)
        || ObjektId::IsInSubtree(source, target))
        return false;

    // The target page and everything under it are deleted, so the source and its subtree can take
    // over the target's Objekt-IDs.
    for (const std::string& id : doc.SubtreeIds(target)) {
        if (!doc.Delete(id))
            return false;
    }
    if (!doc.Delete(target))
        return false;
    // The source's children are listed before the source moves, so each one is still found under
    // its old id and then moved by the same rebase.
    const std::vector<std::string> contents = doc.SubtreeIds(source);
    if (!doc.Move(source, target))
        return false;
    for (const std::string& id : contents) {
        std::string newId;
        if (!ObjektId::Rebase(id, source, target, newId) || !doc.Move(id, newId))
            return false;
    }
    return true;
}
