// A user-interface file changed in memory: elements that a change takes with it, and inserts
// that could not carry their Objekt-ID.
#include "LayoutorFileFixture.h"
#include "UserInterfaceDocument.h"

using layoutor::UserInterfaceDocument;

namespace {

class UserInterfaceDocumentTest : public LayoutorFileFixture {
protected:
    std::string Use(const std::string& name)
    {
        const std::string path = projectFolder() + "UserInterface_SETTINGS_SINGLE.xml";
        writeBytes(path, fixture(name));
        return path;
    }
};

// Element 2_1 stands inside the name of element 1_1: writing 1_1 replaces that name and takes
// 2_1 with it, which is then no element of the file any more.
TEST_F(UserInterfaceDocumentTest, AnElementThatAWriteTookAlongIsGone)
{
    const std::string path = Use("UserInterface_name_holds_root.xml");
    UserInterfaceDocument doc;
    ASSERT_TRUE(doc.Load(path));
    ASSERT_TRUE(doc.Exists("2_1"));
    CLayoutor_PARAMETERS record;
    ASSERT_TRUE(doc.Read("1_1", record));
    record.chName = "Seite 1";
    ASSERT_TRUE(doc.Write(record, "1_1"));
    EXPECT_FALSE(doc.Exists("2_1"));
    EXPECT_FALSE(doc.Delete("2_1"));
    EXPECT_FALSE(doc.Rename("2_1", "2_2"));
    CLayoutor_PARAMETERS gone;
    EXPECT_FALSE(doc.Read("2_1", gone));
    EXPECT_EQ(doc.Size(), 2u);
    EXPECT_EQ(doc.Count(), 2);
    ASSERT_TRUE(doc.Save(path));

    UserInterfaceDocument again;
    ASSERT_TRUE(again.Load(path));
    ASSERT_EQ(again.Size(), 2u);
    EXPECT_EQ(again.IdAt(0), "1_1");
    EXPECT_EQ(again.NameAt(0), "Seite 1");
    EXPECT_EQ(again.IdAt(1), "1_2");
}

// Deleting an element takes the elements nested inside it along as well.
TEST_F(UserInterfaceDocumentTest, ADeleteTakesNestedElementsAlong)
{
    const std::string path = Use("UserInterface_name_holds_root.xml");
    UserInterfaceDocument doc;
    ASSERT_TRUE(doc.Load(path));
    ASSERT_TRUE(doc.Delete("1_1"));
    EXPECT_FALSE(doc.Exists("2_1"));
    EXPECT_FALSE(doc.Delete("2_1"));
    EXPECT_EQ(doc.Size(), 1u);
    EXPECT_EQ(doc.IdAt(0), "1_2");
}

// The only element to copy has no `Objekt-ID`: the insert fails and changes nothing.
TEST_F(UserInterfaceDocumentTest, AnInsertThatCannotCarryItsIdFails)
{
    const std::string path = Use("UserInterface_without_objekt_id.xml");
    const std::string before = readBytes(path);
    UserInterfaceDocument doc;
    ASSERT_TRUE(doc.Load(path));
    EXPECT_FALSE(doc.Insert("1_5"));
    EXPECT_FALSE(doc.Exists("1_5"));
    EXPECT_EQ(doc.Size(), 1u);
    ASSERT_TRUE(doc.Save(path));
    EXPECT_EQ(readBytes(path), before);
}

} // namespace
