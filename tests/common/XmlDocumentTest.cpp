// XML document services.
#include "XmlDocument.h"

#include "platform/ScriptedMessageService.h"

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace {

// Reads the whole file in binary mode, so CR LF pairs and bytes that are not UTF-8 come back
// exactly as stored; a missing file gives an empty text.
std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes in binary mode so no line ends are translated and the test controls every byte.
void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Path of a fixture in the shared test data folder; tests only read it, and any writing goes to a
// copy.
std::string fixture(const std::string& name)
{
    return std::string(SW_TEST_DATA_DIR) + "/common/" + name;
}

// Replaces the first occurrence only; when the text is absent the test fails and the text comes
// back unchanged. Expected files are built from the real bytes with just the changed part spelled
// out.
std::string replaceOnce(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t pos = text.find(from);
    EXPECT_NE(pos, std::string::npos) << from;
    if (pos != std::string::npos)
        text.replace(pos, from.size(), to);
    return text;
}

// Each test gets its own temporary folder and a message-box guard that lives as long as the test,
// so shown boxes can be counted.
class XmlDocumentTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return m_dir.path().toStdString() + "/" + name; }
    // A working copy of a fixture, so no test writes into tests/data.
    std::string copyOf(const std::string& name) const
    {
        writeBytes(path(name), readBytes(fixture(name)));
        return path(name);
    }
    // Collects the Objekt-ID texts of the GrafikObjekt children of the root-th Root_Element in
    // document order; at() throws when there are fewer roots.
    std::vector<std::string> objektIds(const XmlDocument& doc, std::size_t root = 0) const
    {
        std::vector<std::string> ids;
        for (const XmlNode& g : doc.selectAll("Root_Element").at(root).selectNodes("GrafikObjekt"))
            ids.push_back(g.selectSingleNode("Objekt-ID").text());
        return ids;
    }

    // Removed with everything in it when the test ends.
    QTemporaryDir m_dir;
    platform::ScriptedMessageService::Guard m_boxes;
};

// The fixture's Latin-1 bytes reach callers as UTF-8. An empty element gives an empty text, while
// a missing one gives a null node and an empty list.
TEST_F(XmlDocumentTest, Latin1TextsReachCallersAsUtf8)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.load(fixture("latin1.xml")));
    const std::vector<XmlNode> roots = doc.selectAll("Root_Element");
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0].name(), "Root_Element");
    // The document element is Projekt; Root_Element is found below it by selectAll.
    EXPECT_EQ(doc.documentElement().name(), "Projekt");
    EXPECT_EQ(roots[0].selectSingleNode("ProjectName").text(), "Grünhaus Süd");
    EXPECT_EQ(roots[0].selectSingleNode("Ort").text(), "München äöüß");
    EXPECT_EQ(roots[0].selectSingleNode("Leer").text(), "");
    EXPECT_TRUE(roots[0].selectSingleNode("Fehlt").isNull());
    EXPECT_TRUE(roots[0].selectNodes("Fehlt").empty());
}

// A save with no changes must write the same bytes, keeping the encoding, the declaration and the
// line ends.
TEST_F(XmlDocumentTest, UnchangedLatin1FileSavesByteIdentical)
{
    const std::string file = copyOf("latin1.xml");
    const std::string before = readBytes(file);
    XmlDocument doc;
    ASSERT_TRUE(doc.load(file));
    ASSERT_TRUE(doc.save(file));
    EXPECT_EQ(readBytes(file), before);
}

TEST_F(XmlDocumentTest, Latin1FileSavedByteIdenticalButForTheChangedElement)
{
    const std::string file = copyOf("latin1.xml");
    const std::string before = readBytes(file);
    XmlDocument doc;
    ASSERT_TRUE(doc.load(file));
    XmlNode name = doc.selectAll("Root_Element")[0].selectSingleNode("ProjectName");
    ASSERT_TRUE(name.setText("Sonnenhof Müller"));
    // The expected bytes are the original ones with only the old text swapped, so any other change
    // to encoding, declaration or line ends fails the comparison.
    ASSERT_TRUE(doc.save(file));
    // "ü" is the byte 0xFC again, the declaration and every CR LF stay.
    EXPECT_EQ(readBytes(file),
              replaceOnce(before, "Gr\xFCnhaus S\xFC" "d", "Sonnenhof M\xFCller"));
}

