#pragma once
// The settings of one photovoltaic plant project. The program keeps exactly one instance
// (SonnwachtContext::project()); dialogs edit a copy and copy it back on confirmation.

#include "platform/DateTime.h"

#include <string>
#include <vector>

class CProjectParameters {
public:
    CProjectParameters();

    // Copies every member, ChartCount included; the destination's address list ends with
    // exactly the source's entries. Always true.
    static bool Copy(CProjectParameters* destination, const CProjectParameters* source);

    // The name a new record carries until the user gives one, quotation marks included.
    static constexpr const char* kPlaceholderName = "\"N E U E R    P R O J E K T N A M E\"";

    // The one check of a project name, wherever a name becomes a folder: the project file
    // reader, SetPaths and the creation of a project. It trims blanks and tabs off both ends of
    // name (in place), then refuses (false) an empty name, "." and "..", a name holding "/",
    // "\\" or a control character, and the placeholder; refusal, when given, receives a German
    // sentence naming the name as given.
    static bool CheckProjectName(std::string& name, std::string* refusal = nullptr);
    // A name as it stands: true when CheckProjectName accepts it without trimming anything.
    static bool IsProjectName(const std::string& name);

    // Derives ProjectFileName, ProjectPath, ProgramPath and ChartCount from ProjectName,
    // WrNumber, RowsPerChart and the data folder. False (paths set, ChartCount kept) when
    // RowsPerChart is 0. A ProjectName that CheckProjectName refuses is shown in a message
    // and gives false with the record unchanged.
    bool SetPaths();

    // Empty while ProjectPath is a folder; otherwise the message that names the missing
    // project folder (deleted while the project was open, for instance).
    std::string MissingFolderMessage() const;

    std::string ProjectName;
    // The project's own folder, ending with "/": file names are appended directly.
    std::string ProjectPath;
    std::string ProjectFileName;
    // The data folder's "Programm" folder, ending with "/".
    std::string ProgramPath;
    double Verguetung;
    int WrNumber;
    // Logger address of inverter n at entry n-1; always MAX_WR_NUMBER entries, "-1" unused.
    std::vector<std::string> WrAddresses;
    int RowsPerChart;
    int ChartCount;
    double Leistung_PV_kWp;
    int Intervall;
    platform::DateTime DateFirstTagesfiles;
    platform::DateTime DateFirstErtragfiles;
    std::string SonnlogURL;
    std::string PvConnectionName;
    std::string MailUserProfileName;
    std::string MailSubject;
    bool PermanentInternet;
    double GesamtwertZaehlerAlt;
    double EinbauwertZaehlerNeu;
    platform::DateTime DatumLetzteZaehlerAnpassung;
    bool SelectDFUeSonnlog;
    bool SelectDFUeInternet;
    std::string IP_Sonnlog;
    std::string InternetConnectionName;
};
