// The journal of a project's file batches comes with the project folder, which may have come
// from someone else: recovery acts only inside the project (its folder and its project file),
// sets any other journal aside untouched, and keeps a journal it cannot finish.

#include "DataTestProject.h"
#include "JournaledDayEntry.h"
#include "ProjectJournal.h"
#include "KeyEnvironment.h"
#include "UnwritableFolder.h"

#include "platform/AtomicFileBatch.h"
#include "platform/JournalKey.h"

#include "platform/ScriptedMessageService.h"
#include "sonnwacht/data/CErtragValues.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;

class ProjectJournalTest : public ::testing::Test {
protected:
    ProjectJournalTest()
    {
        // Project "Testanlage" plays "A" of the hostile journals; "B" is another project.
        DataTestProject::writeFile(projectFile(), "<Projekt/>");
        fs::create_directories(a() + "/Ertrag/2005");
        fs::create_directories(data() + "/Projekte/B/Ertrag/2005");
        fs::create_directories(outside());
        fs::create_directories(root() + "/home/u");
        DataTestProject::writeFile(a() + "/Ertrag/2005/1_12_2005.yek", "A 1.12.");
        DataTestProject::writeFile(a() + "/payload", "payload");
        DataTestProject::writeFile(data() + "/Projekte/B/Ertrag/2005/2_12_2005.yek", "B 2.12.");
        DataTestProject::writeFile(outside() + "/keep.txt", "keep");
        DataTestProject::writeFile(root() + "/home/u/.bashrc", "bashrc");
        // A sibling project whose name begins with this one's.
        fs::create_directories(data() + "/Projekte/Testanlage2");
        DataTestProject::writeFile(data() + "/Projekte/Testanlage2/Result.zab", "A2 result");
        DataTestProject::writeFile(data() + "/Projekte/Testanlage2.xmk", "<Projekt A2/>");
        // And one whose name is as long as this one's.
        fs::create_directories(data() + "/Projekte/Testanlagx/Ertrag/2005");
        DataTestProject::writeFile(data() + "/Projekte/Testanlagx/Ertrag/2005/3_12_2005.yek", "Ax 3.12.");
        // A link the user made out of the project, and a file beside its target.
        fs::create_directory_symlink(outside(), a() + "/Ertrag/l");
        DataTestProject::writeFile(outside() + "/.gtkrc-2.0", "gtkrc");
        DataTestProject::writeFile(outside() + "/.victim", "victim");
        // A link to "Projekte", beside another project's file.
        DataTestProject::writeFile(data() + "/Projekte/B.xmk", "<Projekt B/>");
        fs::create_directory_symlink(data() + "/Projekte", a() + "/Ertrag/p");
        // A folder with a scratch file's name.
        fs::create_directories(a() + "/Ertrag/.2005.batch-1-1");
    }

    std::string root() const { return fs::path(project.dataFolder()).parent_path().string(); }
    std::string data() const { return project.dataFolder(); }
    std::string a() const { return data() + "/Projekte/Testanlage"; }
    std::string outside() const { return root() + "/outside"; }
    std::string projectFile() const { return data() + "/Projekte/Testanlage.xmk"; }
    std::string journal() const { return a() + "/Batch.journal"; }

    // "Ertrag" moved to another disk and linked back, as a user may do; its new place.
    std::string moveErtragElsewhere() const
    {
        const std::string elsewhere = root() + "/other-disk/Ertrag";
        fs::create_directories(fs::path(elsewhere).parent_path());
        fs::rename(a() + "/Ertrag", elsewhere);
        fs::create_directory_symlink(elsewhere, a() + "/Ertrag");
        return elsewhere;
    }

    // "<data>", "<outside>" and "<A>" stand for the folders.
    std::string expand(std::string text) const
    {
        const std::pair<std::string, std::string> names[] = {{"<data>", data()}, {"<outside>", outside()}, {"<A>", a()}};
        for (const auto& [name, folder] : names) {
            for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at))
                text.replace(at, name.size(), folder);
        }
        return text;
    }

    Files everyFile() const
    {
        Files files;
        for (const auto& entry : fs::recursive_directory_iterator(root())) {
            if (entry.symlink_status().type() == fs::file_type::regular)
                files[entry.path().string()] = DataTestProject::readFile(entry.path().string());
        }
        return files;
    }

    DataTestProject project{2, 900, platform::DateTime(2006, 1, 9, 12, 0, 0)};
    platform::ScriptedMessageService::Guard messages;
    // The user's key in a scratch folder beside the data folder, never in the real home.
    KeyEnvironment keys{fs::path(project.dataFolder()).parent_path().string() + "/config"};
};

