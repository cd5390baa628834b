// The data-properties file: reading rows by Parameter-ID and line, the buffer, and rewriting
// rows (replace, delete, ordered insert) without ever losing the file.
#include "CDataPropertiesFile.h"
#include "LayoutorFileFixture.h"
#include "SyncRecorder.h"

#include <clocale>
#include <malloc.h>
#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime's allocator interface (GCC ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif
#include <filesystem>
#include <functional>
#include <sstream>

using layoutor::CDataPropertiesFile;

namespace {

// The 23 column names of the file's header, separated by ';'. The row-counting test expects 23
// columns from this header.
const char* const kHeader =
    "Parameter-ID;Name;Kurzbezeichnung;Aktiv;Gruppe;RegisterNr;Darstellung;Parameterart;WertNormiert;"
    "Abtastrate (ms);Einheit;Angezeigte Einheit;Autom. Einheitsanpassung;Kommastellen;Skala;Startwert;"
    "Wertebereich min.;Wertebereich max.;Grenzwert min.;Grenzwert max.;Bereichsanpassung;"
    "Motormanagement;Beschreibung";

// The row for a fresh record: texts "PROPERTIES", integers -1, and doubles -99.99 written with a
// comma and six decimals.
std::string defaultRow(int id)
{
    return std::to_string(id)
        + ";PROPERTIES;PROPERTIES;-1;PROPERTIES;-1;-1;PROPERTIES;-1;-1;PROPERTIES;PROPERTIES;-1;-1;"
          "PROPERTIES;-99,990000;-99,990000;-99,990000;-99,990000;-99,990000;-1;PROPERTIES;PROPERTIES";
}

// The text is split on CRLF only, so a lone LF stays inside its line. A final CRLF adds no empty
// element: "a\r\nb" and "a\r\nb\r\n" both give {"a", "b"}, while "\r\n\r\n" gives two empty lines.
std::vector<std::string> splitLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const auto end = bytes.find("\r\n", start);
        lines.push_back(bytes.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    return lines;
}

// A line without ';' is returned whole.
std::string firstField(const std::string& line)
{
    return line.substr(0, line.find(';'));
}

class DataPropertiesFileTest : public LayoutorFileFixture {
protected:
    // The base fixture must run first, because it prepares the locations and the project folder
    // that the file and path() rely on.
    void SetUp() override
    {
        LayoutorFileFixture::SetUp();
        m_file.SetLocations(&m_locations);
        writeBytes(path(), fixture("DataProperties.csv"));
    }
    std::string path() const { return projectFolder() + "DataProperties.csv"; }
    // The first field of every line, starting with the header's "Parameter-ID". This gives the row
    // order on disk.
    std::vector<std::string> ids()
    {
        std::vector<std::string> result;
        for (const auto& line : splitLines(readBytes(path())))
            result.push_back(firstField(line));
        return result;
    }
    // The fixture's header with the columns in reverse order, and its rows to match.
    static std::string reversed(const std::string& bytes)
    {
        std::string out;
        // getline drops an empty last field. Each output line ends with CRLF, so the rows stay
        // apart for the parser.
        for (const auto& line : splitLines(bytes)) {
            std::vector<std::string> fields;
            std::stringstream in(line);
            for (std::string f; std::getline(in, f, ';');)
                fields.push_back(f);
            std::string joined;
            for (auto it = fields.rbegin(); it != fields.rend(); ++it)
                joined += (joined.empty() ? "" : ";") + *it;
            out += joined + "\r\n";
        }
        return out;
    }

