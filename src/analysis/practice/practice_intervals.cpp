// Send-off and rest intervals: reading and writing interval tokens, and
// scaling the send-offs and rests of a set's lines to a level and the
// lane load, with the note that says so.

#include "analysis/practice/practice_generator.h"

#include "model/saturating_arithmetic.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace qvl {

namespace practice_intervals {
namespace {

constexpr auto kUnicode = QRegularExpression::UseUnicodePropertiesOption;

// Only ASCII digits read; a number from other scripts is not a time.
std::optional<qint64> asciiNumber(QStringView text)
{
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

QString twoDigits(qint64 n)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
    QString digits = QString::fromLatin1(buffer, result.ptr - buffer);
    if (n >= 0 && n < 10)
        digits.prepend(QLatin1Char('0'));
    return digits;
}

// The stored factors are the doubles nearest the decimals; their exact
// values decide which results fall on either side of a half.
double sendOffFactor(TrainingLevel level)
{
    switch (level) {
    case TrainingLevel::ageGroup10U: return 1.35;
    case TrainingLevel::ageGroup11to12: return 1.25;
    case TrainingLevel::ageGroup13to14: return 1.15;
    case TrainingLevel::highSchool: return 1.08;
    case TrainingLevel::college: return 1.0;
    case TrainingLevel::masters: return 1.15;
    }
    return 1.0;
}

qint64 restSeconds(TrainingLevel level)
{
    switch (level) {
    case TrainingLevel::ageGroup10U: return 10;
    case TrainingLevel::ageGroup11to12: return 5;
    case TrainingLevel::ageGroup13to14: return 3;
    default: return 0;
    }
}

// Rewrites every interval token of a token list with `rewrite`; separators
// and unreadable tokens stay as written.
template <typename Rewrite>
QString rewriteTokens(const QString& list, Rewrite rewrite)
{
    static const QRegularExpression token(QStringLiteral(":\\d{2}|\\d{1,2}:\\d{2}"), kUnicode);
    QString out;
    qsizetype last = 0;
    auto it = token.globalMatch(list);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(list).mid(last, m.capturedStart(0) - last);
        const QString text = m.captured(0);
        const bool colonForm = text.startsWith(QLatin1Char(':'));
        if (const auto secs = parseIntervalSeconds(text))
            out += formatIntervalSeconds(rewrite(*secs), colonForm);
        else
            out += text;
        last = m.capturedEnd(0);
    }
    out += QStringView(list).mid(last);
    return out;
}

// Replaces every match of `pattern` in `line`, left to right, with what
// `replace` makes of it; the text between matches stays.
template <typename Replace>
QString replaceMatches(const QString& line, const QRegularExpression& pattern, Replace replace)
{
    if (!pattern.isValid())
        return line;
    QString out;
    qsizetype last = 0;
    auto it = pattern.globalMatch(line);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(line).mid(last, m.capturedStart(0) - last);
        out += replace(m);
        last = m.capturedEnd(0);
    }
    out += QStringView(line).mid(last);
    return out;
}

} // namespace
} // namespace practice_intervals

std::optional<qint64> parseIntervalSeconds(const QString& token)
{
    const QStringList pieces = token.split(QLatin1Char(':'));
    if (pieces.size() != 2)
        return std::nullopt;
    if (pieces[0].isEmpty())
        return practice_intervals::asciiNumber(pieces[1]);
    const auto m = practice_intervals::asciiNumber(pieces[0]);
    const auto s = practice_intervals::asciiNumber(pieces[1]);
    if (!m || !s)
        return std::nullopt;
    return saturatingAdd(saturatingMultiply(*m, 60), *s);
}

QString formatIntervalSeconds(qint64 seconds, bool colonForm)
{
    if (colonForm && seconds < 60)
        return QLatin1Char(':') + practice_intervals::twoDigits(seconds);
    return QString::number(seconds / 60) + QLatin1Char(':') + practice_intervals::twoDigits(seconds % 60);
}

namespace PracticeGenerator {

QStringList adjustIntervals(const QStringList& lines, TrainingLevel level, qint64 offsetSeconds, bool roundToFive)
{
    static const QString tokenList = QStringLiteral("((?::\\d{2}|\\d{1,2}:\\d{2})(?:[/\\-–](?::\\d{2}|\\d{1,2}:\\d{2}))*)");
    static const QRegularExpression sendOff(QStringLiteral("(on|@)\\s+") + tokenList, practice_intervals::kUnicode);
    static const QRegularExpression rest(QStringLiteral("(R\\.I\\.\\s+|R:)") + tokenList, practice_intervals::kUnicode);

    const double factor = practice_intervals::sendOffFactor(level);
    const double offset = double(offsetSeconds);
    const qint64 restAdded = practice_intervals::restSeconds(level);

    auto scaleSendOff = [&](qint64 secs) {
        // Two separate double operations: the project compiles this file
        // without contraction into a fused multiply-add, which would move
        // results that fall near a half.
        const double scaled = double(secs) * factor;
        const double shifted = scaled + offset;
        qint64 v = saturatingFromDouble(std::round(shifted));
        if (v < 5)
            return qint64(5);
        if (roundToFive && v >= 11) {
            const qint64 r = v % 5;
            if (r == 1 || r == 2)
                v -= r;
            else if (r == 3 || r == 4)
                v = saturatingAdd(v, 5 - r);
        }
        return v;
    };

    QStringList out;
    out.reserve(lines.size());
    for (const QString& line : lines) {
        QString text = practice_intervals::replaceMatches(line, sendOff, [&](const QRegularExpressionMatch& m) {
            return m.captured(1) + QLatin1Char(' ') + practice_intervals::rewriteTokens(m.captured(2), scaleSendOff);
        });
        text = practice_intervals::replaceMatches(text, rest, [&](const QRegularExpressionMatch& m) {
            if (restAdded == 0)
                return m.captured(0);
            return m.captured(1) + practice_intervals::rewriteTokens(
                                       m.captured(2), [&](qint64 secs) { return saturatingAdd(secs, restAdded); });
        });
        out << text;
    }
    return out;
}

qint64 crowdSeconds(qint64 maxSwimmersPerLane)
{
    if (maxSwimmersPerLane < 5)
        return 0;
    return std::min<qint64>(maxSwimmersPerLane - maxSwimmersPerLane % 2, 24) - 4;
}
QString intervalNote(TrainingLevel level, qint64 offsetSeconds)
{
    QString note;
    switch (level) {
    case TrainingLevel::ageGroup10U: note = QStringLiteral("Intervals scaled for 10 & Under."); break;
    case TrainingLevel::ageGroup11to12: note = QStringLiteral("Intervals scaled for 11-12."); break;
    case TrainingLevel::ageGroup13to14: note = QStringLiteral("Intervals scaled for 13-14."); break;
    case TrainingLevel::highSchool: note = QStringLiteral("Intervals scaled for HS."); break;
    case TrainingLevel::college: note = QStringLiteral("Intervals at collegiate base."); break;
    case TrainingLevel::masters: note = QStringLiteral("Intervals scaled for Masters."); break;
    }
    if (offsetSeconds != 0) {
        note += QStringLiteral(" User offset: ") + (offsetSeconds > 0 ? QStringLiteral("+") : QString())
                + QString::number(offsetSeconds) + QStringLiteral("s per interval.");
    }
    return note;
}

} // namespace PracticeGenerator

} // namespace qvl
