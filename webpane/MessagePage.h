#pragma once
// A page of the engine's own, made as an element tree (no parser involved): the error pages and
// the empty page. A paragraph is a run of plain and bold texts.
//
//   MessagePage::make("Titel", "Überschrift", {{{"Die Adresse "}, {"x", true}, {" fehlt."}}});

#include "PageDocument.h"

#include <string>
#include <vector>

class MessagePage {
public:
    struct Run {
        std::string text;
        bool bold = false;
    };
    using Paragraph = std::vector<Run>;

    // html, head (with the title when there is one) and body (the heading as <h2> when there
    // is one, then the paragraphs as <p>).
    static PageDocument make(const std::string& title, const std::string& heading,
                             const std::vector<Paragraph>& paragraphs);
};
