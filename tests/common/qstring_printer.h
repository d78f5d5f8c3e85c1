#pragma once

// GoogleTest prints a QString it cannot show as a list of UTF-16 units;
// this prints the text itself, quoted. It is found by argument-dependent
// lookup, so it lives in the global namespace with QString.

#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
