// The parameter record, its plain twin and their small types.
#include "CLayoutor_PARAMETERS.h"
#include "SctLayoutor_PARAMETERS.h"

#include <QObject>

#include <gtest/gtest.h>

#include <string>

using layoutor::DatedValue;
using layoutor::FixedText;
using layoutor::StringGrid;
using platform::WindowHandle;

namespace {

// Fills every shared field with a value unlike its default.
void fillDistinct(CLayoutor_PARAMETERS& r, StringGrid* grid, double* target, WindowHandle window)
{
    // The same handle goes into all four window fields, so each compared pair holds one non-null
    // value, unlike the null that a fresh record holds.
    r.pOwnerWnd = window;
    r.pszAppName = "Sonnwacht";
    r.pParent = window;
    r.hFrameWnd = window;
    r.hViewWnd = window;
    r.chProjectName = "Anlage";
    r.chProjectFolder = "/data/Projekte/";
    r.chSettingsFolder = "/data/Programm/";
    r.chObjektID = "1.2.3";
    r.nParameterID = 402;
    r.nSignalID = 7;
    r.dValue = 1.5;
    r.pdValue = target;
    r.dTime = 2.5;
    r.bUseMdiServer = false;
    r.bCreateUserInterface = false;
    r.bNoQuery = true;
    r.nCursorType = 3;
    r.chName = "Tag";
    r.chKurzbezeichnung = "T";
    r.nAktiv = 1;
    r.chGruppe = "G";
    r.nRegisterNr = 2;
    r.nDarstellung = 3;
    r.chParameterart = "Anzeige";
    r.nWertNormiert = 1;
    r.nAbtastrate = 100;
    r.chEinheit = "W";
    r.chAngezeigteEinheit = "kW";
    r.nAutomEinheitsanpassung = 1;
    r.nKommastellen = 3;
    r.chSkala = "lin";
    r.dStartwert = 1;
    r.dWertebereichMin = 2;
    r.dWertebereichMax = 3;
    r.dGrenzwertMin = 4;
    r.dGrenzwertMax = 5;
    r.nBereichsanpassung = 1;
    r.chMotormanagement = "M";
    r.chBeschreibung = "B";
    // "PLOTWERK" differs from the default "STYLES", so a copy that skipped this field would fail
    // the comparison.
    r.chType = "PLOTWERK";
    // Each integer field gets its own value, from 10 up to 38 for these 29 fields. None of them is
    // the default -1, and no two are equal, so a value copied into the wrong field shows up as a
    // mismatch.
    int n = 10;
    for (int* f : {&r.nArrangement, &r.nGraficElementNo, &r.nVisible, &r.nTitle, &r.nFrame, &r.nSysMenue,
                   &r.nRegisterPos, &r.nC1InVisible, &r.nC1InStyle, &r.nC1OutVisible, &r.nC1OutStyle,
                   &r.nC2InVisible, &r.nC2InStyle, &r.nC2OutVisible, &r.nC2OutStyle, &r.nC3InVisible,
                   &r.nC3InStyle, &r.nC3OutVisible, &r.nC3OutStyle, &r.nChartVisible, &r.nChartType,
                   &r.nSeriesCount, &r.nValueCount, &r.nChartOption, &r.nLabelSpacing, &r.nTitleVisible,
                   &r.nValue1Visible, &r.nValue2Visible, &r.nRadioChoice})
        *f = n++;
    // Both pointer fields point at objects owned by the caller, so the copy tests can check that
    // the address itself is carried over.
    r.pSafeArray = grid;
    r.arrValues = {"1", "2"};
    r.arrLabels = {"a"};
    r.cstrAxisTitleX = "x";
    r.cstrAxisTitleY = "y";
    r.cstrTitle = "t";
    r.cstrValue1 = "v1";
    r.cstrValue2 = "v2";
    // All 17 flags get the values 0 to 16. The default for each flag is -1.
    for (int i = 0; i < 17; ++i)
        r.nButtonFlags[i] = i;
    // A date unlike the default of 1111-01-01, so that copying the date is visible.
    r.codtDate = DatedValue(2006, 3, 4);
}

// The macro is passed to LAYOUTOR_RECORD_SHARED_FIELDS, which supplies a type, a name and a third
// argument. Only the name is used, and #name labels any failure with the field it concerns.
#define EXPECT_FIELD_EQ(type, name, unchanged) EXPECT_EQ(a.name, b.name) << #name;
// The fields are matched by name only, so the same check serves record against record, record
// against twin, and twin against twin.
template <typename A, typename B>
void expectSharedFieldsEqual(const A& a, const B& b)
{
    // The expansion refers to the parameters a and b by name, so they must keep these names.
    LAYOUTOR_RECORD_SHARED_FIELDS(EXPECT_FIELD_EQ)
}
#undef EXPECT_FIELD_EQ

} // namespace

