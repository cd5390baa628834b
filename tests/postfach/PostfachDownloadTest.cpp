// Postfach_DownloadMails runs the profile's fetch command; here stubs stand for the fetch program.
#include "PostfachFixture.h"

#include <sys/stat.h>

// Fixture for Postfach_DownloadMails with shell scripts as the fetch program. Each script is a
// fresh file in the test's folder, and the profile's FetchCommand and FetchTimeout are written
// straight into the Postfach settings.
class PostfachDownloadTest : public PostfachFixture {
protected:
    // Writes body as a /bin/sh script named name plus a running number and makes it executable.
    // The error texts quote the program's file name, and the cases that expect a server taken from
    // an rc file use the getmail- prefix.
    std::string stub(const std::string& body, const std::string& name = "fetch-stub-")
    {
        // The counter keeps each stub in its own file, so the case table can build all of its
        // stubs before any of them runs.
        const std::string file = path(name + std::to_string(++m_stubs));
        // The shebang line lets the script run when the download starts it by its path.
        writeFile(file, "#!/bin/sh\n" + body + "\n");
        ::chmod(file.c_str(), 0755);
        return file;
    }
    // Sets what Postfach_DownloadMails runs for kProfile and how many seconds it may run before it
    // is stopped; the time-limit cases use 1 against a stub that sleeps 30.
    void useFetchCommand(const std::string& command, int timeout = 120)
    {
        platform::Settings("Postfach").setString(kProfile, "FetchCommand", command);
        platform::Settings("Postfach").setInt(kProfile, "FetchTimeout", timeout);
    }
    // Count of stubs written so far; the first stub gets number 1.
    int m_stubs = 0;
};

// Each line of the fetch program's error output that a row prints is shown without the password
// (here "pw12") in any form a server could echo it: the control or invisible characters inside
// it are removed before the password is looked for. Nor can a server reorder a line with bidi
// controls or break it with a Unicode line separator.
std::string echoed(const std::string& printfLine)
{
    // The line goes to the error output and the script ends with exit code 3, which the download
    // reports as -2. printf turns octal escapes such as \001 into raw bytes, so a case can put
    // control bytes or UTF-8 sequences into the line.
    return "printf '" + printfLine + "\\n' >&2; exit 3";
}

