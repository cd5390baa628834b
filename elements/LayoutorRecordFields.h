/*
 * Supplies X-macro lists: each list takes a macro X(type, name, unchanged) and applies it to its
 * fields in order, and the including code chooses what X does; LAYOUTOR_DECLARE_FIELD below turns
 * each into a member with its default as initialiser. The chart fields are defined once each and
 * named in two tail lists, so the record and its plain twin can order them differently while
 * sharing type, name and default. nChartOption stays outside LAYOUTOR_RECORD_TAIL_FIELDS because
 * the record declares it between its two string arrays, while the twin's tail begins with it.
 */
#pragma once
// The one field list of the user-interface parameter record and its plain twin.
// Each field is written once here as X(type, name, "unchanged" default); the declarations,
// the constructors, Copy and both conversions are generated from these lists, so a field
// cannot be missed by any of them.
//
//   LAYOUTOR_RECORD_HEAD_FIELDS(X)   fields shared by both, in declaration order up to pSafeArray
//   LAYOUTOR_RECORD_TAIL_FIELDS(X)   the chart fields after the two string arrays (record order)
//   LAYOUTOR_SCT_TAIL_FIELDS(X)      the same chart fields in the plain twin's order
//   LAYOUTOR_RECORD_SHARED_FIELDS(X) every field both types have (the conversions use it)

#include "DatedValue.h"
#include "FixedText.h"
#include "StringGrid.h"
#include "platform/WindowHandle.h"

#include <array>
#include <string>

namespace layoutor {

using ButtonFlags = std::array<int, 17>;

// Builds the default of nButtonFlags: all 17 ints at -1, the value most int fields of the record
// use as their default.
constexpr ButtonFlags unchangedButtonFlags()
{
    // Brace initialisation zeroes every element, so none is left unset before the loop overwrites
    // them.
    ButtonFlags flags{};
    // Every element gets -1; an initialiser such as ButtonFlags{-1} would set only element 0 and
    // leave the rest at zero.
    for (int& f : flags)
        f = -1;
    return flags;
}

} // namespace layoutor