TEST(ParameterRecordTest, FreshRecordHoldsEveryUnchangedDefault)
{
    const CLayoutor_PARAMETERS r;
    EXPECT_TRUE(r.pOwnerWnd.isNull());
    EXPECT_STREQ(r.pszAppName, "Application");
    EXPECT_TRUE(r.pParent.isNull() && r.hFrameWnd.isNull() && r.hViewWnd.isNull());
    EXPECT_EQ(r.chProjectName, "Project1");
    EXPECT_EQ(r.chProjectFolder, "C:\\");
    EXPECT_EQ(r.chSettingsFolder, "C:\\");
    EXPECT_EQ(r.chObjektID, "NULL");
    EXPECT_EQ(r.nParameterID, 0);
    EXPECT_EQ(r.nSignalID, -99);
    EXPECT_EQ(r.dValue, 0.0);
    EXPECT_EQ(r.pdValue, nullptr);
    EXPECT_EQ(r.dTime, 0.0);
    EXPECT_TRUE(r.bUseMdiServer);
    EXPECT_TRUE(r.bCreateUserInterface);
    EXPECT_FALSE(r.bNoQuery);
    EXPECT_EQ(r.nCursorType, 0);
    // Every text in the properties block starts as "PROPERTIES", while the style texts further
    // down start as "STYLES".
    for (const std::string_view text : {r.chName.view(), r.chKurzbezeichnung.view(), r.chGruppe.view(),
                                        r.chParameterart.view(), r.chEinheit.view(),
                                        r.chAngezeigteEinheit.view(), r.chSkala.view(),
                                        r.chMotormanagement.view(), r.chBeschreibung.view()})
        EXPECT_EQ(text, "PROPERTIES");
    for (int value : {r.nAktiv, r.nRegisterNr, r.nDarstellung, r.nWertNormiert, r.nAbtastrate,
                      r.nAutomEinheitsanpassung, r.nKommastellen, r.nBereichsanpassung, r.nArrangement,
                      r.nGraficElementNo, r.nVisible, r.nTitle, r.nFrame, r.nSysMenue, r.nRegisterPos,
                      r.nC1InVisible, r.nC1InStyle, r.nC1OutVisible, r.nC1OutStyle, r.nC2InVisible,
                      r.nC2InStyle, r.nC2OutVisible, r.nC2OutStyle, r.nC3InVisible, r.nC3InStyle,
                      r.nC3OutVisible, r.nC3OutStyle, r.nChartVisible, r.nChartType, r.nSeriesCount,
                      r.nValueCount, r.nChartOption, r.nLabelSpacing, r.nTitleVisible, r.nValue1Visible,
                      r.nValue2Visible, r.nRadioChoice})
        EXPECT_EQ(value, -1);
    for (double value : {r.dStartwert, r.dWertebereichMin, r.dWertebereichMax, r.dGrenzwertMin, r.dGrenzwertMax})
        EXPECT_EQ(value, -99.99);
    EXPECT_EQ(r.chType, "STYLES");
    for (const std::string& text : {r.cstrAxisTitleX, r.cstrAxisTitleY, r.cstrTitle, r.cstrValue1, r.cstrValue2})
        EXPECT_EQ(text, "STYLES");
    EXPECT_EQ(r.pSafeArray, nullptr);
    EXPECT_TRUE(r.arrValues.empty());
    EXPECT_TRUE(r.arrLabels.empty());
    for (int flag : r.nButtonFlags)
        EXPECT_EQ(flag, -1);
    // The default date is 1111-01-01, and it counts as valid, not as an empty date.
    EXPECT_EQ(r.codtDate, DatedValue(1111, 1, 1));
    EXPECT_EQ(r.codtDate.status(), DatedValue::Status::Valid);
}

TEST(ParameterRecordTest, PlainTwinStartsWithTheSameDefaults)
{
    const CLayoutor_PARAMETERS record;
    const SctLayoutor_PARAMETERS twin;
    // The twin's one extra field, the element window, starts out null. Every field it shares with
    // the record must match the record's defaults.
    EXPECT_TRUE(twin.pElementWnd.isNull());
    expectSharedFieldsEqual(record, twin);
}