// The new text holds characters the file's encoding has no byte for, markup characters and a line
// feed. Unencodable characters become numeric references such as &#9728;, & < > become entities,
// and the line feed becomes the file's CR LF.
TEST_F(XmlDocumentTest, CharactersLatin1CannotHoldBecomeReferences)
{
    const std::string file = copyOf("latin1.xml");
    const std::string before = readBytes(file);
    {
        XmlDocument doc;
        ASSERT_TRUE(doc.load(file));
        doc.selectAll("Root_Element")[0].selectSingleNode("Ort").setText("5 € & ☀\nzwei <Zeilen>");
        ASSERT_TRUE(doc.save(file));
    }
    EXPECT_EQ(readBytes(file),
              replaceOnce(before, "M\xFCnchen \xE4\xF6\xFC\xDF",
                          "5 \x80 &amp; &#9728;\r\nzwei &lt;Zeilen&gt;"));
    // Loading the saved file gives the original text back, the CR LF read as a single line feed.
    XmlDocument again;
    ASSERT_TRUE(again.load(file));
    EXPECT_EQ(again.selectAll("Root_Element")[0].selectSingleNode("Ort").text(),
              "5 € & ☀\nzwei <Zeilen>");
}

// This fixture is UTF-8 with LF line ends, so the CR LF in the new text is written as a plain LF
// and the umlaut stays two UTF-8 bytes.
TEST_F(XmlDocumentTest, Utf8FileStaysUtf8WithItsLineEnds)
{
    const std::string file = copyOf("root_is_document.xml");
    const std::string before = readBytes(file);
    XmlDocument doc;
    ASSERT_TRUE(doc.load(file));
    XmlNode name = doc.documentElement().selectSingleNode("ProjectName");
    EXPECT_EQ(name.text(), "Grünhaus");
    name.setText("Süd\r\nhang");
    ASSERT_TRUE(doc.save(file));
    EXPECT_EQ(readBytes(file), replaceOnce(before, "Gr\xC3\xBCnhaus", "S\xC3\xBC" "d\nhang"));
}

TEST_F(XmlDocumentTest, Utf8ByteOrderMarkAndUtf16RoundTrip)
{
    // A UTF-8 byte order mark and CR LF line ends that must both survive a load and save.
    const std::string withBom = "\xEF\xBB\xBF<a>\r\n  <b>\xC3\xA4</b>\r\n</a>\r\n";
    writeBytes(path("bom.xml"), withBom);
    XmlDocument doc;
    ASSERT_TRUE(doc.load(path("bom.xml")));
    EXPECT_EQ(doc.documentElement().selectSingleNode("b").text(), "ä");
    ASSERT_TRUE(doc.save(path("bom.xml")));
    EXPECT_EQ(readBytes(path("bom.xml")), withBom);

    // The explicit length of 20 is needed because the UTF-16 little-endian bytes contain zeros
    // that would end a plain C string.
    const std::string utf16 = std::string("\xFF\xFE<\0a\0>\0\xE4\0<\0/\0a\0>\0\n\0", 20);
    writeBytes(path("u16.xml"), utf16);
    XmlDocument wide;
    ASSERT_TRUE(wide.load(path("u16.xml")));
    EXPECT_EQ(wide.documentElement().text(), "ä");
    ASSERT_TRUE(wide.save(path("u16.xml")));
    EXPECT_EQ(readBytes(path("u16.xml")), utf16);
}

// No declaration and a lone 0xFC byte, which is not valid UTF-8, so the file is read as
// Windows-1252 (0x80 becomes the euro sign) and saved back in the same bytes.
TEST_F(XmlDocumentTest, UndeclaredFileThatIsNotUtf8IsReadAsWindows1252)
{
    const std::string bytes = "<a>\r\n  <b>Gr\xFCn \x80</b>\r\n</a>";
    writeBytes(path("ohne.xml"), bytes);
    XmlDocument doc;
    ASSERT_TRUE(doc.load(path("ohne.xml")));
    EXPECT_EQ(doc.documentElement().selectSingleNode("b").text(), "Grün €");
    ASSERT_TRUE(doc.save(path("ohne.xml")));
    EXPECT_EQ(readBytes(path("ohne.xml")), bytes);
}

