// The mail exports on a local Maildir: the session frame, searching, reading, saving.
#include "PostfachFixture.h"

#include "platform/Paths.h"

#include <regex>

namespace fs = std::filesystem;

namespace {

using Export = std::function<int(CPostfach_PARAMETERS*)>;

// failure is the value an export returns when it fails: 0 for the true/false exports and -1 for
// the two message counts.
struct NamedExport {
    const char* name;
    Export call;
    int failure;
};

// Lists every mail export with its failure value, so one loop can check that all of them refuse to
// work.
std::vector<NamedExport> mailExports()
{
    return {
        {"LogOn", [](CPostfach_PARAMETERS* r) { return int(Postfach_LogOn(r)); }, 0},
        {"SendMail", [](CPostfach_PARAMETERS* r) { return int(Postfach_SendMail(r)); }, 0},
        {"ReadMail", [](CPostfach_PARAMETERS* r) { return int(Postfach_ReadMail(r)); }, 0},
        {"ReadHeaderDataUnread", [](CPostfach_PARAMETERS* r) { return int(Postfach_ReadHeaderDataUnread(r)); }, 0},
        {"ReadHeaderDataComplete", [](CPostfach_PARAMETERS* r) { return int(Postfach_ReadHeaderDataComplete(r)); }, 0},
        {"SaveMailBodyAsFile", [](CPostfach_PARAMETERS* r) { return int(Postfach_SaveMailBodyAsFile(r)); }, 0},
        {"GetMessageNumberComplete", [](CPostfach_PARAMETERS* r) { return Postfach_GetMessageNumberComplete(r); }, -1},
        {"GetMessageNumberUnread", [](CPostfach_PARAMETERS* r) { return Postfach_GetMessageNumberUnread(r); }, -1},
        {"SaveAttachments", [](CPostfach_PARAMETERS* r) { return int(Postfach_SaveAttachments(r)); }, 0},
        {"DownloadMails", [](CPostfach_PARAMETERS* r) { return Postfach_DownloadMails(r); }, 0},
        {"LogOff", [](CPostfach_PARAMETERS* r) { return int(Postfach_LogOff(r)); }, 0},
    };
}

} // namespace

class PostfachSessionTest : public PostfachFixture {};

TEST_F(PostfachSessionTest, WithoutMailPresentEveryExportFails)
{
    const std::string id = deliver("daily.eml", 100);
    // Both "0" and an empty value for the MAPI setting count as mail not being present.
    for (const char* setting : {"0", ""}) {
        platform::Settings("Postfach").setString("Mail", "MAPI", setting);
        for (const NamedExport& e : mailExports()) {
            CPostfach_PARAMETERS rec = record();
            rec.strMessageID = id;
            rec.astrTo = {"anna@example.org"};
            // path("") is the temporary folder itself, so the exports that save files have a real
            // target folder.
            rec.astrAttachmentPaths = {path("")};
            rec.astrAttachmentNames = {"x.txt"};
            clearTrace();
            EXPECT_EQ(e.call(&rec), e.failure) << e.name << " with MAPI=\"" << setting << "\"";
            // LogOff is the only export here not expected to report the missing mail support.
            if (std::string(e.name) != "LogOff") {
                EXPECT_TRUE(traced("Mapi is not installed on this computer\n")) << e.name;
            }
            // Logging off after each export makes sure the next one starts without a session.
            CPostfach_PARAMETERS off;
            Postfach_LogOff(&off);
        }
    }
    // None of the failed calls marked the delivered mail as read.
    EXPECT_TRUE(isUnread(id));
}

TEST_F(PostfachSessionTest, LogOnKeepsItsSessionAndLogOffNeedsOne)
{
    CPostfach_PARAMETERS rec = record();
    // Without a session, LogOff reports failure.
    EXPECT_FALSE(Postfach_LogOff(&rec));
    EXPECT_TRUE(Postfach_LogOn(&rec));
    // The second logon finds the session and does not log on again, so a profile that is gone
    // by now does not matter.
    platform::Settings("Postfach").setString(kProfile, "Maildir", path("nirgends"));
    EXPECT_TRUE(Postfach_LogOn(&rec));
    // The first LogOff ends the session, so the second one finds nothing to close.
    EXPECT_TRUE(Postfach_LogOff(&rec));
    EXPECT_FALSE(Postfach_LogOff(&rec));
}

