/*
 * Turns pasted lines into converted swim times and writes the rows back as tab-separated text.
 * parseConverterBatch cuts the text into lines, and parseLine sorts the tokens of each line into
 * time, distance, course and stroke, starting from the defaults, before it converts with the
 * chosen method. Tokens may come in any order, and a later one of the same kind replaces an
 * earlier one. Tokens that fit nothing are ignored, so a line that is not empty always yields a
 * row, with a note if no time was found.
 */
#include "analysis/tools/converter_batch.h"

#include "analysis/relay_seed.h"
#include "model/course_conversion.h"
#include "model/swim_time.h"
#include "model/text_fields.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace qvl {

namespace converter_batch {
namespace {

// Used both to cut the pasted text into lines and to clean inputs on output, so the two agree on
// what ends a line.
bool isLineBreak(char16_t c)
{
    switch (c) {
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case u'\u0085':
    case u'\u2028':
    case u'\u2029': return true;
    default: return false;
    }
}

// Decimal digits with an optional sign, within 64 bits.
std::optional<qint64> wholeNumber(QStringView text)
{
    const QByteArray latin = text.toLatin1();
    const char* begin = latin.constData();
    const char* end = begin + latin.size();
    // std::from_chars does not accept a leading plus, so it is skipped by hand. The check for a
    // minus after it refuses "+-5", which would otherwise be read as -5.
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin != end && *begin == '-')
            return std::nullopt;
    }
    qint64 value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // The whole token has to be used up: "100" passes, while "100m", a lone "+" and a number
    // beyond 64 bits do not.
    if (begin == end || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

std::optional<Course> courseWord(const QString& lower)
{
    if (lower == u"y" || lower == u"scy" || lower == u"yd" || lower == u"yards")
        return Course::scy;
    if (lower == u"s" || lower == u"scm")
        return Course::scm;
    if (lower == u"l" || lower == u"lcm")
        return Course::lcm;
    return std::nullopt;
}

// Expects lower-case text. Full words match by their beginning, so "freestyle" and "butterfly"
// work, while the short forms "fr", "bk", "br" and "im" must match exactly.
std::optional<Stroke> strokeWord(const QString& lower)
{
    if (lower.startsWith(u"free") || lower == u"fr")
        return Stroke::free;
    if (lower.startsWith(u"back") || lower == u"bk")
        return Stroke::back;
    if (lower.startsWith(u"breast") || lower == u"br")
        return Stroke::breast;
    if (lower.startsWith(u"fly") || lower.startsWith(u"butter"))
        return Stroke::fly;
    if (lower == u"im" || lower.startsWith(u"medley"))
        return Stroke::im;
    return std::nullopt;
}

// The course a letter at the end of a time names ("52.34S"), or none.
std::optional<Course> courseLetter(const QString& letter)
{
    const QString upper = letter.toUpper();
    if (upper == u"Y")
        return Course::scy;
    if (upper == u"S")
        return Course::scm;
    if (upper == u"L")
        return Course::lcm;
    return std::nullopt;
}

// The last character of the token when it is a letter (a whole code point,
// so a letter outside the basic plane comes off in one piece).
qsizetype trailingLetterLength(const QString& token)
{
    if (token.isEmpty())
        return 0;
    const QChar last = token.back();
    if (last.isLowSurrogate() && token.size() >= 2 && token[token.size() - 2].isHighSurrogate()) {
        const char32_t code = QChar::surrogateToUcs4(token[token.size() - 2], last);
        return QChar::isLetter(code) ? 2 : 0;
    }
    return last.isLetter() ? 1 : 0;
}

// Gives the matching distance when a freestyle event crosses between yards and metres: 500 from
// SCY to LCM gives 400, and 1500 from SCM to SCY gives 1650. Between the two metre courses, and
// for other strokes, there is no pair.
std::optional<qint64> pairedDistance(Stroke stroke, Course from, Course to, qint64 distance)
{
    if (stroke != Stroke::free)
        return std::nullopt;
    if (from == Course::scy && to != Course::scy) {
        switch (distance) {
        case 500: return 400;
        case 1000: return 800;
        case 1650: return 1500;
        default: return std::nullopt;
        }
    }
    if (from != Course::scy && to == Course::scy) {
        switch (distance) {
        case 400: return 500;
        case 800: return 1000;
        case 1500: return 1650;
        default: return std::nullopt;
        }
    }
    return std::nullopt;
}

QString pairNote(qint64 distance)
{
    switch (distance) {
    case 400:
    case 500: return QStringLiteral("400M/500Y conversion applied.");
    case 800:
    case 1000: return QStringLiteral("800M/1000Y conversion applied.");
    case 1500:
    case 1650: return QStringLiteral("1500M/1650Y conversion applied.");
    default: return {};
    }
}

// The pieces between spaces, tabs, commas and semicolons; none empty.
QStringList tokensOf(const QString& line)
{
    QStringList tokens;
    qsizetype start = 0;
    // Runs one step past the last character so that a token at the end of the line is closed too.
    // Separators in a row add nothing, because i is then equal to start.
    for (qsizetype i = 0; i <= line.size(); ++i) {
        const bool end = i == line.size();
        if (!end) {
            const QChar c = line[i];
            if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char(',') && c != QLatin1Char(';'))
                continue;
        }
        if (i > start)
            tokens << line.mid(start, i - start);
        start = i + 1;
    }
    return tokens;
}

ConverterBatchRow parseLine(QStringView line, const ConverterBatchDefaults& defaults, const Preferences& preferences)
{
    ConverterBatchRow row;
    row.input = line.toString();
    row.to = defaults.to;

    // Decimal commas have to be dealt with before the split, since a comma also separates tokens:
    // "52,34" would otherwise fall into two whole numbers. row.input keeps the typed form.
    const QStringList tokens = tokensOf(withDecimalPoints(row.input));

    Stroke stroke = defaults.stroke;
    qint64 distance = defaults.distance;
    Course from = defaults.from;
    double time = 0;
    const std::vector<qint64>& distances = converterBatchDistances();
    for (const QString& token : tokens) {
        // A colon or a point marks a token as a time, and it is not tried as anything else.
        // "52.34S" sets the course to SCM and the time to 52.34; an unknown final letter is
        // dropped without changing the course.
        if (token.contains(QLatin1Char(':')) || token.contains(QLatin1Char('.'))) {
            QString rest = token;
            if (const qsizetype letter = trailingLetterLength(token)) {
                if (const auto course = courseLetter(token.right(letter)))
                    from = *course;
                rest.chop(letter);
            }
            // A token that does not parse, or is not above 0, leaves an earlier time in place.
            if (const auto t = parseSwimTime(rest); t && *t > 0)
                time = *t;
            continue;
        }
        // A number outside the list, such as 75, is not taken as a distance; it falls through to
        // the word checks and matches none of them.
        if (const auto d = wholeNumber(token); d && std::find(distances.begin(), distances.end(), *d) != distances.end()) {
            distance = *d;
            continue;
        }
        const QString lower = token.toLower();
        if (const auto course = courseWord(lower)) {
            from = *course;
            continue;
        }
        if (const auto s = strokeWord(lower))
            stroke = *s;
    }

    row.key = EventKey{stroke, distance, false};
    row.from = from;
    // The row shows the rounded time, but the conversions below start from the unrounded one, so
    // that rounding does not add up.
    row.time = roundedToHundredths(time);
    // Worked out after the loop because a late token can still change the stroke, the distance or
    // the source course.
    row.toDistance = pairedDistance(stroke, from, row.to, distance).value_or(distance);

    // The order matters: without a time neither method is called, and equal courses are settled
    // before a method is chosen, so "Same course" appears with both.
    if (!(time > 0)) {
        row.note = QStringLiteral("No time found");
    } else if (from == row.to) {
        row.converted = row.time;
        row.note = QStringLiteral("Same course");
    } else if (defaults.method == ConverterMethod::database) {
        row.converted = convertSwimTime(time, from, row.to, stroke, distance, false, defaults.gender, preferences).time;
    } else if (const auto converted = convertTimeWithCoachFactors(stroke, distance, from, row.to, time)) {
        row.converted = converted;
        // The note belongs to a change between yards and metres, so exactly one side must be SCY.
        // For a distance without a pair, such as 100, pairNote gives an empty text.
        if (stroke == Stroke::free && (from == Course::scy) != (row.to == Course::scy))
            row.note = pairNote(distance);
    } else {
        row.note = QStringLiteral("Conversion not available");
    }
    return row;
}

// A text cell that a spreadsheet would take for a formula gets a leading
// apostrophe; numbers and times stay as they are.
QString spreadsheetSafe(const QString& field)
{
    // The pattern must cover the whole field, so "-5" and "+1:02.3" stay as typed, while "=A1" and
    // "-5+A1" get the apostrophe.
    static const QRegularExpression numeric(QStringLiteral(R"(\A[-+]?\d[\d:.,]*\z)"));
    if (!field.isEmpty() && QStringLiteral("=+-@").contains(field.front()) && !numeric.match(field).hasMatch())
        return QLatin1Char('\'') + field;
    return field;
}

} // namespace
} // namespace converter_batch

