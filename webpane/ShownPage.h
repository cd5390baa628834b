#pragma once
// What the view shows of a page: the text document is built from the page's element tree
// directly (no HTML for Qt to read again), as Qt's HTML import built it from the page's HTML
// (ShownStyle, ShownWriter), within the budget of ShownBudget, so that no page, whatever it
// holds, makes the text document take long or much memory on the GUI thread.
//
// Display rules: tables at most PageDocument::kMaxShownTableDepth levels deep (a deeper table's
// rows and cells become plain blocks of the cell around it); no scripts, templates, embedded
// objects, SVG, MathML or comments; style sheets as ShownStyleSheet reads them (one holding "<"
// left out); every text shown as text. A run of more than
// ShownBudget::kMaxRun characters without a break opportunity gets an invisible one (U+200B)
// after every kMaxRun characters; a cell spans at most ShownBudget::kMaxColumnSpan columns.
//
// The page is built up to the first part that no longer fits the budget (a text up to the start
// of the word the budget ends in); what follows is left out, and the document ends with a line
// of its own, kShortened.
//
//   auto* document = new QTextDocument(engine);   // its parent answers its pictures
//   const ShownPage shown = ShownPage::build(engine->page(), *document);

#include "PageDocument.h"
#include "ShownBudget.h"

class QTextDocument;

class ShownPage {
public:
    // The line after what is shown when the budget cut the page.
    static const char* const kShortened;

    // Builds what is shown of page into document, an empty one.
    static ShownPage build(const PageDocument& page, QTextDocument& document, ShownBudget budget = ShownBudget());

    // The budget cut the page (and kShortened ends it).
    bool shortened() const { return m_shortened; }
    // The budget's units the page took.
    double units() const { return m_units; }

private:
    bool m_shortened = false;
    double m_units = 0;
};