TEST_F(PostfachSessionTest, ALogOnAfterAFailedOneFailsAgainUntilTheProfileWorks)
{
    // Each case breaks the profile in a different way; setUpMaildirProfile restores it at the end
    // of each round.
    const struct {
        const char* what;
        std::function<void(platform::Settings&)> breakIt;
    } cases[] = {
        {"MAPI=0", [](platform::Settings& s) { s.setInt("Mail", "MAPI", 0); }},
        {"unknown profile", [](platform::Settings& s) { s.setString(kProfile, "Maildir", ""); }},
        {"no Maildir", [this](platform::Settings& s) { s.setString(kProfile, "Maildir", path("nirgends")); }},
    };
    for (const auto& c : cases) {
        platform::Settings settings("Postfach");
        c.breakIt(settings);
        CPostfach_PARAMETERS rec = record();
        EXPECT_FALSE(Postfach_LogOn(&rec)) << c.what;
        EXPECT_FALSE(Postfach_LogOn(&rec)) << c.what << ": no session, so no success";
        // A failed logon also makes an operation that would log on by itself fail.
        EXPECT_FALSE(Postfach_ReadHeaderDataComplete(&rec)) << c.what;
        EXPECT_FALSE(Postfach_LogOn(&rec)) << c.what;
        // Mended, the next call logs on anew.
        setUpMaildirProfile(kProfile, m_maildir);
        EXPECT_TRUE(Postfach_LogOn(&rec)) << c.what;
        // The mended profile points at the empty Maildir, so the count is 0, not the failure value
        // -1.
        EXPECT_EQ(Postfach_GetMessageNumberComplete(&rec), 0) << c.what;
        EXPECT_TRUE(Postfach_LogOff(&rec)) << c.what;
    }
}

TEST_F(PostfachSessionTest, UnknownProfileTriesASharedSessionThenFails)
{
    deliver("daily.eml", 100);
    // An unknown name, an empty name and a name containing a slash all fall through to the
    // shared-session attempt.
    for (const char* profile : {"Nirgends", "", "Anlage/Maildir"}) {
        CPostfach_PARAMETERS rec = record();
        rec.strProfileName = profile;
        clearTrace();
        EXPECT_FALSE(Postfach_ReadHeaderDataUnread(&rec)) << profile;
        EXPECT_TRUE(traced("Failed to logon to MAPI using a new session, trying to acquire a shared one\n"));
        EXPECT_TRUE(traced("Failed to logon to MAPI using a shared session, Error:3\n"));
        // The header lists stay empty when the logon fails.
        EXPECT_TRUE(rec.astrHeaderMessageID.empty());
    }
}