struct HostileJournal {
    const char* name;
    const char* file; // in the project folder
    const char* lines;
};

// The journals found so far that reach out of their project, and a few more of the same kind.
const HostileJournal kHostile[] = {
    {"DeletesAFileOfAnotherProject", "Batch.journal", "D\t<data>/Projekte/B/Ertrag/2005/2_12_2005.yek\nEND\n"},
    {"MovesAFileFromOutsideOverResult", "Batch.journal", "R\t<outside>/keep.txt\t<A>/Result.zab\nEND\n"},
    {"MovesOneProjectFileOverAnother", "Batch.journal", "R\t<A>/Result.zab\t<A>/Ertrag/2005/1_12_2005.yek\nEND\n"},
    {"PendingDeletesAFileOutside", "Batch.journal.pending", "T\t<outside>/keep.txt\n"},
    {"OverwritesAFileOutsideTheDataFolder", "Batch.journal", "R\t<A>/payload\t<data>/../home/u/.bashrc\nEND\n"},
    {"ReachesOutThroughDotDot", "Batch.journal", "R\t<A>/Ertrag/../../B/Ertrag/2005/.2_12_2005.yek.batch-1-1\t"
                                                 "<A>/Ertrag/../../B/Ertrag/2005/2_12_2005.yek\nEND\n"},
    {"ScratchSiblingOutside", "Batch.journal", "R\t<outside>/.keep.txt.batch-1-1\t<outside>/keep.txt\nEND\n"},
    {"AnotherProjectFile", "Batch.journal", "D\t<data>/Projekte/B.xmk\nEND\n"},
    {"PendingDeletesAProjectFile", "Batch.journal.pending", "T\t<A>/Result.zab\n"},
    {"RelativePath", "Batch.journal", "D\tResult.zab\nEND\n"},
    {"UnknownLine", "Batch.journal", "X\t<A>/Result.zab\nEND\n"},
    {"NoEnd", "Batch.journal", "D\t<A>/Ertrag/2005/1_12_2005.yek\n"},
    {"ValidThenOutside", "Batch.journal", "D\t<A>/Ertrag/2005/1_12_2005.yek\nD\t<outside>/keep.txt\nEND\n"},
    // ".." after a link: the kernel climbs from the link's target, out of the project.
    {"TemporaryClimbsOutAfterALink", "Batch.journal", "R\t<A>/Ertrag/l/../.gtkrc-2.0\t<A>/Ertrag/gtkrc-2\nEND\n"},
    {"VictimClimbsOutAfterALink", "Batch.journal", "R\t<A>/Ertrag/l/../.victim\t<A>/Ertrag/taken\nEND\n"},
    {"TargetClimbsOutAfterALink", "Batch.journal", "R\t<A>/Ertrag/l/../.gtkrc-2.0.x\t<A>/Ertrag/l/../.gtkrc-2.0\nEND\n"},
    {"PendingClimbsOutAfterALink", "Batch.journal.pending", "T\t<A>/Ertrag/l/../.gtkrc-2.0\n"},
    {"DotDotThatStaysInside", "Batch.journal", "D\t<A>/Ertrag/2005/../2005/1_12_2005.yek\nEND\n"},
    {"DotComponent", "Batch.journal", "D\t<A>/./Ertrag/2005/1_12_2005.yek\nEND\n"},
    {"EmptyComponent", "Batch.journal", "D\t<A>/Ertrag//2005/1_12_2005.yek\nEND\n"},
    // "<data>/Projekte/Testanlage2" begins with "<A>" but is another project.
    {"SiblingProjectFile", "Batch.journal", "D\t<data>/Projekte/Testanlage2/Result.zab\nEND\n"},
    {"SiblingProjectScratch", "Batch.journal",
     "R\t<data>/Projekte/Testanlage2/.Result.zab.batch-1-1\t<data>/Projekte/Testanlage2/Result.zab\nEND\n"},
    {"SiblingProjectsProjectFile", "Batch.journal", "D\t<data>/Projekte/Testanlage2.xmk\nEND\n"},
    {"PendingInTheSiblingProject", "Batch.journal.pending", "T\t<data>/Projekte/Testanlage2/.Result.zab.batch-1-1\n"},
    // "<data>/Projekte/Testanlagx" is as long as "<A>" and differs only in its last letter.
    {"SameLengthProjectFile", "Batch.journal", "D\t<data>/Projekte/Testanlagx/Ertrag/2005/3_12_2005.yek\nEND\n"},
    {"PendingInTheSameLengthProject", "Batch.journal.pending",
     "T\t<data>/Projekte/Testanlagx/Ertrag/2005/.3_12_2005.yek.batch-1-1\n"},
    // A folder can never be removed or replaced: the project would never open again.
    {"RemovesAFolder", "Batch.journal", "D\t<A>/Ertrag\nEND\n"},
    {"ReplacesAFolder", "Batch.journal", "R\t<A>/Ertrag/.2005.batch-1-1\t<A>/Ertrag/2005\nEND\n"},
    {"PendingNamesAFolder", "Batch.journal.pending", "T\t<A>/Ertrag/.2005.batch-1-1\n"},
    // Plain paths below the project by their text, but behind a link leading out of it, in a
    // journal our key did not seal (one that came with a received folder).
    {"DeletesThroughALinkLeadingOut", "Batch.journal", "D\t<A>/Ertrag/l/.victim\nEND\n"},
    {"ReplacesThroughALinkLeadingOut", "Batch.journal", "R\t<A>/Ertrag/l/.gtkrc-2.0.x\t<A>/Ertrag/l/.gtkrc-2.0\nEND\n"},
    {"ForgedSealThroughALinkLeadingOut", "Batch.journal", "D\t<A>/Ertrag/l/.victim\nS\t0123abcd\nEND\n"},
    {"PendingThroughALinkLeadingOut", "Batch.journal.pending", "T\t<A>/Ertrag/l/.gtkrc-2.0\n"},
    {"DeletesAnotherProjectThroughALinkToProjekte", "Batch.journal", "D\t<A>/Ertrag/p/B.xmk\nEND\n"},
};

