// Postfach_DownloadMails runs the profile's fetch command; here stubs stand for the fetch program.
#include "PostfachFixture.h"

#include <sys/stat.h>

class PostfachDownloadTest : public PostfachFixture {
protected:
    std::string stub(const std::string& body)
    {
        const std::string file = path("fetch-stub-" + std::to_string(++m_stubs));
        writeFile(file, "#!/bin/sh\n" + body + "\n");
        ::chmod(file.c_str(), 0755);
        return file;
    }
    void useFetchCommand(const std::string& command, int timeout = 120)
    {
        platform::Settings("Postfach").setString(kProfile, "FetchCommand", command);
        platform::Settings("Postfach").setInt(kProfile, "FetchTimeout", timeout);
    }
    int m_stubs = 0;
};

TEST_F(PostfachDownloadTest, TheFetchProgramsEndGivesTheResult)
{
    const std::string authentication = "getmail operation error (POP error (b'-ERR [AUTH] Authentication failed.'))";
    const struct {
        const char* what;
        std::string command;
        int timeout;
        int result;
        std::vector<std::string> says; // parts of the text for the user, in this order
    } cases[] = {
        {"fetched", stub("exit 0"), 120, 1, {}},
        {"no fetch command", "", 120, 0, {"Im Mail-Profil \"Anlage\" ist kein Abrufbefehl eingetragen", "FetchCommand="}},
        {"fetch program missing", path("gibt-es-nicht") + " --rcfile x", 120, 0,
         {"Der Abrufbefehl des Mail-Profils \"Anlage\" konnte nicht gestartet werden: Das Programm \"gibt-es-nicht\" "
          "wurde nicht gefunden."}},
        {"getmail6: wrong password", stub("echo \"" + authentication + "\" >&2; exit 127"), 120, -4,
         {"Der Mailserver hat die Anmeldung abgewiesen: Benutzername oder Passwort stimmen nicht.",
          "endete mit dem Exit-Code 127.", "Letzte Meldungen des Abrufprogramms:\n" + authentication + "\n"}},
        {"getmail6: server down", stub("echo 'socket error ([Errno 111] Connection refused)' >&2; exit 127"), 120, -2,
         {"endete mit dem Exit-Code 127.", "socket error ([Errno 111] Connection refused)\n"}},
        {"configuration error", stub("echo 'Configuration error: x' >&2; exit 2"), 120, -2,
         {"endete mit dem Exit-Code 2.", "Configuration error: x\n"}},
        {"killed", stub("kill -9 $$"), 120, -2, {"wurde durch das Signal 9 beendet."}},
        {"time limit", stub("sleep 30"), 1, -2, {"wurde nach 1 s abgebrochen (Zeitgrenze FetchTimeout)."}},
    };
    for (const auto& c : cases) {
        useFetchCommand(c.command, c.timeout);
        CPostfach_PARAMETERS rec = record();
        rec.strErrorText = "vom letzten Mal";
        clearTrace();
        EXPECT_EQ(Postfach_DownloadMails(&rec), c.result) << c.what << "\n" << traceText();
        EXPECT_EQ(rec.bForceDownload, 0) << c.what;
        EXPECT_EQ(rec.strErrorText.empty(), c.says.empty()) << c.what << ": " << rec.strErrorText;
        std::size_t at = 0;
        for (const std::string& part : c.says) {
            at = rec.strErrorText.find(part, at);
            EXPECT_NE(at, std::string::npos) << c.what << ": " << part << "\nin\n" << rec.strErrorText;
        }
        // Only a successful download leaves a session behind.
        EXPECT_EQ(Postfach_LogOff(&rec), c.result == 1) << c.what;
    }
}