// Head fields in declaration order for both types; the twin puts pElementWnd before them and the
// record puts arrValues after pSafeArray. Window handles default to a null handle, pointers to
// nullptr, and pszAppName to a string literal, so a default record points at static text that Copy
// passes on as a pointer. FixedText widths include the terminator: chObjektID, with 52 bytes,
// keeps at most 51 bytes of text. The bools have no spare value, so a bool set to its default,
// such as bUseMdiServer true, cannot be told from one left unchanged.
#define LAYOUTOR_RECORD_HEAD_FIELDS(X)                                                    \
    X(platform::WindowHandle, pOwnerWnd, {})                                              \
    X(const char*, pszAppName, "Application")                                             \
    X(platform::WindowHandle, pParent, {})                                                \
    X(platform::WindowHandle, hFrameWnd, {})                                              \
    X(platform::WindowHandle, hViewWnd, {})                                               \
    X(layoutor::FixedText<260>, chProjectName, "Project1")                                \
    X(layoutor::FixedText<260>, chProjectFolder, "C:\\")                                  \
    X(layoutor::FixedText<260>, chSettingsFolder, "C:\\")                                 \
    X(layoutor::FixedText<52>, chObjektID, "NULL")                                        \
    X(int, nParameterID, 0)                                                               \
    X(int, nSignalID, -99)                                                                \
    X(double, dValue, 0.0)                                                                \
    X(double*, pdValue, nullptr)                                                          \
    X(double, dTime, 0.0)                                                                 \
    X(bool, bUseMdiServer, true)                                                          \
    X(bool, bCreateUserInterface, true)                                                   \
    X(bool, bNoQuery, false)                                                              \
    X(int, nCursorType, 0)                                                                \
    X(layoutor::FixedText<500>, chName, "PROPERTIES")                                     \
    X(layoutor::FixedText<500>, chKurzbezeichnung, "PROPERTIES")                          \
    X(int, nAktiv, -1)                                                                    \
    X(layoutor::FixedText<500>, chGruppe, "PROPERTIES")                                   \
    X(int, nRegisterNr, -1)                                                               \
    X(int, nDarstellung, -1)                                                              \
    X(layoutor::FixedText<32>, chParameterart, "PROPERTIES")                              \
    X(int, nWertNormiert, -1)                                                             \
    X(int, nAbtastrate, -1)                                                               \
    X(layoutor::FixedText<30>, chEinheit, "PROPERTIES")                                   \
    X(layoutor::FixedText<30>, chAngezeigteEinheit, "PROPERTIES")                         \
    X(int, nAutomEinheitsanpassung, -1)                                                   \
    X(int, nKommastellen, -1)                                                             \
    X(layoutor::FixedText<32>, chSkala, "PROPERTIES")                                     \
    X(double, dStartwert, -99.99)                                                         \
    X(double, dWertebereichMin, -99.99)                                                   \
    X(double, dWertebereichMax, -99.99)                                                   \
    X(double, dGrenzwertMin, -99.99)                                                      \
    X(double, dGrenzwertMax, -99.99)                                                      \
    X(int, nBereichsanpassung, -1)                                                        \
    X(layoutor::FixedText<1000>, chMotormanagement, "PROPERTIES")                         \
    X(layoutor::FixedText<1000>, chBeschreibung, "PROPERTIES")                            \
    X(layoutor::FixedText<32>, chType, "STYLES")                                          \
    X(int, nArrangement, -1)                                                              \
    X(int, nGraficElementNo, -1)                                                          \
    X(int, nVisible, -1)                                                                  \
    X(int, nTitle, -1)                                                                    \
    X(int, nFrame, -1)                                                                    \
    X(int, nSysMenue, -1)                                                                 \
    X(int, nRegisterPos, -1)                                                              \
    X(int, nC1InVisible, -1)                                                              \
    X(int, nC1InStyle, -1)                                                                \
    X(int, nC1OutVisible, -1)                                                             \
    X(int, nC1OutStyle, -1)                                                               \
    X(int, nC2InVisible, -1)                                                              \
    X(int, nC2InStyle, -1)                                                                \
    X(int, nC2OutVisible, -1)                                                             \
    X(int, nC2OutStyle, -1)                                                               \
    X(int, nC3InVisible, -1)                                                              \
    X(int, nC3InStyle, -1)                                                                \
    X(int, nC3OutVisible, -1)                                                             \
    X(int, nC3OutStyle, -1)                                                               \
    X(int, nChartVisible, -1)                                                             \
    X(int, nChartType, -1)                                                                \
    X(int, nSeriesCount, -1)                                                              \
    X(int, nValueCount, -1)                                                               \
    X(layoutor::StringGrid*, pSafeArray, nullptr)

// The chart fields after the string arrays, one definition each.
#define LAYOUTOR_FIELD_nChartOption(X) X(int, nChartOption, -1)
// Each chart field has its own macro so that both tail lists expand the same type, name and
// default, and only their order differs. These text fields are std::string, not FixedText, so they
// are neither truncated nor bounded in length.
#define LAYOUTOR_FIELD_cstrAxisTitleX(X) X(std::string, cstrAxisTitleX, "STYLES")
#define LAYOUTOR_FIELD_cstrAxisTitleY(X) X(std::string, cstrAxisTitleY, "STYLES")
#define LAYOUTOR_FIELD_nLabelSpacing(X) X(int, nLabelSpacing, -1)
#define LAYOUTOR_FIELD_cstrTitle(X) X(std::string, cstrTitle, "STYLES")
#define LAYOUTOR_FIELD_nTitleVisible(X) X(int, nTitleVisible, -1)
#define LAYOUTOR_FIELD_cstrValue1(X) X(std::string, cstrValue1, "STYLES")
#define LAYOUTOR_FIELD_nValue1Visible(X) X(int, nValue1Visible, -1)
#define LAYOUTOR_FIELD_cstrValue2(X) X(std::string, cstrValue2, "STYLES")
#define LAYOUTOR_FIELD_nValue2Visible(X) X(int, nValue2Visible, -1)
// nRadioChoice is placed differently: after nValue2Visible in the record, after nLabelSpacing in
// the twin.
#define LAYOUTOR_FIELD_nRadioChoice(X) X(int, nRadioChoice, -1)
// The default comes from unchangedButtonFlags(), so all 17 flags start at -1.
#define LAYOUTOR_FIELD_nButtonFlags(X) X(layoutor::ButtonFlags, nButtonFlags, layoutor::unchangedButtonFlags())
// The default is built through the year, month, day constructor, so its status follows the
// validity of that date; DatedValue's defaulted operator== compares both date and status, so a
// comparison with this default checks both.
#define LAYOUTOR_FIELD_codtDate(X) X(layoutor::DatedValue, codtDate, layoutor::DatedValue(1111, 1, 1))

