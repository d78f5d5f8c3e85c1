#pragma once

// Reading written HY3 text back in tests: columns by their 1-based numbers,
// lines split at CR LF, and the checks every written line must pass.

#include "formats/hytek/hy3_checksum.h"
#include "formats/hytek/hytek_latin.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace qvl::test {

// Columns `first` to `last`, 1-based and inclusive.
inline QString cols(const QString& line, int first, int last)
{
    return line.mid(first - 1, last - first + 1);
}

// The lines of a written file; fails when the text does not end with CR LF
// or holds a bare CR or LF.
inline QStringList writtenLines(const QString& text)
{
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (const QString& line : std::as_const(lines))
        EXPECT_FALSE(line.contains(u'\r') || line.contains(u'\n'));
    return lines;
}

// Every line 130 printable ASCII or Latin-1 characters (a name's accented
// letters) ending with its checksum.
inline void expectWellFormedHy3(const QStringList& lines)
{
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        ASSERT_EQ(line.size(), 130);
        for (const QChar c : line)
            ASSERT_TRUE(c.unicode() != 0xA0 && windows1252Holds(c.unicode()));
        EXPECT_EQ(line.right(2), hy3LineChecksum(line.left(128)));
    }
}

// The record codes of the lines, in order.
inline QStringList recordCodes(const QStringList& lines)
{
    QStringList codes;
    for (const QString& line : lines)
        codes << line.left(2);
    return codes;
}

inline QStringList linesWithCode(const QStringList& lines, const QString& code)
{
    QStringList out;
    for (const QString& line : lines) {
        if (line.startsWith(code))
            out << line;
    }
    return out;
}

} // namespace qvl::test