void PrintTo(const HostileJournal& journal, std::ostream* out)
{
    *out << journal.name;
}

class HostileJournalTest : public ProjectJournalTest, public ::testing::WithParamInterface<HostileJournal> {};

TEST_P(HostileJournalTest, IsSetAsideUntouchedWithOneMessage)
{
    const HostileJournal& c = GetParam();
    const std::string written = a() + "/" + c.file;
    DataTestProject::writeFile(written, expand(c.lines));
    const Files before = everyFile();

    EXPECT_TRUE(ProjectJournal::RecoverIn(a() + "/"));

    Files expected = before;
    expected.erase(written);
    expected[written + ".rejected"] = expand(c.lines);
    EXPECT_EQ(everyFile(), expected);
    ASSERT_EQ(messages->count(), 1u);
    const std::string text = messages->shown()[0].text;
    EXPECT_EQ(text.rfind("Fehler!\n\nEine unterbrochene Änderung am Projekt\n\nTestanlage\n\n", 0), 0u) << text;
    EXPECT_NE(text.find(written + ".rejected"), std::string::npos) << text;

    // Set aside, it is no longer in the way.
    EXPECT_FALSE(ProjectJournal::IsLeftIn(a() + "/"));
}

INSTANTIATE_TEST_SUITE_P(Journals, HostileJournalTest, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

// A journal that is no regular file is never opened as one: a FIFO would block the open for good,
// a device would be read until the memory runs out. It is set aside like any foreign journal.
TEST_F(ProjectJournalTest, AJournalThatIsNoFileIsSetAsideUnread)
{
    for (const char* file : {"Batch.journal", "Batch.journal.pending"}) {
        for (const bool fifo : {true, false}) {
            const std::string written = a() + "/" + file;
            SCOPED_TRACE(written + (fifo ? " FIFO" : " link to /dev/zero"));
            messages->clear();
            if (fifo)
                ASSERT_EQ(::mkfifo(written.c_str(), 0600), 0);
            else
                fs::create_symlink("/dev/zero", written);
            const Files before = everyFile();

            EXPECT_TRUE(ProjectJournal::IsLeftIn(a() + "/"));
            EXPECT_TRUE(ProjectJournal::RecoverIn(a() + "/"));

            EXPECT_EQ(everyFile(), before);
            EXPECT_FALSE(fs::exists(fs::symlink_status(written)));
            const fs::file_status aside = fs::symlink_status(written + ".rejected");
            EXPECT_EQ(aside.type(), fifo ? fs::file_type::fifo : fs::file_type::symlink);
            ASSERT_EQ(messages->count(), 1u);
            EXPECT_NE(messages->shown()[0].text.find(written + ".rejected"), std::string::npos);
            EXPECT_FALSE(ProjectJournal::IsLeftIn(a() + "/"));
            fs::remove(written + ".rejected");
        }
    }
}

// "Ertrag" moved to another disk and linked back by the user: our own journal of a batch staged
// through the link, sealed with the user's key and naming where each folder behind the link lay,
// is finished. An earlier version's journal names no places: nothing behind the link is then
// carried out, since the link may lead elsewhere now, and the journal is set aside. A path that
// climbs back out after a link, or an unsealed journal behind such a link, is refused (see the
// hostile journals).
TEST_F(ProjectJournalTest, AJournalThroughTheUsersOwnFolderLinkIsFinishedWhereItsPlacesAreNamed)
{
    const std::string elsewhere = moveErtragElsewhere();
    const std::string yield = a() + "/Ertrag/2005/1_12_2005.yek";
    const std::string temporary = a() + "/Ertrag/2005/.1_12_2005.yek.batch-7-1";
    const std::string lines = "R\t" + temporary + "\t" + yield + "\nD\t" + a() + "/Ertrag/l/keep.txt\n";
    const std::string places = "P\t" + a() + "/Ertrag/2005\t" + fs::canonical(elsewhere + "/2005").string() + "\nP\t" + a()
        + "/Ertrag/l\t" + fs::canonical(outside()).string() + "\n";
    const std::string key = platform::JournalKey::ofUser();
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "places named" : "an earlier version's, without places");
        messages->clear();
        fs::remove(journal() + ".rejected");
        DataTestProject::writeFile(temporary, "new yield");
        const std::string body = lines + (named ? places : std::string());
        const std::string text = body + "S\t" + platform::JournalKey::seal(key, body) + "\t"
            + platform::JournalKey::idOf(key) + "\nEND\n";
        DataTestProject::writeFile(journal(), text);

        EXPECT_TRUE(ProjectJournal::RecoverIn(a() + "/"));
        EXPECT_EQ(messages->count(), named ? 0u : 1u);
        EXPECT_EQ(DataTestProject::readFile(elsewhere + "/2005/1_12_2005.yek"), named ? "new yield" : "A 1.12.");
        EXPECT_EQ(fs::exists(elsewhere + "/2005/.1_12_2005.yek.batch-7-1"), !named);
        EXPECT_EQ(fs::exists(outside() + "/keep.txt"), !named);
        EXPECT_EQ(fs::exists(journal() + ".rejected"), !named);
        EXPECT_FALSE(ProjectJournal::IsLeftIn(a() + "/"));
        EXPECT_TRUE(fs::is_symlink(a() + "/Ertrag"));
    }
}