// Record order: fields 69 to 80.
#define LAYOUTOR_RECORD_TAIL_FIELDS(X)                                                    \
    LAYOUTOR_FIELD_cstrAxisTitleX(X)                                                      \
    LAYOUTOR_FIELD_cstrAxisTitleY(X)                                                      \
    LAYOUTOR_FIELD_nLabelSpacing(X)                                                       \
    LAYOUTOR_FIELD_cstrTitle(X)                                                           \
    LAYOUTOR_FIELD_nTitleVisible(X)                                                       \
    LAYOUTOR_FIELD_cstrValue1(X)                                                          \
    LAYOUTOR_FIELD_nValue1Visible(X)                                                      \
    LAYOUTOR_FIELD_cstrValue2(X)                                                          \
    LAYOUTOR_FIELD_nValue2Visible(X)                                                      \
    LAYOUTOR_FIELD_nRadioChoice(X)                                                        \
    LAYOUTOR_FIELD_nButtonFlags(X)                                                        \
    LAYOUTOR_FIELD_codtDate(X)

// The plain twin's order of the chart fields.
#define LAYOUTOR_SCT_TAIL_FIELDS(X)                                                       \
    LAYOUTOR_FIELD_nChartOption(X)                                                        \
    LAYOUTOR_FIELD_cstrAxisTitleX(X)                                                      \
    LAYOUTOR_FIELD_cstrAxisTitleY(X)                                                      \
    LAYOUTOR_FIELD_nLabelSpacing(X)                                                       \
    LAYOUTOR_FIELD_nRadioChoice(X)                                                        \
    LAYOUTOR_FIELD_cstrTitle(X)                                                           \
    LAYOUTOR_FIELD_nTitleVisible(X)                                                       \
    LAYOUTOR_FIELD_cstrValue1(X)                                                          \
    LAYOUTOR_FIELD_nValue1Visible(X)                                                      \
    LAYOUTOR_FIELD_cstrValue2(X)                                                          \
    LAYOUTOR_FIELD_nValue2Visible(X)                                                      \
    LAYOUTOR_FIELD_nButtonFlags(X)                                                        \
    LAYOUTOR_FIELD_codtDate(X)

// Every field present in both types: the head, nChartOption, then the record's tail. Copy and both
// conversions expand it into one assignment per name, so the two tail orders do not matter there;
// pElementWnd and the string arrays lie outside it and are handled by hand. A new chart field must
// be named in both tail lists: missing from the twin's list, the conversions fail to compile;
// missing from the record's list, the record lacks the field and the conversions never carry it.
#define LAYOUTOR_RECORD_SHARED_FIELDS(X)                                                  \
    LAYOUTOR_RECORD_HEAD_FIELDS(X)                                                        \
    LAYOUTOR_FIELD_nChartOption(X)                                                        \
    LAYOUTOR_RECORD_TAIL_FIELDS(X)

// Declares one field with its "unchanged" default as initialiser.
#define LAYOUTOR_DECLARE_FIELD(type, name, unchanged) type name = unchanged;