    // A single object serves every call in a test, so its buffer and column mapping carry over
    // from one call to the next.
    CDataPropertiesFile m_file;
};

TEST_F(DataPropertiesFileTest, ReadsRowByIdAndByLine)
{
    CLayoutor_PARAMETERS rec;
    ASSERT_TRUE(m_file.ReadDataSetFromFile(true, &rec, 100, 0));
    EXPECT_EQ(rec.nParameterID, 100);
    EXPECT_EQ(rec.chName, "Temperatur WR 1");
    EXPECT_EQ(rec.chEinheit, "°C");
    EXPECT_EQ(rec.nAbtastrate, 100);
    EXPECT_DOUBLE_EQ(rec.dStartwert, 12.5);
    EXPECT_DOUBLE_EQ(rec.dWertebereichMax, 80.5);
    EXPECT_DOUBLE_EQ(rec.dGrenzwertMin, -10.0);
    EXPECT_EQ(rec.chBeschreibung, "Temperatur des ersten Wechselrichters");

    CLayoutor_PARAMETERS third;
    ASSERT_TRUE(m_file.ReadDataSetFromFile(false, &third, 0, 3));
    EXPECT_EQ(third.nParameterID, 300);
    EXPECT_DOUBLE_EQ(third.dStartwert, -4.25);
    EXPECT_EQ(third.chParameterart, "Eingabe");

    CLayoutor_PARAMETERS none;
    EXPECT_FALSE(m_file.ReadDataSetFromFile(true, &none, 999, 0));
    EXPECT_FALSE(m_file.ReadDataSetFromFile(false, &none, 0, 4));
    EXPECT_FALSE(m_file.ReadDataSetFromFile(false, &none, 0, 0));  // the header is no row
    // Parameter-ID 0 does not reach the header's first field either.
    EXPECT_FALSE(m_file.ReadDataSetFromFile(true, &none, 0, 0));
    EXPECT_EQ(m_messages->count(), 0u);
    EXPECT_EQ(m_file.CountRows(), 3);
    // CountRows leaves out the header.
    EXPECT_EQ(m_file.CountColumns(), 23);
}

// Sets the process locale for its lifetime and puts the previous one back.
class ProcessLocale {
public:
    // The current locale name is copied before setlocale changes it, because the C library may
    // reuse the string it returned.
    explicit ProcessLocale(const char* name) : m_previous(std::setlocale(LC_ALL, nullptr))
    {
        // m_set stays false when the named locale is not installed, and the test then stops at its
        // assert.
        m_set = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ProcessLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }
    bool isSet() const { return m_set; }

private:
    std::string m_previous;
    bool m_set = false;
};

TEST_F(DataPropertiesFileTest, NumbersIgnoreTheProcessLocale)
{
    const ProcessLocale german("de_DE.UTF-8");
    ASSERT_TRUE(german.isSet()) << "the German locale must be installed";
    // This check makes sure the C library really uses ',' here, so the reads below would break if
    // they relied on the locale.
    ASSERT_EQ(std::localeconv()->decimal_point, std::string(","));
    CLayoutor_PARAMETERS rec;
    ASSERT_TRUE(m_file.ReadDataSetFromFile(true, &rec, 100, 0));
    EXPECT_DOUBLE_EQ(rec.dStartwert, 12.5);        // "12,5"
    EXPECT_DOUBLE_EQ(rec.dWertebereichMax, 80.5);  // "80.5"
    rec.dStartwert = 12.5;
    EXPECT_TRUE(m_file.WriteDataSet(true, &rec, 100, 0));
    EXPECT_NE(splitLines(readBytes(path()))[1].find(";12,500000;"), std::string::npos);
}

TEST_F(DataPropertiesFileTest, NamesFromTheInterfaceFileWin)
{
    CLayoutor_PARAMETERS rec;
    // A name already set in the record survives the read, while the group the record held is
    // overwritten by the row's "Anlage".
    rec.chName = "Aus der Oberfläche";
    rec.chGruppe = "alt";
    ASSERT_TRUE(m_file.ReadDataSetFromFile(true, &rec, 200, 0));
    EXPECT_EQ(rec.chName, "Aus der Oberfläche");
    EXPECT_EQ(rec.chKurzbezeichnung, "P");
    EXPECT_EQ(rec.chGruppe, "Anlage");
}

TEST_F(DataPropertiesFileTest, AddDataSetKeepsParameterIdOrder)
{
    struct Case {
        int id;
        std::vector<std::string> order;
        int defaultLine;
    };
    const Case cases[] = {
        {205, {"Parameter-ID", "100", "200", "205", "300"}, 3},
        {400, {"Parameter-ID", "100", "200", "300", "400"}, 4},
        {200, {"Parameter-ID", "100", "200", "300"}, 2},
        {50, {"Parameter-ID", "50", "100", "200", "300"}, 1},
        {0, {"Parameter-ID", "0", "100", "200", "300"}, 1},  // the header reads as 0 yet stays
    };
    for (const auto& c : cases) {
        // The fixture is restored before each case, so the cases do not build on each other.
        writeBytes(path(), fixture("DataProperties.csv"));
        ASSERT_TRUE(m_file.AddDataSet(c.id)) << c.id;
        EXPECT_EQ(ids(), c.order) << c.id;
        const auto lines = splitLines(readBytes(path()));
        EXPECT_EQ(lines[static_cast<std::size_t>(c.defaultLine)], defaultRow(c.id));
        EXPECT_EQ(lines[0], kHeader);
    }
    EXPECT_EQ(m_messages->count(), 0u);
}

TEST_F(DataPropertiesFileTest, InsertPropertiesReplacesInPlaceOrInsertsInOrder)
{
    CLayoutor_PARAMETERS rec;
    rec.nParameterID = 200;
    rec.chName = "Neue Leistung";
    rec.chEinheit = "°C";
    rec.dStartwert = 12.5;
    ASSERT_TRUE(m_file.InsertPropertiesDataSet(&rec));
    // Row 200 exists, so it is replaced on its own line and no second 200 appears.
    EXPECT_EQ(ids(), (std::vector<std::string>{"Parameter-ID", "100", "200", "300"}));
    const std::string line = splitLines(readBytes(path()))[2];
    // Fields the record left at their defaults are written as "PROPERTIES".
    EXPECT_EQ(line.rfind("200;Neue Leistung;PROPERTIES;", 0), 0u) << line;
    // In the fixture's encoding, "°" becomes the single byte 0xB0 on disk.
    EXPECT_NE(line.find(";\xB0" "C;"), std::string::npos) << "Windows-1252 on disk";
    EXPECT_NE(line.find(";12,500000;"), std::string::npos);

    // The new id 250 lands between 200 and 300.
    rec.nParameterID = 250;
    ASSERT_TRUE(m_file.InsertPropertiesDataSet(&rec));
    EXPECT_EQ(ids(), (std::vector<std::string>{"Parameter-ID", "100", "200", "250", "300"}));
    EXPECT_NE(readBytes(path()).find("\r\n"), std::string::npos);
}

// Inserting is one rewrite: afterwards the file holds the record's row, or it is unchanged.
// Here the rows cannot be found by Parameter-ID (the header lacks that column), so the row is
// appended; a default row must never stay behind in its place.
// Without a "Parameter-ID" column a row cannot be placed by its id: the insert is refused with
// the file's message and the file stays as it was, rather than gaining a row without id.
TEST_F(DataPropertiesFileTest, InsertWithoutParameterIdColumnIsRefused)
{
    // This fixture has no "Parameter-ID" column. Both the insert and the add are refused with one
    // message each, and the file's bytes stay the same.
    const std::string content = fixture("DataProperties_OhneParameterId.csv");
    writeBytes(path(), content);
    CLayoutor_PARAMETERS rec;
    rec.nParameterID = 7;
    rec.chName = "Neu";
    EXPECT_FALSE(m_file.InsertPropertiesDataSet(&rec));
    EXPECT_FALSE(m_file.AddDataSet(8));
    EXPECT_EQ(messages(), (std::vector<std::string>{"Fehler beim Bearbeiten der Datei DataProperties.csv!",
                                                    "Fehler beim Bearbeiten der Datei DataProperties.csv!"}));
    EXPECT_EQ(readBytes(path()), content);
}

// The heap in use, as the allocator counts it.
std::size_t heapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    // Under the address sanitizer, the count comes from its runtime.
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = ::mallinfo2();
    // Bytes held in ordinary heap blocks plus bytes in separately mapped blocks.
    return info.uordblks + info.hblkhd;
#endif
}