// Each case runs one fetch command and checks four things: the result, the parts of the text for
// the user in the given order, the parts that must be missing, and that a session is left open
// only after success.
TEST_F(PostfachDownloadTest, TheFetchProgramsEndGivesTheResult)
{
    // getmail's line for a login the server refused; of all the cases it is the only one that
    // leads to -4, while every other failure gives -2.
    const std::string authentication = "getmail operation error (POP error (b'-ERR [AUTH] Authentication failed.'))";
    // What getmail6 prints when the server cannot be reached (getmail 6.18, its own words).
    const std::string refused = "anlage: socket error ([Errno 111] Connection refused)";
    // Two ways getmail reports a server that did not answer, plain and during the TLS handshake;
    // the text for the user calls both a time-out.
    const std::string timedOut = "anlage: timeout (timed out)";
    const std::string handshake = "anlage: timeout (_ssl.c:975: The handshake operation timed out)";
    // A name that does not resolve and a missing name server both carry the host inside getmail's
    // line, and the text for the user names that host.
    const std::string noName =
        "anlage: operation error (error resolving name pop.example.invalid during connect ([Errno -2] Name or "
        "service not known))";
    const std::string noAddress =
        "anlage: operation error (no address for imap.example.invalid ([Errno -3] Temporary failure in name "
        "resolution))";
    // The warning has the form retriever:user@server:port, and here the user itself holds an @.
    // The expected name, pop.example.org, is the part after the last @ and before the port.
    const std::string warning = "SimplePOP3SSLRetriever:anlage@example.org@pop.example.org:995: read_all and not "
                                "delete -- all messages will be retrieved each time getmail is run";
    // The folder given to the getmail- stubs as --getmaildir. The download reads the server from
    // its rc files, and the password written into anlage must never reach the text.
    const std::string getmailFolder = path("getmail-folder");
    std::filesystem::create_directories(getmailFolder);
    writeFile(getmailFolder + "/anlage", "[retriever]\ntype = SimplePOP3SSLRetriever\nserver = mail.example.net\n"
                                         "username = anlage\npassword = geheim\n\n[options]\nserver = nein\n");
    // Only the retriever's server counts, whatever other sections say before or after it.
    writeFile(getmailFolder + "/abschnitte", "[destination]\ntype = Maildir\nserver = ziel.example.net\n\n"
                                             "[retriever]\ntype = SimplePOP3SSLRetriever\nserver = abruf.example.org\n\n"
                                             "[options]\nserver = optionen.example.net\n");
    // getmail runs several rc files one after the other; each error line begins with its file's name.
    for (const std::string name : {"erste", "zweite"})
        writeFile(getmailFolder + "/" + name, "[retriever]\ntype = SimplePOP3SSLRetriever\nserver = " + name
                                                  + ".example.net\nusername = anlage\n");
    // The first rc file only warns, while the second's line, prefixed zweite:, reports the
    // failure; the server named must come from the file of the failing line.
    const std::string firstOfTwoWarns = "SimplePOP3SSLRetriever:anlage@erste.example.net:995: read_all and not delete "
                                        "-- all messages will be retrieved each time getmail is run";
    const std::string secondOfTwoRefused = "zweite: socket error ([Errno 111] Connection refused)";
    // Two rc files named "anlage" in different folders: the error line cannot tell them apart.
    const std::string otherFolder = path("andere-getmail-folder");
    std::filesystem::create_directories(otherFolder);
    writeFile(otherFolder + "/anlage", "[retriever]\ntype = SimplePOP3SSLRetriever\nserver = anders.example.net\n");
    // A second anlage with another retriever type but the same server as the first; because both
    // name the same server, the shared name does no harm and that server is named.
    const std::string sameServerFolder = path("gleicher-server");
    std::filesystem::create_directories(sameServerFolder);
    writeFile(sameServerFolder + "/anlage", "[retriever]\ntype = SimplePOP3Retriever\nserver = mail.example.net\n");
    // The heading above the fetch program's last error lines in the text for the user.
    const std::string shown = "Letzte Meldungen des Abrufprogramms:\n";
    // timeout is FetchTimeout in seconds. result is what Postfach_DownloadMails must return: 1 for
    // a fetch, 0 when no command can be run, -4 for a refused login and -2 for any other failure.
    const struct {
        const char* what;
        std::string command;
        int timeout;
        int result;
        std::vector<std::string> says; // parts of the text for the user, in this order
        bool saysFirst = false;        // the first part opens the text
        // The profile password for the case; the masking cases set pw12 and then expect it as ***.
        std::string password = "";
        std::vector<std::string> never = {}; // nowhere in the text
    } cases[] = {
        {"fetched", stub("exit 0"), 120, 1, {}},
        {"no fetch command", "", 120, 0, {"Im Mail-Profil \"Anlage\" ist kein Abrufbefehl eingetragen", "FetchCommand="}},
        {"fetch program missing", path("gibt-es-nicht") + " --rcfile x", 120, 0,
         {"Der Abrufbefehl des Mail-Profils \"Anlage\" konnte nicht gestartet werden: Das Programm \"gibt-es-nicht\" "
          "wurde nicht gefunden."}},
        {"getmail6: wrong password", stub("echo \"" + authentication + "\" >&2; exit 127"), 120, -4,
         {"Der Mailserver hat die Anmeldung abgewiesen: Benutzername oder Passwort stimmen nicht.",
          "endete mit dem Exit-Code 127.", shown + authentication + "\n"}, true},
        {"getmail6: server down", stub("echo '" + refused + "' >&2; exit 127"), 120, -2,
         {"Der Mailserver ist nicht erreichbar: Verbindung abgelehnt. Bitte prüfen Sie Servername und Port",
          "\n\nDer Abrufbefehl des Mail-Profils \"Anlage\" (fetch-stub-", "endete mit dem Exit-Code 127.",
          shown + refused + "\n"},
         true, "", {"abgewiesen"}},
        {"getmail6: server down, named by getmail's warning",
         stub("echo '" + warning + "' >&2; echo '" + refused + "' >&2; exit 127"), 120, -2,
         {"Der Mailserver \"pop.example.org\" ist nicht erreichbar: Verbindung abgelehnt.", shown + warning},
         true},
        {"getmail6: no answer", stub("echo '" + timedOut + "' >&2; exit 127"), 120, -2,
         {"Der Mailserver ist nicht erreichbar: Zeitüberschreitung. Bitte prüfen Sie die Internetverbindung",
          "endete mit dem Exit-Code 127.", shown + timedOut + "\n"},
         true},
        {"getmail6: no answer to TLS, the server named by the rc file",
         stub("echo '" + handshake + "' >&2; exit 127", "getmail-") + " --rcfile anlage --getmaildir " + getmailFolder,
         120, -2,
         {"Der Mailserver \"mail.example.net\" ist nicht erreichbar: Zeitüberschreitung.", shown + handshake + "\n"},
         true, "", {"geheim"}},
        {"getmail6: the server of the rc file's [retriever] section",
         stub("echo '" + refused + "' >&2; exit 127", "getmail-") + " --rcfile abschnitte --getmaildir " + getmailFolder,
         120, -2, {"Der Mailserver \"abruf.example.org\" ist nicht erreichbar: Verbindung abgelehnt."}, true},
        {"getmail6: of several rc files the server of the one that failed",
         stub("echo '" + firstOfTwoWarns + "' >&2; echo '" + secondOfTwoRefused + "' >&2; exit 127", "getmail-")
             + " -r erste --rcfile " + getmailFolder + "/zweite --getmaildir " + getmailFolder,
         120, -2, {"Der Mailserver \"zweite.example.net\" ist nicht erreichbar: Verbindung abgelehnt."}, true},
        {"getmail6: of two rc files of one name in different folders, neither's server",
         stub("echo '" + refused + "' >&2; exit 127", "getmail-") + " -r anlage --rcfile " + otherFolder
             + "/anlage --getmaildir " + getmailFolder,
         120, -2, {"Der Mailserver ist nicht erreichbar: Verbindung abgelehnt."}, true, "",
         {"mail.example.net", "anders.example.net"}},
        {"getmail6: of two rc files of one name that name the same server, that server",
         stub("echo '" + refused + "' >&2; exit 127", "getmail-") + " --rcfile " + sameServerFolder
             + "/anlage -r anlage --getmaildir " + getmailFolder,
         120, -2, {"Der Mailserver \"mail.example.net\" ist nicht erreichbar: Verbindung abgelehnt."}, true},
        {"getmail6: the server's name does not resolve", stub("echo '" + noName + "' >&2; exit 127"), 120, -2,
         {"Der Mailserver \"pop.example.invalid\" ist nicht erreichbar: Name nicht auflösbar. Bitte prüfen Sie",
          "endete mit dem Exit-Code 127.", shown + noName + "\n"},
         true},
        {"getmail6: no name server", stub("echo '" + noAddress + "' >&2; exit 127"), 120, -2,
         {"Der Mailserver \"imap.example.invalid\" ist nicht erreichbar: Name nicht auflösbar.", shown + noAddress},
         true},
        {"a delivery that timed out is no unreachable server",
         stub("echo 'anlage: delivery error (waiting child pid 4711 timed out)' >&2; exit 127"), 120, -2,
         {"endete mit dem Exit-Code 127."}, false, "", {"nicht erreichbar"}},
        {"configuration error", stub("echo 'Configuration error: x' >&2; exit 2"), 120, -2,
         {"endete mit dem Exit-Code 2.", "Configuration error: x\n"}},
        {"killed", stub("kill -9 $$"), 120, -2, {"wurde durch das Signal 9 beendet."}},
        {"time limit", stub("sleep 30"), 1, -2,
         {"wurde nach 1 s abgebrochen (Zeitgrenze FetchTimeout).\n\nDer Mailserver hat nicht rechtzeitig geantwortet. "
          "Bitte prüfen Sie die Internetverbindung sowie Servername und Port"}},
        {"time limit, the server named by the rc file",
         stub("sleep 30", "getmail-") + " --rcfile anlage --getmaildir " + getmailFolder, 1, -2,
         {"Der Abrufbefehl des Mail-Profils \"Anlage\" (getmail-",
          ") wurde nach 1 s abgebrochen (Zeitgrenze FetchTimeout).\n\nDer Mailserver \"mail.example.net\" hat nicht "
          "rechtzeitig geantwortet. Bitte prüfen Sie die Internetverbindung sowie Servername und Port"},
         true, "", {"geheim", "nicht erreichbar"}},
        {"password with SOH", stub(echoed("login with pw\\00112 refused")), 120, -2, {shown + "login with *** refused\n"},
         false, "pw12", {"pw"}},
        {"password with CR", stub(echoed("login with pw\\r12 refused")), 120, -2, {shown + "login with *** refused\n"},
         false, "pw12", {"pw"}},
        {"password with ESC", stub(echoed("login with pw\\03312 refused")), 120, -2,
         {shown + "login with *** refused\n"}, false, "pw12", {"pw"}},
        {"password with DEL", stub(echoed("login with pw\\17712 refused")), 120, -2,
         {shown + "login with *** refused\n"}, false, "pw12", {"pw"}},
        {"password with NUL", stub(echoed("login with pw\\00012 refused")), 120, -2,
         {shown + "login with *** refused\n"}, false, "pw12", {"pw"}},
        {"password with a tab", stub(echoed("login with pw\\t12 refused")), 120, -2,
         {shown + "login with *** refused\n"}, false, "pw12", {"pw"}},
        {"password with a zero-width space", stub(echoed("login with pw\\342\\200\\21312 refused")), 120, -2,
         {shown + "login with *** refused\n"}, false, "pw12", {"pw"}},
        {"password with a word joiner", stub(echoed("login with pw\\342\\201\\24012 refused")), 120, -2,
         {shown + "login with *** refused\n"}, false, "pw12", {"pw"}},
        {"password with a byte order mark", stub(echoed("login with pw\\357\\273\\27712 refused")), 120, -2,
         {shown + "login with *** refused\n"}, false, "pw12", {"pw"}},
        {"password with a C1 control (NEL)", stub(echoed("login with pw\\302\\20512 refused")), 120, -2,
         {shown + "login with *** refused\n"}, false, "pw12", {"pw"}},
        {"a bidi override", stub(echoed("Anhang \\342\\200\\256txt.exe, isoliert \\342\\201\\246ab\\342\\201\\251")),
         120, -2, {shown + "Anhang txt.exe, isoliert ab\n"}, false, "", {"\xE2\x80\xAE", "\xE2\x81\xA6", "\xE2\x81\xA9"}},
        {"a C1 control sequence introducer", stub(echoed("rot\\302\\2331mfett")), 120, -2, {shown + "rot1mfett\n"}},
        {"Unicode line separators add no line past the cut",
         stub("for i in 1 2 3 4; do echo \"Zeile $i\" >&2; done\n" + echoed("eins\\342\\200\\250zwei\\342\\200\\251drei")),
         120, -2, {shown + "Zeile 1\nZeile 2\nZeile 3\nZeile 4\neins zwei drei\n"}, false, "",
         {"\xE2\x80\xA8", "\xE2\x80\xA9"}},
    };
    // All cases share one fixture, so each one sets the command and timeout again and starts from
    // a fresh record and an empty trace.
    for (const auto& c : cases) {
        useFetchCommand(c.command, c.timeout);
        CPostfach_PARAMETERS rec = record();
        // The download looks for this password in the program's lines and masks it.
        rec.strPassword = c.password;
        // A text left over from an earlier call. Because an empty text is expected exactly when
        // says is empty, the successful fetch has to clear it.
        rec.strErrorText = "vom letzten Mal";
        // Clearing the trace makes traceText show only this case's call when an expectation fails.
        clearTrace();
        EXPECT_EQ(Postfach_DownloadMails(&rec), c.result) << c.what << "\n" << traceText();
        EXPECT_EQ(rec.bForceDownload, 0) << c.what;
        EXPECT_EQ(rec.strErrorText.empty(), c.says.empty()) << c.what << ": " << rec.strErrorText;
        // at carries each found position into the next search, so the parts must appear in the
        // given order. A missing part makes at npos, and every later search then fails too.
        std::size_t at = 0;
        for (const std::string& part : c.says) {
            at = rec.strErrorText.find(part, at);
            EXPECT_NE(at, std::string::npos) << c.what << ": " << part << "\nin\n" << rec.strErrorText;
        }
        // rfind from position 0 can only match at the start, so this checks that the text opens
        // with the first part.
        if (c.saysFirst) {
            EXPECT_EQ(rec.strErrorText.rfind(c.says.front(), 0), 0u) << c.what << ":\n" << rec.strErrorText;
        }
        for (const std::string& part : c.never) {
            EXPECT_EQ(rec.strErrorText.find(part), std::string::npos) << c.what << ": " << part << "\nin\n" << rec.strErrorText;
        }
        // Only a successful download leaves a session behind.
        EXPECT_EQ(Postfach_LogOff(&rec), c.result == 1) << c.what;
    }
}

