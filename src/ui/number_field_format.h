#pragma once

// How the select-all number fields show and read their values: in the
// number format of the given locale (the fields pass the user's current
// locale each time, so they follow locale changes). Text that does not read
// as a number gives none, and the field keeps its value.

#include <QLocale>
#include <QString>

#include <optional>

namespace qvl {

QString formatIntegerField(qint64 value, const QLocale& locale);
// Surrounding blanks are ignored; grouping separators are accepted.
std::optional<qint64> parseIntegerField(const QString& text, const QLocale& locale);

// With `fractionDigits`, exactly that many fraction digits (12.5 with 2 is
// "12.50"); otherwise the shortest form that reads back as the value.
QString formatDecimalField(double value, std::optional<int> fractionDigits, const QLocale& locale);
std::optional<double> parseDecimalField(const QString& text, const QLocale& locale);

} // namespace qvl
