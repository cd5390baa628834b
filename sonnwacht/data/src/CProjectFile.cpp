/*
 * Reads and writes a project's settings file, an XML document in the data folder's "Projekte"
 * folder. A table pairs each setting's element name with a function that parses its text into a
 * CProjectParameters member and one that formats the member back. handleRoot runs the table in one
 * direction, then the "WR_n" children of "WrAddresses". Writing only fills elements the file
 * already has, so the file must exist and no element is added. Reading fills a copy and refuses,
 * with a message, values the rest of the program cannot use; only then does it replace the
 * caller's record and derive its paths.
 */
#include "sonnwacht/data/CProjectFile.h"

#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/DataLimits.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include "CKel_Standard1.h"
#include "XmlDocument.h"

#include "platform/MessageService.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/WholeFile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

namespace {

// Per-inverter charts a project may have at most.
constexpr int MaxChartPages = 50;

// One project setting: its element name and the two directions of conversion.
struct Setting {
    const char* element;
    std::function<void(CProjectParameters&, const std::string&)> read;
    std::function<std::string(const CProjectParameters&)> write;
};

Setting textSetting(const char* element, std::string CProjectParameters::*member)
{
    return {element, [member](CProjectParameters& p, const std::string& text) { p.*member = text; },
            [member](const CProjectParameters& p) { return p.*member; }};
}

Setting dateSetting(const char* element, platform::DateTime CProjectParameters::*member)
{
    return {element,
            [member](CProjectParameters& p, const std::string& text) { CKel_Standard1::ParseDate(text, p.*member); },
            [member](const CProjectParameters& p) {
                std::string text;
                CKel_Standard1::FormatDate(p.*member, text);
                return text;
            }};
}

Setting realSetting(const char* element, double CProjectParameters::*member, int decimals)
{
    // parseDouble decides what unreadable text gives; decimals shape only the written text.
    return {element,
            [member](CProjectParameters& p, const std::string& text) { p.*member = platform::Numbers::parseDouble(text); },
            [member, decimals](const CProjectParameters& p) { return platform::Numbers::format(p.*member, decimals); }};
}

Setting intSetting(const char* element, int CProjectParameters::*member)
{
    return {element,
            [member](CProjectParameters& p, const std::string& text) {
                const long value = platform::Numbers::parseInt(text);
                // Values outside the int range are clamped, not wrapped: if parseInt gives
                // 3000000000, the member becomes INT_MAX.
                p.*member = static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
            },
            [member](const CProjectParameters& p) { return platform::Numbers::formatInt(p.*member); }};
}

Setting flagSetting(const char* element, bool CProjectParameters::*member)
{
    return {element,
            [member](CProjectParameters& p, const std::string& text) {
                // Any text containing the uppercase "TRUE" counts, so " TRUE " and "ISTRUE" read
                // as true while "true" reads as false.
                p.*member = text.find("TRUE") != std::string::npos;
            },
            [member](const CProjectParameters& p) { return std::string(p.*member ? "TRUE" : "FALSE"); }};
}

// The settings in the order they are read and written.
const std::vector<Setting>& settings()
{
    using P = CProjectParameters;
    // Built once, on the first call. A setting's position decides only the order in which elements
    // are handled.
    static const std::vector<Setting> table = {
        textSetting("ProjectName", &P::ProjectName),
        dateSetting("DateFirstErtragfiles", &P::DateFirstErtragfiles),
        dateSetting("DateFirstTagesfiles", &P::DateFirstTagesfiles),
        textSetting("PvConnectionName", &P::PvConnectionName),
        textSetting("SonnlogURL", &P::SonnlogURL),
        realSetting("Leistung_PV_kWp", &P::Leistung_PV_kWp, 2),
        realSetting("Verguetung", &P::Verguetung, 5),
        intSetting("RowsPerChart", &P::RowsPerChart),
        intSetting("Intervall", &P::Intervall),
        intSetting("WrNumber", &P::WrNumber),
        textSetting("MailUserProfileName", &P::MailUserProfileName),
        textSetting("MailSubject", &P::MailSubject),
        flagSetting("PermanentInternet", &P::PermanentInternet),
        realSetting("GesamtwertZaehlerAlt", &P::GesamtwertZaehlerAlt, 3),
        realSetting("EinbauwertZaehlerNeu", &P::EinbauwertZaehlerNeu, 3),
        dateSetting("DatumLetzteZaehlerAnpassung", &P::DatumLetzteZaehlerAnpassung),
        flagSetting("SelectDFUeSonnlog", &P::SelectDFUeSonnlog),
        flagSetting("SelectDFUeInternet", &P::SelectDFUeInternet),
        textSetting("IP_Sonnlog", &P::IP_Sonnlog),
        textSetting("InternetConnectionName", &P::InternetConnectionName),
    };
    return table;
}

// Reading: every match in document order, so the last one counts. Writing: every match.
bool handleElement(XmlNode root, std::string_view name, bool reading, const std::function<void(const std::string&)>& read,
                   const std::function<std::string()>& write)
{
    // A setting with no matching element leaves the member unchanged on reading and writes
    // nothing.
    for (XmlNode node : root.selectNodes(name)) {
        if (reading)
            read(node.text());
        else if (!node.setText(write()))
            return false;
    }
    return true;
}

// n of an element named exactly "WR_n" with n from 1 to MAX_WR_NUMBER (no sign, no leading
// zero); 0 for any other name.
int inverterNumberOf(const std::string& name)
{
    constexpr std::string_view prefix = "WR_";
    // The length check admits one to three digits. "WR_7" gives 7 and "WR_500" gives 500; "WR_07",
    // "WR_501", "WR_1000", "WR_" and "WR_-1" give 0.
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 3 || name.compare(0, prefix.size(), prefix) != 0
        || name[prefix.size()] == '0')
        return 0;
    int n = 0;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return 0;
        n = n * 10 + (name[i] - '0');
    }
    return n <= MAX_WR_NUMBER ? n : 0;
}