// A batch of another change that waits is never replaced: entering a day beside its journal stages
// nothing, and the job's message says why.
TEST_F(ProjectJournalTest, ADayIsNotEnteredBesideAJournalThatWaits)
{
    const std::string temporary = a() + "/Ertrag/2005/.1_12_2005.yek.batch-7-1";
    DataTestProject::writeFile(temporary, "new yield");
    DataTestProject::writeFile(journal(), "R\t" + temporary + "\t" + a() + "/Ertrag/2005/1_12_2005.yek\nEND\n");
    platform::JournalKey::forSealing(); // a writer makes the user's key
    const Files before = everyFile();
    CErtragValues values;
    values.DayValues[0] = 1000.0;
    JournaledDayEntry::Failure failure;
    EXPECT_FALSE(JournaledDayEntry::Enter(platform::DateTime(2006, 1, 8), &values, {}, {}, {}, &failure));
    EXPECT_EQ(everyFile(), before);
    EXPECT_EQ(JournaledDayEntry::FailureText(failure),
              "Ordner: " + a() + "\nGrund: Dort wartet eine unterbrochene Änderung am Projekt darauf, zu Ende geführt "
                                 "zu werden; sie wird vor jeder weiteren Änderung zu Ende geführt.");
}

// Our journal through the user's folder link, sealed with a key that is not at hand: it waits,
// untouched, where it is, the project stays closed and the message names the key file to restore;
// once that key is back, the journal is finished.
TEST_F(ProjectJournalTest, AJournalSealedWithAKeyNotAtHandWaitsForIt)
{
    const std::string elsewhere = moveErtragElsewhere();
    const std::string yield = a() + "/Ertrag/2005/1_12_2005.yek";
    const std::string temporary = a() + "/Ertrag/2005/.1_12_2005.yek.batch-7-1";
    DataTestProject::writeFile(temporary, "new yield");
    const std::string key(64, 'd');
    const std::string body = "R\t" + temporary + "\t" + yield + "\nP\t" + a() + "/Ertrag/2005\t"
        + fs::canonical(elsewhere + "/2005").string() + "\n";
    const std::string lines =
        body + "S\t" + platform::JournalKey::seal(key, body) + "\t" + platform::JournalKey::idOf(key) + "\nEND\n";
    DataTestProject::writeFile(journal(), lines);
    const std::string keyFile = root() + "/config/Sonnwacht/.journal-key";
    for (const bool another : {false, true}) {
        SCOPED_TRACE(another ? "another key" : "no key");
        if (another)
            platform::JournalKey::forSealing();
        messages->clear();
        EXPECT_FALSE(ProjectJournal::RecoverIn(a() + "/"));
        EXPECT_EQ(DataTestProject::readFile(journal()), lines);
        EXPECT_EQ(DataTestProject::readFile(elsewhere + "/2005/1_12_2005.yek"), "A 1.12.");
        EXPECT_EQ(DataTestProject::readFile(elsewhere + "/2005/.1_12_2005.yek.batch-7-1"), "new yield");
        EXPECT_TRUE(ProjectJournal::IsLeftIn(a() + "/"));
        ASSERT_EQ(messages->count(), 1u);
        const std::string text = messages->shown()[0].text;
        EXPECT_EQ(text.rfind("Fehler!\n\nEine unterbrochene Änderung am Projekt\n\nTestanlage\n\n", 0), 0u) << text;
        EXPECT_NE(text.find("Die Schlüsseldatei\n\n" + keyFile + "\n\n"
                            + (another ? "enthält einen anderen Schlüssel." : "ist nicht verwendbar: Die Datei fehlt.")),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("bleibt unter\n\n" + journal()), std::string::npos) << text;
        EXPECT_EQ(fs::exists(keyFile), another) << "recovery never makes a key";
    }
    fs::remove(keyFile);
    DataTestProject::writeFile(keyFile, key);
    fs::permissions(keyFile, fs::perms(0600));
    messages->clear();
    EXPECT_TRUE(ProjectJournal::RecoverIn(a() + "/"));
    EXPECT_EQ(messages->count(), 0u);
    EXPECT_EQ(DataTestProject::readFile(elsewhere + "/2005/1_12_2005.yek"), "new yield");
    EXPECT_FALSE(ProjectJournal::IsLeftIn(a() + "/"));
}