// selectAll also matches the document element itself, and that element has a null parent.
TEST_F(XmlDocumentTest, RootElementSelectionFindsTheDocumentElementItself)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.load(fixture("root_is_document.xml")));
    const std::vector<XmlNode> roots = doc.selectAll("Root_Element");
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0], doc.documentElement());
    EXPECT_EQ(roots[0].selectSingleNode("Intervall").text(), "300");
    EXPECT_TRUE(roots[0].parent().isNull());
}

// Root_Element elements are found at every depth in document order; the second one sits inside an
// Abschnitt element.
TEST_F(XmlDocumentTest, RootElementSelectionFindsEveryDepthInDocumentOrder)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.load(fixture("interface.xml")));
    const std::vector<XmlNode> roots = doc.selectAll("Root_Element");
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(objektIds(doc, 0), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(objektIds(doc, 1), (std::vector<std::string>{"9"}));
    EXPECT_EQ(roots[1].parent().name(), "Abschnitt");
    // A path of bare names selects step by step.
    const std::vector<XmlNode> names = roots[0].selectNodes("GrafikObjekt/Properties/Name");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].text(), "Tafel eins");
    EXPECT_EQ(names[1].text(), "Tafel drei");
}

// text() joins the text of all descendants, CDATA included, and trims the outer whitespace, giving
// "x y z". setText replaces every child, so b and c disappear and the saved element holds only
// "neu". A null node refuses the write.
TEST_F(XmlDocumentTest, TextIsTheWholeTrimmedContentAndWriteReplacesIt)
{
    writeBytes(path("mixed.xml"), "<r><a>\n  x <b>y</b><![CDATA[ z]]> <c/>\n</a></r>");
    XmlDocument doc;
    ASSERT_TRUE(doc.load(path("mixed.xml")));
    XmlNode a = doc.documentElement().selectSingleNode("a");
    EXPECT_EQ(a.text(), "x y z");
    ASSERT_TRUE(a.setText("neu"));
    EXPECT_TRUE(a.selectNodes("b").empty());
    ASSERT_TRUE(doc.save(path("mixed.xml")));
    EXPECT_EQ(readBytes(path("mixed.xml")), "<r><a>neu</a></r>");
    EXPECT_FALSE(XmlNode().setText("x"));
}

