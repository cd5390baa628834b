#pragma once
// The texts the browser library reads out of a page and the changes it writes into it.
//
// The element walk numbers the page's elements from 1 in document order. An element's text
// counts when it is not empty and differs from the previous counted text; a text longer than
// kMaxTextChars characters, or one that does not fit the caller's buffer, is taken as empty.
// The list of counted texts is made once per page, in one walk of the page, and made again after
// a change or a new page (invalidate()).

#include "PageDocument.h"

#include <string>
#include <string_view>
#include <vector>

class PageTexts {
public:
    static constexpr std::size_t kMaxTextChars = 99990;
    static constexpr std::size_t kBufferBytes = 100000;
    static constexpr const char* kNotFound = "ERROR\nElement not found!";
    static constexpr const char* kIllegalMode = "ERROR\nIllegal search mode!";

    enum class Mode { ByPosition = 1, AfterAnchor = 2 };

    PageTexts() = default;
    // The counted texts point into the object's own store.
    PageTexts(const PageTexts&) = delete;
    PageTexts& operator=(const PageTexts&) = delete;

    struct Result {
        std::string text;
        const char* constant = nullptr; // set for the two error texts
    };

    void invalidate() { m_valid = false; }

    // The number of counted texts equal to search (an empty search never matches).
    int quantity(const PageDocument* document, const std::string& search);
    // Mode 1: the index-th counted text. Mode 2: the index-th counted text after the
    // occurrence-th counted text equal to search (index 0: that text itself). A walk that
    // reaches the end gives the last element's text; a page without counted texts gives "".
    Result text(const PageDocument* document, int mode, int index, const std::string& search,
                int occurrence);

    // Writes texts (or class names) into the elements numbered in numbers (count entries,
    // ascending). False when an entry is missing, the numbers are not ascending, an element is
    // beyond the page or refuses the text; what was written before stays.
    static bool put(PageDocument& document, int count, const int* numbers,
                    const std::vector<std::string>& texts, bool className);

private:
    void build(const PageDocument* document);

    bool m_valid = false;
    const PageDocument* m_document = nullptr;
    PageDocument::ElementTexts m_texts; // the counted texts are views into it
    std::vector<std::string_view> m_counted;
    std::string_view m_lastElementText;
};
