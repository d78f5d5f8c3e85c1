#pragma once

// One line of a fixed-column text file, cut into characters once so that
// every field read from it is a slice, not a new pass over the line.
// Columns count characters as a reader sees them (an accented letter written
// with a combining mark is one column).

#include "formats/hytek/hytek_tally.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace qvl::hytek {

class FixedLine {
public:
    explicit FixedLine(const QString& line);

    // The number of characters.
    int length() const { return count_; }

    // The characters from `from` up to `to` (0-based, `to` exclusive, cut at
    // the end of the line), trimmed of spaces and tabs; "" when `from` lies
    // outside the line. The same cut as columnText.
    QString text(int from, int to) const;
    // The same characters untrimmed.
    QString raw(int from, int to) const;
    // The cut `text` makes, as a view of the line.
    QStringView textView(int from, int to) const;
    // Whether the cut `raw` makes holds nothing but spaces and tabs.
    bool isBlank(int from, int to) const;

    // The character of 1-based column `column`, or a space beyond the line.
    QStringView at(int column) const;
    // Whether column `column` (1-based) holds exactly the ASCII character `c`.
    bool is(int column, char c) const;
    // The first code point of each character, for the checksum.
    char32_t firstCodePoint(int index) const;

private:
    QStringView slice(int from, int to) const;

    QString line_;
    // UTF-16 offsets at which characters begin, followed by the line's
    // length; empty when every character is one UTF-16 unit.
    std::vector<qsizetype> bounds_;
    int count_ = 0;
};

// Hands every line of `text` to `line(view)`, the empty ones included and
// without their ends: CR LF, CR and LF each end a line, and text after the
// last end is a line too.
template <typename Line>
void forEachLineView(QStringView text, Line&& line)
{
    const QChar* const d = text.data();
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && d[i] != u'\n' && d[i] != u'\r')
            continue;
        const QStringView view(d + start, i - start);
        if (i + 1 < n && d[i] == u'\r' && d[i + 1] == u'\n')
            ++i;
        start = i + 1;
        line(view);
    }
}

// The line with its columns as the file's bytes held them. A writer that
// could not encode a letter and put the three bytes of U+FFFD (EF BF BD) in
// its place, padding the field by bytes, wrote a line of `recordLength`
// bytes that a UTF-8 reading shortens by two columns for each mark: every
// field after it would start two columns early. Such a line (exactly that
// much short of `recordLength`) gets each mark three times, one for each
// byte, so that its fields read as written; any other line is left as it is.
QString withFileColumns(QStringView line, int recordLength);

// Hands every line of a record file to `handle(code, line)`, where the code
// is the line's first two characters, and tallies the line as used or
// ignored by what `handle` returns. CR LF, CR and LF each end a line; a line
// too short to hold a code is tallied as ignored, and an empty one not at all.
// `recordLength` (when above 0) is the length of the format's records, for
// `withFileColumns`.
template <typename Handle>
void readRecordLines(const QString& input, HytekTally* tally, Handle&& handle, int recordLength = 0)
{
    forEachLineView(input, [&](QStringView lineView) {
        if (lineView.size() < 2) {
            if (tally && !lineView.isEmpty())
                tally->ignore(QString());
            return;
        }
        const FixedLine line(recordLength > 0 ? withFileColumns(lineView, recordLength) : lineView.toString());
        const QString code = line.raw(0, 2);
        const bool used = handle(code, line);
        if (tally)
            used ? tally->use(code) : tally->ignore(code);
    });
}

} // namespace qvl::hytek
