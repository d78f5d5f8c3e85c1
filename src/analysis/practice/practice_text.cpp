/*
 * Builds plain text from practices and calendar entries, and holds the trimming and line rewriting
 * this needs. Both long texts are gathered as a list of lines and joined with line feeds at the
 * end, so an empty string in the list becomes a blank line. Segment lines of a generated practice
 * pass through the single-swim rewriting on their way into the list. Nothing is kept between calls
 * except two compiled patterns that are never changed.
 */
#include "analysis/practice/practice_text.h"

#include "model/dates.h"
#include "model/saturating_arithmetic.h"
#include "model/text_fields.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <charconv>

namespace qvl {

namespace practice_text {
namespace {

// The tab is named on its own because Unicode classes it as a control character, not a space
// separator. The no-break space is a space separator and so counts.
bool isHorizontalSpace(char32_t c)
{
    return c == U'\t' || QChar::category(c) == QChar::Separator_Space;
}

bool isSpaceOrLineBreak(char32_t c)
{
    return isHorizontalSpace(c) || (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Neither set holds a character outside the Basic Multilingual Plane, so
// trimming code unit by code unit never splits a surrogate pair.
template <typename Pred>
QString trimmedBy(const QString& text, Pred isBlank)
{
    // For text that is all blank, `begin` runs up to `end`, the second loop does nothing and the
    // result is empty.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin).unicode()))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1).unicode()))
        --end;
    return text.mid(begin, end - begin);
}

// The digits as a base-10 int64; none for anything but ASCII digits or a
// value beyond the range.
std::optional<qint64> asciiInteger(QStringView digits)
{
    // The length limit keeps the copy inside the 32-byte buffer. Leading zeros count towards it.
    if (digits.isEmpty() || digits.size() > 30)
        return std::nullopt;
    char buffer[32];
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const char16_t c = digits.at(i).unicode();
        // The patterns' "\d" also matches digits of other scripts, so such digits can arrive here
        // and are turned down.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        buffer[i] = char(c);
    }
    qint64 value = 0;
    const auto [ptr, ec] = std::from_chars(buffer, buffer + digits.size(), value);
    // A value beyond 64 bits sets `ec`; the pointer check makes sure every digit was used.
    if (ec != std::errc() || ptr != buffer + digits.size())
        return std::nullopt;
    return value;
}

constexpr auto kUnicode = QRegularExpression::UseUnicodePropertiesOption;

// The code point at `i` and its length in code units (a lone surrogate
// stands for itself).
inline char32_t codePointAt(const QString& text, qsizetype i, qsizetype& length)
{
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t c = units[i];
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(units[i + 1])) {
        length = 2;
        return QChar::surrogateToUcs4(c, units[i + 1]);
    }
    length = 1;
    return c;
}

// "\d" and "\s" of a regular expression with Unicode properties: decimal
// digits of any script; tab, line feed, vertical tab, form feed, carriage
// return, the separators, and the two the engine also counts as space
// (next line U+0085, Mongolian vowel separator U+180E).
inline bool isPatternDigit(char32_t c)
{
    if (c >= U'0' && c <= U'9')
        return true;
    return c >= 0x80 && QChar::category(c) == QChar::Number_DecimalDigit;
}

inline bool isPatternSpace(char32_t c)
{
    if (c == U' ' || (c >= 0x09 && c <= 0x0D))
        return true;
    if (c < 0x80)
        return false;
    if (c == 0x85 || c == 0x180E)
        return true;
    const QChar::Category category = QChar::category(c);
    return category == QChar::Separator_Space || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph;
}
} // namespace
} // namespace practice_text

QString trimHorizontalWhitespace(const QString& text)
{
    return trimmedSpacesAndTabs(text);
}

QString trimWhitespaceAndLineBreaks(const QString& text)
{
    return practice_text::trimmedBy(text, practice_text::isSpaceOrLineBreak);
}

QString normalizeSingleSwimLine(const QString& line)
{
    // A line that already has a count, such as "8x100" or "4 × 50". It also matches this
    // function's own "1×400", so a second pass changes nothing.
    static const QRegularExpression counted(QStringLiteral("^\\d+\\s*[xX×]\\s*\\d+"), practice_text::kUnicode);
    static const QRegularExpression leadingDigits(QStringLiteral("^\\d+"), practice_text::kUnicode);

    const QString t = trimHorizontalWhitespace(line);
    if (t.isEmpty())
        return line;
    // Digits outside the Basic Multilingual Plane take two code units, so the pair is joined
    // before its class is looked up.
    char32_t first = t.at(0).unicode();
    if (t.at(0).isHighSurrogate() && t.size() > 1 && t.at(1).isLowSurrogate())
        first = QChar::surrogateToUcs4(t.at(0), t.at(1));
    if (!QChar::isNumber(first))
        return line;
    if (counted.match(t).hasMatch())
        return line;
    // `isNumber` also accepts characters such as "½", which are not decimal digits; those lines
    // stop here.
    const QRegularExpressionMatch digits = leadingDigits.match(t);
    if (!digits.hasMatch())
        return line;
    const auto n = practice_text::asciiInteger(digits.capturedView(0));
    // "25 easy" is rewritten, while "10 min easy" stays as it is.
    if (!n || *n <= 24)
        return line;
    qsizetype indent = 0;
    while (indent < line.size() && (line.at(indent) == QLatin1Char(' ') || line.at(indent) == QLatin1Char('\t')))
        ++indent;
    // The indent comes from the original line and the rest from the trimmed one: "  400 free" has
    // indent 2 and n 400, and gives "  1×400 free". The number is written afresh, so leading zeros
    // go.
    return line.left(indent) + QStringLiteral("1×") + QString::number(*n) + t.mid(digits.capturedLength(0));
}

QString practiceText(const Practice& practice)
{
    QStringList lines;
    // The stored total is written, not a sum of the segments. `statedPracticeYards` can read this
    // line back when the total is 25 or more.
    lines << QStringLiteral("Total: ") + QString::number(practice.totalYards) + QStringLiteral(" yards · ~")
                 + QString::number(practice.estimatedMinutes) + QStringLiteral(" min");
    lines << QStringLiteral("Focus: ") + rawValue(practice.focus) + QStringLiteral(" · Level: ")
                 + rawValue(practice.level);
    lines << QString();
    for (const PracticeSegment& segment : practice.segments) {
        // The leading dash also makes `countedPracticeYards` skip this header, so its yards are
        // not counted on top of the sets.
        lines << QStringLiteral("— ") + segment.label + QStringLiteral(" (") + QString::number(segment.yards)
                     + QStringLiteral(" yd) —");
        for (const QString& line : segment.lines)
            lines << normalizeSingleSwimLine(line);
        lines << QString();
    }
    if (!practice.notes.isEmpty()) {
        lines << QStringLiteral("Notes:");
        for (const QString& note : practice.notes)
            lines << QStringLiteral("• ") + note;
    }
    if (!practice.requiredEquipment.empty()) {
        QStringList names;
        for (EquipmentItem item : practice.requiredEquipment)
            names << rawValue(item);
        // Sorted by the written name, so the order in the text does not depend on the order of the
        // enum values.
        std::stable_sort(names.begin(), names.end());
        lines << QString() << QStringLiteral("Equipment: ") + names.join(QStringLiteral(", "));
    }
    // Removes the blank line left after the last segment when neither notes nor equipment follow.
    return trimWhitespaceAndLineBreaks(lines.join(QLatin1Char('\n')));
}

QString practiceCalendarTitle(const Practice& practice)
{
    return rawValue(practice.focus) + QStringLiteral(" · ") + QString::number(practice.totalYards)
           + QStringLiteral(" yd");
}

QString appendingTextBlock(const QString& block, const QString& body)
{
    const QString trimmed = trimWhitespaceAndLineBreaks(block);
    if (trimmed.isEmpty())
        return body;
    // The body itself is never trimmed. "A" gets two line feeds and "A\n" gets one, so both show
    // one empty line before the block; a body of only white space is kept and gets none.
    QString separator;
    if (trimWhitespaceAndLineBreaks(body).isEmpty())
        separator = QString();
    else if (body.endsWith(QLatin1Char('\n')))
        separator = QStringLiteral("\n");
    else
        separator = QStringLiteral("\n\n");
    return body + separator + trimmed;
}

QString practiceCalendarEntryFullText(const PracticeCalendarEntry& entry)
{
    QStringList lines;
    if (!entry.title.isEmpty()) {
        // The underline matches the title as the reader sees it: one box
        // character per user-perceived character, however it is encoded.
        qsizetype graphemes = 0;
        // The finder starts at position 0, so each successful step closes one character and the
        // count needs no correction.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, entry.title);
        while (finder.toNextBoundary() != -1)
            ++graphemes;
        // A title of 6 characters gets a line of 8, one of 20 gets 20 and one of 50 gets 32.
        lines << entry.title << QString(std::clamp<qsizetype>(graphemes, 8, 32), QChar(0x2500));
    }
    lines << fullDateText(entry.date);
    if (!entry.teamNameSnapshot.isEmpty())
        lines << QStringLiteral("Team: ") + entry.teamNameSnapshot;
    lines << QString();
    if (!entry.body.isEmpty())
        lines << entry.body;
    if (!entry.leaveTimeBlocks.isEmpty()) {
        // Blocks are numbered from 1 in stored order, and each is followed by an empty line.
        lines << QString() << QStringLiteral("── Leave Times ──");
        qint64 number = 0;
        for (const QString& block : entry.leaveTimeBlocks) {
            ++number;
            lines << QStringLiteral("Set ") + QString::number(number) + QLatin1Char(':') << block << QString();
        }
    }
    // The result is not trimmed, so after leave-time blocks the text ends with a line feed.
    return lines.join(QLatin1Char('\n'));
}

} // namespace qvl
