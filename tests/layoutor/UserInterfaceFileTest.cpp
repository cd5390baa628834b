// The user-interface XML files: reading and writing one element, buffered reads, counting,
// ordered insert and delete with the "NULL" placeholder.
#include "CUserInterfaceFile.h"
#include "LayoutorFileFixture.h"

#include <chrono>
#include <filesystem>

using layoutor::CUserInterfaceFile;

namespace {

// Description of one GrafikObjekt for grafikObjekt(). The flags let a test leave out
// Kurzbezeichnung or Title, to see how reads and writes treat absent elements.
struct Element {
    std::string id;
    // Kept as text so that tests can write non-numeric values such as "12abc".
    std::string parameterId = "0";
    std::string name = "Seite";
    bool withKurzbezeichnung = true;
    bool withTitle = true;
};

// Builds one element with CRLF line ends. The six DIALDECK controls get Style 10 to 15 in array
// order, so C1_in_KelEdit1 is 10 and C3_out_NIKnob is 15. Both Reserve1 values are non-zero (7 and
// 9), so a write that resets them is visible.
std::string grafikObjekt(const Element& e)
{
    std::string x = "  <GrafikObjekt>\r\n";
    x += "    <Objekt-ID>" + e.id + "</Objekt-ID>\r\n";
    x += "    <Parameter-ID>" + e.parameterId + "</Parameter-ID>\r\n";
    x += "    <Properties>\r\n      <Name>" + e.name + "</Name>\r\n";
    if (e.withKurzbezeichnung)
        x += "      <Kurzbezeichnung>K</Kurzbezeichnung>\r\n";
    x += "    </Properties>\r\n";
    x += "    <CommonStyles>\r\n      <Type>TAFELIX_REGISTER</Type>\r\n      <Arrangement>6</Arrangement>\r\n"
         "      <GraficElementNo>5</GraficElementNo>\r\n      <Visible>1</Visible>\r\n";
    if (e.withTitle)
        x += "      <Title>1</Title>\r\n";
    x += "      <Frame>2</Frame>\r\n      <SysMenue>0</SysMenue>\r\n    </CommonStyles>\r\n";
    x += "    <TAFELIX>\r\n      <Board><Reserve1>7</Reserve1></Board>\r\n"
         "      <Register><RegisterPos>3</RegisterPos></Register>\r\n    </TAFELIX>\r\n";
    x += "    <DIALDECK>\r\n      <Panel><Reserve1>9</Reserve1></Panel>\r\n";
    const char* controls[] = {"C1_in_KelEdit1", "C1_out_KelEdit1", "C2_in_NINumEdit",
                              "C2_out_NINumEdit", "C3_in_NIKnob", "C3_out_NIKnob"};
    int n = 10;
    for (const char* c : controls) {
        x += std::string("      <") + c + "><Visible>1</Visible><Style>" + std::to_string(n++) + "</Style></" + c
           + ">\r\n";
    }
    x += "    </DIALDECK>\r\n  </GrafikObjekt>\r\n";
    return x;
}

// Wraps the elements in an ISO-8859-1 declaration, a comment and one Root_Element, the frame that
// writes must leave intact.
std::string interfaceFile(const std::vector<Element>& elements)
{
    std::string x = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<!-- Oberflaeche der Anlage -->\r\n"
                    "<Root_Element>\r\n";
    for (const auto& e : elements)
        x += grafikObjekt(e);
    return x + "</Root_Element>\r\n";
}

// Each id becomes an Element with every other field at its default.
std::vector<Element> elementsOf(std::initializer_list<const char*> ids)
{
    std::vector<Element> elements;
    for (const char* id : ids)
        elements.push_back(Element{id});
    return elements;
}

class UserInterfaceFileTest : public LayoutorFileFixture {
protected:
    void SetUp() override
    {
        // Base setup must run first; the file then gets the fixture's locations, from which its
        // file paths come.
        LayoutorFileFixture::SetUp();
        m_file.SetLocations(&m_locations);
    }
    std::string singlePath() const { return projectFolder() + "UserInterface_SETTINGS_SINGLE.xml"; }
    void writeSingle(const std::vector<Element>& elements) { writeBytes(singlePath(), interfaceFile(elements)); }

