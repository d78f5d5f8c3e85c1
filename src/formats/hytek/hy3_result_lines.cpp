/*
 * Reads the outcome of a swim from fixed-column HY3 lines: round, time, codes, heat, lane, place,
 * points, date, reaction times and splits. The public functions wrap the text in a FixedLine and
 * pass it to the hytek functions, which cut out fields by position. Where a line can be laid out
 * in two ways, one layout is tried first and the other only when a field of the first holds
 * something other than digits. Blank fields read as 0, so they never rule a layout out. Parsed
 * dates go through a DateCache, which a caller can share between lines.
 */
#include "formats/hytek/hy3_result_lines.h"

#include "formats/hytek/internal/file_numbers.h"
#include "formats/hytek/internal/hy3_lines.h"
#include "model/dates.h"
#include "model/swim_time.h"
#include "model/text_fields.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace qvl {

namespace hytek {

namespace hy3_result_lines {
namespace {

// Split times of a million seconds or more are kept as unknown.
double cappedSplit(double time)
{
    return time >= 1000000.0 ? 0.0 : time;
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

struct Placing {
    qint64 heat = 0;
    qint64 lane = 0;
    qint64 place = 0;
    double points = 0;
};

// Heat 21-23, lane 24-26, place in heat 27-29 (read, not kept), place 30-33.
std::optional<Placing> placingLayout1(const FixedLine& line)
{
    const auto heat = digitField(line, 20, 23);
    const auto lane = digitField(line, 23, 26);
    // Read only as a test: text here that is not a number shows that the line does not have this
    // layout.
    const auto inHeat = digitField(line, 26, 29);
    const auto place = digitField(line, 29, 33);
    if (!heat || !lane || !inHeat || !place)
        return std::nullopt;
    return Placing{*heat, *lane, *place, 0};
}

// Heat 25-27, lane 28-30, place 31-34 and points 35-40, for lines whose
// columns 14-24 are blank.
std::optional<Placing> placingLayout2(const FixedLine& line)
{
    if (!line.text(13, 24).isEmpty())
        return std::nullopt;
    const auto heat = digitField(line, 24, 27);
    const auto lane = digitField(line, 27, 30);
    const auto place = digitField(line, 30, 34);
    if (!heat || !lane || !place)
        return std::nullopt;
    const QString pointsText = line.text(34, 40);
    double points = 0;
    // Blank points count as 0, but unreadable points reject the whole layout.
    if (!pointsText.isEmpty()) {
        const auto value = fileDecimal(pointsText);
        if (!value)
            return std::nullopt;
        points = *value;
    }
    return Placing{*heat, *lane, *place, points};
}

} // namespace
} // namespace hy3_result_lines

// Results are stored whatever they are, so a text that is no date is also parsed only once. Strict
// and lenient results need separate maps because the two parsers can disagree on one text.
std::optional<QDateTime> DateCache::strict(const QString& text)
{
    const auto it = strict_.constFind(text);
    if (it != strict_.constEnd())
        return *it;
    return *strict_.insert(text, hy3StrictDate(text));
}

std::optional<QDateTime> DateCache::lenient(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const auto it = lenient_.constFind(text);
    if (it != lenient_.constEnd())
        return *it;
    return *lenient_.insert(text, parseLenientDate(text));
}

// None and 0 differ for the callers: none means the columns hold something else and another layout
// should be tried, while 0 is a blank field.
std::optional<qint64> digitField(const FixedLine& line, int from, int to)
{
    const QString text = line.text(from, to);
    if (text.isEmpty())
        return 0;
    if (text[0] == u'+' || text[0] == u'-')
        return std::nullopt;
    return parsePlainInteger(text);
}

std::pair<qint64, qint64> seedingHeatLane(const FixedLine& line)
{
    const auto layoutA = [&]() -> std::optional<std::pair<qint64, qint64>> {
        const auto heat = digitField(line, 20, 23);
        const auto lane = digitField(line, 23, 26);
        if (heat && lane)
            return std::pair{*heat, *lane};
        return std::nullopt;
    };
    const auto layoutB = [&]() -> std::optional<std::pair<qint64, qint64>> {
        const auto heat = digitField(line, 21, 24);
        const auto lane = digitField(line, 24, 27);
        if (heat && lane)
            return std::pair{*heat, *lane};
        return std::nullopt;
    };
    // The two layouts lie one column apart, so the wrong one can succeed with wrong numbers. With
    // heat "  3" and lane "  4" from position 21, layout B gives 3 and 4, but layout A would give
    // heat 0 and lane 3. The order therefore matters more than the fallback.
    const bool aFirst = !line.is(20, ' ') || !line.text(13, 21).isEmpty();
    const auto first = aFirst ? layoutA() : layoutB();
    if (first)
        return *first;
    const auto second = aFirst ? layoutB() : layoutA();
    return second.value_or(std::pair<qint64, qint64>{0, 0});
}

std::optional<HY3RoundResult> roundResult(const FixedLine& line, bool relay, DateCache* dates)
{
    DateCache local;
    DateCache& cache = dates ? *dates : local;
    if (line.length() < 12)
        return std::nullopt;
    HY3RoundResult r;
    // at() and is() count columns from 1, while text() and digitField() take 0-based positions
    // with the end left out. Column 12 is thus the course, and text(12, 15) begins just after it.
    r.round = roundFromCode(line.at(3).toString());
    r.time = fileDecimal(line.text(3, 11)).value_or(0);
    if (line.is(12, 'Y') || line.is(12, 'S') || line.is(12, 'L'))
        r.course = courseFromCode(line.at(12).toString());
    r.timeCode = hy3TimeCode(line.text(12, 15));
    // A time outweighs an "S" code. Without a time the code stays, and it alone is enough to keep
    // the line as a result.
    if (r.timeCode == QLatin1String("S") && r.time > 0)
        r.timeCode.clear();
    if (r.timeCode == QLatin1String("Q") || r.timeCode == QLatin1String("X") || r.timeCode == QLatin1String("D")) {
        const QString code = line.text(13, 15);
        // Only a full two-character code is kept: "F7P" gives "X" with "7P", while "DQ" gives "Q"
        // and no code, as one character is left.
        if (code.size() == 2)
            r.dqCode = code;
    }

    // Column 20 picks the layout to try first. For heat 3, lane 4 and place 1 written in layout 2,
    // layout 1 would also succeed, but with heat 0 and place 4.
    const bool layout2First = line.is(20, ' ');
    std::optional<hy3_result_lines::Placing> placing =
        layout2First ? hy3_result_lines::placingLayout2(line) : hy3_result_lines::placingLayout1(line);
    if (!placing)
        placing = layout2First ? hy3_result_lines::placingLayout1(line) : hy3_result_lines::placingLayout2(line);
    if (placing) {
        r.heat = placing->heat;
        r.lane = placing->lane;
        r.place = placing->place;
        r.points = placing->points;
    }

    if (relay)
        r.swimDate = cache.strict(line.text(102, 110));
    if (!r.swimDate && line.length() >= 95)
        r.swimDate = cache.lenient(line.text(87, 95));

    r.reaction = hy3ReactionValue(line.text(82, 87), false);
    if (relay) {
        // On a relay line these columns hold either a date or the exchange times. A strict date
        // here leaves the exchanges at 0, so its digits are not read as reactions.
        const bool dateAt88 = cache.strict(line.text(87, 95)).has_value();
        std::vector<double> all{r.reaction, 0, 0, 0};
        if (!dateAt88) {
            all[1] = hy3ReactionValue(line.text(87, 92), true);
            all[2] = hy3ReactionValue(line.text(92, 97), true);
            all[3] = hy3ReactionValue(line.text(97, 102), true);
        }
        if (std::any_of(all.begin(), all.end(), [](double v) { return v != 0; }))
            r.reactions = all;
    }

    if (r.time == 0 && r.timeCode.isEmpty() && r.place == 0 && r.heat == 0)
        return std::nullopt;
    return r;
}

std::vector<std::pair<qint64, double>> splitGroups(const FixedLine& line)
{
    std::vector<std::pair<qint64, double>> pairs;

    // Strict pass: 11-column groups from column 3.
    bool abandoned = false;
    // A group is a letter, a two-character count and an eight-character time: "P 1   27.34" gives
    // (1, 27.34). A tail shorter than 11 characters is ignored.
    for (int start = 2; start + 11 <= line.length(); start += 11) {
        if (line.text(start, start + 11).isEmpty())
            break;
        const QStringView first = line.at(start + 1);
        const auto no = parsePlainInteger(line.text(start + 1, start + 3));
        const auto time = fileDecimal(line.text(start + 3, start + 11));
        // One bad group discards the groups already read too, and the whole line goes to the token
        // pass.
        if (first.size() != 1 || !hy3_result_lines::isAsciiLetter(first[0]) || !no || !time || *time < 0) {
            abandoned = true;
            break;
        }
        pairs.emplace_back(*no, hy3_result_lines::cappedSplit(*time));
    }
    if (!abandoned && !pairs.empty())
        return pairs;

    // Token pass over the numbers of the body.
    pairs.clear();
    QString body = line.raw(2, line.length());
    for (QChar& c : body) {
        if (c == u'F' || c == u'P' || c == u'S')
            c = u' ';
    }
    // A number without a point is the count for the next time, and is used once: "2 58.10 61.20"
    // gives (2, 58.10) and (0, 61.20).
    qint64 pending = 0;
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    for (const QString& piece : body.split(whitespace, Qt::SkipEmptyParts)) {
        if (piece.contains(u'.')) {
            const auto time = fileDecimal(piece);
            if (time && *time >= 0)
                pairs.emplace_back(pending, hy3_result_lines::cappedSplit(*time));
            pending = 0;
        } else {
            pending = parsePlainInteger(piece).value_or(0);
        }
    }
    return pairs;
}

} // namespace hytek

std::optional<HY3RoundResult> hy3RoundResult(const QString& line, bool relay)
{
    return hytek::roundResult(hytek::FixedLine(line), relay);
}

std::optional<qint64> hy3DigitField(const QString& line, int from, int to)
{
    return hytek::digitField(hytek::FixedLine(line), from, to);
}

QString hy3TimeCode(const QString& text)
{
    // Whole words are tested before first letters because "DQ" and "DFS" would otherwise both end
    // as "D". "NS" has no first-letter rule at all.
    const QString t = text.toUpper();
    if (t == QLatin1String("DQ"))
        return QStringLiteral("Q");
    if (t == QLatin1String("DNF"))
        return QStringLiteral("D");
    if (t == QLatin1String("NS"))
        return QStringLiteral("R");
    if (t == QLatin1String("SCR"))
        return QStringLiteral("S");
    if (t == QLatin1String("DFS"))
        return QStringLiteral("X");
    if (t.startsWith(u'X'))
        return QStringLiteral("X");
    if (t.startsWith(u'Q'))
        return QStringLiteral("Q");
    if (t.startsWith(u'R'))
        return QStringLiteral("R");
    if (t.startsWith(u'S'))
        return QStringLiteral("S");
    // "F" marks a declared false start whatever code follows it: writers put
    // the swim's own code there ("F7P"), and "7B" only when it has none.
    if (t.startsWith(u'F'))
        return QStringLiteral("X");
    if (t.startsWith(u'D'))
        return QStringLiteral("D");
    return {};
}

double hy3ReactionValue(const QString& text, bool allowNegative)
{
    const QString t = trimmedSpacesAndTabsView(text).toString();
    if (t.isEmpty() || t.compare(QLatin1String("NRT"), Qt::CaseInsensitive) == 0)
        return 0;
    const auto value = hytek::fileDecimal(t);
    if (!value || *value == 0 || *value > 2.0)
        return 0;
    if (!allowNegative && *value <= 0)
        return 0;
    if (allowNegative && *value < -1.0)
        return 0;
    // Rounding comes after the limits, so 2.004 is refused rather than rounded to 2.00.
    return roundedToHundredths(*value);
}

std::vector<std::pair<qint64, double>> hy3SplitGroups(const QString& line)
{
    return hytek::splitGroups(hytek::FixedLine(line));
}

} // namespace qvl