// The project folder itself a link (the data folder's "Projekte/Testanlage" leads elsewhere).
TEST_F(ProjectJournalTest, AJournalInAProjectFolderThatIsALinkIsFinished)
{
    const std::string elsewhere = root() + "/other-disk/Testanlage";
    fs::create_directories(fs::path(elsewhere).parent_path());
    fs::rename(a(), elsewhere);
    fs::create_directory_symlink(elsewhere, a());
    const std::string yield = a() + "/Ertrag/2005/1_12_2005.yek";
    DataTestProject::writeFile(a() + "/Ertrag/2005/.1_12_2005.yek.batch-7-1", "new yield");
    DataTestProject::writeFile(journal(), "R\t" + a() + "/Ertrag/2005/.1_12_2005.yek.batch-7-1\t" + yield + "\nEND\n");
    EXPECT_TRUE(ProjectJournal::RecoverIn(a() + "/"));
    EXPECT_EQ(messages->count(), 0u);
    EXPECT_EQ(DataTestProject::readFile(elsewhere + "/Ertrag/2005/1_12_2005.yek"), "new yield");
    EXPECT_FALSE(ProjectJournal::IsLeftIn(a() + "/"));
}

TEST_F(ProjectJournalTest, AJournalSetAsideBeforeKeepsItsPlace)
{
    DataTestProject::writeFile(journal() + ".rejected", "earlier");
    DataTestProject::writeFile(journal(), expand("D\t<outside>/keep.txt\nEND\n"));
    EXPECT_TRUE(ProjectJournal::RecoverIn(a() + "/"));
    EXPECT_EQ(DataTestProject::readFile(journal() + ".rejected"), "earlier");
    EXPECT_EQ(DataTestProject::readFile(journal() + ".rejected-2"), expand("D\t<outside>/keep.txt\nEND\n"));
}

