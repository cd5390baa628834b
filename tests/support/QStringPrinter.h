#pragma once
// Lets GoogleTest print a QString (and so a QStringList) as its text in failure messages, in
// place of a dump of its bytes. Include it in every test file that compares such values.

#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
