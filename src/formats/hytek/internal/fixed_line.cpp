/*
 * Cuts a line into characters once, in the constructor, and answers each field request as a slice
 * by column index. Lines of plain ASCII keep no offset table, since column and UTF-16 index
 * coincide there; others look their columns up in the table. The views handed out point into the
 * object's own string or a static blank, so they must not outlive the object.
 */
#include "formats/hytek/internal/fixed_line.h"

#include "model/text_fields.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <limits>

namespace qvl::hytek {

namespace {

const QString& oneSpace()
{
    static const QString space(1, u' ');
    return space;
}

} // namespace

QString withFileColumns(QStringView line, int recordLength)
{
    const qsizetype marks = line.count(QChar(0xFFFD));
    if (marks == 0 || recordLength <= 0)
        return line.toString();
    // Columns as FixedLine counts them; the marks are single UTF-16 units.
    if (FixedLine(line.toString()).length() + 2 * marks != recordLength)
        return line.toString();
    // With a recordLength of 130, a line of 126 columns with two marks gets here (126 + 2 * 2) and
    // grows to 130 columns.
    QString out;
    out.reserve(line.size() + 2 * marks);
    for (const QChar c : line) {
        out.append(c);
        if (c == QChar(0xFFFD))
            out.append(QString(2, QChar(0xFFFD)));
    }
    return out;
}

FixedLine::FixedLine(const QString& line)
    : line_(line)
{
    bool simple = true;
    for (qsizetype i = 0; i < line_.size() && simple; ++i) {
        const char16_t c = line_[i].unicode();
        // A carriage return needs the table because CR LF is one character of two units.
        simple = c < 0x80 && c != u'\r';
    }
    // Lines longer than an int can count are cut: no fixed-column field lies
    // that far out.
    constexpr qsizetype kMaxColumns = std::numeric_limits<int>::max() - 1;
    if (simple) {
        count_ = int(std::min(line_.size(), kMaxColumns));
        return;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line_);
    // The table has one entry more than there are characters: "e", a combining accent and "x" give
    // 0, 2, 3, so count_ is 2 and column i runs from bounds_[i] to bounds_[i + 1].
    bounds_.push_back(0);
    for (qsizetype b = finder.toNextBoundary(); b > 0; b = finder.toNextBoundary())
        bounds_.push_back(b);
    if (bounds_.back() != line_.size())
        bounds_.push_back(line_.size());
    count_ = int(std::min(qsizetype(bounds_.size()) - 1, kMaxColumns));
}

QStringView FixedLine::slice(int from, int to) const
{
    if (from < 0 || to <= from || from >= count_)
        return {};
    // Keeps `end` a valid index into bounds_, whose last entry is the end of the line.
    const int end = std::min(to, count_);
    if (bounds_.empty())
        return QStringView(line_).mid(from, end - from);
    return QStringView(line_).mid(bounds_[size_t(from)], bounds_[size_t(end)] - bounds_[size_t(from)]);
}

QString FixedLine::text(int from, int to) const
{
    return trimmedSpacesAndTabsView(slice(from, to)).toString();
}

QStringView FixedLine::textView(int from, int to) const
{
    return trimmedSpacesAndTabsView(slice(from, to));
}

bool FixedLine::isBlank(int from, int to) const
{
    for (const QChar c : slice(from, to)) {
        if (c != u' ' && c != u'\t')
            return false;
    }
    return true;
}

QString FixedLine::raw(int from, int to) const
{
    return slice(from, to).toString();
}

QStringView FixedLine::at(int column) const
{
    if (column < 1 || column > count_)
        return QStringView(oneSpace());
    return slice(column - 1, column);
}

bool FixedLine::is(int column, char c) const
{
    const QStringView v = at(column);
    // A letter carrying a combining mark spans two units and so does not match its bare letter.
    // Beyond the line, `at` gives a blank, which matches ' '.
    return v.size() == 1 && v[0] == QLatin1Char(c);
}

char32_t FixedLine::firstCodePoint(int index) const
{
    const QStringView v = slice(index, index + 1);
    if (v.isEmpty())
        return U' ';
    if (v.size() >= 2 && v[0].isHighSurrogate() && v[1].isLowSurrogate())
        return QChar::surrogateToUcs4(v[0], v[1]);
    return v[0].unicode();
}

} // namespace qvl::hytek
