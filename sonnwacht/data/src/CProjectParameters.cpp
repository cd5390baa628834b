/*
 * Holds a project's settings with their starting values and turns the project name into the folder
 * and file paths that the data files use. CheckProjectName trims and vets a typed name and can
 * return a refusal text. IsProjectName and SetPaths both go through it. Only after SetPaths has
 * run do ProjectPath, ProjectFileName, ProgramPath and ChartCount match ProjectName, and
 * MissingFolderMessage then tells whether the folder SetPaths named exists.
 */
#include "sonnwacht/data/CProjectParameters.h"

#include "sonnwacht/data/DataLimits.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include "platform/Clock.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"

#include <cmath>

namespace {
// The logger's address as it leaves the factory.
const char* const DefaultLoggerAddress = "http://192.168.0.200";

// A name in quotation marks for a message; one that brings its own (the placeholder) keeps them.
std::string quoted(const std::string& name)
{
    // Needs at least two characters, so a lone quotation mark is still wrapped and becomes three
    // marks.
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        return name;
    return "\"" + name + "\"";
}
} // namespace

// Both first-file dates and DatumLetzteZaehlerAnpassung start at the moment of construction;
// WrAddresses holds MAX_WR_NUMBER entries of "-1" whatever WrNumber is.
CProjectParameters::CProjectParameters()
    : ProjectName(kPlaceholderName)
    , ProjectPath("C:\\temp")
    , ProjectFileName("Projekt4711.xmk")
    , ProgramPath("C:\\temp")
    , Verguetung(0.1)
    , WrNumber(1)
    , WrAddresses(MAX_WR_NUMBER, "-1")
    , RowsPerChart(10)
    , ChartCount(1)
    , Leistung_PV_kWp(1.0)
    , Intervall(300)
    , DateFirstTagesfiles(platform::Clock::now())
    , DateFirstErtragfiles(DateFirstTagesfiles)
    , SonnlogURL(std::string(DefaultLoggerAddress) + "/html/viewWRStatus.html")
    , PvConnectionName("Netzwerkverbindung PV-Anlage")
    , MailUserProfileName("PV-Anlage Postfach")
    , MailSubject("Tagesfiles -- Meine PV-Anlage")
    , PermanentInternet(false)
    , GesamtwertZaehlerAlt(0.0)
    , EinbauwertZaehlerNeu(0.0)
    , DatumLetzteZaehlerAnpassung(DateFirstTagesfiles)
    , SelectDFUeSonnlog(false)
    , SelectDFUeInternet(false)
    , IP_Sonnlog(DefaultLoggerAddress)
    , InternetConnectionName("Internetverbindung")
{
}

// Assigns every member at once; copying an object onto itself is skipped, and the result is always
// true.
bool CProjectParameters::Copy(CProjectParameters* destination, const CProjectParameters* source)
{
    if (destination != source)
        *destination = *source;
    return true;
}

bool CProjectParameters::CheckProjectName(std::string& name, std::string* refusal)
{
    // The refusal quotes the name as it was typed, before trimming, so the user sees their own
    // blanks.
    const std::string typed = name;
    const std::size_t first = name.find_first_not_of(" \t");
    // Trims blanks and tabs at both ends in place, even when the name is then refused: "  Haus\t"
    // becomes "Haus", and a name of only blanks becomes empty.
    name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(" \t") - first + 1);
    bool plain = !name.empty() && name != "." && name != "..";
    for (std::size_t i = 0; plain && i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // C1 control characters arrive in UTF-8 as 0xC2 0x80 to 0xC2 0x9F.
        const bool c1Control = c == 0xC2 && i + 1 < name.size()
            && static_cast<unsigned char>(name[i + 1]) >= 0x80 && static_cast<unsigned char>(name[i + 1]) <= 0x9F;
        // Rejects both path separators, C0 controls below 0x20, DEL and the UTF-8 encoded C1
        // controls; other non-ASCII bytes such as umlauts pass.
        plain = !(c == '/' || c == '\\' || c < 0x20 || c == 0x7F || c1Control);
    }
    if (!plain) {
        if (refusal)
            *refusal = "Der Projektname " + quoted(typed)
                + " ist ungültig: Er darf nicht leer, \".\" oder \"..\" sein und keine Zeichen \"/\", "
                  "\"\\\" oder Steuerzeichen enthalten.";
        return false;
    }
    // The text a new name starts with (with or without its quotation marks) names no project.
    if (name == kPlaceholderName || "\"" + name + "\"" == kPlaceholderName) {
        if (refusal)
            *refusal = "Der Projektname " + quoted(name) + " ist nur ein Platzhalter: Bitte geben Sie dem Projekt einen Namen.";
        return false;
    }
    return true;
}

bool CProjectParameters::IsProjectName(const std::string& name)
{
    std::string checked = name;
    // True only when the name passes and needed no trimming: " Haus" gives false because the
    // trimmed copy differs from it.
    return CheckProjectName(checked) && checked == name;
}

std::string CProjectParameters::MissingFolderMessage() const
{
    if (platform::Paths::isFolder(ProjectPath))
        return std::string();
    // Trailing slashes are dropped for the message, but a lone "/" stays.
    std::string folder = ProjectPath;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return "Fehler!\n\nDer Projektordner\n\n" + folder + "\n\nist nicht vorhanden.";
}

bool CProjectParameters::SetPaths()
{
    // The name becomes a folder below "Projekte": an empty one would make that folder the
    // project's own, and deleting the project would take every project with it.
    std::string refusal;
    std::string name = ProjectName;
    // The check works on a copy, so a refused ProjectName keeps its text; an accepted one is
    // stored trimmed.
    if (!CheckProjectName(name, &refusal)) {
        platform::messageBox("Fehler!\n\n" + refusal);
        return false;
    }
    ProjectName = name;
    const std::string& data = SonnwachtContext::dataFolder();
    ProjectFileName = ProjectName + ".xmk";
    // Both folder paths end in "/", which CResultDataFile and CWrDataFile need because they append
    // names straight to ProjectPath.
    ProjectPath = platform::Paths::join(platform::Paths::join(data, "Projekte"), ProjectName) + "/";
    ProgramPath = platform::Paths::join(data, "Programm") + "/";
    // A zero RowsPerChart returns false after the paths are already set, and ChartCount keeps its
    // old value.
    if (RowsPerChart == 0)
        return false;
    // Rounds up so that a partly filled chart counts: 23 inverters at 10 rows per chart give 3
    // charts.
    ChartCount = static_cast<int>(std::ceil(static_cast<double>(WrNumber) / RowsPerChart));
    return true;
}
