#pragma once
// The style sheets of a page (<style>) as Qt's HTML reader applies them: rules of selectors and
// declarations; an element gets the declarations of the rules that select it, in the order of
// their selectors' specificity, and before them the inherited declarations (font, text
// alignment, white space, list style) of the rules that select the elements around it. A sheet
// applies to the elements after it.
//
// Selectors: a tag name or *, #id, .class, [attribute] and [attribute=value], :link on a link,
// joined by blanks (inside) and > (directly inside), several of them by commas. Rules in @media
// for the screen or all media count; any other at-rule, and a selector of another kind, does not.
//
//   ShownStyleSheet sheets;
//   sheets.add(text);
//   for (const auto& [property, value] : sheets.declarations(nodes, index)) ...
//
// A page's sheets together hold at most ShownBudget::kMaxStyleRules rules (each is tried on
// every element) of ShownBudget::kMaxStyleDeclarations declarations; the rules beyond are left
// out, as is a selector longer than ShownBudget::kMaxSelectorLength. Trying a rule on an element
// costs the budget for each element it looks at, and the declarations an element gets cost it
// too (ShownStyle).

#include "ShownNode.h"

#include <QString>

#include <deque>
#include <string>
#include <utility>
#include <vector>

class ShownBudget;

class ShownStyleSheet {
public:
    using Declaration = std::pair<QString, QString>; // property (lower case), value

    // Adds the rules of a sheet; false when its rules would pass the bound of rules together.
    bool add(const QString& sheet);
    bool isEmpty() const { return m_rules.empty(); }
    std::size_t ruleCount() const { return m_rules.size(); }

    // The declarations of the rules that select nodes[index] (an element), in the order they
    // apply. Trying the rules takes its cost from the budget, at the depth of tables around the
    // element; none when the budget is spent.
    std::vector<Declaration> declarations(const std::deque<ShownNode>& nodes, int index, ShownBudget& budget,
                                          std::size_t tables) const;
    // Of declarations, those the elements inside take too.
    static std::vector<Declaration> inherited(const std::vector<Declaration>& declarations);

private:
    struct Simple {
        struct Attribute {
            std::string name;
            std::string value;
            bool compared = false; // false: present is enough
        };
        std::string tag; // lower case; empty: any
        std::string id;
        std::vector<std::string> classes;
        std::vector<Attribute> attributes;
        bool link = false;
    };
    struct Selector {
        std::vector<Simple> parts;      // from the outermost to the selected element
        std::vector<bool> directlyIn;   // parts[i + 1] directly inside parts[i]
        int specificity = 0;
    };
    struct Rule {
        Selector selector;
        std::vector<Declaration> declarations;
        std::size_t order = 0;
    };

    bool addRules(const QString& css, bool inMedia);
    static bool parseSelector(const QString& text, Selector& selector);
    // Adds what trying the selector cost to units.
    bool matches(const Selector& selector, const std::deque<ShownNode>& nodes, int index, double& units) const;
    // Adds the bytes of attributes it looked at to bytes.
    static bool matchesSimple(const Simple& simple, const ShownNode& node, double& bytes);

    std::vector<Rule> m_rules;
    std::size_t m_declarations = 0; // of all rules together
};