// Notes the heap in use when the first box is shown.
class HeapNotingMessages : public platform::MessageService {
public:
    int show(const std::string& text, const std::string&, platform::MessageButtons, platform::MessageIcon) override
    {
        texts.push_back(text);
        // Zero marks that no box has been shown yet, so only the first box records the heap.
        if (heapAtFirstBox == 0)
            heapAtFirstBox = heapInUse();
        return platform::IdOk;
    }
    std::vector<std::string> texts;
    std::size_t heapAtFirstBox = 0;
};

// Buffering reserves by the rows it actually read: a header followed by hundreds of thousands
// of empty lines once asked for 5 KB per line (1 GB here, 3 GB for 600,000 lines) before
// looking at any of them, and the first line already ends the reading.
TEST_F(DataPropertiesFileTest, ManyEmptyLinesAreRefusedWithoutReservingForThem)
{
    std::string content = fixture("DataProperties.csv");
    // Only the header line is kept, with its CRLF.
    content = content.substr(0, content.find("\r\n") + 2);
    content.reserve(content.size() + 400000);
    // 200,000 empty lines, which come to 400,000 bytes.
    for (int i = 0; i < 200000; ++i)
        content += "\r\n";
    writeBytes(path(), content);
    // The file is aged 60 seconds so that ReadDataSet buffers it. The buffered-read test below
    // shows that a file changed in the last 3 seconds is read directly.
    ageFile(path(), 60);
    // A raw pointer is kept so the texts can still be read after install takes ownership. install
    // returns the service it replaced, and that service is put back at the end.
    auto* boxes = new HeapNotingMessages;
    auto previous = platform::MessageService::install(std::unique_ptr<platform::MessageService>(boxes));
    const std::size_t heapBefore = heapInUse();
    CLayoutor_PARAMETERS rec;
    EXPECT_FALSE(m_file.ReadDataSet(true, true, &rec, 100, 0));
    ASSERT_EQ(boxes->texts.size(), 1u);
    EXPECT_NE(boxes->texts[0].find("Anzahl der Elemente"), std::string::npos) << boxes->texts[0];
    // The file's text itself takes a few MB; a reservation per line would take a GB.
    EXPECT_LT(boxes->heapAtFirstBox, heapBefore + 100u * 1024 * 1024);
    platform::MessageService::install(std::move(previous));
}

