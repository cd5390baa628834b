// What arrives as an attachment, whatever line ends the mail file has: text sent line by line
// comes back with CR LF, base64 byte for byte, an attached mail as the mail; names of one mail
// stay apart, and an attachment without a name is stored under the caller's.
#include "PostfachFixture.h"

namespace fs = std::filesystem;

class AttachmentFormsTest : public PostfachFixture {
protected:
    // Delivers a fixture as it is (CR LF) or with LF line ends only, as getmail6 stores mail.
    std::string deliverAs(const std::string& name, bool lineFeedsOnly)
    {
        const std::string bytes = bytesOf(fixture(name));
        const int number = ++m_count;
        const std::string id = std::to_string(1141600000 + number) + ".M" + std::to_string(number) + "P1Q1.test";
        writeFile(m_maildir + "/new/" + id, lineFeedsOnly ? withLineFeedsOnly(bytes) : bytes);
        return id;
    }

    // Reads the mail and saves every attachment into folder under the names ReadMail gave.
    std::vector<std::string> saveAll(const std::string& id, const std::string& folder, bool& saved)
    {
        fs::create_directories(folder);
        CPostfach_PARAMETERS rec = record();
        rec.strMessageID = id;
        saved = false;
        if (!Postfach_ReadMail(&rec))
            return {};
        rec.astrAttachmentPaths.assign(rec.astrAttachmentNames.size(), folder);
        saved = Postfach_SaveAttachments(&rec);
        return rec.astrAttachmentNames;
    }
};

TEST_F(AttachmentFormsTest, TextComesBackWithCrLfBase64AsSentAndAnAttachedMailAsTheMail)
{
    for (const bool lineFeedsOnly : {false, true}) {
        const std::string folder = path(lineFeedsOnly ? "lf" : "crlf");
        bool saved = false;
        const auto names = saveAll(deliverAs("forwarded.eml", lineFeedsOnly), folder, saved);
        EXPECT_TRUE(saved) << lineFeedsOnly;
        EXPECT_EQ(names, (std::vector<std::string>{"tag_060305.txt", "lf.txt", "weitergeleitet.eml"})) << lineFeedsOnly;
        EXPECT_EQ(bytesOf(folder + "/tag_060305.txt"), bytesOf(fixture("forwarded-tag.txt"))) << lineFeedsOnly;
        EXPECT_EQ(bytesOf(folder + "/lf.txt"), "nur LF\nzweite Zeile\n") << lineFeedsOnly;
        // The attached mail as it lies in the mail file.
        const std::string inner = bytesOf(fixture("forwarded-inner.eml"));
        EXPECT_EQ(bytesOf(folder + "/weitergeleitet.eml"), lineFeedsOnly ? withLineFeedsOnly(inner) : inner)
            << lineFeedsOnly;
    }
}

TEST_F(AttachmentFormsTest, NamesOfOneMailStayApartAndANamelessAttachmentTakesTheCallersName)
{
    const std::string id = deliverAs("same-names.eml", false);
    const std::string folder = path("out");
    fs::create_directories(folder);
    CPostfach_PARAMETERS rec = record();
    rec.strMessageID = id;
    ASSERT_TRUE(Postfach_ReadMail(&rec));
    EXPECT_EQ(rec.astrAttachmentNames, (std::vector<std::string>{"tag.txt", "tag (2).txt", ""}));

    rec.astrAttachmentPaths.assign(3, folder);
    rec.astrAttachmentNames[2] = "ohne-namen.bin";
    ASSERT_TRUE(Postfach_SaveAttachments(&rec));
    EXPECT_EQ(bytesOf(folder + "/tag.txt"), "erster");
    EXPECT_EQ(bytesOf(folder + "/tag (2).txt"), "zweiter");
    EXPECT_EQ(bytesOf(folder + "/ohne-namen.bin"), "ohne Namen");

    // A caller that names one target twice gets the second under a name of its own.
    const std::string again = path("again");
    fs::create_directories(again);
    rec.astrAttachmentPaths.assign(3, again);
    rec.astrAttachmentNames = {"x.txt", "x.txt", "x.txt"};
    ASSERT_TRUE(Postfach_SaveAttachments(&rec));
    EXPECT_EQ(rec.astrAttachmentNames, (std::vector<std::string>{"x.txt", "x (2).txt", "x (3).txt"}));
    EXPECT_EQ(bytesOf(again + "/x.txt"), "erster");
    EXPECT_EQ(bytesOf(again + "/x (2).txt"), "zweiter");
    EXPECT_EQ(bytesOf(again + "/x (3).txt"), "ohne Namen");
}
