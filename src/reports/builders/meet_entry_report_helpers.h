#pragma once

// The separator and the column lists the meet entry reports and the
// per-heat sheets both build their tables with.

#include <QString>
#include <QStringList>

#include <initializer_list>

namespace qvl::meet_entry_report_helpers {

inline const QString kDot = QStringLiteral(" \u00B7 ");

inline QStringList align(std::initializer_list<const char*> letters)
{
    QStringList out;
    for (const char* letter : letters)
        out << QString::fromLatin1(letter);
    return out;
}

inline QStringList texts(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* item : items)
        out << QString::fromUtf8(item);
    return out;
}

} // namespace qvl::meet_entry_report_helpers
