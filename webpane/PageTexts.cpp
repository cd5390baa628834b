/*
 * Counts and looks up the texts of a page's elements, and writes texts or class names into
 * numbered elements. build() walks the element texts once and keeps views of the counted ones in
 * m_counted, pointing into m_texts. quantity() and text() rebuild only when invalidated or given
 * another document, then scan that list. put() is static and changes the document directly, so the
 * list stays stale until invalidate() is called.
 */
#include "PageTexts.h"

namespace {

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx): "für" is four bytes, and
// 0xBC continues 0xC3, so the count is 3.
std::size_t codePoints(std::string_view utf8)
{
    std::size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

// The text as the caller's buffer can hold it: empty when over-long. Characters are counted
// only where the bytes could be too many: the nested elements of a page share long texts.
std::string_view bounded(std::string_view text)
{
    // A text of at most kMaxTextChars bytes cannot have more characters than that, so only longer
    // ones are counted: 99995 ASCII bytes are 99995 characters and are dropped.
    if (text.size() >= PageTexts::kBufferBytes
        || (text.size() > PageTexts::kMaxTextChars && codePoints(text) > PageTexts::kMaxTextChars))
        return {};
    return text;
}

// Nested elements of the same text have the same part of the shared text: equal at once.
bool sameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && (a.data() == b.data() || a == b);
}

} // namespace

void PageTexts::build(const PageDocument* document)
{
    m_counted.clear();
    m_lastElementText = {};
    m_texts = {};
    m_document = document;
    m_valid = true;
    if (!document)
        return;
    m_texts = document->innerTexts();
    for (std::size_t i = 0; i < m_texts.size(); ++i) {
        const std::string_view text = bounded(m_texts.text(i));
        if (!text.empty() && (m_counted.empty() || !sameText(m_counted.back(), text)))
            m_counted.push_back(text);
        // Set for every element, even for an empty or repeated text, so it ends as the very last
        // element's text.
        m_lastElementText = text;
    }
}

int PageTexts::quantity(const PageDocument* document, const std::string& search)
{
    if (!m_valid || m_document != document)
        build(document);
    if (search.empty())
        return 0;
    int n = 0;
    for (const std::string_view text : m_counted)
        if (text == search)
            ++n;
    return n;
}

PageTexts::Result PageTexts::text(const PageDocument* document, int mode, int index,
                                  const std::string& search, int occurrence)
{
    if (!m_valid || m_document != document)
        build(document);
    if (m_counted.empty())
        return {};
    if (mode == static_cast<int>(Mode::ByPosition)) {
        if (index < 1)
            return {std::string(kNotFound), kNotFound};
        // Positions are 1-based: with counted texts A and B, index 2 gives B, and index 3 falls
        // through to the last element's text.
        if (static_cast<std::size_t>(index) <= m_counted.size())
            return {std::string(m_counted[index - 1]), nullptr};
        return {std::string(m_lastElementText), nullptr};
    }
    if (mode == static_cast<int>(Mode::AfterAnchor)) {
        int matches = 0;
        int steps = 0;
        bool anchorFound = false;
        for (const std::string_view text : m_counted) {
            // The anchor is the occurrence-th match, and steps counts the texts after it. With
            // counted texts X, Y, X, Z, search X, occurrence 2 and index 1, the walk returns Z. An
            // occurrence below 1 never finds an anchor.
            if (text == search && ++matches == occurrence)
                anchorFound = true;
            if (anchorFound && steps == index)
                return {std::string(text), nullptr};
            if (anchorFound)
                ++steps;
        }
        return {std::string(m_lastElementText), nullptr};
    }
    return {std::string(kIllegalMode), kIllegalMode};
}

bool PageTexts::put(PageDocument& document, int count, const int* numbers,
                    const std::vector<std::string>& texts, bool className)
{
    if (count < 1 || !numbers || texts.size() < static_cast<std::size_t>(count))
        return false;
    const int last = numbers[count - 1];
    int written = 0;
    for (int e = 1; e <= last && static_cast<std::size_t>(e) <= document.elements().size(); ++e) {
        // Unlisted numbers are skipped. written indexes both numbers and texts, so each listed
        // element takes the text at the same position.
        if (e != numbers[written])
            continue;
        PageNode& element = *document.elements()[e - 1];
        if (className) {
            PageDocument::setClassName(element, texts[written]);
        } else {
            if (!PageDocument::setInnerText(element, texts[written]))
                return false;
            // The walk goes on in the changed page, as a live element collection would.
            document.refreshElements();
        }
        if (++written == count)
            return true;
    }
    return false;
}