// Runs a stub with eight numbered lines, a line holding the password and a line on stdout, then
// checks which of them reach the trace.
TEST_F(PostfachDownloadTest, OnlyTheExitAndTheLastErrorLinesReachTheTraceAndNeverThePassword)
{
    useFetchCommand(stub("for i in 1 2 3 4 5 6 7 8; do echo \"Zeile $i\" >&2; done\n"
                         "echo 'login with geheim123 refused' >&2; echo 'auf stdout'; exit 3"));
    CPostfach_PARAMETERS rec = record();
    rec.strPassword = "geheim123";
    EXPECT_EQ(Postfach_DownloadMails(&rec), -2);
    const std::string trace = traceText();
    // The exit code is traced in English, unlike the German text for the user.
    EXPECT_NE(trace.find("Fetch command ended with exit code 3\n"), std::string::npos) << trace;
    // Zeile 8 is kept and Zeile 1 is not, so only the last error lines are traced; with nine lines
    // written, between two and eight of them are kept.
    EXPECT_NE(trace.find("Zeile 8\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("login with *** refused\n"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("Zeile 1\n"), std::string::npos) << trace;
    // The profile password appears in the trace only as ***, as the previous check shows.
    EXPECT_EQ(trace.find("geheim123"), std::string::npos) << trace;
    // Standard output is not traced at all, only the error output.
    EXPECT_EQ(trace.find("auf stdout"), std::string::npos) << trace;
}

// The text for the user shows the last five lines of the error output, each cut at 200 bytes
// (never inside a character), and no password: neither the profile's nor one that the fetch
// program echoes from its configuration or from a POP3 dialogue.
TEST_F(PostfachDownloadTest, TheTextForTheUserShowsTheLastLinesWithoutAnyPassword)
{
    // 151 ASCII bytes followed by 30 two-byte ä make a line of 211 bytes, past the 200-byte cut.
    const std::string longLine(151, 'x');
    // Eight error lines, of which the last five are shown, so Zeile 1 to 3 are dropped. The five
    // kept lines hold the profile password, a value after "password =", a value after PASS, ESC
    // sequences and the long line.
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
    // Zeile 3 is the sixth line from the end, one past the five that are kept.
    EXPECT_EQ(text.find("Zeile 3"), std::string::npos) << text;
    // Three passwords come from three sources: the profile, a key = value line and a PASS command.
    // The ESC bytes are removed, not masked.
    for (const char* secret : {"geheim123", "Sommer2024", "Winter2025", "\033"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in\n" << text;
    // 37 is the length of the heading, so lines holds only the lines shown. The expected text also
    // shows that the password = line loses its surrounding blanks.
    const std::string lines = text.substr(text.find("Letzte Meldungen des Abrufprogramms:\n") + 37);
    // 151 + 2 * 24 bytes: the 25th "ä" would end behind byte 200.
    EXPECT_EQ(lines, "login with *** refused\npassword = ***\n>> PASS ***\n[1mfett[0m\n" + longLine
                         + "ääääääääääääääääääääääää...\n")
        << lines;
}

// A download on an open session replaces that session and runs the fetch command, while a plain
// Postfach_LogOn runs nothing. bForceDownload comes back as the caller set it, whether 0 or 1.
TEST_F(PostfachDownloadTest, ReplacesAnOpenSessionAndRestoresTheCallersFlag)
{
    // Each run of the stub appends one x line to this file, so its content counts the runs.
    const std::string marker = path("ran");
    useFetchCommand(stub("echo x >> '" + marker + "'"));
    CPostfach_PARAMETERS rec = record();
    ASSERT_TRUE(Postfach_LogOn(&rec));
    EXPECT_FALSE(std::filesystem::exists(marker)) << "a plain logon fetches nothing";
    rec.bForceDownload = 0;
    EXPECT_EQ(Postfach_DownloadMails(&rec), 1);
    EXPECT_EQ(bytesOf(marker), "x\n");
    EXPECT_EQ(rec.bForceDownload, 0);
    // The session the download left behind is open, so LogOff succeeds.
    EXPECT_TRUE(Postfach_LogOff(&rec));

    // With the log-off after the call the download leaves no session behind.
    rec.bLogOffAfterCall = 1;
    rec.bForceDownload = 1;
    EXPECT_EQ(Postfach_DownloadMails(&rec), 1);
    EXPECT_EQ(rec.bForceDownload, 1);
    // With bLogOffAfterCall the session is already gone, so LogOff finds nothing to close.
    EXPECT_FALSE(Postfach_LogOff(&rec));
    // Two lines, one for each download; the Postfach_LogOn before them ran nothing.
    EXPECT_EQ(bytesOf(marker), "x\nx\n");

    // A failed download logs off too; the log-off after the call then reports -6.
    useFetchCommand(stub("exit 1"));
    // bLogOffAfterCall is still 1 from above, which is why this case gives -6.
    EXPECT_EQ(Postfach_DownloadMails(&rec), -6);
}

// The results Postfach.h documents for a profile that cannot be opened.
TEST_F(PostfachDownloadTest, AProfileThatCannotBeOpenedGivesTheDocumentedResult)
{
    // The stubs append to this file, so its absence after a case shows that no fetch ran.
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
        // Each case starts from a working profile and then breaks one setting, so no case depends
        // on the one before.
        setUpMaildirProfile(kProfile, m_maildir);
        useFetchCommand(stub("echo x >> '" + marker + "'"));
        // MAPI 0 switches mail off (result 0). A cleared Maildir makes the profile unknown (-4),
        // and a path without new, cur and tmp is no Maildir (-4).
        platform::Settings("Postfach").setString(c.section, c.key, c.value);
        CPostfach_PARAMETERS rec = record();
        EXPECT_EQ(Postfach_DownloadMails(&rec), c.result) << c.what << "\n" << traceText();
        // The reason must open the text; in the Maildir case the text then names the path it
        // checked, followed by a newline.
        EXPECT_EQ(rec.strErrorText.rfind(c.says, 0), 0u) << c.what << ": " << rec.strErrorText;
        EXPECT_FALSE(std::filesystem::exists(marker)) << c.what << ": nothing fetched";
        // No session was opened, so LogOff fails.
        EXPECT_FALSE(Postfach_LogOff(&rec)) << c.what;
    }
}
