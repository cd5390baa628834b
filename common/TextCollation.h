#pragma once
// The order in which a German user expects texts: letter case ignored, "Ä" beside "A"
// (a difference in accents counts only where the letters are otherwise equal).

#include <QCollator>

#include <string_view>

class TextCollation {
public:
    TextCollation();

    // A key that orders as its text does; keys of texts that differ only in case are equal.
    QCollatorSortKey key(std::string_view utf8) const;

private:
    QCollator m_collator;
};