TEST_F(PostfachDownloadTest, OnlyTheExitAndTheLastErrorLinesReachTheTraceAndNeverThePassword)
{
    useFetchCommand(stub("for i in 1 2 3 4 5 6 7 8; do echo \"Zeile $i\" >&2; done\n"
                         "echo 'login with geheim123 refused' >&2; echo 'auf stdout'; exit 3"));
    CPostfach_PARAMETERS rec = record();
    rec.strPassword = "geheim123";
    EXPECT_EQ(Postfach_DownloadMails(&rec), -2);
    const std::string trace = traceText();
    EXPECT_NE(trace.find("Fetch command ended with exit code 3\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("Zeile 8\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("login with *** refused\n"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("Zeile 1\n"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("geheim123"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("auf stdout"), std::string::npos) << trace;
}

// The text for the user shows the last five lines of the error output, each cut at 200 bytes
// (never inside a character), and no password: neither the profile's nor one that the fetch
// program echoes from its configuration or from a POP3 dialogue.
TEST_F(PostfachDownloadTest, TheTextForTheUserShowsTheLastLinesWithoutAnyPassword)
{
    const std::string longLine(151, 'x');
    useFetchCommand(stub("for i in 1 2 3; do echo \"Zeile $i\" >&2; done\n"
                         "echo 'login with geheim123 refused' >&2\n"
                         "echo \"  password = Sommer2024 \" >&2\n"
                         "echo \">> PASS Winter2025\" >&2\n"
                         "printf '\\033[1mfett\\033[0m\\n' >&2\n"
                         "echo '" + longLine + "ääääääääääääääääääääääääääääää' >&2; exit 3"));
    CPostfach_PARAMETERS rec = record();
    rec.strPassword = "geheim123";
    EXPECT_EQ(Postfach_DownloadMails(&rec), -2);
    const std::string& text = rec.strErrorText;
    EXPECT_EQ(text.find("Zeile 3"), std::string::npos) << text;
    for (const char* secret : {"geheim123", "Sommer2024", "Winter2025", "\033"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in\n" << text;
    const std::string lines = text.substr(text.find("Letzte Meldungen des Abrufprogramms:\n") + 37);
    // 151 + 2 * 24 bytes: the 25th "ä" would end behind byte 200.
    EXPECT_EQ(lines, "login with *** refused\npassword = ***\n>> PASS ***\n[1mfett[0m\n" + longLine
                         + "ääääääääääääääääääääääää...\n")
        << lines;
}

TEST_F(PostfachDownloadTest, ReplacesAnOpenSessionAndRestoresTheCallersFlag)
{
    const std::string marker = path("ran");
    useFetchCommand(stub("echo x >> '" + marker + "'"));
    CPostfach_PARAMETERS rec = record();
    ASSERT_TRUE(Postfach_LogOn(&rec));
    EXPECT_FALSE(std::filesystem::exists(marker)) << "a plain logon fetches nothing";
    rec.bForceDownload = 0;
    EXPECT_EQ(Postfach_DownloadMails(&rec), 1);
    EXPECT_EQ(bytesOf(marker), "x\n");
    EXPECT_EQ(rec.bForceDownload, 0);
    EXPECT_TRUE(Postfach_LogOff(&rec));

    // With the log-off after the call the download leaves no session behind.
    rec.bLogOffAfterCall = 1;
    rec.bForceDownload = 1;
    EXPECT_EQ(Postfach_DownloadMails(&rec), 1);
    EXPECT_EQ(rec.bForceDownload, 1);
    EXPECT_FALSE(Postfach_LogOff(&rec));
    EXPECT_EQ(bytesOf(marker), "x\nx\n");

    // A failed download logs off too; the log-off after the call then reports -6.
    useFetchCommand(stub("exit 1"));
    EXPECT_EQ(Postfach_DownloadMails(&rec), -6);
}

// The results Postfach.h documents for a profile that cannot be opened.
TEST_F(PostfachDownloadTest, AProfileThatCannotBeOpenedGivesTheDocumentedResult)
{
    const std::string marker = path("ran");
    const struct {
        const char* what;
        const char* section;
        const char* key;
        std::string value;
        int result;
        std::string says;
    } cases[] = {
        {"mail switched off", "Mail", "MAPI", "0", 0, "Der Mailzugang ist ausgeschaltet"},
        {"unknown profile", kProfile, "Maildir", "", -4, "Das Mail-Profil \"Anlage\" ist nicht eingerichtet"},
        {"Maildir missing", kProfile, "Maildir", path("nirgends"), -4,
         "Der Mail-Ordner des Mail-Profils \"Anlage\" ist kein Maildir (ein Ordner mit den Unterordnern new, cur und "
         "tmp):\n" + path("nirgends") + "\n"},
    };
    for (const auto& c : cases) {
        setUpMaildirProfile(kProfile, m_maildir);
        useFetchCommand(stub("echo x >> '" + marker + "'"));
        platform::Settings("Postfach").setString(c.section, c.key, c.value);
        CPostfach_PARAMETERS rec = record();
        EXPECT_EQ(Postfach_DownloadMails(&rec), c.result) << c.what << "\n" << traceText();
        EXPECT_EQ(rec.strErrorText.rfind(c.says, 0), 0u) << c.what << ": " << rec.strErrorText;
        EXPECT_FALSE(std::filesystem::exists(marker)) << c.what << ": nothing fetched";
        EXPECT_FALSE(Postfach_LogOff(&rec)) << c.what;
    }
}