TEST_F(PostfachSessionTest, HeaderListsRunInDeliveryOrderAndAreAppendedTo)
{
    // The delivery seconds are out of call order: umlauts (1141500000), then plain (1141550000),
    // then daily (1141600000). The lists follow those seconds, not the order of the deliver calls.
    const std::string daily = deliver("daily.eml", 1141600000);
    const std::string umlauts = deliver("umlauts.eml", 1141500000);
    // Delivered as already read, so the unread listing skips it.
    const std::string read = deliver("plain.eml", 1141550000, false);

    CPostfach_PARAMETERS rec = record();
    // The unread listing ignores bUnreadOnly and leaves it unchanged.
    rec.bUnreadOnly = 0;
    ASSERT_TRUE(Postfach_ReadHeaderDataUnread(&rec));
    EXPECT_EQ(rec.bUnreadOnly, 0);
    EXPECT_EQ(rec.astrHeaderMessageID, (std::vector<std::string>{umlauts, daily}));
    EXPECT_EQ(rec.astrHeaderSubject, (std::vector<std::string>{"Tagesfiles für März", "Tagesfiles"}));
    EXPECT_EQ(rec.astrHeaderFrom, (std::vector<std::string>{"Jürgen Müller", "Sonnlog Anlage"}));
    ASSERT_EQ(rec.astrHeaderDate.size(), 2u);
    EXPECT_TRUE(std::regex_match(rec.astrHeaderDate[0], std::regex(R"(2006/03/0[45] \d\d:\d\d)"))) << rec.astrHeaderDate[0];
    // The size and rest lists are not filled.
    EXPECT_TRUE(rec.astrHeaderSize.empty());
    EXPECT_TRUE(rec.astrHeaderRest.empty());

    // A second reading with the same record, now of every mail, lists behind the first.
    rec.bUnreadOnly = 1;
    ASSERT_TRUE(Postfach_ReadHeaderDataComplete(&rec));
    EXPECT_EQ(rec.bUnreadOnly, 1);
    // The five ids are the two from the first call followed by all three mails in delivery order:
    // umlauts, plain, daily.
    EXPECT_EQ(rec.astrHeaderMessageID, (std::vector<std::string>{umlauts, daily, umlauts, read, daily}));
    EXPECT_EQ(rec.astrHeaderSubject.size(), 5u);
    // Index 3 is the plain mail, whose sender is shown as a bare address.
    EXPECT_EQ(rec.astrHeaderFrom[3], "info@example.org");
    EXPECT_EQ(rec.astrHeaderDate.size(), 5u);
    // Peeking leaves every mail as it was.
    EXPECT_TRUE(isUnread(daily));
    EXPECT_TRUE(isUnread(umlauts));
}

TEST_F(PostfachSessionTest, NoUnreadMailIsAFailedSearchThatLogsOff)
{
    // The only mail is already read, so the unread search finds nothing.
    deliver("daily.eml", 100, false);
    CPostfach_PARAMETERS rec = record();
    EXPECT_FALSE(Postfach_ReadHeaderDataUnread(&rec));
    EXPECT_TRUE(traced("No messages.\n"));
    EXPECT_FALSE(Postfach_LogOff(&rec)) << "the failed search must have logged off";
    // The complete listing logs on again by itself and finds the one read mail.
    EXPECT_TRUE(Postfach_ReadHeaderDataComplete(&rec));
    EXPECT_EQ(rec.astrHeaderMessageID.size(), 1u);
}

TEST_F(PostfachSessionTest, ReadingMarksTheMailReadOnlyWithoutPeek)
{
    const std::string fresh = deliver("daily.eml", 100);
    // A mail in cur/ flagged F without S is still unread.
    const std::string flagged = deliver("plain.eml", 200, false, "F");
    ASSERT_TRUE(isUnread(flagged));

    for (const std::string& id : {fresh, flagged}) {
        CPostfach_PARAMETERS rec = record();
        rec.strMessageID = id;
        ASSERT_TRUE(Postfach_ReadMail(&rec));
        EXPECT_TRUE(isUnread(id)) << "peek is the default";
        // bPeek is nonzero by default; clearing it lets ReadMail mark the mail as seen.
        rec.bPeek = 0;
        ASSERT_TRUE(Postfach_ReadMail(&rec));
        EXPECT_FALSE(isUnread(id));
    }
    // Reading moves the new mail into cur/ with ":2,S"; the flagged mail keeps F and gets S after
    // it.
    EXPECT_TRUE(fs::exists(m_maildir + "/cur/" + fresh + ":2,S"));
    EXPECT_TRUE(fs::exists(m_maildir + "/cur/" + flagged + ":2,FS"));

    CPostfach_PARAMETERS rec = record();
    EXPECT_EQ(Postfach_GetMessageNumberUnread(&rec), 0);
    EXPECT_EQ(Postfach_GetMessageNumberComplete(&rec), 2);
    // A read mail is still found by its id.
    rec.strMessageID = fresh;
    EXPECT_TRUE(Postfach_ReadMail(&rec));
}

