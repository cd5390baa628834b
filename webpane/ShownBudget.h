#pragma once
// What showing a page may cost the view. The text document lays out what it is given on the GUI
// thread, in time and memory that no bound of the page helper limits: one long word takes time
// in the square of its length, a table's cells are laid out twice or three times for each table
// around them, each item of a list is found in its list in time of the list's length. The budget
// counts what the view gives the text document (ShownPage), in units of about one character's
// work, each part by its measured cost (docs/performance.md); a page is shown up to the part
// that no longer fits.
//
// A character of text counts 3 (its glyphs take some 30 bytes in the layout; one not shown, as of
// a title or a style sheet, 1), each element and each text 10, a block (a paragraph, a heading,
// an item, a line of preformatted text: a layout of its own) 20 more, a <br> 20 more, a list 50
// more, each byte of an attribute 3, a picture 400, a cell of a table 100 * (1 + columns / 60)
// (every cell of the table's grid, also those Qt adds to fill a short row; the wider the table,
// the more each cell costs), the k-th item of a list k * 0.15 more. A page's style sheets: each
// element a selector is tried on half a unit (and each byte of an attribute it compares 0.05),
// each declaration an element takes, from its rules or from those of the elements around it, 2.
// Inside a table that is itself inside a table everything counts kNesting times, one level deeper
// kNesting * kNesting times, and so on.
//
//   ShownBudget budget;
//   if (!budget.take(ShownBudget::kCell, tables)) ... // spent: show nothing more

#include <cstddef>

class ShownBudget {
public:
    static constexpr double kCharacter = 3;
    static constexpr double kLineEnd = 20;
    static constexpr double kNode = 10;
    static constexpr double kBlock = 20;
    static constexpr double kList = 50;
    static constexpr double kRule = 0.5;        // an element a style sheet's selector is tried on
    static constexpr double kMatchByte = 0.05;  // a byte of an attribute a selector compares
    static constexpr double kDeclaration = 2;   // a style sheet's declaration an element takes
    static constexpr double kPicture = 400;
    static constexpr double kCell = 100;
    static constexpr double kWideTable = 60;
    static constexpr double kListItemStep = 0.15;
    static constexpr double kNesting = 3;
    static constexpr double kUnits = 500000;

    // A run of characters without a break opportunity gets one after every kMaxRun characters:
    // Qt breaks an overlong word in time of the square of its length.
    static constexpr std::size_t kMaxRun = 100;
    // The rules of a page's style sheets together (each is tried on every element), their
    // declarations together, the length of a selector.
    static constexpr std::size_t kMaxStyleRules = 200;
    static constexpr std::size_t kMaxStyleDeclarations = 2000;
    static constexpr std::size_t kMaxSelectorLength = 500;
    // Spans of a table cell, as HTML bounds them.
    static constexpr int kMaxColumnSpan = 1000;
    static constexpr int kMaxRowSpan = 65534;
    // The pictures of a page together: at most this many pixels are decoded.
    static constexpr long long kPicturePixels = 4LL * 1024 * 1024;

    ShownBudget() = default;
    // A budget that is never spent (to compare with what the budget cuts).
    static ShownBudget unlimited();

    // Takes units at the depth of tables around them (0: none, 1: in a table). False, and
    // nothing taken, when they do not fit; the budget is spent from then on.
    bool take(double units, std::size_t tables);
    // The factor for that many levels of tables: 1 up to one table, kNesting for each further one.
    static double weight(std::size_t tables);
    bool spent() const { return m_spent; }
    double used() const { return m_used; }

private:
    double m_limit = kUnits;
    double m_used = 0;
    bool m_spent = false;
};