TEST(ParameterRecordTest, CopyReplacesArraysAndSharesPointers)
{
    QObject window;
    StringGrid grid(3, 2);
    double target = 0;
    CLayoutor_PARAMETERS src;
    fillDistinct(src, &grid, &target, WindowHandle::of(&window));
    // Comma decimals are used so the array contents differ from those that fillDistinct gives the
    // self-copy below.
    src.arrValues = {"1,5", "2,5"};
    src.arrLabels = {"Jan"};

    CLayoutor_PARAMETERS dst;
    // The destination arrays are longer than the source's, so a copy that only overwrote elements
    // would leave extra entries behind.
    dst.arrValues = {"a", "b", "c", "d"};
    dst.arrLabels = {"x", "y", "z"};
    // The destination comes first and the source second.
    CLayoutor_PARAMETERS::Copy(&dst, &src);

    expectSharedFieldsEqual(dst, src);
    EXPECT_EQ(dst.arrValues, (std::vector<std::string>{"1,5", "2,5"}));
    EXPECT_EQ(dst.arrLabels, std::vector<std::string>{"Jan"});
    EXPECT_EQ(dst.pSafeArray, &grid);
    EXPECT_EQ(dst.pdValue, &target);
    // Equal char pointers mean both records point at the same characters.
    EXPECT_EQ(dst.pszAppName, src.pszAppName) << "the text is shared, not duplicated";

    CLayoutor_PARAMETERS self;
    fillDistinct(self, &grid, &target, WindowHandle::of(&window));
    // Copying a record onto itself must leave its arrays as they were. This check passes while
    // self and src hold different arrays, which shows that the arrays are not among the shared
    // fields.
    self.Copy(&self, &self);
    expectSharedFieldsEqual(self, src);
    EXPECT_EQ(self.arrValues, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(self.arrLabels, std::vector<std::string>{"a"});
}

TEST(ParameterRecordTest, RecordToTwinAndBackKeepsEveryFieldButTheArrays)
{
    QObject window;
    StringGrid grid(1, 1);
    double target = 0;
    CLayoutor_PARAMETERS src;
    fillDistinct(src, &grid, &target, WindowHandle::of(&window));

    SctLayoutor_PARAMETERS twin;
    twin.pElementWnd = WindowHandle::of(&window);
    // Converting to the twin resets its element window to null, even though a handle was set just
    // before.
    CLayoutor_PARAMETERS::CopyCParamsToSctParams(&twin, &src);
    EXPECT_TRUE(twin.pElementWnd.isNull());
    expectSharedFieldsEqual(twin, src);

    CLayoutor_PARAMETERS back;
    back.arrValues = {"kept"};
    // Converting back leaves both arrays alone: "kept" stays, and the labels keep their empty
    // default.
    CLayoutor_PARAMETERS::CopySctParamsToCParams(&back, &twin);
    expectSharedFieldsEqual(back, src);
    EXPECT_EQ(back.arrValues, std::vector<std::string>{"kept"});
    EXPECT_TRUE(back.arrLabels.empty());

    // The twin's plain copy must carry every shared field.
    SctLayoutor_PARAMETERS copy = twin;
    expectSharedFieldsEqual(copy, twin);
}

TEST(FixedTextTest, AssignmentsTruncateAtCharacterBoundariesAndTerminate)
{
    CLayoutor_PARAMETERS r;
    // The name holds 500 bytes including the terminator, so 600 characters are cut to 499.
    r.chName = std::string(600, 'x');
    EXPECT_EQ(r.chName.size(), 499u);

    struct Case {
        std::string input;
        std::string stored;
    };
    // Capacity 5: at most 4 bytes. "ä" is 2 bytes, "€" 3.
    const std::vector<Case> cases{
        {"abcd", "abcd"},
        {"abcde", "abcd"},
        {"abc\xC3\xA4", "abc"},             // ä would straddle the limit
        {"a\xE2\x82\xAC", "a\xE2\x82\xAC"}, // € fits exactly
        {"ab\xE2\x82\xAC", "ab"},
        {std::string("ab\0cd", 5), "ab"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // The text starts as "zzzz", so each case, the empty one included, proves that the
        // assignment replaces the old content.
        FixedText<5> text("zzzz");
        text = c.input;
        // For example, "abc" followed by the 2-byte "ä" is 5 bytes. Keeping 4 would leave half a
        // character, so only "abc" is stored. The embedded NUL ends the input after "ab".
        EXPECT_EQ(text.str(), c.stored) << c.input;
        // Whatever the input, byte 4, the last of the capacity, holds the terminator.
        EXPECT_EQ(text.c_str()[4], '\0');
    }
    // A null pointer gives an empty text.
    FixedText<5> fromNull(static_cast<const char*>(nullptr));
    EXPECT_TRUE(fromNull.empty());
    FixedText<8> self("abc");
    // Assigning a text from a view of itself must keep its content.
    self = self.view();
    EXPECT_EQ(self, "abc");
}

TEST(StringGridTest, ResizeKeepsTheCellsThatStayInside)
{
    // Two rows of three columns, so (1, 2) is the last cell.
    StringGrid grid(2, 3);
    grid.at(0, 0) = "Jan";
    grid.at(1, 2) = "4,5";
    // After resizing to 3 rows of 2 columns, (0, 0) is still inside. (1, 2) falls outside, while
    // (1, 1) was never set and reads as empty.
    grid.resize(3, 2);
    EXPECT_EQ(grid.rows(), 3u);
    EXPECT_EQ(grid.columns(), 2u);
    EXPECT_EQ(grid.at(0, 0), "Jan");
    EXPECT_EQ(grid.at(1, 1), "");
    // Column 2 no longer exists now that there are only 2 columns.
    EXPECT_FALSE(grid.isValid(0, 2));
}

TEST(DatedValueTest, ZeroDateAndStatus)
{
    const DatedValue zero;
    // A default-built value is the date 1899-12-30, and it counts as valid.
    EXPECT_EQ(zero.dateTime(), platform::DateTime(1899, 12, 30));
    EXPECT_TRUE(zero.isValid());
    // February 30 does not exist, so its status is Invalid rather than a rolled-over date.
    EXPECT_EQ(DatedValue(2005, 2, 30).status(), DatedValue::Status::Invalid);
}