TEST_F(DataPropertiesFileTest, DeleteNeverTouchesTheHeader)
{
    ASSERT_TRUE(m_file.DeleteDataSet(false, 0, 1));
    EXPECT_EQ(ids(), (std::vector<std::string>{"Parameter-ID", "200", "300"}));
    ASSERT_TRUE(m_file.DeleteDataSet(true, 300, 0));
    EXPECT_EQ(ids(), (std::vector<std::string>{"Parameter-ID", "200"}));

    const std::string before = readBytes(path());
    const struct {
        bool byId;
        int id;
        int line;
    } refused[] = {{true, 999, 0}, {true, 0, 0}, {false, 0, 0}, {false, 0, -1}, {false, 0, 5}};
    for (const auto& r : refused) {
        m_messages->clear();
        EXPECT_FALSE(m_file.DeleteDataSet(r.byId, r.id, r.line));
        EXPECT_EQ(messages(), std::vector<std::string>{"Fehler beim Bearbeiten der Datei DataProperties.csv!"});
        EXPECT_EQ(readBytes(path()), before);
    }
    // Parameter-ID 0 and line 0 neither replace the header.
    CLayoutor_PARAMETERS rec;
    EXPECT_FALSE(m_file.WriteDataSet(true, &rec, 0, 0));
    EXPECT_FALSE(m_file.WriteDataSet(false, &rec, 0, 0));
    EXPECT_EQ(readBytes(path()), before);
}

TEST_F(DataPropertiesFileTest, DuplicateIdsReadFirstAndReplaceAll)
{
    writeBytes(path(), std::string(kHeader) + "\r\n" + defaultRow(7) + "\r\n"
                           + defaultRow(7).replace(2, 10, "ZWEITE") + "\r\n");
    CLayoutor_PARAMETERS rec;
    ASSERT_TRUE(m_file.ReadDataSetFromFile(true, &rec, 7, 0));
    // Reading by id returns the first row with that id.
    EXPECT_EQ(rec.chName, "PROPERTIES");
    rec.chGruppe = "beide";
    ASSERT_TRUE(m_file.WriteDataSet(true, &rec, 7, 0));
    const auto lines = splitLines(readBytes(path()));
    ASSERT_EQ(lines.size(), 3u);
    // A write by id rewrites every row with that id, so both lines end up equal.
    EXPECT_EQ(lines[1], lines[2]);
    EXPECT_NE(lines[1].find(";beide;"), std::string::npos);
}

TEST_F(DataPropertiesFileTest, ColumnsInAnotherOrderReadAndWriteUnderTheirNames)
{
    writeBytes(path(), reversed(fixture("DataProperties.csv")));
    CLayoutor_PARAMETERS rec;
    ASSERT_TRUE(m_file.ReadDataSetFromFile(true, &rec, 300, 0));
    EXPECT_EQ(rec.chName, "Sollwert");
    EXPECT_EQ(rec.chBeschreibung, "Sollwert");
    EXPECT_EQ(rec.nAbtastrate, 10);
    // Column indexes count from 1. Reversed, Parameter-ID is the 23rd column and Beschreibung the
    // 1st.
    EXPECT_EQ(m_file.GetColumnIndex("Parameter-ID"), 23);
    EXPECT_EQ(m_file.GetColumnIndex("Beschreibung"), 1);

    rec.chBeschreibung = "neu beschrieben";
    rec.nAbtastrate = 1000;
    ASSERT_TRUE(m_file.WriteDataSet(true, &rec, 300, 0));
    const std::string line = splitLines(readBytes(path()))[3];
    EXPECT_EQ(line.rfind("neu beschrieben;", 0), 0u) << line;
    EXPECT_EQ(line.substr(line.size() - 4), ";300");

    CLayoutor_PARAMETERS back;
    ASSERT_TRUE(m_file.ReadDataSetFromFile(true, &back, 300, 0));
    EXPECT_EQ(back.nAbtastrate, 1000);
    EXPECT_EQ(back.chBeschreibung, "neu beschrieben");

    // The same object then reads a second project whose header has the usual order.
    CLayoutor_PARAMETERS other;
    // Changing the project name moves the same object to another folder. The correct values show
    // that the column mapping is rebuilt from that file's header.
    m_project.chProjectName = "Zweite";
    std::filesystem::create_directories(m_root + "Projekte/Zweite");
    writeBytes(m_root + "Projekte/Zweite/DataProperties.csv", fixture("DataProperties.csv"));
    ASSERT_TRUE(m_file.ReadDataSetFromFile(true, &other, 300, 0));
    EXPECT_EQ(other.nAbtastrate, 10);
    EXPECT_EQ(other.chBeschreibung, "Sollwert");
    EXPECT_EQ(m_messages->count(), 0u);
}