    // The Objekt-IDs of the SINGLE file in file order, read by position.
    std::vector<std::string> order()
    {
        std::vector<std::string> ids;
        // Returns an empty list when SINGLE cannot be activated.
        if (!m_file.SetActiveFile("SINGLE"))
            return ids;
        // Positions are 1-based. Reading stops at the first position without an element, so the
        // list ends at the element count.
        for (int pos = 1;; ++pos) {
            CLayoutor_PARAMETERS rec;
            if (!m_file.ReadWriteElement(true, &rec, false, "", pos))
                return ids;
            ids.push_back(rec.chObjektID.str());
        }
    }

    CUserInterfaceFile m_file;
};

TEST_F(UserInterfaceFileTest, ReadsElementByObjektIdAndPosition)
{
    auto elements = elementsOf({"1", "1_1", "1_3"});
    // Parameter-ID reads its leading digits: "12abc" gives 12, and "abc", which has none, gives 0.
    elements[1].parameterId = "abc";
    elements[2].parameterId = "12abc";
    elements[2].withTitle = false;
    writeSingle(elements);
    ASSERT_TRUE(m_file.SetActiveFile("SINGLE"));

    CLayoutor_PARAMETERS rec;
    ASSERT_TRUE(m_file.ReadWriteElement(true, &rec, true, "1_3", 0));
    EXPECT_EQ(rec.chObjektID, "1_3");
    EXPECT_EQ(rec.nParameterID, 12);
    EXPECT_EQ(rec.nTitle, -1);  // no Title element: the field stays as it was
    EXPECT_EQ(rec.chName, "Seite");
    EXPECT_EQ(rec.chKurzbezeichnung, "K");
    EXPECT_EQ(rec.chType, "TAFELIX_REGISTER");
    EXPECT_EQ(rec.nArrangement, 6);
    EXPECT_EQ(rec.nGraficElementNo, 5);
    EXPECT_EQ(rec.nFrame, 2);
    EXPECT_EQ(rec.nRegisterPos, 3);
    // The first and last controls, 10 and 15 by grafikObjekt's numbering.
    EXPECT_EQ(rec.nC1InStyle, 10);
    EXPECT_EQ(rec.nC3OutStyle, 15);
    EXPECT_EQ(rec.nC3OutVisible, 1);

    CLayoutor_PARAMETERS second;
    ASSERT_TRUE(m_file.ReadWriteElement(true, &second, false, "", 2));
    EXPECT_EQ(second.chObjektID, "1_1");
    EXPECT_EQ(second.nParameterID, 0);  // letters only

    const struct {
        bool byId;
        const char* id;
        int pos;
    } missing[] = {{true, "1_03", 0}, {true, "1_2", 0}, {false, "", 0}, {false, "", -1}, {false, "", 4}};
    for (const auto& m : missing) {
        CLayoutor_PARAMETERS none;
        EXPECT_FALSE(m_file.ReadWriteElement(true, &none, m.byId, m.id, m.pos)) << m.id << " " << m.pos;
    }
    EXPECT_EQ(m_messages->count(), 0u);
}

TEST_F(UserInterfaceFileTest, ObjektIdWithALeadingBlankDoesNotMatch)
{
    // The id in the file has a leading blank; matching compares the text exactly, without
    // trimming.
    writeSingle(elementsOf({"1", " 1_3"}));
    ASSERT_TRUE(m_file.SetActiveFile("SINGLE"));
    CLayoutor_PARAMETERS rec;
    EXPECT_FALSE(m_file.ReadWriteElement(true, &rec, true, "1_3", 0));
    EXPECT_TRUE(m_file.ReadWriteElement(true, &rec, true, " 1_3", 0));
}

TEST_F(UserInterfaceFileTest, BufferedReadsMatchObjektIdsAsTheFileDoes)
{
    writeSingle(elementsOf({"1", " 1_3"}));
    // Aged so that reads are served from the buffer, which must match ids in the same exact way as
    // reading the file does.
    ageFile(singlePath(), 60);
    CLayoutor_PARAMETERS rec;
    EXPECT_FALSE(m_file.ReadWriteSingleFile(true, true, &rec, true, "1_3", 0));
    EXPECT_TRUE(m_file.ReadWriteSingleFile(true, true, &rec, true, " 1_3", 0));
    CLayoutor_PARAMETERS second;
    ASSERT_TRUE(m_file.ReadWriteSingleFile(true, true, &second, false, "", 2));
    EXPECT_EQ(second.chObjektID, " 1_3");
    platform::DateTime modified;
    EXPECT_FALSE(m_file.IsFileChanged(modified));  // all of it came from the buffer
}

TEST_F(UserInterfaceFileTest, TextsLongerThanTheirFieldsAreCut)
{
    auto elements = elementsOf({"1", "1_1"});
    // A 60-character id and a 600-character name are cut to 51 and 499 characters when read.
    elements[1].id = std::string(60, '7');
    elements[1].name = std::string(600, 'x');
    writeSingle(elements);
    ASSERT_TRUE(m_file.SetActiveFile("SINGLE"));
    CLayoutor_PARAMETERS rec;
    ASSERT_TRUE(m_file.ReadWriteElement(true, &rec, false, "", 2));
    EXPECT_EQ(rec.chName.str(), std::string(499, 'x'));
    EXPECT_EQ(rec.chObjektID.str(), std::string(51, '7'));
    EXPECT_EQ(rec.nFrame, 2);  // the fields after them are intact
}

TEST_F(UserInterfaceFileTest, WriteKeepsTheFileAroundTheElement)
{
    auto elements = elementsOf({"1", "1_3"});
    elements[1].withTitle = false;
    elements[1].withKurzbezeichnung = false;
    // Non-ASCII text in both directions: this existing byte must survive the rewrite, and "Süd"
    // from the record is stored as the Latin-1 byte checked below.
    elements[0].name = "Gr\xFCn";  // Latin-1 byte in an ISO-8859-1 file
    writeSingle(elements);
    ASSERT_TRUE(m_file.SetActiveFile("SINGLE"));

    CLayoutor_PARAMETERS rec;
    // Set to show that a write keeps the element's own Objekt-ID, so 9_9 never reaches the file.
    rec.chObjektID = "9_9";
    rec.nParameterID = 42;
    rec.chName = "Süd";
    rec.chKurzbezeichnung = "kurz";
    rec.nTitle = 1;
    rec.nC2OutStyle = 77;
    ASSERT_TRUE(m_file.ReadWriteElement(false, &rec, true, "1_3", 0));

    const std::string bytes = readBytes(singlePath());
    // The declaration and the comment before Root_Element survive the write byte for byte.
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<!-- Oberflaeche der Anlage -->", 0), 0u);
    EXPECT_NE(bytes.find("<Name>Gr\xFCn</Name>"), std::string::npos);
    EXPECT_NE(bytes.find("<Name>S\xFC" "d</Name>"), std::string::npos);
    EXPECT_EQ(bytes.find("<Kurzbezeichnung>kurz"), std::string::npos);  // absent stays absent
    EXPECT_EQ(bytes.find("9_9"), std::string::npos);

    CLayoutor_PARAMETERS back;
    ASSERT_TRUE(m_file.ReadWriteElement(true, &back, true, "1_3", 0));
    EXPECT_EQ(back.nParameterID, 42);
    EXPECT_EQ(back.chName, "Süd");
    // The element has no Kurzbezeichnung, so the written "kurz" has nowhere to go and the read
    // gives the not-set "PROPERTIES".
    EXPECT_EQ(back.chKurzbezeichnung, "PROPERTIES");
    // The record had nTitle 1, but without a Title element in the file the read gives -1.
    EXPECT_EQ(back.nTitle, -1);
    EXPECT_EQ(back.nC2OutStyle, 77);
    CLayoutor_PARAMETERS first;
    ASSERT_TRUE(m_file.ReadWriteElement(true, &first, true, "1", 0));
    // The first element was not touched by the write and reads its Latin-1 name back as "Grün".
    EXPECT_EQ(first.chName, "Grün");

    // Both Reserve1 elements of the written element are "0" now; the other element keeps its own.
    const std::size_t written = bytes.find("<Objekt-ID>1_3</Objekt-ID>");
    ASSERT_NE(written, std::string::npos);
    EXPECT_NE(bytes.find("<Board><Reserve1>0</Reserve1></Board>", written), std::string::npos);
    EXPECT_NE(bytes.find("<Panel><Reserve1>0</Reserve1></Panel>", written), std::string::npos);
    EXPECT_NE(bytes.find("<Board><Reserve1>7</Reserve1></Board>"), std::string::npos);
    EXPECT_EQ(m_messages->count(), 0u);
}

TEST_F(UserInterfaceFileTest, DuplicateObjektIdReachesOnlyTheFirst)
{
    auto elements = elementsOf({"1_1", "1_1"});
    elements[1].parameterId = "5";
    writeSingle(elements);
    ASSERT_TRUE(m_file.SetActiveFile("SINGLE"));
    CLayoutor_PARAMETERS rec;
    rec.nParameterID = 8;
    // Writing by id stops at the first match: position 1 gets 8, and position 2 keeps its 5.
    ASSERT_TRUE(m_file.ReadWriteElement(false, &rec, true, "1_1", 0));
    CLayoutor_PARAMETERS first, second;
    ASSERT_TRUE(m_file.ReadWriteElement(true, &first, false, "", 1));
    ASSERT_TRUE(m_file.ReadWriteElement(true, &second, false, "", 2));
    EXPECT_EQ(first.nParameterID, 8);
    EXPECT_EQ(second.nParameterID, 5);
}

TEST_F(UserInterfaceFileTest, MalformedFileShowsTheParseErrorAndStaysUnchanged)
{
    const std::string broken = "<?xml version=\"1.0\"?>\r\n<Root_Element><GrafikObjekt></Falsch>\r\n</Root_Element>\r\n";
    writeBytes(singlePath(), broken);
    CLayoutor_PARAMETERS rec;
    // Five calls (read, write, insert, delete and count) each fail with one FEHLER box, and none
    // changes the file.
    EXPECT_FALSE(m_file.ReadWriteSingleFile(true, false, &rec, true, "1", 0));
    EXPECT_FALSE(m_file.ReadWriteSingleFile(false, false, &rec, true, "1", 0));
    EXPECT_FALSE(m_file.InsertSingleElement("1_1"));
    EXPECT_FALSE(m_file.DeleteSingleElement(true, "1", 0));
    EXPECT_EQ(m_file.CountSingleElements(), -1);
    const auto shown = m_messages->shown();
    ASSERT_EQ(shown.size(), 5u);
    for (const auto& box : shown) {
        EXPECT_EQ(box.caption, "FEHLER");
        EXPECT_NE(box.text.find("Fehlerhafte Zeile; 2"), std::string::npos) << box.text;
    }
    EXPECT_EQ(readBytes(singlePath()), broken);
}

TEST_F(UserInterfaceFileTest, InsertKeepsObjektIdOrder)
{
    // Inserts land in CompareObjektIDs order, not text order. 1.2_1 goes last; 1_3 goes before
    // 1.1_1 because a shorter place sorts first; 1_10 goes after 1_3 because 10 > 3.
    writeSingle(elementsOf({"1", "1_1", "1_2", "1.1_1"}));
    ASSERT_TRUE(m_file.InsertSingleElement("1.2_1"));
    EXPECT_EQ(order(), (std::vector<std::string>{"1", "1_1", "1_2", "1.1_1", "1.2_1"}));
    ASSERT_TRUE(m_file.InsertSingleElement("1_3"));
    EXPECT_EQ(order(), (std::vector<std::string>{"1", "1_1", "1_2", "1_3", "1.1_1", "1.2_1"}));
    ASSERT_TRUE(m_file.InsertSingleElement("1_10"));
    EXPECT_EQ(order(), (std::vector<std::string>{"1", "1_1", "1_2", "1_3", "1_10", "1.1_1", "1.2_1"}));

    // The new element carries every "not set" value.
    CLayoutor_PARAMETERS rec;
    // Non-default values are set before the read, so the values below must come from the file.
    rec.nParameterID = 99;
    rec.nTitle = 5;
    ASSERT_TRUE(m_file.ReadWriteElement(true, &rec, true, "1_3", 0));
    EXPECT_EQ(rec.nParameterID, 0);
    EXPECT_EQ(rec.nTitle, -1);
    // The new element reads Name "PROPERTIES" and Type "STYLES", not values copied from a
    // neighbour.
    EXPECT_EQ(rec.chName, "PROPERTIES");
    EXPECT_EQ(rec.chType, "STYLES");
    EXPECT_EQ(rec.nC3OutStyle, -1);
    const std::string bytes = readBytes(singlePath());
    const std::size_t at = bytes.find("<Objekt-ID>1_3</Objekt-ID>");
    // The new element's Board Reserve1 is 0, like that of a written element.
    EXPECT_NE(bytes.find("<Board><Reserve1>0</Reserve1></Board>", at), std::string::npos);
    // Seven elements: the four written and the three inserted.
    EXPECT_EQ(m_file.CountSingleElements(), 7);
    EXPECT_EQ(m_messages->count(), 0u);
}

TEST_F(UserInterfaceFileTest, DuplicateInsertIsRefused)
{
    writeSingle(elementsOf({"1", "1_1"}));
    const std::string before = readBytes(singlePath());
    // The id is already present, so the insert is refused with a message and the file stays
    // untouched.
    EXPECT_FALSE(m_file.InsertSingleElement("1_1"));
    EXPECT_EQ(messages(), std::vector<std::string>{"Fehler!\n Datensatz existiert bereits"});
    EXPECT_EQ(readBytes(singlePath()), before);
}

TEST_F(UserInterfaceFileTest, OnlyElementBecomesThePlaceholder)
{
    writeSingle(elementsOf({"1", "1_1"}));
    // Deleting one of two elements removes it outright.
    ASSERT_TRUE(m_file.DeleteSingleElement(true, "1_1", 0));
    EXPECT_EQ(order(), std::vector<std::string>{"1"});
    // Deleting the only element leaves a "NULL" placeholder, whose fields hold the not-set values
    // read below.
    ASSERT_TRUE(m_file.DeleteSingleElement(false, "", 1));
    EXPECT_EQ(order(), std::vector<std::string>{"NULL"});
    CLayoutor_PARAMETERS rec;
    ASSERT_TRUE(m_file.ReadWriteElement(true, &rec, true, "NULL", 0));
    EXPECT_EQ(rec.chName, "PROPERTIES");
    EXPECT_EQ(rec.nArrangement, -1);

    EXPECT_FALSE(m_file.DeleteSingleElement(true, "1_7", 0));  // not there: silent
    // Inserting into a file that holds only the placeholder fills that placeholder, so "1"
    // replaces "NULL" rather than joining it.
    ASSERT_TRUE(m_file.InsertSingleElement("1"));
    EXPECT_EQ(order(), std::vector<std::string>{"1"});
    ASSERT_TRUE(m_file.InsertSingleElement("1_1"));
    EXPECT_EQ(order(), (std::vector<std::string>{"1", "1_1"}));
    EXPECT_EQ(m_messages->count(), 0u);
}

// The placeholder rule turns the very element asked for into "NULL" and fills that very
// placeholder: a file with several `Root_Element`s never loses another element to it.
TEST_F(UserInterfaceFileTest, PlaceholderInAFileOfSeveralRootElements)
{
    // A file with two Root_Element blocks inside one outer element, each block holding one
    // GrafikObjekt.
    const auto twoRoots = [](const char* first, const char* second) {
        return std::string("<?xml version=\"1.0\"?>\r\n<Oberflaeche>\r\n<Root_Element>\r\n") + grafikObjekt({first})
            + "</Root_Element>\r\n<Root_Element>\r\n" + grafikObjekt({second})
            + "</Root_Element>\r\n</Oberflaeche>\r\n";
    };
    const struct {
        const char* what;
        const char* first;
        const char* second;
        bool insert;  // else delete
        const char* id;
        std::vector<std::string> present;
        std::vector<std::string> gone;
    } cases[] = {
        {"delete in the second root", "1", "1_1", false, "1_1", {"1", "NULL"}, {"1_1"}},
        {"insert into the placeholder of the second root", "1", "NULL", true, "1_1", {"1", "1_1"}, {"NULL"}},
    };
    for (const auto& c : cases) {
        writeBytes(singlePath(), twoRoots(c.first, c.second));
        // Delete case: 1_1 in the second root becomes that root's "NULL", while "1" in the first
        // root stays. Insert case: the second root's "NULL" becomes 1_1.
        ASSERT_TRUE(c.insert ? m_file.InsertSingleElement(c.id) : m_file.DeleteSingleElement(true, c.id, 0)) << c.what;
        for (const auto& id : c.present) {
            CLayoutor_PARAMETERS rec;
            EXPECT_TRUE(m_file.ReadWriteElement(true, &rec, true, id, 0)) << c.what << ": " << id;
            // Only "1" keeps the name "Seite" from grafikObjekt; a placeholder, or an element made
            // from one, reads "PROPERTIES".
            EXPECT_EQ(rec.chName.str(), id == "1" ? "Seite" : "PROPERTIES") << c.what << ": " << id;
        }
        for (const auto& id : c.gone) {
            CLayoutor_PARAMETERS rec;
            EXPECT_FALSE(m_file.ReadWriteElement(true, &rec, true, id, 0)) << c.what << ": " << id;
        }
    }
    EXPECT_EQ(m_messages->count(), 0u);
}

TEST_F(UserInterfaceFileTest, CountingAndSelection)
{
    // An empty Root_Element counts 0, and an insert fails without a message because there is no
    // element to copy.
    writeBytes(singlePath(), "<?xml version=\"1.0\"?>\r\n<Root_Element>\r\n</Root_Element>\r\n");
    EXPECT_EQ(m_file.CountSingleElements(), 0);
    EXPECT_FALSE(m_file.InsertSingleElement("1"));  // nothing to copy
    EXPECT_EQ(m_messages->count(), 0u);

    std::filesystem::remove(singlePath());
    // A missing file counts -1 and reports the opening error.
    EXPECT_EQ(m_file.CountSingleElements(), -1);
    EXPECT_EQ(messages(), std::vector<std::string>{"Fehler beim Oeffnen der User-Interface-Datei!"});

    m_messages->clear();
    ASSERT_TRUE(m_file.SetActiveFile("PRG"));
    // File names are case-sensitive: "single" is refused with a message, and PRG stays active.
    EXPECT_FALSE(m_file.SetActiveFile("single"));
    EXPECT_EQ(messages(), std::vector<std::string>{
                              "Fehler!\nUngueltige Festlegung fuer pFile in der >Funktion SetActiveFile<."});
    EXPECT_EQ(m_file.GetActiveFile(), CUserInterfaceFile::PrgFile);
    EXPECT_EQ(m_file.GetActiveFilePath(), settingsFolder() + "UserInterface_SETTINGS_PRG.xml");
}

TEST_F(UserInterfaceFileTest, ProgramAndProjectStyles)
{
    auto prg = elementsOf({"NULL"});
    prg[0].name = "Programm";
    writeBytes(settingsFolder() + "UserInterface_SETTINGS_PRG.xml", interfaceFile(prg));
    auto pjt = elementsOf({"NULL"});
    pjt[0].name = "Projekt";
    writeBytes(projectFolder() + "UserInterface_SETTINGS_PJT.xml", interfaceFile(pjt));

    CLayoutor_PARAMETERS program;
    program.chObjektID = "1_1";
    // The record's Objekt-ID 1_1 does not select the element: the read returns the file's "NULL"
    // element and puts "NULL" into the id.
    ASSERT_TRUE(m_file.ReadWritePrgFile(true, true, &program));
    EXPECT_EQ(program.chName, "Programm");
    EXPECT_EQ(program.chObjektID, "NULL");

    CLayoutor_PARAMETERS project;
    project.nFrame = 4;
    // Write, then read back the project file: nFrame survives, the name is the record's not-set
    // "PROPERTIES", and the element in the file keeps the id "NULL".
    ASSERT_TRUE(m_file.ReadWritePjtFile(false, true, &project));
    CLayoutor_PARAMETERS back;
    ASSERT_TRUE(m_file.ReadWritePjtFile(true, true, &back));
    EXPECT_EQ(back.nFrame, 4);
    EXPECT_EQ(back.chName, "PROPERTIES");
    EXPECT_NE(readBytes(projectFolder() + "UserInterface_SETTINGS_PJT.xml").find("<Objekt-ID>NULL</Objekt-ID>"),
              std::string::npos);
}

TEST_F(UserInterfaceFileTest, BufferedReadsFollowTheFileTime)
{
    auto elements = elementsOf({"1", "1_1"});
    writeSingle(elements);
    // Old enough that this read fills the buffer.
    ageFile(singlePath(), 60);
    CLayoutor_PARAMETERS rec;
    ASSERT_TRUE(m_file.ReadWriteSingleFile(true, true, &rec, true, "1_1", 0));
    EXPECT_EQ(rec.chName, "Seite");

    // Another content under the same time: served from the buffer, even with bUseBuffer false.
    const auto time = std::filesystem::last_write_time(singlePath());
    elements[1].name = "Neu";
    writeSingle(elements);
    keepTime(singlePath(), time);
    CLayoutor_PARAMETERS buffered;
    ASSERT_TRUE(m_file.ReadWriteSingleFile(true, false, &buffered, true, "1_1", 0));
    EXPECT_EQ(buffered.chName, "Seite");
    // Reads by position also come from the buffer: position 1 is "1", and position 3 fails because
    // the buffered file has two elements.
    ASSERT_TRUE(m_file.ReadWriteSingleFile(true, true, &buffered, false, "", 1));
    EXPECT_EQ(buffered.chObjektID, "1");
    EXPECT_FALSE(m_file.ReadWriteSingleFile(true, true, &buffered, false, "", 3));

    // A new time: read from the file while younger than 3 seconds, then buffered again.
    std::filesystem::last_write_time(singlePath(), std::filesystem::file_time_type::clock::now());
    CLayoutor_PARAMETERS fresh;
    ASSERT_TRUE(m_file.ReadWriteSingleFile(true, true, &fresh, true, "1_1", 0));
    EXPECT_EQ(fresh.chName, "Neu");
    // Once the file is older again, reads are buffered and IsFileChanged reports no change.
    ageFile(singlePath(), 30);
    CLayoutor_PARAMETERS rebuffered;
    ASSERT_TRUE(m_file.ReadWriteSingleFile(true, true, &rebuffered, true, "1_1", 0));
    EXPECT_EQ(rebuffered.chName, "Neu");
    platform::DateTime modified;
    EXPECT_FALSE(m_file.IsFileChanged(modified));

    // A write sets the re-read flag: even under an unchanged time the file is read again.
    const auto before = std::filesystem::last_write_time(singlePath());
    CLayoutor_PARAMETERS written;
    written.chName = "Geschrieben";
    ASSERT_TRUE(m_file.ReadWriteSingleFile(false, true, &written, true, "1_1", 0));
    // Restoring the time rules out a time change as the cause, so only the write's re-read flag
    // makes IsFileChanged true.
    keepTime(singlePath(), before);
    EXPECT_TRUE(m_file.IsFileChanged(modified));
    CLayoutor_PARAMETERS after;
    ASSERT_TRUE(m_file.ReadWriteSingleFile(true, true, &after, true, "1_1", 0));
    EXPECT_EQ(after.chName, "Geschrieben");
    EXPECT_EQ(m_messages->count(), 0u);
}

// Right after a save the file is too young for the buffer; while a hold lives (opening a
// project) it is parsed once and read from that document as long as its time stays; a new time
// or a write reads the file again, and without a hold every read goes to the file.
TEST_F(UserInterfaceFileTest, AHeldYoungFileIsParsedOncePerTime)
{
    auto elements = elementsOf({"1", "1_1"});
    writeSingle(elements);
    // The time is set to now, so the file stays too young for the ordinary buffer throughout the
    // test.
    const auto time = std::filesystem::file_time_type::clock::now();
    keepTime(singlePath(), time);
    const auto nameOf = [&](const char* id) {
        CLayoutor_PARAMETERS rec;
        // Returns "-" when a read fails, so a failure shows up in the comparison.
        return m_file.ReadWriteSingleFile(true, true, &rec, true, id, 0) ? rec.chName.str() : std::string("-");
    };
    // Rewrites the name of element 1_1 and pins the file time, so each step controls time and size
    // separately.
    const auto rewrite = [&](const char* name, std::filesystem::file_time_type at) {
        elements[1].name = name;
        writeSingle(elements);
        keepTime(singlePath(), at);
    };
    {
        // The hold lives to the end of this block, and its destruction ends the hold before the
        // last read.
        const CUserInterfaceFile::YoungFileHold hold(m_file);
        EXPECT_EQ(nameOf("1_1"), "Seite");
        rewrite("Seit2", time); // same time, same size: the held document
        EXPECT_EQ(nameOf("1_1"), "Seite");
        EXPECT_EQ(nameOf("1"), "Seite");
        rewrite("Seit3", time + std::chrono::milliseconds(10));
        EXPECT_EQ(nameOf("1_1"), "Seit3");
        // Same time as "Seit3" but one byte longer: the size change alone makes the hold read the
        // file again.
        rewrite("Vierte", time + std::chrono::milliseconds(10));
        EXPECT_EQ(nameOf("1_1"), "Vierte");

        CLayoutor_PARAMETERS written;
        written.chName = "Geschrieben";
        ASSERT_TRUE(m_file.ReadWriteSingleFile(false, true, &written, true, "1_1", 0));
        // The time is restored after the write, so only the write itself can cause the re-read.
        keepTime(singlePath(), time + std::chrono::milliseconds(10));
        EXPECT_EQ(nameOf("1_1"), "Geschrieben");
    }
    rewrite("Ohne", time + std::chrono::milliseconds(10));
    EXPECT_EQ(nameOf("1_1"), "Ohne");
    EXPECT_EQ(m_messages->count(), 0u);
}

TEST_F(UserInterfaceFileTest, BufferBelongsToItsPathNotOnlyToItsTime)
{
    writeSingle(elementsOf({"1", "1_1"}));
    ageFile(singlePath(), 60);
    CLayoutor_PARAMETERS rec;
    ASSERT_TRUE(m_file.ReadWriteSingleFile(true, true, &rec, true, "1_1", 0));
    EXPECT_EQ(rec.chName, "Seite");

    // A copied project whose file carries the same time but another content.
    auto copied = elementsOf({"1", "1_1"});
    copied[1].name = "Kopie";
    std::filesystem::create_directories(m_root + "Projekte/Kopie");
    const std::string copy = m_root + "Projekte/Kopie/UserInterface_SETTINGS_SINGLE.xml";
    writeBytes(copy, interfaceFile(copied));
    // Same time as the first file, so only the path tells the buffer that this is another file.
    keepTime(copy, std::filesystem::last_write_time(singlePath()));
    // Changing the project name moves the single-file path to the copy.
    m_project.chProjectName = "Kopie";
    CLayoutor_PARAMETERS other;
    ASSERT_TRUE(m_file.ReadWriteSingleFile(true, true, &other, true, "1_1", 0));
    EXPECT_EQ(other.chName, "Kopie");
    EXPECT_EQ(m_messages->count(), 0u);
}

TEST_F(UserInterfaceFileTest, BufferingShowsProgressOnlyForTheSingleFile)
{
    RecordingIndicator indicator;
    m_locations.SetBufferingIndicator(&indicator);
    m_host.pParent = platform::WindowHandle::fromParam(1);
    writeSingle(elementsOf({"1", "1_1", "1_2", "1_3"}));
    writeBytes(settingsFolder() + "UserInterface_SETTINGS_PRG.xml", interfaceFile(elementsOf({"NULL"})));
    ASSERT_TRUE(m_file.SetActiveFile("SINGLE"));
    // BufferFile works on the active file, so SINGLE and PRG are buffered in turn.
    EXPECT_TRUE(m_file.BufferFile());
    ASSERT_TRUE(m_file.SetActiveFile("PRG"));
    EXPECT_TRUE(m_file.BufferFile());
    EXPECT_EQ(indicator.captions, (std::vector<std::string>{"Puffere Interface-Datei - Bitte warten...",
                                                            "Puffere Interface-Datei - Bitte warten..."}));
    // SINGLE shows the indicator and PRG does not. Positions 25 to 100 are the four SINGLE
    // elements at a quarter each, then one 100 for the single PRG element; each file ends the
    // indicator once.
    EXPECT_EQ(indicator.shown, (std::vector<bool>{true, false}));
    EXPECT_EQ(indicator.positions, (std::vector<int>{25, 50, 75, 100, 100}));
    EXPECT_EQ(indicator.ends, 2);
    // Detached before the local indicator goes out of scope, so the locations keep no pointer to
    // it.
    m_locations.SetBufferingIndicator(nullptr);
}

TEST_F(UserInterfaceFileTest, NoProjectOpenTouchesNoFile)
{
    writeSingle(elementsOf({"1"}));
    const std::string before = readBytes(singlePath());
    // With no project block, each of the three calls fails with one message, and the path is
    // empty.
    m_locations.SetBlocks(&m_host, nullptr);
    CLayoutor_PARAMETERS rec;
    EXPECT_FALSE(m_file.ReadWriteSingleFile(true, true, &rec, true, "1", 0));
    EXPECT_FALSE(m_file.ReadWriteSingleFile(false, true, &rec, true, "1", 0));
    EXPECT_FALSE(m_file.InsertSingleElement("1_1"));
    EXPECT_EQ(m_file.GetActiveFilePath(), "");
    EXPECT_EQ(m_messages->count(), 3u);

    // Blocks still at their defaults name no folder either.
    const CLayoutor_PARAMETERS untouched;
    // Blocks at their defaults name no folder, so these two calls fail with one message each.
    m_locations.SetBlocks(&untouched, &untouched);
    EXPECT_FALSE(m_file.ReadWritePjtFile(false, true, &rec));
    EXPECT_FALSE(m_file.ReadWritePrgFile(false, true, &rec));
    EXPECT_EQ(m_file.GetActiveFilePath(), "");
    EXPECT_EQ(m_messages->count(), 5u);
    // Nothing was created in the working directory, where an empty folder path would put the file.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "UserInterface_SETTINGS_SINGLE.xml"));
    EXPECT_EQ(readBytes(singlePath()), before);
}

} // namespace
