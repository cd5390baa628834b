/*
 * Turns bytes, decoded as UTF-8, into one line of visible text. Every blank-like character becomes
 * a space. Controls, format characters, combining marks and default-ignorable code points are
 * dropped. Characters without a defined glyph become U+FFFD, and spaces at both ends are trimmed.
 * For example, "\t Ab" followed by U+200B and "\n" yields "Ab".
 */
#include "VisibleText.h"

#include <QChar>
#include <QList>
#include <QString>

namespace postfach {

bool VisibleText::isDefaultIgnorable(char32_t c)
{
    // Unicode's Default_Ignorable_Code_Point, the unassigned ones of its ranges included.
    return c == 0x00AD || c == 0x034F || c == 0x061C || (c >= 0x115F && c <= 0x1160) || (c >= 0x17B4 && c <= 0x17B5)
        || (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E)
        || (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0xFFA0
        || (c >= 0xFFF0 && c <= 0xFFF8) || (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A)
        || (c >= 0xE0000 && c <= 0xE0FFF);
}

bool VisibleText::isRemoved(char32_t c)
{
    // C0 and C1 controls are dropped, CR and LF among them, so line breaks join the text without a
    // space.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || isDefaultIgnorable(c))
        return true;
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Format || category == QChar::Mark_NonSpacing
        || category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing;
}

bool VisibleText::isBlank(char32_t c)
{
    // Besides the spaces: the letters and symbols whose glyph is blank by their definition.
    if (c == '\t' || c == 0x2800 || c == 0x1D159 || c == 0xFFFC)
        return true;
    const QChar::Category category = QChar::category(c);
    return category == QChar::Separator_Space || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph;
}

bool VisibleText::isReplaced(char32_t c)
{
    // No glyph is defined for them; a font may draw one blank.
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_NotAssigned || category == QChar::Other_PrivateUse
        || category == QChar::Other_Surrogate;
}

std::string VisibleText::line(std::string_view bytes)
{
    const QList<uint> characters = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toUcs4();
    std::u32string shown;
    shown.reserve(static_cast<std::size_t>(characters.size()));
    for (const uint character : characters) {
        const auto c = static_cast<char32_t>(character);
        // isBlank is tested before isRemoved, so a tab, which is below 0x20, becomes a space
        // rather than vanishing.
        if (isBlank(c))
            shown += U' ';
        else if (!isRemoved(c))
            shown += isReplaced(c) ? U'\uFFFD' : c;
    }
    const auto first = shown.find_first_not_of(U' ');
    // Empty input, or input that is all blank or all removed, gives "".
    if (first == std::u32string::npos)
        return std::string();
    const auto last = shown.find_last_not_of(U' ');
    // The trimmed range is encoded back to UTF-8.
    return QString::fromUcs4(shown.data() + first, static_cast<qsizetype>(last - first + 1)).toStdString();
}

} // namespace postfach
