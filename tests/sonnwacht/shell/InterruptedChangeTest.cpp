// Opening a project whose folder holds the journal of an interrupted batch: a journal that
// reaches outside the project is set aside and the project opens; one that cannot be finished
// keeps the project closed until it can.
#include "ShellFixture.h"

#include "EventPump.h"
#include "UnwritableFolder.h"

#include "platform/TextFile.h"

#include <sys/stat.h>

#include <filesystem>

namespace fs = std::filesystem;

using InterruptedChange = DemoShellFixture;

namespace {

std::string readFile(const std::string& path)
{
    std::string bytes;
    platform::TextFile::readBytes(path, bytes);
    return bytes;
}

} // namespace

TEST_F(InterruptedChange, AJournalReachingOutsideIsSetAsideAndTheProjectOpens)
{
    const std::string outside = m_root + "/keep.txt";
    const std::string journal = dataFolder() + "/Projekte/Demo/Batch.journal";
    ASSERT_TRUE(platform::TextFile::replaceAtomically(outside, "keep"));
    ASSERT_TRUE(platform::TextFile::replaceAtomically(journal, "D\t" + outside + "\nEND\n"));

    openThroughDialog(m_demoPath);

    EXPECT_EQ(readFile(outside), "keep");
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_EQ(readFile(journal + ".rejected"), "D\t" + outside + "\nEND\n");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find("\n\nDemo\n\n"), std::string::npos) << messages()[0];
    EXPECT_TRUE(m_app->ProjectOpen);
}

// A FIFO (or a link to a device) where the journal or its list of temporaries stands is never
// opened: the project opens at once, the thing is set aside with the message.
TEST_F(InterruptedChange, AJournalThatIsNoFileNeitherFreezesNorKeepsTheProjectClosed)
{
    const std::string journal = dataFolder() + "/Projekte/Demo/Batch.journal";
    const struct {
        std::string path;
        bool fifo;
    } cases[] = {{journal, true}, {journal + ".pending", true}, {journal, false}, {journal + ".pending", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + (c.fifo ? " FIFO" : " link to /dev/zero"));
        if (c.fifo)
            ASSERT_EQ(::mkfifo(c.path.c_str(), 0600), 0);
        else
            fs::create_symlink("/dev/zero", c.path);
        (*m_messages)->clear();
        m_app->CloseProject();

        openThroughDialog(m_demoPath);

        EXPECT_TRUE(m_app->ProjectOpen);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_NE(messages()[0].find(c.path + ".rejected"), std::string::npos) << messages()[0];
        EXPECT_FALSE(fs::exists(fs::symlink_status(c.path)));
        fs::remove(c.path + ".rejected");
    }
}

TEST_F(InterruptedChange, TheProjectStaysClosedUntilTheBatchCanBeFinished)
{
    const std::string yearFolder = dataFolder() + "/Projekte/Demo/Ertrag/2005";
    const std::string yield = yearFolder + "/1_12_2005.yek";
    const std::string temporary = yearFolder + "/.1_12_2005.yek.batch-1-1";
    const std::string journal = dataFolder() + "/Projekte/Demo/Batch.journal";
    const std::string before = readFile(yield);
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(platform::TextFile::replaceAtomically(temporary, "neu"));
    ASSERT_TRUE(platform::TextFile::replaceAtomically(journal, "R\t" + temporary + "\t" + yield + "\nEND\n"));
    {
        UnwritableFolder locked(yearFolder);
        openThroughDialog(m_demoPath);
        EXPECT_FALSE(m_app->ProjectOpen);
        EXPECT_EQ(LayoutorDouble::instance().count("Open"), 0);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_NE(messages()[0].find("\n\nDemo\n\n"), std::string::npos) << messages()[0];
        EXPECT_NE(messages()[0].find("\n\n" + yearFolder + "\n\n"), std::string::npos) << messages()[0];
        EXPECT_EQ(readFile(yield), before);
        EXPECT_TRUE(fs::exists(journal));
    }
    openThroughDialog(m_demoPath);
    EXPECT_TRUE(m_app->ProjectOpen);
    EXPECT_EQ(readFile(yield), "neu");
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_EQ(messages().size(), 1u);
}