// Covers the same fields as the defaulted comparison. The id takes part in both, so two rows
// parsed from the same line are normally neither equal nor alike in hash.
size_t qHash(const ConverterBatchRow& row, size_t seed) noexcept
{
    // +0 and -0 hash alike, as they compare equal.
    const auto number = [](double d) { return d == 0 ? 0.0 : d; };
    seed = qHashMulti(seed, row.id, row.input, row.key, caseIndex(row.from), caseIndex(row.to), number(row.time));
    // has_value() is hashed as well, so that a missing conversion and a conversion to 0 do not
    // feed in the same values.
    seed = qHashMulti(seed, row.converted.has_value(), number(row.converted.value_or(0)), row.toDistance, row.note);
    return seed;
}

// 25 is listed here but has no coach factor, so with that method a 25 between two different
// courses gives "Conversion not available".
const std::vector<qint64>& converterBatchDistances()
{
    static const std::vector<qint64> distances{25, 50, 100, 200, 400, 500, 800, 1000, 1500, 1650};
    return distances;
}

std::vector<ConverterBatchRow> parseConverterBatch(const QString& text, const ConverterBatchDefaults& defaults,
                                                   const Preferences& preferences)
{
    std::vector<ConverterBatchRow> rows;
    const QStringView all(text);
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i <= all.size(); ++i) {
        // The end of the text closes the last line like a break does. CR LF counts as two breaks
        // with an empty line between them, which is dropped below.
        if (i < all.size() && !converter_batch::isLineBreak(all[i].unicode()))
            continue;
        const QStringView line = trimmedAsciiSpacesAndTabsView(all.mid(lineStart, i - lineStart));
        lineStart = i + 1;
        if (!line.isEmpty())
            rows.push_back(converter_batch::parseLine(line, defaults, preferences));
    }
    return rows;
}

QString converterBatchText(const std::vector<ConverterBatchRow>& rows)
{
    QString out = QStringLiteral("Input\tEvent\tFrom\tTime\tTo\tConverted\tNote\n");
    for (const ConverterBatchRow& row : rows) {
        QString input = row.input;
        for (QChar& c : input) {
            if (c == QLatin1Char('\t') || converter_batch::isLineBreak(c.unicode()))
                c = QLatin1Char(' ');
        }
        // The order must match the heading above. The input is the one free-text column, so it
        // alone has its tabs and breaks replaced and goes through spreadsheetSafe; a missing
        // conversion leaves an empty cell and keeps the columns in place.
        const QStringList fields{
            converter_batch::spreadsheetSafe(input),
            row.key.shortName(),
            relayCourseText(row.from),
            formatSwimTime(row.time, false),
            relayCourseText(row.to),
            row.converted ? formatSwimTime(*row.converted, false) : QString(),
            row.note,
        };
        out += fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return out;
}

} // namespace qvl