TEST_F(DataPropertiesFileTest, HeaderAndRowFaults)
{
    const std::string countMessage =
        "Fehler beim Auslesen der Datei DataProperties.csv!\n"
        "Die Anzahl der Elemente innerhalb einer oder mehrerer Zeilen ist ungültig.";
    const std::string mappingMessage =
        "Fehler!\n\nBei der Initialisierung der Data-Properties-Datei\n"
        "konnten nicht alle Spalten zugeordnet werden.";
    const std::string row = defaultRow(5);
    // Both the header and the row lose their last column, Beschreibung.
    const std::string header22 = std::string(kHeader).substr(0, std::string(kHeader).rfind(';'));
    const std::string row22 = row.substr(0, row.rfind(';'));
    const struct {
        const char* what;
        std::string content;
        bool readable;
        std::string message;
    } cases[] = {
        {"extra column Foo", std::string(kHeader) + ";Foo\r\n" + row + ";x\r\n", false, mappingMessage},
        {"22 names", header22 + "\r\n" + row22 + "\r\n", false, countMessage},
        {"row lacks last field", std::string(kHeader) + "\r\n" + row22 + "\r\n", false, countMessage},
        {"name twice", std::string(kHeader) + ";Name\r\n" + row + ";x\r\n", false, countMessage},
        {"extra fields after the last column", std::string(kHeader) + "\r\n" + row + ";x;y\r\n", true, ""},
        {"LF only", std::string(kHeader) + "\n" + row + "\n", true, ""},
    };
    for (const auto& c : cases) {
        writeBytes(path(), c.content);
        m_messages->clear();
        CLayoutor_PARAMETERS rec;
        EXPECT_EQ(m_file.ReadDataSetFromFile(true, &rec, 5, 0), c.readable) << c.what;
        if (c.readable) {
            EXPECT_EQ(m_messages->count(), 0u) << c.what;
        } else {
            EXPECT_EQ(messages(), std::vector<std::string>{c.message}) << c.what;
        }
    }
    // A header that cannot be mapped stops every write too, and the file stays as it was.
    writeBytes(path(), std::string(kHeader) + ";Foo\r\n" + row + ";x\r\n");
    const std::string before = readBytes(path());
    m_messages->clear();
    EXPECT_FALSE(m_file.AddDataSet(9));
    EXPECT_EQ(messages(), std::vector<std::string>{mappingMessage});
    EXPECT_EQ(readBytes(path()), before);
}

TEST_F(DataPropertiesFileTest, TooManyColumns)
{
    std::string header(kHeader);
    // 23 + 480 = 503 names, which is more than the 500 columns allowed.
    for (int i = 0; i < 480; ++i)
        header += ";Name";
    writeBytes(path(), header + "\r\n");
    EXPECT_EQ(m_file.CountColumns(), -1);
    EXPECT_EQ(messages(), std::vector<std::string>{
                              "Fehler!\n\nDie Spaltenzahl in der Datei DataProperties.csv ist groesser 500."});
}

TEST_F(DataPropertiesFileTest, TextsCannotForgeColumnsOrRows)
{
    CLayoutor_PARAMETERS rec;
    rec.chBeschreibung = "eins;zwei\r\ndrei\nvier";
    // The written row must not split into extra columns or rows.
    ASSERT_TRUE(m_file.WriteDataSet(true, &rec, 200, 0));
    EXPECT_EQ(m_file.CountRows(), 3);
    CLayoutor_PARAMETERS back;
    ASSERT_TRUE(m_file.ReadDataSetFromFile(true, &back, 200, 0));
    // ';', CR and LF each become a space, so CRLF leaves two spaces.
    EXPECT_EQ(back.chBeschreibung, "eins zwei  drei vier");
}