// When no name to set it aside is free, the message says where the journal stays.
TEST_F(ProjectJournalTest, AJournalThatCannotBeSetAsideIsNamedWhereItStays)
{
    DataTestProject::writeFile(journal() + ".rejected", "earlier");
    for (int n = 2; n <= 1000; ++n)
        DataTestProject::writeFile(journal() + ".rejected-" + std::to_string(n), "earlier");
    const std::string lines = expand("D\t<outside>/keep.txt\nEND\n");
    DataTestProject::writeFile(journal(), lines);
    EXPECT_TRUE(ProjectJournal::RecoverIn(a() + "/"));
    EXPECT_EQ(DataTestProject::readFile(outside() + "/keep.txt"), "keep");
    EXPECT_EQ(DataTestProject::readFile(journal()), lines);
    ASSERT_EQ(messages->count(), 1u);
    const std::string text = messages->shown()[0].text;
    EXPECT_NE(text.find("bleibt unter\n\n" + journal()), std::string::npos) << text;

    // Once a name is free again, it goes there.
    fs::remove(journal() + ".rejected-500");
    messages->clear();
    EXPECT_TRUE(ProjectJournal::RecoverIn(a() + "/"));
    EXPECT_EQ(DataTestProject::readFile(journal() + ".rejected-500"), lines);
    EXPECT_FALSE(ProjectJournal::IsLeftIn(a() + "/"));
}

// What the project's own batches write: generated scratch siblings in the project folder and
// beside the project file, the project file's prescribed scratch file and its temporary.
TEST_F(ProjectJournalTest, TheProjectsOwnJournalsAreFinished)
{
    const std::string yield = a() + "/Ertrag/2005/1_12_2005.yek";
    const std::string projekte = data() + "/Projekte";
    DataTestProject::writeFile(a() + "/Ertrag/2005/.1_12_2005.yek.batch-7-1", "new yield");
    DataTestProject::writeFile(projekte + "/.Testanlage.xmk.batch-7-2", "<Projekt neu/>");
    DataTestProject::writeFile(journal(), "R\t" + a() + "/Ertrag/2005/.1_12_2005.yek.batch-7-1\t" + yield + "\nR\t"
                                              + projekte + "/.Testanlage.xmk.batch-7-2\t" + projectFile() + "\nD\t"
                                              + a() + "/payload\nEND\n");
    EXPECT_TRUE(ProjectJournal::RecoverIn(a() + "/"));
    EXPECT_EQ(DataTestProject::readFile(yield), "new yield");
    EXPECT_EQ(DataTestProject::readFile(projectFile()), "<Projekt neu/>");
    EXPECT_FALSE(fs::exists(a() + "/payload"));
    EXPECT_FALSE(ProjectJournal::IsLeftIn(a() + "/"));
    EXPECT_EQ(messages->count(), 0u);

    const std::string temporaries[] = {a() + "/Ertrag/2005/.1_12_2005.yek.batch-8-1", projekte + "/.Testanlage.xmk.adjust",
                                       projekte + "/..Testanlage.xmk.adjust.Ab12Cd"};
    std::string pending;
    for (const std::string& temporary : temporaries) {
        DataTestProject::writeFile(temporary, "half");
        pending += "T\t" + temporary + "\n";
    }
    DataTestProject::writeFile(journal() + ".pending", pending);
    EXPECT_TRUE(ProjectJournal::RecoverIn(a() + "/"));
    for (const std::string& temporary : temporaries)
        EXPECT_FALSE(fs::exists(temporary)) << temporary;
    EXPECT_FALSE(ProjectJournal::IsLeftIn(a() + "/"));
    EXPECT_EQ(messages->count(), 0u);
}

TEST_F(ProjectJournalTest, ARecoveryThatCannotFinishKeepsItsJournalUntilTheFolderIsWritable)
{
    const std::string yearFolder = a() + "/Ertrag/2005";
    const std::string yield = yearFolder + "/1_12_2005.yek";
    const std::string temporary = yearFolder + "/.1_12_2005.yek.batch-7-1";
    const std::string result = a() + "/Result.zab";
    const std::string resultTemporary = a() + "/.Result.zab.batch-7-2";
    DataTestProject::writeFile(temporary, "new yield");
    DataTestProject::writeFile(resultTemporary, "new result");
    const std::string lines = "R\t" + resultTemporary + "\t" + result + "\nR\t" + temporary + "\t" + yield + "\nEND\n";
    DataTestProject::writeFile(journal(), lines);
    {
        UnwritableFolder locked(yearFolder);
        EXPECT_FALSE(ProjectJournal::RecoverIn(a() + "/"));
        ASSERT_EQ(messages->count(), 1u);
        const std::string text = messages->shown()[0].text;
        EXPECT_NE(text.find("Testanlage"), std::string::npos) << text;
        EXPECT_NE(text.find("\n\n" + yearFolder + "\n\n"), std::string::npos) << text;
        EXPECT_EQ(DataTestProject::readFile(journal()), lines);
        EXPECT_EQ(DataTestProject::readFile(temporary), "new yield");
        EXPECT_EQ(DataTestProject::readFile(yield), "A 1.12.");
        EXPECT_TRUE(ProjectJournal::IsLeftIn(a() + "/"));
        // Still unwritable: still not finished.
        EXPECT_FALSE(ProjectJournal::RecoverIn(a() + "/"));
    }
    messages->clear();
    EXPECT_TRUE(ProjectJournal::RecoverIn(a() + "/"));
    EXPECT_EQ(DataTestProject::readFile(yield), "new yield");
    EXPECT_EQ(DataTestProject::readFile(result), "new result");
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_FALSE(ProjectJournal::IsLeftIn(a() + "/"));
    EXPECT_EQ(messages->count(), 0u);
}