// The copy goes directly before its original and brings the original's indentation and line end,
// so the saved file shows the whole block twice; editing the copy leaves the original unchanged.
TEST_F(XmlDocumentTest, DeepCopyInsertedBeforeItsOriginal)
{
    const std::string file = copyOf("interface.xml");
    const std::string before = readBytes(file);
    {
        XmlDocument doc;
        ASSERT_TRUE(doc.load(file));
        XmlNode root = doc.selectAll("Root_Element")[0];
        const XmlNode third = root.selectNodes("GrafikObjekt")[1];
        XmlNode copy = root.insertCopyBefore(third, third);
        ASSERT_FALSE(copy.isNull());
        ASSERT_TRUE(copy.selectSingleNode("Objekt-ID").setText("2"));
        ASSERT_TRUE(doc.save(file));
    }
    // The GrafikObjekt with ID 3 exactly as it stands in the fixture, leading tabs and trailing
    // line feed included.
    const std::string block = "\t\t<GrafikObjekt>\n\t\t\t<Objekt-ID>3</Objekt-ID>\n\t\t\t<Properties>\n"
                              "\t\t\t\t<Name>Tafel drei</Name>\n\t\t\t\t<Kurzbezeichnung>T3</Kurzbezeichnung>\n"
                              "\t\t\t</Properties>\n\t\t</GrafikObjekt>\n";
    const std::string copied = replaceOnce(block, "<Objekt-ID>3<", "<Objekt-ID>2<");
    // The edited copy must sit directly before the untouched original block, with nothing else in
    // the file moved.
    EXPECT_EQ(readBytes(file), replaceOnce(before, block, copied + block));

    XmlDocument again;
    ASSERT_TRUE(again.load(file));
    EXPECT_EQ(objektIds(again), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(again.selectAll("Root_Element")[0].selectNodes("GrafikObjekt")[1]
                  .selectSingleNode("Properties/Name").text(),
              "Tafel drei");
}

// A null reference appends the copy after the last child element, indented like its new siblings.
// Its inner lines keep their whitespace from the source, which sits one level deeper, hence four
// tabs before Objekt-ID.
TEST_F(XmlDocumentTest, CopyWithoutReferenceGoesAfterTheLastElement)
{
    const std::string file = copyOf("interface.xml");
    const std::string before = readBytes(file);
    {
        XmlDocument doc;
        ASSERT_TRUE(doc.load(file));
        XmlNode root = doc.selectAll("Root_Element")[0];
        // Copies may come from anywhere in the document (here: the second Root_Element).
        const XmlNode nine = doc.selectAll("Root_Element")[1].selectNodes("GrafikObjekt")[0];
        XmlNode copy = root.insertCopyBefore(nine, XmlNode());
        ASSERT_FALSE(copy.isNull());
        ASSERT_TRUE(doc.save(file));
    }
    EXPECT_EQ(readBytes(file),
              replaceOnce(before, "\t\t</GrafikObjekt>\n\t</Root_Element>",
                          "\t\t</GrafikObjekt>\n\t\t<GrafikObjekt>\n\t\t\t\t<Objekt-ID>9</Objekt-ID>\n"
                          "\t\t\t</GrafikObjekt>\n\t</Root_Element>"));
    XmlDocument again;
    ASSERT_TRUE(again.load(file));
    EXPECT_EQ(objektIds(again), (std::vector<std::string>{"1", "3", "9"}));
}

// Removing takes the element together with the line end and indentation before it, so no empty
// line remains. Removing through an element that is not the parent fails and changes nothing.
TEST_F(XmlDocumentTest, RemoveChildTakesTheElementAndItsIndentation)
{
    const std::string file = copyOf("interface.xml");
    const std::string before = readBytes(file);
    {
        XmlDocument doc;
        ASSERT_TRUE(doc.load(file));
        XmlNode root = doc.selectAll("Root_Element")[0];
        const XmlNode first = root.selectNodes("GrafikObjekt")[0];
        EXPECT_FALSE(doc.documentElement().removeChild(first)); // not its child
        ASSERT_TRUE(root.removeChild(first));
        ASSERT_TRUE(doc.save(file));
    }
    EXPECT_EQ(readBytes(file),
              replaceOnce(before,
                          "\n\t\t<GrafikObjekt>\n\t\t\t<Objekt-ID>1</Objekt-ID>\n\t\t\t<Properties>\n"
                          "\t\t\t\t<Name>Tafel eins</Name>\n\t\t\t\t<Kurzbezeichnung>T1</Kurzbezeichnung>\n"
                          "\t\t\t</Properties>\n\t\t</GrafikObjekt>",
                          ""));
    XmlDocument again;
    ASSERT_TRUE(again.load(file));
    EXPECT_EQ(objektIds(again), (std::vector<std::string>{"3"}));
}

TEST_F(XmlDocumentTest, ParseErrorBoxShowsTheFaultyLine)
{
    XmlDocument doc;
    EXPECT_FALSE(doc.load(fixture("broken_line2.xml")));
    EXPECT_FALSE(doc.isLoaded());
    EXPECT_TRUE(doc.documentElement().isNull());
    const XmlParseError& error = doc.parseError();
    EXPECT_EQ(error.line, 2);
    EXPECT_EQ(error.sourceText, "  <ProjectName>Test</Intervall>");
    EXPECT_EQ(ShowXmlParseError(doc), -1);
    const auto shown = m_boxes->shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "FEHLER");
    EXPECT_EQ(shown[0].buttons, platform::MessageButtons::Ok);
    EXPECT_EQ(shown[0].text, "Fehler beim Oeffnen der XML-Datei!\n\nFehlerhafte Zeile; 2\nFehler-Nr: 14\n"
                             "Grund: End-Tag passt nicht zum Start-Tag.\nZeile:   <ProjectName>Test</Intervall>");
}