TEST_F(DataPropertiesFileTest, LongLineIsOneLineAndTextsAreCut)
{
    std::string row = defaultRow(150);
    // The last field, Beschreibung, is replaced by 12,000 'x' characters.
    row.replace(row.rfind(';') + 1, std::string::npos, std::string(12000, 'x'));
    std::string content = fixture("DataProperties.csv");
    content.insert(content.find("\r\n200;") + 2, row + "\r\n");
    writeBytes(path(), content);
    // The long line counts as one row: 100, 150, 200, 300.
    EXPECT_EQ(m_file.CountRows(), 4);
    CLayoutor_PARAMETERS rec;
    ASSERT_TRUE(m_file.ReadDataSetFromFile(true, &rec, 150, 0));
    // The description is cut to 999 bytes.
    EXPECT_EQ(rec.chBeschreibung.size(), 999u);
    CLayoutor_PARAMETERS next;
    ASSERT_TRUE(m_file.ReadDataSetFromFile(false, &next, 0, 3));
    EXPECT_EQ(next.nParameterID, 200);
}

TEST_F(DataPropertiesFileTest, Utf8FileWithByteOrderMarkStaysUtf8)
{
    // A UTF-8 byte order mark, followed by a row whose name is "Grün".
    writeBytes(path(), "\xEF\xBB\xBF" + std::string(kHeader) + "\r\n" + defaultRow(1).replace(2, 10, "Grün") + "\r\n");
    CLayoutor_PARAMETERS rec;
    ASSERT_TRUE(m_file.ReadDataSetFromFile(true, &rec, 1, 0));
    EXPECT_EQ(rec.chName, "Grün");
    rec.chGruppe = "Süd";
    ASSERT_TRUE(m_file.InsertPropertiesDataSet(&rec));
    const std::string bytes = readBytes(path());
    // The mark is kept, and the texts stay UTF-8 instead of being converted to the single-byte
    // encoding.
    EXPECT_EQ(bytes.rfind("\xEF\xBB\xBFParameter-ID;", 0), 0u);
    EXPECT_NE(bytes.find("1;Grün;PROPERTIES;-1;Süd;"), std::string::npos);
}

TEST_F(DataPropertiesFileTest, HeaderOnlyFile)
{
    writeBytes(path(), std::string(kHeader) + "\r\n");
    EXPECT_EQ(m_file.CountRows(), 0);
    // With no rows, the new row goes straight after the header.
    ASSERT_TRUE(m_file.AddDataSet(12));
    EXPECT_EQ(readBytes(path()), std::string(kHeader) + "\r\n" + defaultRow(12) + "\r\n");
}

TEST_F(DataPropertiesFileTest, FailedRewriteLeavesTheFileByteIdentical)
{
    const std::string before = readBytes(path());
    // A folder with the scratch file's name blocks every rewrite.
    std::filesystem::create_directory(projectFolder() + "TEMPFILE.txt");  // the scratch file cannot be made
    CLayoutor_PARAMETERS rec;
    rec.chName = "geaendert";
    EXPECT_FALSE(m_file.InsertPropertiesDataSet(&rec));
    EXPECT_FALSE(m_file.DeleteDataSet(true, 100, 0));
    EXPECT_EQ(readBytes(path()), before);
    EXPECT_EQ(messages(), (std::vector<std::string>{"Fehler beim Bearbeiten der Datei DataProperties.csv!",
                                                    "Fehler beim Bearbeiten der Datei DataProperties.csv!"}));
    // The blocking folder is left where it was.
    EXPECT_TRUE(std::filesystem::is_directory(projectFolder() + "TEMPFILE.txt"));
}

TEST_F(DataPropertiesFileTest, SuccessfulRewriteLeavesNoScratchFile)
{
    ASSERT_TRUE(m_file.AddDataSet(250));
    EXPECT_FALSE(std::filesystem::exists(projectFolder() + "TEMPFILE.txt"));
}