// Each list in the record is replaced, not added to: the old CC, BCC and attachment path entries
// are gone after the read.
TEST_F(PostfachSessionTest, ReadMailFillsEnvelopeTextAndAttachmentNames)
{
    const std::string id = deliver("umlauts.eml", 1141700000);
    CPostfach_PARAMETERS rec = record();
    rec.strMessageID = id;
    rec.astrCC = {"alt"};
    rec.astrBCC = {"alt"};
    rec.astrAttachmentPaths = {"/alt"};
    ASSERT_TRUE(Postfach_ReadMail(&rec));
    EXPECT_EQ(rec.strFrom, "Jürgen Müller");
    EXPECT_EQ(rec.astrTo, (std::vector<std::string>{"Anna Schmidt", "bernd@example.org", "Cäcilie"}));
    EXPECT_TRUE(rec.astrCC.empty());
    EXPECT_TRUE(rec.astrBCC.empty());
    EXPECT_EQ(rec.strSubject, "Tagesfiles für März");
    // The body keeps the CRLF line ends of the mail.
    EXPECT_EQ(rec.strNoteText, "Grüße aus der Mühle\r\nZweite Zeile\r\n");
    EXPECT_EQ(rec.astrAttachmentNames, (std::vector<std::string>{"Zähler.txt", "Grüße.txt"}));
    EXPECT_TRUE(rec.astrAttachmentPaths.empty());
    EXPECT_TRUE(std::regex_match(rec.strDateReceived, std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d)")));

    // With bEnvelopeOnly the text comes back empty, while the envelope fields are still filled.
    rec.bEnvelopeOnly = 1;
    ASSERT_TRUE(Postfach_ReadMail(&rec));
    EXPECT_EQ(rec.strNoteText, "");
    EXPECT_EQ(rec.strSubject, "Tagesfiles für März");

    const std::string plain = deliver("plain.eml", 1141700100);
    rec.strMessageID = plain;
    rec.bEnvelopeOnly = 0;
    clearTrace();
    ASSERT_TRUE(Postfach_ReadMail(&rec));
    // A mail without further recipients or attachments clears those lists and logs that they are
    // missing.
    EXPECT_TRUE(rec.astrTo.empty());
    EXPECT_TRUE(rec.astrAttachmentNames.empty());
    EXPECT_TRUE(traced("No other recipients present for this message\n"));
    EXPECT_TRUE(traced("No attachments present for this message\n"));
}

TEST_F(PostfachSessionTest, MessageNumberCountsFromOneAndZeroMeansTheFirst)
{
    const std::string first = deliver("daily.eml", 100);
    const std::string second = deliver("umlauts.eml", 200);
    // Three mails: unread at 100 and 200, read at 150. The expected cases show that only unread
    // mails are numbered: 1 gives the mail at 100, 2 the mail at 200, and 3 finds nothing.
    deliver("plain.eml", 150, false);
    const struct {
        unsigned number;
        bool found;
        std::string id;
    } cases[] = {{0, true, first}, {1, true, first}, {2, true, second}, {3, false, ""}, {99, false, ""}};
    for (const auto& c : cases) {
        CPostfach_PARAMETERS rec = record();
        // With bUseMessageID cleared, the mail is chosen by nMessageNumber instead of
        // strMessageID.
        rec.bUseMessageID = 0;
        rec.nMessageNumber = c.number;
        clearTrace();
        EXPECT_EQ(Postfach_ReadMail(&rec), c.found) << c.number;
        if (c.found)
            EXPECT_EQ(rec.strMessageID, c.id) << c.number;
        else
            EXPECT_TRUE(traced("Message not found.\n")) << c.number;
    }
}

TEST_F(PostfachSessionTest, AttachmentsAreSavedByteForByteAndReplaceOldFiles)
{
    const std::string id = deliver("daily.eml", 100);
    const std::string folder = path("C_temp");
    fs::create_directories(folder);
    // A stale file with the same name as the first attachment must be overwritten.
    writeFile(folder + "/INT_060305.txt", "alt");

    CPostfach_PARAMETERS rec = record();
    rec.strMessageID = id;
    rec.bPeek = 0;
    ASSERT_TRUE(Postfach_ReadMail(&rec));
    ASSERT_EQ(rec.astrAttachmentNames,
              (std::vector<std::string>{"INT_060305.txt", "Anom_060305.txt", "tag_060305.txt"}));
    // One folder entry is given for each of the three attachments.
    rec.astrAttachmentPaths.assign(3, folder);
    ASSERT_TRUE(Postfach_SaveAttachments(&rec));
    EXPECT_EQ(bytesOf(folder + "/INT_060305.txt"), bytesOf(fixture("daily-int.txt")));
    EXPECT_EQ(bytesOf(folder + "/Anom_060305.txt"), bytesOf(fixture("daily-anom.txt")));
    EXPECT_EQ(bytesOf(folder + "/tag_060305.txt"), bytesOf(fixture("daily-tag.txt")));
    // A full save shows no message box.
    EXPECT_EQ(m_boxes->count(), 0u);
}

TEST_F(PostfachSessionTest, FewerFoldersThanAttachmentsStoresTheFirstAndShowsTheBox)
{
    const std::string id = deliver("daily.eml", 100);
    CPostfach_PARAMETERS rec = record();
    rec.strMessageID = id;
    ASSERT_TRUE(Postfach_ReadMail(&rec));
    // Only one folder is given for three attachments: the first is saved, then the box is shown
    // and the call fails.
    rec.astrAttachmentPaths = {path("")};
    EXPECT_FALSE(Postfach_SaveAttachments(&rec));
    EXPECT_EQ(bytesOf(path("INT_060305.txt")), bytesOf(fixture("daily-int.txt")));
    EXPECT_FALSE(fs::exists(path("Anom_060305.txt")));
    ASSERT_EQ(m_boxes->count(), 1u);
    EXPECT_EQ(m_boxes->shown()[0].text, "Fehler!\nEs konnten nicht alle Attachments kopiert werden.");
    EXPECT_EQ(m_boxes->shown()[0].caption, "Sonnwacht");
    // The failure also ended the session, as with the other failed operations.
    EXPECT_FALSE(Postfach_LogOff(&rec)) << "a failed operation logs off";
}

TEST_F(PostfachSessionTest, AnAttachmentNamedOutsideItsFolderStaysInside)
{
    const std::string id = deliver("evil-name.eml", 100);
    const std::string folder = path("inbox/attachments");
    fs::create_directories(folder);
    CPostfach_PARAMETERS rec = record();
    rec.strMessageID = id;
    ASSERT_TRUE(Postfach_ReadMail(&rec));
    EXPECT_EQ(rec.astrAttachmentNames, (std::vector<std::string>{"evil.txt"}));

    // Even a caller that passes the mail's own name on cannot be led outside the folder.
    for (const std::string& name : {std::string("evil.txt"), std::string("../evil.txt")}) {
        rec.astrAttachmentPaths = {folder};
        rec.astrAttachmentNames = {name};
        ASSERT_TRUE(Postfach_SaveAttachments(&rec)) << name;
        EXPECT_EQ(bytesOf(folder + "/evil.txt"), "nicht hier\r\n");
        EXPECT_FALSE(fs::exists(path("inbox/evil.txt"))) << name;
    }
    // A name that is no file name at all is refused.
    for (const std::string& name : {std::string(""), std::string(".."), std::string("a\nb")}) {
        rec.astrAttachmentPaths = {folder};
        rec.astrAttachmentNames = {name};
        EXPECT_FALSE(Postfach_SaveAttachments(&rec)) << name;
    }
}

TEST_F(PostfachSessionTest, TheBodyIsSavedAsSent)
{
    const std::string umlauts = deliver("umlauts.eml", 100);
    const std::string plain = deliver("plain.eml", 200);
    CPostfach_PARAMETERS rec = record();
    // By default the body file is mail.txt in the private temp folder.
    EXPECT_EQ(rec.strBodyFileName, platform::Paths::join(platform::Paths::privateTempFolder(), "mail.txt"));

    rec.strBodyFileName = path("mail.txt");
    rec.strMessageID = umlauts;
    ASSERT_TRUE(Postfach_SaveMailBodyAsFile(&rec));
    // The body is compared byte for byte; line ends stay as each mail has them: CRLF here, LF for
    // the plain mail.
    EXPECT_EQ(bytesOf(rec.strBodyFileName), "Gr\xfc\xdf" "e aus der M\xfchle\r\nZweite Zeile\r\n");
    rec.strMessageID = plain;
    ASSERT_TRUE(Postfach_SaveMailBodyAsFile(&rec));
    EXPECT_EQ(bytesOf(rec.strBodyFileName), "Nur Text.\n");
    // Saving the body does not mark the mail as read.
    EXPECT_TRUE(isUnread(plain));
}

TEST_F(PostfachSessionTest, AMailWithoutIdShowsTheBoxAndIsListedEmpty)
{
    // A file named only ":2," has an empty id and no S flag, so it counts as unread.
    writeFile(m_maildir + "/cur/:2,", bytesOf(fixture("plain.eml")));
    CPostfach_PARAMETERS rec = record();
    ASSERT_TRUE(Postfach_ReadHeaderDataUnread(&rec));
    // The mail is still listed, with an empty id, and the error box is shown.
    EXPECT_EQ(rec.astrHeaderMessageID, (std::vector<std::string>{""}));
    EXPECT_EQ(rec.astrHeaderSubject, (std::vector<std::string>{"Ohne Anhang"}));
    ASSERT_EQ(m_boxes->count(), 1u);
    EXPECT_EQ(m_boxes->shown()[0].text, "Fehler!\n\nMessage-ID der Mail kann nicht ermittelt werden");
}

TEST_F(PostfachSessionTest, CountsAndTheLogOffAfterEachCall)
{
    CPostfach_PARAMETERS rec = record();
    // An empty Maildir gives a count of 0 and logs "No messages.", not the failure value -1.
    EXPECT_EQ(Postfach_GetMessageNumberComplete(&rec), 0);
    EXPECT_TRUE(traced("No messages.\n"));
    deliver("daily.eml", 100);
    deliver("umlauts.eml", 200);
    deliver("plain.eml", 300, false);
    EXPECT_EQ(Postfach_GetMessageNumberUnread(&rec), 2);
    EXPECT_EQ(Postfach_GetMessageNumberComplete(&rec), 3);
    // Successful calls keep the session open between them, so LogOff has something to close.
    EXPECT_TRUE(Postfach_LogOff(&rec)) << "the session stays between calls";

    // bLogOffAfterCall ends the session after each call, even a successful one.
    rec.bLogOffAfterCall = 1;
    EXPECT_EQ(Postfach_GetMessageNumberUnread(&rec), 2);
    EXPECT_FALSE(Postfach_LogOff(&rec));
    EXPECT_TRUE(Postfach_ReadHeaderDataUnread(&rec));
    EXPECT_FALSE(Postfach_LogOff(&rec));
}

TEST_F(PostfachSessionTest, AFailedOperationLogsOffAndTheNextCallLogsOnAnew)
{
    const std::string id = deliver("daily.eml", 100);
    CPostfach_PARAMETERS rec = record();
    rec.strMessageID = "gibt-es-nicht";
    EXPECT_FALSE(Postfach_ReadMail(&rec));
    // This trace line ends in CRLF, unlike the other messages.
    EXPECT_TRUE(traced("Error retrieving message gibt-es-nicht\r\n"));
    EXPECT_FALSE(Postfach_LogOff(&rec));

    rec.strMessageID = id;
    EXPECT_TRUE(Postfach_ReadMail(&rec));
    EXPECT_TRUE(Postfach_LogOff(&rec));
}

TEST_F(PostfachSessionTest, AStoreThatIsNoMaildirFailsTheLogon)
{
    // Without cur/ the folder is not a Maildir, so the logon fails and the count returns -1.
    fs::remove_all(m_maildir + "/cur");
    CPostfach_PARAMETERS rec = record();
    EXPECT_EQ(Postfach_GetMessageNumberComplete(&rec), -1);
    EXPECT_FALSE(Postfach_ReadHeaderDataComplete(&rec));
}