TEST_F(XmlDocumentTest, FaultOnLineTwoIsReportedAsLineTwo)
{
    struct Case {
        const char* bytes;
        int line;
        const char* lineText;
    } cases[] = {
        {"<a>\r\n<b x=1/>\r\n</a>\r\n", 2, "<b x=1/>"},
        {"<?xml version=\"1.0\"?>\n<a><b></a>\n", 2, "<a><b></a>"},
        {"<a>\n<!-- offen\n", 2, "<!-- offen"},
        {"<a>\n\xC3\xA4\xC3\xB6 <1b/></a>", 2, "äö <1b/></a>"},
    };
    for (const Case& c : cases) {
        writeBytes(path("bad.xml"), c.bytes);
        XmlDocument doc;
        EXPECT_FALSE(doc.load(path("bad.xml"))) << c.bytes;
        EXPECT_EQ(doc.parseError().line, c.line) << c.bytes;
        EXPECT_EQ(doc.parseError().sourceText, c.lineText) << c.bytes;
        EXPECT_FALSE(doc.parseError().reason.empty());
        // Clears earlier boxes so the count covers only this case's message.
        m_boxes->clear();
        ShowXmlParseError(doc);
        ASSERT_EQ(m_boxes->count(), 1u);
        EXPECT_NE(m_boxes->shown()[0].text.find("Fehlerhafte Zeile; 2\n"), std::string::npos)
            << m_boxes->shown()[0].text;
    }
}

TEST_F(XmlDocumentTest, MissingFileReportsLineZero)
{
    XmlDocument doc;
    EXPECT_FALSE(doc.load(path("fehlt.xml")));
    EXPECT_EQ(doc.parseError().line, 0);
    EXPECT_EQ(doc.parseError().path, path("fehlt.xml"));
    EXPECT_EQ(ShowXmlParseError(doc.parseError()), -1);
    ASSERT_EQ(m_boxes->count(), 1u);
    EXPECT_EQ(m_boxes->shown()[0].text.rfind("Fehler beim Oeffnen der XML-Datei!\n\nFehlerhafte Zeile; 0\nFehler-Nr: 1\nGrund: ", 0), 0u);
    EXPECT_FALSE(doc.save(path("fehlt.xml")));
    EXPECT_FALSE(std::filesystem::exists(path("fehlt.xml")));

    // A folder in place of the file cannot be read: line 0 as well.
    std::filesystem::create_directory(path("ordner.xml"));
    EXPECT_FALSE(doc.load(path("ordner.xml")));
    EXPECT_EQ(doc.parseError().line, 0);
    EXPECT_EQ(doc.parseError().errorCode, 2);
}

// An encoding the reader does not support fails the load at the declaration's line, and the reason
// names the encoding.
TEST_F(XmlDocumentTest, UnsupportedEncodingIsALoadFailure)
{
    writeBytes(path("k.xml"), "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<a/>\n");
    XmlDocument doc;
    EXPECT_FALSE(doc.load(path("k.xml")));
    EXPECT_EQ(doc.parseError().line, 1);
    EXPECT_NE(doc.parseError().reason.find("Shift_JIS"), std::string::npos);
}

// The internal entity is not substituted and the external document type is not read, so the text
// keeps "&x;" literally.
TEST_F(XmlDocumentTest, EntitiesAreNeverExpandedNorFetched)
{
    writeBytes(path("e.xml"), "<!DOCTYPE a SYSTEM \"http://example.invalid/a.dtd\" [<!ENTITY x \"BOOM\">]>\n<a>&x;</a>\n");
    XmlDocument doc;
    ASSERT_TRUE(doc.load(path("e.xml")));
    EXPECT_EQ(doc.documentElement().text(), "&x;");
}

// 100000 nested levels: loading, text(), selectAll and saving must all cope with this depth, and
// the saved bytes must equal the input.
TEST_F(XmlDocumentTest, DeeplyNestedElementsAreReadAndSavedWithoutExhaustingTheStack)
{
    constexpr int kDepth = 100000;
    std::string deep;
    for (int k = 0; k < kDepth; ++k)
        deep += "<a>";
    deep += "tief<b></b>";
    for (int k = 0; k < kDepth; ++k)
        deep += "</a>";
    writeBytes(path("tief.xml"), deep);
    XmlDocument doc;
    ASSERT_TRUE(doc.load(path("tief.xml")));
    EXPECT_EQ(doc.documentElement().text(), "tief");
    EXPECT_EQ(doc.selectAll("a").size(), static_cast<std::size_t>(kDepth));
    ASSERT_TRUE(doc.save(path("tief.xml")));
    EXPECT_EQ(readBytes(path("tief.xml")), deep);
}

