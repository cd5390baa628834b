// Filing a day's mail: a received project may hold links planted among its data files, and a
// day's mail never writes through one that leads out of the data folder; the filed files get
// the permissions the user's umask allows.
#include "MailAccessFixture.h"

#include <sys/stat.h>

#include "sonnwacht/data/CErtragFile.h"
#include "sonnwacht/data/CErtragValues.h"

namespace fs = std::filesystem;

namespace {

class PlantedLinkTest : public MailAccessFixture {};

TEST_F(PlantedLinkTest, TheInputFileLinkedOutOfTheDataFolderIsNotWrittenThrough)
{
    const platform::DateTime day(2005, 12, 10);
    SonnwachtContext::project().DateFirstTagesfiles = day;
    const std::string bashrc = path("home/.bashrc");
    fs::create_directories(path("home"));
    DataTestProject::writeFile(bashrc, "alias ls='ls --color'\n");
    const std::string planted = projectFile("SonnlogInput/2005/tag_xxx.txt");
    fs::create_directories(fs::path(planted).parent_path());
    // The planted link sits where the job writes the day's input file, and it points to a file
    // outside the data folder.
    fs::create_symlink(bashrc, planted);
    deliverDay(day);

    runJob();

    EXPECT_EQ(DataTestProject::readFile(bashrc), "alias ls='ls --color'\n");
    // The link must survive as a link: it is neither replaced by a regular file nor followed.
    EXPECT_TRUE(fs::is_symlink(planted));
    const std::vector<std::string> texts = messages();
    ASSERT_FALSE(texts.empty());
    // Only the first message is checked; the job goes on after the refusal.
    EXPECT_EQ(texts[0], "Fehler!\n\nDie Datei\n\n" + planted
                            + "\n\nist eine symbolische Verknüpfung auf eine Datei außerhalb des Datenordners und wird "
                              "nicht überschrieben.");
    // The day itself is entered.
    CErtragValues yields;
    EXPECT_TRUE(CErtragFile::Read(day, &yields));
}

TEST_F(PlantedLinkTest, ALinkInsideTheDataFolderIsWrittenThrough)
{
    const platform::DateTime day(2005, 12, 10);
    SonnwachtContext::project().DateFirstTagesfiles = day;
    const std::string kept = m_project.dataFolder() + "/Eingaben/tag_aktuell.txt";
    fs::create_directories(fs::path(kept).parent_path());
    DataTestProject::writeFile(kept, "alt\r\n");
    const std::string link = projectFile("SonnlogInput/2005/tag_xxx.txt");
    fs::create_directories(fs::path(link).parent_path());
    // The relative target is resolved from the link's own folder and must land on the kept file,
    // so the link stays inside the data folder.
    fs::create_symlink("../../../../Eingaben/tag_aktuell.txt", link);
    deliverDay(day);

    runJob();

    // Writing through the link replaces the old content of the kept file with the delivered input
    // file.
    EXPECT_EQ(DataTestProject::readFile(kept), inputFile(day));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(messages(), std::vector<std::string>{"Tagesfiles wurden aktualisiert!"});
}

class FiledFileModeTest : public MailAccessFixture {};

TEST_F(FiledFileModeTest, TheFiledDayFileFollowsTheUmask)
{
    const platform::DateTime day(2005, 12, 10);
    SonnwachtContext::project().DateFirstTagesfiles = day;
    deliverDay(day);
    // Mask 077 clears every group and other bit, so 0600 is what remains for the owner. The old
    // mask is restored at once so later tests are not affected.
    const mode_t previous = ::umask(077);
    runJob();
    ::umask(previous);

    struct stat info {};
    ASSERT_EQ(::stat(CWrDataFile::PathOf(day).c_str(), &info), 0);
    // Masking with 0777 drops the file-type bits of st_mode and compares only the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

} // namespace
