// MDI.xml read and written field by field, its encoding and line ends kept.
#include "CSimgateFile.h"
#include "SimgateTestFiles.h"

#include "platform/ScriptedMessageService.h"

#include <gtest/gtest.h>

using namespace simgate_test;

namespace {

// Use copies a fixture into the temporary folder as MDI.xml and points the file object at it; the
// caption set there appears on the messages that the scripted message service records.
class CSimgateFileTest : public ::testing::Test {
protected:
    void Use(const std::string& fixture)
    {
        // An ASSERT inside a void helper only leaves the helper, so a failed setup ends the test
        // through the next expectation.
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(WriteAll(dir.path().toStdString() + "/MDI.xml", ReadAll(FixturePath(fixture))));
        file.SetFolder(dir.path().toStdString() + "/");
        file.SetCaption("Testprogramm");
    }
    std::string Written() const { return ReadAll(dir.path().toStdString() + "/MDI.xml"); }

    QTemporaryDir dir;
    CSimgateFile file;
    platform::ScriptedMessageService::Guard messages;
};

// ReadWriteTargetData and ReadWriteModelData read when their first argument is 1; a model is
// chosen by its 1-based position, or by its number when the flag is true (number 7 gives
// "Luefter").
TEST_F(CSimgateFileTest, ReadsTheTargetAndTheModelsByPositionAndNumber)
{
    Use("MDI_three_models.xml");
    CSimgateFileData_TARGET target;
    ASSERT_TRUE(file.ReadWriteTargetData(1, &target));
    EXPECT_EQ(target.chTargetIP, "127.0.16.1");
    EXPECT_EQ(target.chUser, "modell");
    EXPECT_EQ(target.chPassword, "geheim mit Leerzeichen");
    EXPECT_EQ(target.chTargetPath, "/srv/modelle");
    EXPECT_EQ(file.GetNumberOfModels(), 3);

    CSimgateFileData_MODEL model;
    ASSERT_TRUE(file.ReadWriteModelData(1, &model, false, 0, 1));
    EXPECT_EQ(model.chName, "Motor");
    EXPECT_EQ(model.nNummer, 3);
    // Without "Nummer" the record's number stays.
    ASSERT_TRUE(file.ReadWriteModelData(1, &model, false, 0, 2));
    EXPECT_EQ(model.chName, "Pumpe");
    EXPECT_EQ(model.nNummer, 3);
    ASSERT_TRUE(file.ReadWriteModelData(1, &model, true, 7, 0));
    EXPECT_EQ(model.chName, "Luefter");
    // Position 4 of three models and an unknown number both fail without showing a message.
    EXPECT_FALSE(file.ReadWriteModelData(1, &model, false, 0, 4));
    EXPECT_FALSE(file.ReadWriteModelData(1, &model, true, 99, 0));
    EXPECT_EQ(messages->count(), 0u);
}

TEST_F(CSimgateFileTest, DefaultsStandUntilTheFileIsRead)
{
    // A freshly built record holds these defaults; the broken-file test relies on chUser staying
    // "user" after a failed read.
    const CSimgateFileData_TARGET target;
    EXPECT_EQ(target.chUser, "user");
    EXPECT_EQ(target.chPassword, "kiwo");
    EXPECT_EQ(target.chTargetPath, "/home");
    EXPECT_EQ(target.chTargetIP, CSimgateFileData_TARGET::kPlaceholderAddress);
    const CSimgateFileData_MODEL model;
    EXPECT_EQ(model.chName, "ModelName");
    EXPECT_EQ(model.nNummer, -99);
}

TEST_F(CSimgateFileTest, WritingOneModelKeepsEncodingLineEndsAndEverythingElse)
{
    // The fixture is ISO-8859-1 with CRLF line ends; in memory the text is UTF-8, so "bär" reads
    // as the two-byte sequence for ä.
    Use("MDI_latin1_crlf.xml");
    CSimgateFileData_TARGET target;
    ASSERT_TRUE(file.ReadWriteTargetData(1, &target));
    EXPECT_EQ(target.chUser, "b\xc3\xa4r");  // UTF-8 in memory
    CSimgateFileData_MODEL model;
    ASSERT_TRUE(file.ReadWriteModelData(1, &model, false, 0, 2));
    EXPECT_EQ(model.chName, "Gebl\xc3\xa4se");
    model.nNummer = 5;
    // Writing model 2 with number 5 must change only that field; the whole file is compared byte
    // for byte with the expected fixture.
    ASSERT_TRUE(file.ReadWriteModelData(0, &model, false, 0, 2));
    EXPECT_EQ(Written(), ReadAll(FixturePath("MDI_latin1_crlf_written.xml")));
    // Writing the target back unchanged leaves the bytes as they are.
    ASSERT_TRUE(file.ReadWriteTargetData(0, &target));
    EXPECT_EQ(Written(), ReadAll(FixturePath("MDI_latin1_crlf_written.xml")));
}

// A "Target-IP" whose content holds a "Root_Element" with its own "Target-IP": writing the
// outer one takes the inner root with it, and the write goes on without it.
TEST_F(CSimgateFileTest, WritingATargetThatHoldsARootElementReplacesItWhole)
{
    Use("MDI_target_holds_root.xml");
    CSimgateFileData_TARGET target;
    target.chTargetIP = "127.0.16.7";
    target.chUser = "modell";
    target.chPassword = "geheim";
    target.chTargetPath = "/home/modell";
    ASSERT_TRUE(file.ReadWriteTargetData(0, &target));
    // The outer Target-IP's content, inner root included, is replaced by the new address, and the
    // User, Password, TargetPath and model lines follow in the written order.
    EXPECT_EQ(Written(), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Root_Element>\r\n"
                         "  <Target-IP>127.0.16.7</Target-IP>\r\n  <User>modell</User>\r\n"
                         "  <Password>geheim</Password>\r\n  <TargetPath>/home/modell</TargetPath>\r\n"
                         "  <Modell><Nummer>0</Nummer><Name>Motor</Name></Modell>\r\n</Root_Element>\r\n");
    CSimgateFileData_TARGET read;
    ASSERT_TRUE(file.ReadWriteTargetData(1, &read));
    EXPECT_EQ(read.chTargetIP, "127.0.16.7");
    EXPECT_EQ(messages->count(), 0u);
}

TEST_F(CSimgateFileTest, TwoRootElementsTheSecondWinsButTheFirstCounts)
{
    // The target values come from the second Root_Element, while the model count from the same
    // file is 1.
    Use("MDI_two_roots.xml");
    CSimgateFileData_TARGET target;
    ASSERT_TRUE(file.ReadWriteTargetData(1, &target));
    EXPECT_EQ(target.chTargetIP, "127.0.16.3");
    EXPECT_EQ(target.chUser, "zweiter");
    EXPECT_EQ(target.chTargetPath, "/opt");
    EXPECT_EQ(file.GetNumberOfModels(), 1);
}

TEST_F(CSimgateFileTest, MissingBrokenAndNoFolderAreToldOnce)
{
    CSimgateFileData_TARGET target;
    EXPECT_FALSE(file.ReadWriteTargetData(1, &target));  // no folder yet
    ASSERT_EQ(messages->count(), 1u);
    EXPECT_EQ(messages->shown()[0].text, "Fehler beim Oeffnen der MDI-Datei!");

    file.SetFolder(dir.path().toStdString() + "/");
    file.SetCaption("Testprogramm");
    EXPECT_EQ(file.GetNumberOfModels(), -1);
    ASSERT_EQ(messages->count(), 2u);
    EXPECT_EQ(messages->shown()[1].caption, "Testprogramm");

    Use("MDI_broken.xml");
    EXPECT_FALSE(file.ReadWriteTargetData(1, &target));
    ASSERT_EQ(messages->count(), 3u);
    EXPECT_EQ(messages->shown()[2].caption, "FEHLER");
    EXPECT_NE(messages->shown()[2].text.find("Fehlerhafte Zeile; 3"), std::string::npos);
    EXPECT_EQ(target.chUser, "user");
}

TEST_F(CSimgateFileTest, AddAndDeleteEntries)
{
    Use("MDI_three_models.xml");
    // The new entry takes position 1 with default fields and the given number, raising the count
    // from 3 to 4.
    ASSERT_TRUE(file.AddModelData(5));  // before the first entry with a smaller number (3)
    CSimgateFileData_MODEL model;
    ASSERT_TRUE(file.ReadWriteModelData(1, &model, false, 0, 1));
    EXPECT_EQ(model.chName, "ModelName");
    EXPECT_EQ(model.nNummer, 5);
    EXPECT_EQ(file.GetNumberOfModels(), 4);
    // Deleting by number 5 removes the added entry; the following calls delete by position 1 until
    // one entry is left.
    ASSERT_TRUE(file.DeleteModelData(true, 5, 0));
    EXPECT_EQ(file.GetNumberOfModels(), 3);
    ASSERT_TRUE(file.DeleteModelData(false, 0, 1));
    ASSERT_TRUE(file.DeleteModelData(false, 0, 1));
    // The last entry stays, with the defaults; then it is reused.
    ASSERT_TRUE(file.DeleteModelData(false, 0, 1));
    EXPECT_EQ(file.GetNumberOfModels(), 1);
    ASSERT_TRUE(file.ReadWriteModelData(1, &model, false, 0, 1));
    EXPECT_EQ(model.nNummer, -99);
    // The lone default entry is reused for number 2, so the count stays 1 and the entry is then
    // found by that number.
    ASSERT_TRUE(file.AddModelData(2));
    EXPECT_EQ(file.GetNumberOfModels(), 1);
    ASSERT_TRUE(file.ReadWriteModelData(1, &model, true, 2, 0));
}

} // namespace
