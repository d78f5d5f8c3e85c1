#pragma once

// Writes a document as the text of a DSV-Standard list (format 7 or 8), and
// names list files. Every written field passes cleanField, so no value can
// break a line, add a field or open a comment.

#include "formats/dsv/dsv_document.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace qvl::dsv {

// The list text; lines end with CR LF. Version 7 when asked for 7, else 8.
QString writeList(const Document& document, ListType listType, qint64 version);

// "yyyy-MM-dd-Place-Tail.DSV7"; `today` stands in when the list names no day.
QString fileName(const Document& document, ListType listType, qint64 version, const QString& clubName,
                     const QDate& today);

// ASCII letters and digits only; German umlauts and ß spelled out.
QString fileNameWord(const QString& text);

void appendLine(const QString& element, const QStringList& fields, QStringList& lines);
QString cleanField(const QString& text);
// "hh:mm:ss,hh"; "00:00:00,00" for no time, a time not above zero, one that
// is not finite or one above 10^9 seconds.
QString timeText(std::optional<double> seconds);
// V 0, E 1, Z 2, F 3, A 4, N 5, anything else 6.
int roundOrder(const QString& round);
// Two decimals with a decimal comma; not finite counts as 0.
QString amountText(double amount);

// The result lines after the VEREIN lines of the two results lists.
void writeMeetResultLines(const Document& document, QStringList& lines);
void writeClubResultLines(const Document& document, QStringList& lines);
void writeRelayDetailLines(const Document& document, const RelayResult& result, QStringList& lines);

} // namespace qvl::dsv
