/*
 * Reads the coded columns of SDIF records into model values, falling back to a default where a
 * code is not recognised. Times take one path: the field is trimmed and upper-cased, checked for a
 * minus and for parts past 59, then matched against the status words and at last handed to the
 * swim-time reader. `parseSDIFTime` is that path with the out-of-range flag dropped. No state is
 * kept between calls; a running split total belongs to the caller.
 */
#include "formats/sdif/sdif_fields.h"

#include "formats/hytek/internal/file_numbers.h"
#include "model/swim_time.h"
#include "model/text_fields.h"

#include <cmath>

namespace qvl {

namespace {

QStringList wordsOf(const QString& text)
{
    return text.split(u' ', Qt::SkipEmptyParts);
}

bool isExactly(QStringView code, char c)
{
    return code.size() == 1 && code[0] == QLatin1Char(c);
}

// The status words, else the time as the program's time reader takes it;
// none when that reader cannot take it.
std::optional<std::pair<double, ResultStatus>> plainSDIFTime(const QString& t)
{
    if (t.isEmpty() || t == QLatin1String("NT"))
        return std::pair{0.0, ResultStatus::ok};
    if (t == QLatin1String("NS"))
        return std::pair{0.0, ResultStatus::ns};
    if (t == QLatin1String("DQ"))
        return std::pair{0.0, ResultStatus::dq};
    if (t == QLatin1String("SCR"))
        return std::pair{0.0, ResultStatus::scratch};
    if (t == QLatin1String("DNF"))
        return std::pair{0.0, ResultStatus::dnf};
    if (t == QLatin1String("DFS"))
        return std::pair{0.0, ResultStatus::dfs};
    const std::optional<double> seconds = parseSwimTime(t);
    if (!seconds)
        return std::nullopt;
    return std::pair{*seconds, ResultStatus::ok};
}

} // namespace

// "Doe, Mary Ann J" gives last "Doe", first "Mary Ann", middle "J"; "Mary Ann Doe" gives the same
// without the initial. Only the first comma splits. A lone word becomes the last name.
PersonName splitPersonName(const QString& name)
{
    PersonName out;
    const QString text = trimmedSpacesAndTabs(name);
    const qsizetype comma = text.indexOf(u',');
    if (comma >= 0) {
        out.last = trimmedSpacesAndTabs(text.left(comma));
        const QString rest = trimmedSpacesAndTabs(text.mid(comma + 1));
        QStringList words = wordsOf(rest);
        // Two words are required so that "Doe, J" keeps "J" as the first name. "J." has two
        // characters and stays with the first name.
        if (words.size() >= 2 && words.last().size() == 1) {
            out.middle = words.takeLast();
            out.first = words.join(u' ');
        } else {
            out.first = rest;
        }
        return out;
    }
    QStringList words = wordsOf(text);
    if (words.size() < 2) {
        out.last = text;
        return out;
    }
    out.last = words.takeLast();
    out.first = words.join(u' ');
    return out;
}

Course parseSDIFCourse(QStringView code)
{
    if (isExactly(code, '1') || isExactly(code, 'S'))
        return Course::scm;
    if (isExactly(code, '3') || isExactly(code, 'L'))
        return Course::lcm;
    return Course::scy;
}

std::pair<Stroke, bool> parseSDIFStroke(QStringView code)
{
    if (code.size() == 1) {
        switch (code[0].unicode()) {
        case u'2': return {Stroke::back, false};
        case u'3': return {Stroke::breast, false};
        case u'4': return {Stroke::fly, false};
        case u'5': return {Stroke::im, false};
        case u'6': return {Stroke::free, true};
        case u'7': return {Stroke::im, true};
        default: break;
        }
    }
    return {Stroke::free, false};
}

// `low` has to be the start of a class, since 39 is added to it as given: 120 gives 159, 320 gives
// 359.
qint64 summedAgesClassTop(qint64 low)
{
    if (low < 120)
        return 119;
    if (low < 360)
        return low + 39;
    return 999;
}

std::pair<qint64, qint64> parseSDIFAgeRange(const QString& code)
{
    const QString text = trimmedSpacesAndTabs(code).toUpper();
    if (text.isEmpty() || text == QLatin1String("UNOV"))
        return {0, 109};
    // Tested before the cut into two-character halves, which would take "120+" for a low of 12;
    // here it gives (120, 159).
    if (text.size() == 4 && text.endsWith(u'+')) {
        if (const std::optional<qint64> low = parsePlainInteger(text.left(3)); low && *low >= 100)
            return {*low, summedAgesClassTop(*low)};
    }
    const QString lowText = text.left(2);
    // A code of two characters serves as both ends: "12" is (12, 12), while "UN08" is (0, 8) and
    // "11OV" is (11, 109).
    const QString highText = text.size() <= 2 ? lowText : text.right(2);
    const qint64 low = lowText == QLatin1String("UN") ? 0 : parsePlainInteger(lowText).value_or(0);
    qint64 high = 109;
    if (highText != QLatin1String("OV") && !highText.isEmpty())
        high = parsePlainInteger(highText).value_or(109);
    return {low, high};
}

std::pair<double, ResultStatus> parseSDIFTime(const QString& text)
{
    const SDIFTimeReading reading = readSDIFTime(text);
    return {reading.seconds, reading.status};
}

SDIFTimeReading readSDIFTime(const QString& text)
{
    const QString t = trimmedSpacesAndTabs(text).toUpper();
    // A minus anywhere, or minutes or seconds past 59 after a colon
    // ("99:99.99" would otherwise read as 6,039.99 s): no time an SDIF field
    // holds.
    if (t.contains(u'-'))
        return {0, ResultStatus::ok, true};
    const QStringList pieces = t.split(u':');
    // The piece before the first colon is not checked, so "75.30" and "75:10.00" pass here and
    // "1:75.00" does not. A piece that is not a whole number is left to the reader below.
    for (qsizetype k = 1; k < pieces.size(); ++k) {
        const QString& piece = pieces[k];
        const qsizetype point = piece.indexOf(u'.');
        const QString whole = point < 0 ? piece : piece.left(point);
        bool ok = false;
        const int value = whole.toInt(&ok);
        if (ok && value >= 60)
            return {0, ResultStatus::ok, true};
    }
    // Unreadable text ("1:2x.00", a time of a million seconds) is no time
    // either, and is named as such.
    const auto plain = plainSDIFTime(t);
    if (!plain)
        return {0, ResultStatus::ok, true};
    return {plain->first, plain->second, false};
}

ResultStatus sdifStatus(ResultStatus status, QStringView courseCode, double time)
{
    // Only an ok status changes: a no-show marked "X" stays a no-show, and "X" after a time of 0
    // leaves the status ok.
    if (status == ResultStatus::ok && time > 0 && (isExactly(courseCode, 'X') || isExactly(courseCode, 'x')))
        return ResultStatus::dq;
    return status;
}

double parseSDIFPoints(const QString& line, int start)
{
    return parseSDIFPoints(hytek::FixedLine(line), start);
}

double parseSDIFPoints(const hytek::FixedLine& line, int start)
{
    const QString field = line.text(start, start + 4);
    const double points = hytek::fileDecimal(field).value_or(0);
    const QString extra = line.raw(150, 152);
    // "123." with "45" in those columns gives 123.45; "12.5" has its decimals already and ignores
    // them. The size is tested before the characters are indexed, and the bound of 128 is needed
    // because `isDigit` also accepts digits outside ASCII.
    if (field.endsWith(u'.') && extra.size() == 2 && extra[0].isDigit() && extra[0].unicode() < 128
        && extra[1].isDigit() && extra[1].unicode() < 128)
        return points + double(extra.toInt()) / 100;
    return points;
}

// From a running 30.00, intervals 31.25 and 32.10 give 61.25 and 93.35. `running` is updated in
// place, so a following call can go on from there; once a gap has emptied it, later calls give
// zeros until the caller sets it again.
std::vector<double> cumulativeSplits(const std::vector<double>& intervals, std::optional<double>& running)
{
    std::vector<double> out;
    out.reserve(intervals.size());
    for (const double x : intervals) {
        if (running && x > 0) {
            // Rounded to hundredths at each step so that binary fraction errors do not build up
            // along the list.
            running = std::round((x + *running) * 100) / 100;
            out.push_back(*running);
        } else {
            running.reset();
            out.push_back(0);
        }
    }
    return out;
}

} // namespace qvl
