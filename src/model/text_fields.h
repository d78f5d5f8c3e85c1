#pragma once

// The text rules every fixed-width and CSV file of the program shares: file
// names from titles, CSV lines, documents and rows, printable-ASCII fields,
// right-aligned numbers and column cuts. All are pure functions.
//
// Positions, lengths and widths count characters as a reader sees them (an
// accented letter written with a combining mark is one character), from 0.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

#include <limits>
#include <optional>
#include <vector>

namespace qvl {

// An optional "+" or "-" and one or more ASCII digits, nothing else, within
// the 64-bit range; none otherwise (no blanks, exponents or other digits).
std::optional<qint64> parsePlainInteger(QStringView text);

// Whether `a` sorts before `b` comparing Unicode code points, not UTF-16
// units (which put characters beyond U+FFFF before U+E000 … U+FFFF).
bool codePointLess(QStringView a, QStringView b);

// Removes spaces and tabs (every Unicode space separator, and tab) from both
// ends; line breaks stay.
QString trimmedSpacesAndTabs(const QString& text);
// The same without a copy, for readers that slice lines into fields.
QStringView trimmedSpacesAndTabsView(QStringView text);
// Removes only the ASCII space and the tab from both ends: every other
// character, a no-break space included, stays.
QString trimmedAsciiSpacesAndTabs(const QString& text);
QStringView trimmedAsciiSpacesAndTabsView(QStringView text);

// The words of a text: the longest runs of letters and digits (a combining
// mark stays with the letter it follows); every other character separates.
// No empty words.
QStringList splitIntoWords(const QString& text);

// The general form of `splitIntoWords`: the text cut at every character that
// is neither a letter nor a number, separators dropped. Characters are
// grapheme clusters, so a decomposed "é" stays in its word. After `maxSplits`
// cuts the rest of the text, separators included, is the last piece. With
// `omittingEmpty` no empty piece is made (an empty text gives none);
// without, an empty text gives one empty piece.
QStringList wordsOfLettersAndDigits(const QString& text,
                                    qsizetype maxSplits = std::numeric_limits<qsizetype>::max(),
                                    bool omittingEmpty = true);

// Whether any code point of the text is other than a letter, a mark or a
// number (of any script); false for an empty text.
bool containsNonAlphanumeric(const QString& text);

// A file name made from a title: each of / \ : * ? " < > | becomes "-",
// control characters are removed, spaces and tabs are trimmed from both ends,
// and the name is cut (on a character boundary) to at most 255 UTF-8 bytes.
// Never "" ("Untitled" instead), "." or ".." (their dots become "-").
QString sanitizedFileName(const QString& title);

// The first `count` user-perceived characters of `text` (grapheme clusters):
// a cut never leaves half an accent or half a surrogate pair. A count of 0 or
// less gives an empty text; a short text comes back whole.
QString leadingCharacters(const QString& text, qsizetype count);

// One CSV line without a line end: a field holding a comma, a double quote, LF
// or CR is quoted (its double quotes doubled); every other field is written as
// it is. Fields are joined with ",".
QString csvLine(const QStringList& fields);

// The header line and one line per row, each ended by CR LF. Rows may have
// any number of fields.
QString csvDocument(const QStringList& header, const std::vector<QStringList>& rows);

// A cell of CSV meant for spreadsheets: a text beginning with "=", "+", "-",
// "@", a tab or a carriage return gets a leading apostrophe, so a name from
// someone else's file cannot become a formula; numbers and times ("-1.5",
// "+3", "1:02.34") stay as they are.
QString spreadsheetSafeText(const QString& text);

// Splits CSV text into rows of fields. Line ends may be CR LF, LF or CR (a
// line end inside quotes comes back as LF); a doubled double quote inside
// quotes is one double quote; a double quote outside quotes toggles quoting
// wherever it stands. Lines that are blank (one field of spaces and tabs only)
// are left out; fields are never trimmed. Text that ends inside quotes keeps
// what was read.
std::vector<QStringList> parseCSVRows(const QString& text);

// The text in printable ASCII only: diacritics folded (José gives Jose), CR,
// LF and tab become a space, and every other code point outside 0x20 to 0x7E
// becomes one space.
QString asciiFieldText(const QString& text);

// The integer right-aligned in exactly `width` characters: padded with spaces
// in front, or cut to its last `width` characters when it is wider. A
// negative width gives "".
QString padLeftInt(qint64 value, int width);

// Times and numbers with a decimal comma and exactly two decimals get a
// decimal point ("1:02,34" to "1:02.34", "59,32" to "59.32"). The comma must
// follow digits (at most two "h:" or "m:" groups before them) that are not
// glued to a digit, ".", "," or ":" in front, and the two digits must not be
// followed by another digit or by "." or "," and a digit: "1,5", "1,234" and
// "100,59,32" stay as they are, while "100, 59,32" becomes "100, 59.32".
QString withDecimalPoints(const QString& text);

// Numbers as the C formats of report texts write them, in the C locale
// whatever the process locale: `fixedNumberText(x, 2)` is "%.2f" and
// `generalNumberText(x)` is "%g". Exact halves round as C does (0.125 to
// "0.12", 12.5 to "12"), not away from zero. Precision is taken between 0
// and 100; a value that is not finite gives "nan" or "inf" as C does.
QString fixedNumberText(double value, int decimals);
QString generalNumberText(double value, int precision = 6);

// The key texts are ordered by when no locale applies: the Unicode code
// points of the canonically composed text, so a letter written with a
// combining accent sorts like the precomposed letter.
QList<uint> plainOrderKey(const QString& text);
// `a` sorts before `b` by `plainOrderKey`.
bool plainOrderLess(const QString& a, const QString& b);

// The number written as printf's "%.<decimals>f" writes it in the C locale
// (decimals are taken between 0 and 100), then fitted to `width` as
// `padLeftInt` does.
QString padLeftDecimal(double value, int decimals, int width);

// The characters from `from` (inclusive) to `to` (exclusive, cut at the end of
// the line), with spaces and tabs trimmed from both ends; "" when `from` lies
// outside the line or `to` is not beyond `from`.
QString columnText(const QString& line, int from, int to);

// The same columns untrimmed.
QString rawColumnText(const QString& line, int from, int to);

} // namespace qvl