// The box about an unusable key file points to the manual's and the README's sections on the key:
// both exist under the names it gives.
TEST(ProjectJournalKeyText, PointsToSectionsTheManualAndTheReadmeHave)
{
    platform::AtomicFileBatch::Failure failure;
    failure.path = "/home/anna/.config/Sonnwacht/.journal-key";
    failure.cause = "Die Datei gehört einem anderen Benutzer";
    const std::string text = ProjectJournal::KeyFailureText(failure);
    EXPECT_NE(text.find("Abschnitt \"Das Journal und sein Schlüssel\""), std::string::npos) << text;
    EXPECT_NE(text.find("README unter \"The journal key\""), std::string::npos) << text;
    const std::string source = SW_SOURCE_DIR;
    // The manual is Windows-1252, as every file of the program.
    EXPECT_NE(DataTestProject::readFile(source + "/templates/bin/Dokumentation/Sonnwacht_Manual_D.htm")
                  .find(">Das Journal und sein Schl\xFCssel<"),
              std::string::npos);
    EXPECT_NE(DataTestProject::readFile(source + "/README.md").find("\n### The journal key\n"), std::string::npos);
}

// A step inside the recovery failing as the system fails it (through the batch's fault seam): a
// rename, a removal, the sync of a folder after files were moved. The recovery does every step it
// can, keeps its journal, and its one message keeps its first lines, gives the cause ("Grund:")
// and says truthfully what became of the change: where files were replaced or removed already,
// that part of it was done and the rest waits, never that nothing changed. Once the fault is gone
// the next recovery finishes the change.
struct FailedStep {
    const char* name;
    bool wholeChange; // the journal replaces the yield and Result.zab and removes a file; else
                      // only Result.zab; or (pendingOnly) its list of temporaries stands alone
    bool pendingOnly;
    platform::AtomicFileBatch::WriteFault::Operation operation;
    const char* where; // below the project folder; empty: the nth such step
    int nth;
    int error;
    bool syncFailed;   // the message of a folder that cannot be synced, else of one not written
    const char* place; // the folder the message names, below the project folder ("" for itself)
    const char* cause;
    bool partlyDone;
};

void PrintTo(const FailedStep& c, std::ostream* out)
{
    *out << c.name;
}

class RecoveryStepFailure : public ProjectJournalTest, public ::testing::WithParamInterface<FailedStep> {
protected:
    void TearDown() override { platform::AtomicFileBatch::setWriteFaultForTesting({}); }

    std::string expected(const FailedStep& c) const
    {
        const std::string place = *c.place ? a() + "/" + c.place : a();
        const std::string partly = "Ein Teil der unterbrochenen Änderung wurde dabei schon ausgeführt. Der Rest wartet "
                                   "und wird zu Ende geführt, sobald das möglich ist: beim nächsten Öffnen des "
                                   "Projektes und vor jeder weiteren Änderung.";
        if (c.syncFailed)
            return "Fehler!\n\nIm Projekt\n\nTestanlage\n\nkann nichts sicher gespeichert werden.\n\nOrdner: " + place
                + "\nGrund: " + c.cause + ".\n\n" + (c.partlyDone ? partly : "Es wurde nichts geändert.");
        return "Fehler!\n\nEine unterbrochene Änderung am Projekt\n\nTestanlage\n\nkann nicht zu Ende geführt werden, "
               "weil im Ordner\n\n"
            + place
            + "\n\nnicht geschrieben werden kann. Das Projekt wird erst wieder verwendet, wenn die Änderung zu Ende "
              "geführt ist.\n\nGrund: "
            + c.cause + "." + (c.partlyDone ? "\n\n" + partly : std::string());
    }
};