// A single rewrite is durable when it reports success: the new bytes and, after the rename,
// the folder are synced. Adding, replacing and deleting a row each rewrite the file once.
TEST_F(DataPropertiesFileTest, EachRewriteIsSyncedBeforeItReportsSuccess)
{
    CLayoutor_PARAMETERS rec;
    ASSERT_TRUE(m_file.ReadDataSetFromFile(true, &rec, 100, 0));
    rec.chName = "geaendert";
    // The three rewrites run in order, so the delete finds the row 250 that the add created.
    const std::function<bool()> rewrites[] = {
        [&] { return m_file.AddDataSet(250); },
        [&] { return m_file.WriteDataSet(true, &rec, 100, 0); },
        [&] { return m_file.DeleteDataSet(true, 250, 0); },
    };
    for (const auto& rewrite : rewrites) {
        const std::string before = readBytes(path());
        SyncRecorder syncs({path()});
        ASSERT_TRUE(rewrite());
        const std::string after = readBytes(path());
        ASSERT_NE(after, before);
        // The bytes synced must be the final content, and the folder must be synced while it holds
        // that file.
        EXPECT_TRUE(syncs.bytesSynced(after));
        EXPECT_TRUE(syncs.folderSyncedHolding(path(), after));
    }
}

TEST_F(DataPropertiesFileTest, MissingFileAndNoProject)
{
    std::filesystem::remove(path());
    CLayoutor_PARAMETERS rec;
    EXPECT_FALSE(m_file.ReadDataSet(true, true, &rec, 100, 0));
    EXPECT_EQ(m_file.CountRows(), -1);
    // ReadDataSet and CountRows each show one message.
    EXPECT_EQ(messages(), (std::vector<std::string>{"Fehler beim Öffnen der Data-Properties-Datei!",
                                                    "Fehler beim Öffnen der Data-Properties-Datei!"}));
    EXPECT_EQ(m_messages->shown().front().caption, "Sonnwacht");

    // No project open: nothing is read or written anywhere.
    writeBytes(path(), fixture("DataProperties.csv"));
    // Without a project, neither the working folder nor the old project's file may be touched.
    m_locations.SetBlocks(&m_host, nullptr);
    const auto cwd = std::filesystem::current_path();
    EXPECT_FALSE(m_file.AddDataSet(5));
    EXPECT_FALSE(m_file.ReadDataSetFromFile(true, &rec, 100, 0));
    EXPECT_FALSE(std::filesystem::exists(cwd / "TEMPFILE.txt"));
    EXPECT_FALSE(std::filesystem::exists(cwd / "DataProperties.csv"));
    EXPECT_EQ(readBytes(path()), fixture("DataProperties.csv"));
}

TEST_F(DataPropertiesFileTest, BufferedReadsFollowTheFileTime)
{
    // Aged 60 seconds, the file is old enough to be buffered.
    ageFile(path(), 60);
    CLayoutor_PARAMETERS rec;
    ASSERT_TRUE(m_file.ReadDataSet(true, true, &rec, 200, 0));
    EXPECT_EQ(rec.nAbtastrate, 1000);

    // Another content under the same time: the buffer answers, the disk is not read.
    const auto time = std::filesystem::last_write_time(path());
    std::string changed = fixture("DataProperties.csv");
    changed.replace(changed.find("200;Leistung"), 12, "200;Geaendert");
    writeBytes(path(), changed);
    // The same time is put back, so the changed bytes go unnoticed and the buffer answers.
    keepTime(path(), time);
    CLayoutor_PARAMETERS buffered;
    ASSERT_TRUE(m_file.ReadDataSet(false, true, &buffered, 200, 0));
    EXPECT_EQ(buffered.chName, "Leistung");
    ASSERT_TRUE(m_file.ReadDataSet(true, false, &buffered, 0, 3));
    EXPECT_EQ(buffered.nParameterID, 300);

    // A new time: changed less than 3 seconds ago it is read from the file, later rebuffered.
    std::filesystem::last_write_time(path(), std::filesystem::file_time_type::clock::now());
    CLayoutor_PARAMETERS fresh;
    ASSERT_TRUE(m_file.ReadDataSet(true, true, &fresh, 200, 0));
    EXPECT_EQ(fresh.chName, "Geaendert");
    ageFile(path(), 30);
    CLayoutor_PARAMETERS rebuffered;
    // At 30 seconds old, the file is buffered again, and IsFileChanged then reports no change.
    ASSERT_TRUE(m_file.ReadDataSet(true, true, &rebuffered, 200, 0));
    EXPECT_EQ(rebuffered.chName, "Geaendert");
    platform::DateTime modified;
    EXPECT_FALSE(m_file.IsFileChanged(modified));

    // A copied project with the same time is another file.
    const std::string copy = m_root + "Projekte/Kopie/";
    std::filesystem::create_directories(copy);
    writeBytes(copy + "DataProperties.csv", fixture("DataProperties.csv"));
    // The copy has the same time as the original. It still counts as changed because its path is
    // different.
    keepTime(copy + "DataProperties.csv", std::filesystem::last_write_time(path()));
    m_project.chProjectName = "Kopie";
    EXPECT_TRUE(m_file.IsFileChanged(modified));
    CLayoutor_PARAMETERS copied;
    ASSERT_TRUE(m_file.ReadDataSet(true, true, &copied, 200, 0));
    EXPECT_EQ(copied.chName, "Leistung");
    EXPECT_EQ(m_messages->count(), 0u);
}