bool handleRoot(XmlNode root, bool reading, CProjectParameters& record)
{
    for (const Setting& setting : settings()) {
        if (!handleElement(
                root, setting.element, reading,
                [&](const std::string& text) { setting.read(record, text); },
                [&] { return setting.write(record); }))
            return false;
    }
    // Pads WrAddresses to at least MAX_WR_NUMBER entries of "-1", so any n from inverterNumberOf
    // indexes it; a longer vector keeps its extra entries. This padding is why writers pass a
    // copy.
    record.WrAddresses.resize(std::max<std::size_t>(record.WrAddresses.size(), MAX_WR_NUMBER), "-1");
    // Each element's children are looked at once, in document order, so that the last
    // "WR_n" of a file counts on reading and every one is written.
    for (XmlNode addresses : root.selectNodes("WrAddresses")) {
        for (XmlNode child : addresses.children()) {
            const int n = inverterNumberOf(child.name());
            if (n == 0)
                continue;
            // n counts from 1 in the element name and from 0 in the vector.
            std::string& entry = record.WrAddresses[static_cast<std::size_t>(n - 1)];
            if (reading)
                entry = child.text();
            else if (!child.setText(entry))
                return false;
        }
    }
    return true;
}

void showRefusal(const std::string& path, const std::string& element, const std::string& value, const std::string& reason)
{
    platform::messageBox("Fehler!\n\nDie Projektdatei\n\n" + path + "\n\nenthält für <" + element
                         + "> den ungültigen Wert \"" + value + "\".\n" + reason);
}

