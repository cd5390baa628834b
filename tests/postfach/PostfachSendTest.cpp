// Sending through the profile's send command, here a stub that records what it gets.
#include "PostfachFixture.h"

#include "MailMessage.h"

#include <sys/stat.h>

class PostfachSendTest : public PostfachFixture {
protected:
    // A send command that writes its arguments and its input beside itself and exits with code.
    void useStub(int code)
    {
        // The stub writes each argument on its own line into args, copies its standard input into
        // mail, and exits with the given code.
        const std::string stub = path("sendmail-stub");
        writeFile(stub, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + path("args") + "'\ncat > '" + path("mail") +
                            "'\nexit " + std::to_string(code) + "\n");
        ::chmod(stub.c_str(), 0755);
        // The quotes keep the temporary path one word; the flags follow as they do in the default
        // command from SetUp.
        platform::Settings("Postfach").setString(kProfile, "SendCommand", "'" + stub + "' -t -oi");
    }
};

TEST_F(PostfachSendTest, TheMailReachesTheSendCommandWithAllItsParts)
{
    useStub(0);
    CPostfach_PARAMETERS rec = record();
    rec.astrTo = {"Anna Schmidt <anna@example.org>", "hans"};
    rec.astrCC = {"bernd@example.org"};
    rec.astrBCC = {"geheim@example.org"};
    rec.strSubject = "Tagesfiles für März";
    rec.strNoteText = "Hallo\nGrüße";
    rec.astrAttachmentPaths = {fixture("daily-int.txt"), fixture("daily-tag.txt")};
    rec.astrAttachmentNames = {"INT_060305.txt", "Tag Datei.txt"};
    // On failure, the captured trace is printed to show why the send was refused.
    ASSERT_TRUE(Postfach_SendMail(&rec)) << traceText();

    // A name that names no mailbox is sent as it is and stays as it was.
    EXPECT_EQ(rec.astrTo, (std::vector<std::string>{"Anna Schmidt <anna@example.org>", "hans"}));
    // A bare name that cannot be resolved is logged with the reported error code, but the send
    // still goes on.
    EXPECT_TRUE(traced("Failed to resolve the name: hans, Error:14\n"));
    // Only the configured flags reach the command, so the recipients have to come from the headers
    // of the piped mail.
    EXPECT_EQ(bytesOf(path("args")), "-t\n-oi\n");

    const std::string sent = bytesOf(path("mail"));
    // The raw bytes are checked for a Bcc header, because the parsed recipient list does not show
    // which header a name came from.
    EXPECT_NE(sent.find("Bcc: geheim@example.org"), std::string::npos) << sent;
    const auto mail = postfach::MailMessage::read(path("mail"));
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->subject(), "Tagesfiles für März");
    // Parsed recipients appear as display names where one is given, in To, CC, BCC order.
    EXPECT_EQ(mail->recipients(), (std::vector<std::string>{"Anna Schmidt", "hans", "bernd@example.org",
                                                            "geheim@example.org"}));
    EXPECT_EQ(mail->text().value_or(""), "Hallo\nGrüße");
    ASSERT_EQ(mail->attachmentCount(), 2u);
    EXPECT_EQ(mail->attachmentName(0), "INT_060305.txt");
    EXPECT_EQ(mail->attachmentBytes(0).value_or(""), bytesOf(fixture("daily-int.txt")));
    EXPECT_EQ(mail->attachmentName(1), "Tag Datei.txt");
    EXPECT_EQ(mail->attachmentBytes(1).value_or(""), bytesOf(fixture("daily-tag.txt")));
}

// When attachment names are not given, each attachment is named after its source file, and an
// empty subject is sent as "Betreff".
TEST_F(PostfachSendTest, WithoutTitlesTheFileNameIsTheTitle)
{
    useStub(0);
    CPostfach_PARAMETERS rec = record();
    rec.astrTo = {"anna@example.org"};
    rec.astrAttachmentPaths = {fixture("daily-anom.txt")};
    ASSERT_TRUE(Postfach_SendMail(&rec));
    const auto mail = postfach::MailMessage::read(path("mail"));
    ASSERT_TRUE(mail);
    ASSERT_EQ(mail->attachmentCount(), 1u);
    EXPECT_EQ(mail->attachmentName(0), "daily-anom.txt");
    EXPECT_EQ(mail->subject(), "Betreff");
}

TEST_F(PostfachSendTest, FailuresAreReportedAndLogOff)
{
    // Each case breaks the send in a different way and names the trace line that this failure must
    // produce.
    const struct {
        const char* what;
        int exitCode;
        std::string attachment;
        const char* trace;
    } cases[] = {
        {"send command fails", 75, fixture("daily-int.txt"), "Failed to send mail message, Error:2\n"},
        {"attachment missing", 0, path("fehlt.txt"), "Failed to send mail message, Error:11\n"},
    };
    for (const auto& c : cases) {
        useStub(c.exitCode);
        CPostfach_PARAMETERS rec = record();
        rec.astrTo = {"anna@example.org"};
        rec.astrAttachmentPaths = {c.attachment};
        // Clearing the trace keeps lines from the previous case from satisfying this case's check.
        clearTrace();
        EXPECT_FALSE(Postfach_SendMail(&rec)) << c.what;
        EXPECT_TRUE(traced(c.trace)) << c.what << "\n" << traceText();
        // A failed send has already logged off, so there is no session left to close.
        EXPECT_FALSE(Postfach_LogOff(&rec)) << c.what;
    }
    // A send command whose file does not exist also makes the send fail.
    platform::Settings("Postfach").setString(kProfile, "SendCommand", path("gibt-es-nicht"));
    CPostfach_PARAMETERS rec = record();
    rec.astrTo = {"anna@example.org"};
    EXPECT_FALSE(Postfach_SendMail(&rec));
}