// Right after job 5 the file is too young for the buffer; while a hold lives (opening a
// project) it is read once and its rows answered from that as long as its time and size stay;
// a new time, another size or a write reads the file again, and without a hold every read goes
// to the file.
TEST_F(DataPropertiesFileTest, AHeldYoungFileIsReadOncePerTime)
{
    const auto time = std::filesystem::file_time_type::clock::now();
    keepTime(path(), time);
    const auto nameOf = [&](int id) {
        CLayoutor_PARAMETERS rec;
        return m_file.ReadDataSet(true, true, &rec, id, 0) ? rec.chName.str() : std::string("-");
    };
    const auto rewrite = [&](const char* name, std::filesystem::file_time_type at) {
        std::string changed = fixture("DataProperties.csv");
        changed.replace(changed.find("200;Leistung"), 12, std::string("200;") + name);
        writeBytes(path(), changed);
        keepTime(path(), at);
    };
    {
        const CDataPropertiesFile::YoungFileHold hold(m_file);
        EXPECT_EQ(nameOf(200), "Leistung");
        // "Leistunx" has as many bytes as "Leistung", so both time and size match and the held
        // lines answer.
        rewrite("Leistunx", time); // same time, same size: the held lines
        EXPECT_EQ(nameOf(200), "Leistung");
        CLayoutor_PARAMETERS third;
        ASSERT_TRUE(m_file.ReadDataSet(true, false, &third, 0, 3));
        EXPECT_EQ(third.nParameterID, 300);
        rewrite("Zweite", time + std::chrono::milliseconds(10));
        EXPECT_EQ(nameOf(200), "Zweite");
        // "Drittes" is one byte longer than "Zweite", so only the size changes.
        rewrite("Drittes", time + std::chrono::milliseconds(10)); // same time, another size
        EXPECT_EQ(nameOf(200), "Drittes");

        CLayoutor_PARAMETERS written;
        ASSERT_TRUE(m_file.ReadDataSetFromFile(true, &written, 200, 0));
        written.chName = "Viertes";
        ASSERT_TRUE(m_file.WriteDataSet(true, &written, 200, 0));
        // "Viertes" is as long as "Drittes", and the time is put back to the old value, so only
        // the write itself can force the new read.
        keepTime(path(), time + std::chrono::milliseconds(10));
        EXPECT_EQ(nameOf(200), "Viertes");
    }
    // With the hold gone, the young file is read directly.
    rewrite("Ohne", time + std::chrono::milliseconds(10));
    EXPECT_EQ(nameOf(200), "Ohne");
    EXPECT_EQ(m_messages->count(), 0u);
}

TEST_F(DataPropertiesFileTest, BufferingShowsProgressOverTheHostWindow)
{
    RecordingIndicator indicator;
    m_locations.SetBufferingIndicator(&indicator);
    // A failing BufferFile call, too, records a caption, a position and an end.
    EXPECT_TRUE(m_file.BufferFile());
    m_host.pParent = platform::WindowHandle::fromParam(1);
    EXPECT_TRUE(m_file.BufferFile());
    std::filesystem::remove(path());
    EXPECT_FALSE(m_file.BufferFile());
    const std::string caption = "Puffere Properties-Datei - Bitte warten...";
    EXPECT_EQ(indicator.captions, (std::vector<std::string>{caption, caption, caption}));
    // The indicator is first given as not shown, and as shown once the host has a parent window
    // set.
    EXPECT_EQ(indicator.shown, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(indicator.positions, (std::vector<int>{33, 66, 100}));
    EXPECT_EQ(indicator.ends, 3);
    m_locations.SetBufferingIndicator(nullptr);
}

TEST_F(DataPropertiesFileTest, OtherFileNameOfTheProject)
{
    writeBytes(projectFolder() + "DataProperties.old", fixture("DataProperties.csv"));
    std::filesystem::remove(path());
    // The new name applies within the same project folder.
    m_file.SetFileName("DataProperties.old");
    CLayoutor_PARAMETERS rec;
    ASSERT_TRUE(m_file.ReadDataSetFromFile(true, &rec, 300, 0));
    EXPECT_EQ(rec.chName, "Sollwert");
}

} // namespace