// Values the rest of the program cannot work with: shows why and gives false.
bool acceptable(const std::string& path, const CProjectParameters& read)
{
    // Checked first, so the page count below never divides a count outside 1..MAX_WR_NUMBER.
    if (read.WrNumber < 1 || read.WrNumber > MAX_WR_NUMBER) {
        showRefusal(path, "WrNumber", std::to_string(read.WrNumber), "Erlaubt sind 1 bis 500 Wechselrichter.");
        return false;
    }
    if (read.Intervall < 1) {
        showRefusal(path, "Intervall", std::to_string(read.Intervall), "Das Speicherintervall muss mindestens 1 s sein.");
        return false;
    }
    if (read.RowsPerChart < 1) {
        showRefusal(path, "RowsPerChart", std::to_string(read.RowsPerChart),
                    "Es muss mindestens ein Wechselrichter pro Chart angezeigt werden.");
        return false;
    }
    // RowsPerChart is at least 1 here. Example: 500 inverters with 10 rows give 50 pages and pass;
    // with 9 rows, ceil(55.6) gives 56 pages, which is refused.
    const double pages = std::ceil(static_cast<double>(read.WrNumber) / read.RowsPerChart);
    if (pages > MaxChartPages) {
        showRefusal(path, "RowsPerChart", std::to_string(read.RowsPerChart),
                    "Bei " + std::to_string(read.WrNumber)
                        + " Wechselrichtern ergäbe das mehr als 50 Chart-Seiten.");
        return false;
    }
    std::string refusal;
    std::string name = read.ProjectName;
    if (!CProjectParameters::CheckProjectName(name, &refusal)) {
        showRefusal(path, "ProjectName", read.ProjectName, refusal);
        return false;
    }
    // The day-yield files store "address: value; " per inverter: a separator or a line break
    // inside an address would shift every later value when the file is read back.
    for (std::size_t i = 0; i < read.WrAddresses.size(); ++i) {
        const std::string& address = read.WrAddresses[i];
        if (address.find_first_of(";:\r\n") != std::string::npos) {
            showRefusal(path, "WR_" + std::to_string(i + 1), address,
                        "Eine Wechselrichter-Adresse darf weder \";\" noch \":\" noch einen Zeilenumbruch "
                        "enthalten.");
            return false;
        }
    }
    return true;
}

} // namespace

std::string CProjectFile::PathOf(const std::string& fileName)
{
    // The data folder, "Projekte" and fileName joined as given.
    return platform::Paths::join(platform::Paths::join(SonnwachtContext::dataFolder(), "Projekte"), fileName);
}

namespace {

// The project file's document and the element that holds the settings; false without an absolute
// data folder, when the file cannot be opened (silently) or parsed (after the parse message).
bool loadSettings(const std::string& path, XmlDocument& document, XmlNode& root)
{
    // Without an absolute data folder the file would be looked for in the working folder.
    const std::string& data = SonnwachtContext::dataFolder();
    // Only a leading "/" counts as absolute.
    if (data.empty() || data.front() != '/')
        return false;
    if (!platform::WholeFile::canRead(path))
        return false;
    if (!document.load(path)) {
        ShowXmlParseError(document);
        return false;
    }
    const std::vector<XmlNode> roots = document.selectAll("Root_Element");
    // Without a "Root_Element" the load fails without a message; if there are several, only the
    // first is used.
    if (roots.empty())
        return false;
    root = roots.front();
    return true;
}

} // namespace

bool CProjectFile::ReadWrite(const std::string& fileName, int mode, CProjectParameters* record)
{
    const std::string path = PathOf(fileName);
    XmlDocument document;
    XmlNode root;
    if (!loadSettings(path, document, root))
        return false;

    // Any mode other than ReadFile writes, and writing does not run the acceptability checks.
    if (mode != ReadFile) {
        // A copy, because handleRoot pads WrAddresses and the caller's record must stay as it was.
        CProjectParameters toWrite = *record;
        return handleRoot(root, false, toWrite) && document.save(path);
    }
    // Read into a copy: a refused file leaves the record as it was.
    CProjectParameters read = *record;
    if (!handleRoot(root, true, read) || !acceptable(path, read))
        return false;
    *record = std::move(read);
    // The return is SetPaths's; the record is already replaced even when SetPaths gives false.
    return record->SetPaths();
}

// The same write as ReadWrite's, but the document's bytes come back through fileBytes instead of
// being saved, for a caller that stages them. The file must still exist and parse.
bool CProjectFile::FileText(const std::string& fileName, const CProjectParameters& record, std::string& bytes)
{
    const std::string path = PathOf(fileName);
    XmlDocument document;
    XmlNode root;
    if (!loadSettings(path, document, root))
        return false;
    CProjectParameters toWrite = record;
    return handleRoot(root, false, toWrite) && document.fileBytes(path, bytes);
}