TEST_P(RecoveryStepFailure, TellsTheCauseAndWhatWasDone)
{
    const FailedStep& c = GetParam();
    const std::string yield = a() + "/Ertrag/2005/1_12_2005.yek";
    const std::string yieldTemporary = a() + "/Ertrag/2005/.1_12_2005.yek.batch-7-1";
    const std::string result = a() + "/Result.zab";
    const std::string resultTemporary = a() + "/.Result.zab.batch-7-2";
    if (c.wholeChange)
        DataTestProject::writeFile(yieldTemporary, "new yield");
    DataTestProject::writeFile(resultTemporary, "new result");
    if (c.pendingOnly)
        DataTestProject::writeFile(journal() + ".pending", "T\t" + yieldTemporary + "\nT\t" + resultTemporary + "\n");
    else if (c.wholeChange)
        DataTestProject::writeFile(journal(), "R\t" + resultTemporary + "\t" + result + "\nR\t" + yieldTemporary + "\t"
                                                  + yield + "\nD\t" + a() + "/payload\nEND\n");
    else
        DataTestProject::writeFile(journal(), "R\t" + resultTemporary + "\t" + result + "\nEND\n");
    platform::AtomicFileBatch::WriteFault fault;
    fault.operation = c.operation;
    fault.path = *c.where ? a() + "/" + c.where : std::string();
    fault.nth = c.nth;
    fault.error = c.error;
    platform::AtomicFileBatch::setWriteFaultForTesting(fault);

    EXPECT_FALSE(ProjectJournal::RecoverIn(a() + "/"));
    platform::AtomicFileBatch::setWriteFaultForTesting({});

    std::vector<std::string> shown;
    for (const auto& box : messages->shown())
        shown.push_back(box.text);
    EXPECT_EQ(shown, std::vector<std::string>{expected(c)});
    EXPECT_TRUE(ProjectJournal::IsLeftIn(a() + "/") || c.syncFailed);

    messages->clear();
    EXPECT_TRUE(ProjectJournal::RecoverIn(a() + "/"));
    EXPECT_EQ(messages->count(), 0u);
    EXPECT_FALSE(ProjectJournal::IsLeftIn(a() + "/"));
    EXPECT_FALSE(fs::exists(yieldTemporary));
    EXPECT_FALSE(fs::exists(resultTemporary));
    if (!c.pendingOnly) {
        EXPECT_EQ(DataTestProject::readFile(result), "new result");
    }
    EXPECT_EQ(DataTestProject::readFile(yield), c.wholeChange && !c.pendingOnly ? "new yield" : "A 1.12.");
    EXPECT_EQ(fs::exists(a() + "/payload"), !c.wholeChange || c.pendingOnly);
}

using StepFault = platform::AtomicFileBatch::WriteFault::Operation;
const char* const kIoError = "Ein-/Ausgabefehler";
const char* const kReadOnlyDisk = "Der Datenträger ist nur lesbar eingebunden";

INSTANTIATE_TEST_SUITE_P(Cases, RecoveryStepFailure, ::testing::Values(
    // The yield's rename after Result.zab's: Result.zab replaced, the file removed, the yield waits.
    FailedStep{"ARenameAfterAnother", true, false, StepFault::Rename, "Ertrag/2005/1_12_2005.yek", 0, EIO, false,
               "Ertrag/2005", kIoError, true},
    FailedStep{"TheOnlyRename", false, false, StepFault::Rename, "Result.zab", 0, EIO, false, "", kIoError, false},
    FailedStep{"ARemoval", true, false, StepFault::ReadOnlyDisk, "payload", 0, EROFS, false, "", kReadOnlyDisk, true},
    // The folders are synced after every step: the project folder's (Result.zab), then the yield's.
    FailedStep{"AFolderSyncAfterTheMoves", true, false, StepFault::SyncFolder, "Ertrag/2005", 0, EIO, true,
               "Ertrag/2005", kIoError, true},
    // The journal's folder, synced once the journal is gone.
    FailedStep{"TheJournalsFolderSyncAtTheEnd", true, false, StepFault::SyncFolder, "", 3, EIO, true, "", kIoError,
               true},
    FailedStep{"ATemporarysRemoval", true, true, StepFault::ReadOnlyDisk, ".Result.zab.batch-7-2", 0, EROFS, false,
               "", kReadOnlyDisk, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