// Both failing saves leave the folder a folder and the loaded file's bytes untouched, even though
// the document holds a changed text.
TEST_F(XmlDocumentTest, FailedSaveLeavesTheFileUnchanged)
{
    const std::string file = copyOf("latin1.xml");
    const std::string before = readBytes(file);
    XmlDocument doc;
    ASSERT_TRUE(doc.load(file));
    doc.selectAll("Root_Element")[0].selectSingleNode("Ort").setText("anders");
    // A folder stands where the file should go, and a folder that does not exist.
    std::filesystem::create_directory(path("ordner.xml"));
    EXPECT_FALSE(doc.save(path("ordner.xml")));
    EXPECT_TRUE(std::filesystem::is_directory(path("ordner.xml")));
    EXPECT_FALSE(doc.save(path("fehlt/x.xml")));
    EXPECT_EQ(readBytes(file), before);
}

} // namespace

namespace {

// A save never writes a file that load then refuses, and loading it again gives the same
// document.
class XmlRoundTrip : public XmlDocumentTest {};

// In a file declared us-ascii a name with a character beyond ASCII cannot be written: a
// character reference is no part of a name. The save fails with its message and the file
// stays as it was.
TEST_F(XmlRoundTrip, ANameTheEncodingCannotHoldFailsTheSave)
{
    // The fixture declares us-ascii and holds an element name beyond ASCII.
    const std::string file = copyOf("ascii_name.xml");
    const std::string before = readBytes(file);
    XmlDocument doc;
    ASSERT_TRUE(doc.load(file));
    // Changing only a text is not what fails the save: a text character can be written as a
    // reference, as the load after removal shows.
    doc.documentElement().selectSingleNode("Ort").setText("Köln");
    m_boxes->clear();
    EXPECT_FALSE(doc.save(file));
    EXPECT_EQ(readBytes(file), before);
    ASSERT_EQ(m_boxes->count(), 1u);
    // The message names the file, the element name and the declared encoding.
    const std::string message = m_boxes->shown()[0].text;
    EXPECT_NE(message.find(file), std::string::npos) << message;
    EXPECT_NE(message.find("Straäe"), std::string::npos) << message;
    EXPECT_NE(message.find("us-ascii"), std::string::npos) << message;

    // Without the offending element the same document saves and loads again.
    XmlNode root = doc.documentElement();
    // With that element gone the rest saves, and "Köln" comes back from the reference written for
    // its umlaut.
    ASSERT_TRUE(root.removeChild(root.selectSingleNode("Straäe")));
    ASSERT_TRUE(doc.save(path("ohne.xml")));
    XmlDocument again;
    ASSERT_TRUE(again.load(path("ohne.xml")));
    EXPECT_EQ(again.documentElement().selectSingleNode("Ort").text(), "Köln");
}

// The same for an instruction's target.
TEST_F(XmlRoundTrip, AnInstructionTheEncodingCannotHoldFailsTheSave)
{
    // The save fails even with no change made, because the fixture's instruction target cannot be
    // written in its declared encoding.
    const std::string file = copyOf("ascii_instruction.xml");
    const std::string before = readBytes(file);
    XmlDocument doc;
    ASSERT_TRUE(doc.load(file));
    m_boxes->clear();
    EXPECT_FALSE(doc.save(file));
    EXPECT_EQ(readBytes(file), before);
    EXPECT_EQ(m_boxes->count(), 1u);
}

// A file reached through a symbolic link is saved into the link's target; the link stays.
TEST_F(XmlRoundTrip, SavingThroughALinkKeepsTheLink)
{
    // The symbolic link must still be a link after the save, and the new text must be found in the
    // target file.
    const std::string target = copyOf("latin1.xml");
    std::filesystem::create_symlink(target, path("link.xml"));
    XmlDocument doc;
    ASSERT_TRUE(doc.load(path("link.xml")));
    doc.selectAll("Root_Element")[0].selectSingleNode("Ort").setText("Bonn");
    ASSERT_TRUE(doc.save(path("link.xml")));
    EXPECT_TRUE(std::filesystem::is_symlink(path("link.xml")));
    XmlDocument again;
    ASSERT_TRUE(again.load(target));
    EXPECT_EQ(again.selectAll("Root_Element")[0].selectSingleNode("Ort").text(), "Bonn");
}

// Only "<?xml" followed by a blank is the declaration: an instruction "<?xmlfoo ...?>" names
// no encoding, so the UTF-8 file is read as UTF-8.
TEST_F(XmlRoundTrip, OnlyARealDeclarationNamesTheEncoding)
{
    // Saving unchanged must reproduce the fixture's bytes, so the UTF-8 text was neither read nor
    // written as another encoding.
    const std::string file = copyOf("xmlfoo_pi.xml");
    XmlDocument doc;
    ASSERT_TRUE(doc.load(file));
    EXPECT_EQ(doc.documentElement().selectSingleNode("Ort").text(), "München");
    ASSERT_TRUE(doc.save(file));
    EXPECT_EQ(readBytes(file), readBytes(fixture("xmlfoo_pi.xml")));
}

// Text before the declaration makes no XML file; loading it would drop the text, and the saved
// file would start differently. It is a load failure.
TEST_F(XmlRoundTrip, TextBeforeTheDeclarationIsALoadFailure)
{
    const std::string file = copyOf("text_before_declaration.xml");
    XmlDocument doc;
    EXPECT_FALSE(doc.load(file));
    EXPECT_EQ(doc.parseError().line, 1);
    // Blanks and line ends before it are kept as they are.
    writeBytes(path("blanks.xml"), "\r\n  " + readBytes(fixture("latin1.xml")));
    XmlDocument blanks;
    ASSERT_TRUE(blanks.load(path("blanks.xml")));
    ASSERT_TRUE(blanks.save(path("blanks.xml")));
    EXPECT_EQ(readBytes(path("blanks.xml")), "\r\n  " + readBytes(fixture("latin1.xml")));
}

// A declaration is read as the file says it or not at all: values beyond a version, an
// encoding name and yes/no, or an encoding the parser finds under another name than the
// sniffing, would be saved back as a declaration that no longer loads.
TEST_F(XmlRoundTrip, OnlyAPlainDeclarationLoads)
{
    const std::pair<const char*, bool> cases[] = {
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", true},
        {"<?xml version='1.0' encoding='windows-1252' standalone='yes'?>", true},
        {"<?xml version=\"1.0\"?>", true},
        {"<?xml version=\"1.0\" encoding=\"us?>ascii\"/> ?>", false},
        {"<?xml version=\"1.0\" encencoding=\"us-ascii\"?>", false},
        {"<?xml version=\"1.0 \" encoding=\"ISO-8859-1\"?>", false},
    };
    for (const auto& [declaration, loads] : cases) {
        writeBytes(path("decl.xml"), std::string(declaration) + "\r\n<Root_Element>\r\n  <Stand>1</Stand>\r\n</Root_Element>\r\n");
        XmlDocument doc;
        EXPECT_EQ(doc.load(path("decl.xml")), loads) << declaration;
        if (!loads) {
            EXPECT_EQ(doc.parseError().line, 1) << declaration;
            EXPECT_EQ(doc.parseError().sourceText, declaration);
        }
    }
}

// Line breaks inside the declaration, instructions and the document type do not decide the
// file's style: some are written as a blank (after an instruction's target or the keyword
// DOCTYPE, inside the declaration), and an instruction's CR LF stays in a file of LF. So the
// first save keeps the style of the file's other line ends and a second save changes nothing.
TEST_F(XmlRoundTrip, LineEndsKeepTheFilesStyleWhateverInstructionsHold)
{
    // Each case gives the file and the bytes expected after every save. Breaks inside the
    // declaration, after a target or after DOCTYPE become a blank; a break inside an instruction's
    // data stays as written; all other line ends follow the style of the file's ordinary line
    // ends.
    const struct Case {
        const char* name;
        std::string file;
        std::string saved;
    } cases[] = {
        {"CR LF after an instruction's target broken by LF",
         "<?p\nx\r\ny?>\r\n<r>\r\n<a>1</a>\r\n</r>\r\n", "<?p x\r\ny?>\r\n<r>\r\n<a>1</a>\r\n</r>\r\n"},
        {"LF after an instruction's target broken by CR LF",
         "<?p\r\nx\ny?>\n<r>\n<a>1</a>\n</r>\n", "<?p x\ny?>\n<r>\n<a>1</a>\n</r>\n"},
        {"CR LF with an instruction inside the element",
         "<r>\r\n<?p\nx?>\r\n<a>1</a>\r\n</r>\r\n", "<r>\r\n<?p x?>\r\n<a>1</a>\r\n</r>\r\n"},
        {"CR LF after a declaration broken by LF",
         "<?xml version=\"1.0\"\nencoding=\"UTF-8\"?>\r\n<r>\r\n<a>1</a>\r\n</r>\r\n",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r>\r\n<a>1</a>\r\n</r>\r\n"},
        {"CR LF after a document type broken by LF",
         "<!DOCTYPE\nr [\n<!ENTITY e \"x\">\n]>\r\n<r>\r\n<a>1</a>\r\n</r>\r\n",
         "<!DOCTYPE r [\r\n<!ENTITY e \"x\">\r\n]>\r\n<r>\r\n<a>1</a>\r\n</r>\r\n"},
    };
    for (const Case& c : cases) {
        const std::string file = path("zeilen.xml");
        writeBytes(file, c.file);
        // The second pass loads the first pass's output, so the expected bytes must also come out
        // of a save of an already saved file.
        for (int save = 1; save <= 2; ++save) {
            XmlDocument doc;
            ASSERT_TRUE(doc.load(file)) << c.name;
            ASSERT_TRUE(doc.save(file)) << c.name;
            EXPECT_EQ(readBytes(file), c.saved) << c.name << ", save " << save;
        }
    }
}

// A text write over elements and a removal take elements out of the document; handles that a
// caller still holds to them, or to anything inside them, act as null nodes.
TEST_F(XmlRoundTrip, HandlesToRemovedElementsActAsNull)
{
    const std::string file = path("nested.xml");
    // A, D and F each on their own line with two blanks of indentation, so removing D shows which
    // bytes go with it.
    writeBytes(file, "<?xml version=\"1.0\"?>\r\n<Root_Element>\r\n  <A><B><C>1</C></B></A>\r\n"
                     "  <D><E>2</E></D>\r\n  <F/>\r\n</Root_Element>\r\n");
    XmlDocument doc;
    ASSERT_TRUE(doc.load(file));
    XmlNode root = doc.documentElement();
    XmlNode a = root.selectSingleNode("A");
    XmlNode b = a.selectSingleNode("B");
    XmlNode c = b.selectSingleNode("C");
    XmlNode d = root.selectSingleNode("D");
    XmlNode e = d.selectSingleNode("E");
    const XmlNode f = root.selectSingleNode("F");
    // removalMark changes whenever elements leave the document. Writing C's text replaces only
    // text, so the mark stays; writing A's text drops B and C, and removing D drops D and E, each
    // changing the mark again.
    const std::uintptr_t untouched = doc.removalMark();
    ASSERT_TRUE(c.setText("2"));
    EXPECT_EQ(doc.removalMark(), untouched) << "no element left the document";
    ASSERT_TRUE(a.setText("neu"));
    const std::uintptr_t afterText = doc.removalMark();
    EXPECT_NE(afterText, untouched);
    ASSERT_TRUE(root.removeChild(d));
    EXPECT_NE(doc.removalMark(), afterText);
    EXPECT_NE(doc.removalMark(), untouched);
    // Every handle into removed content, whether to the removed element or to something inside it,
    // acts as a null node for every operation, both as the target and as an argument.
    for (XmlNode* gone : {&b, &c, &d, &e}) {
        EXPECT_TRUE(gone->isNull());
        EXPECT_FALSE(*gone);
        EXPECT_EQ(gone->name(), "");
        EXPECT_EQ(gone->rawText(), "");
        EXPECT_TRUE(gone->children().empty());
        EXPECT_TRUE(gone->selectNodes("C").empty());
        EXPECT_TRUE(gone->parent().isNull());
        EXPECT_FALSE(gone->setText("x"));
        EXPECT_TRUE(gone->insertCopyBefore(f, XmlNode()).isNull());
        EXPECT_TRUE(root.insertCopyBefore(*gone, f).isNull());
        EXPECT_TRUE(root.insertCopyBefore(f, *gone).isNull());
        EXPECT_FALSE(root.removeChild(*gone));
    }
    // A itself stays valid and keeps the text written into it.
    EXPECT_EQ(a.text(), "neu");
    EXPECT_TRUE(doc.selectAll("C").empty());
    EXPECT_TRUE(doc.selectAll("E").empty());
    // F is still there once, so none of the refused insertions added a copy.
    EXPECT_EQ(doc.selectAll("F").size(), 1u);
    ASSERT_TRUE(doc.save(file));
    // D leaves with its line and indentation, and A's whole inner content is now "neu".
    EXPECT_EQ(readBytes(file), "<?xml version=\"1.0\"?>\r\n<Root_Element>\r\n  <A>neu</A>\r\n  <F/>\r\n</Root_Element>\r\n");
}

} // namespace
