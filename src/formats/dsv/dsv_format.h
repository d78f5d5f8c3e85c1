#pragma once

// The text form of DSV-Standard lists: lines, comments, records and the value
// forms of their fields. Pure functions without locale: numbers are read by
// our own reader, never by the C library or Qt's locale-aware conversions.

#include "formats/dsv/dsv_document.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace qvl::dsv {

struct Record {
    QString element;
    QStringList fields;
    bool operator==(const Record&) const = default;
};

// The 41 element names the reader knows.
bool isKnownElement(QStringView name);

// A tab or a Unicode space separator (category Zs); line breaks never count.
bool isBlank(char32_t c);
// The text without tabs and space separators at either end.
QString trimBlanks(QStringView text);
QStringView trimmedView(QStringView text);
// LF, CR, VT, FF, U+0085, U+2028, U+2029.
bool isLineBreak(QChar c);
// The text cut at every line-break character, empty pieces included.
std::vector<QStringView> physicalLines(QStringView text);

QString stripComments(QStringView line);
bool isRecordStart(QStringView line);
Record parseRecord(QStringView line);

// A record as views into its line: the element as written (trimmed when a
// colon follows it) and the trimmed fields, split as parseRecord splits them.
// Reused from line to line, so reading a list allocates nothing per field.
struct RecordView {
    QStringView element;
    std::vector<QStringView> fields;
};
void splitRecord(QStringView line, RecordView& record);

// Trimmed field `index` of `fields`, or the empty text past the end.
QString field(const QStringList& fields, qsizetype index);
// Trimmed and upper-cased field.
QString codeField(const QStringList& fields, qsizetype index);

std::optional<ListType> listTypeFromText(const QString& text);

// Whole numbers of at most nine digits; anything else is 0.
inline constexpr qint64 maxWholeNumber = 999'999'999;
qint64 parseInt(QStringView text);
qint64 intField(qsizetype index, const QStringList& fields);

// Seconds; no time for an unreadable text, a time not above zero, one that is
// not finite or one above 10^9 seconds.
inline constexpr double maxTimeSeconds = 1e9;
std::optional<double> parseTime(QStringView text);
std::optional<QDate> parseDate(QStringView text);
// Money: "." removed, "," as decimal point; unreadable or not finite is 0.
double parseAmount(QStringView text);
bool parseFlag(QStringView text);
bool parseEarly(QStringView text);

// A decimal number in the C syntax (sign, digits, point, exponent), read
// without a locale; the whole text must be used. No value for anything else;
// an exponent beyond the double range gives an infinity.
std::optional<double> parseDecimal(QStringView text);

// "dd.MM.yyyy"; the empty text for no date.
QString dateText(const std::optional<QDate>& date);

} // namespace qvl::dsv
