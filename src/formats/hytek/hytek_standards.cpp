/*
 * Converts between a set of time standards and a fixed-width file whose records hold a grid of
 * times by course and column. The parser settles the layout once, from where the second record
 * starts, and derives the later offsets from its column count and record length. It reads the
 * header's designators first, because they decide which columns of each row are read and under
 * which index a time is stored. The writer produces the ten-column layout and relies on
 * stdCourseOrder just as the parser does, so changing that order changes both directions.
 */
#include "formats/hytek/hytek_standards.h"

#include "formats/hytek/internal/binary_fields.h"
#include "formats/hytek/internal/file_numbers.h"
#include "formats/hytek/mbf_single.h"
#include "model/dates.h"
#include "model/swim_time.h"
#include "model/text_fields.h"

#include <vector>

namespace qvl {

namespace hytek_standards {
namespace {

using hytek::byteAt;
using hytek::latin1Field;
using hytek::leftField;

// Two 260-byte records: a header and one row of the ten-column layout.
constexpr qsizetype kMinimumSize = 520;
constexpr int kWrittenColumns = 10;
const QString kRowCode = QStringLiteral("row");

bool isGenderByte(char c)
{
    return c == '1' || c == '2' || c == '3';
}

// A time of the file: none for four blanks, a zero exponent, or a value not
// above 0; else rounded to hundredths.
std::optional<double> decodedTime(QByteArrayView bytes, qsizetype offset)
{
    if (offset < 0 || offset + 4 > bytes.size())
        return std::nullopt;
    const double value = mbfSingleValue(bytes.sliced(offset, 4));
    // Written as a negation so that a NaN is refused as well.
    if (!(value > 0))
        return std::nullopt;
    return roundedToHundredths(value);
}

QByteArray encodedTime(const std::vector<CutTimes>& lists, Course course, int column)
{
    const size_t c = size_t(course);
    // A course with no entry in `lists` gives 0 and so comes out as four blanks, like a missing
    // time.
    const double seconds = c < lists.size() && column >= 0 ? lists[c][size_t(column)] : 0;
    if (!(seconds > 0))
        return QByteArray(4, ' ');
    const auto b = mbfSingleBytes(seconds);
    return QByteArray(reinterpret_cast<const char*>(b.data()), 4);
}

QByteArray rightField(qint64 value, int width)
{
    return padLeftInt(value, width).toLatin1();
}

int strokeDigit(Stroke stroke)
{
    return int(stroke) + 1;
}

char genderDigit(Gender gender)
{
    switch (gender) {
    case Gender::male: return '1';
    case Gender::female: return '2';
    case Gender::mixed: return '3';
    }
    return '1';
}

} // namespace
} // namespace hytek_standards

// The order of the course blocks inside a record: block 0 is short course metres, 1 long course
// metres, 2 yards.
const std::array<Course, 3>& stdCourseOrder()
{
    static const std::array<Course, 3> order{Course::scm, Course::lcm, Course::scy};
    return order;
}

bool isSTDRecordStart(QByteArrayView bytes, qsizetype offset)
{
    // Eleven bytes are needed because the last one looked at, the relay or individual letter, is
    // at offset + 10.
    if (offset < 0 || offset + 11 > bytes.size())
        return false;
    const char stroke = bytes[offset + 1];
    const char kind = bytes[offset + 10];
    return hytek_standards::isGenderByte(bytes[offset]) && stroke >= '1' && stroke <= '8' &&
           (kind == 'I' || kind == 'R');
}

bool stdHasWideLayout(QByteArrayView bytes)
{
    // Checked first because in a ten-column file offset 320 falls inside the first row's times. In
    // a twelve-column file offset 260 falls inside the header's descriptions, which end at 308. If
    // neither place looks like a row, the narrow layout is assumed.
    if (isSTDRecordStart(bytes, 260))
        return false;
    return isSTDRecordStart(bytes, 320);
}

std::optional<TimeStandardSet> parseHytekStandards(QByteArrayView bytes, const QString& fileName, HytekTally* tally)
{
    if (bytes.size() < hytek_standards::kMinimumSize || !bytes.startsWith(QByteArrayView("STD")))
        return std::nullopt;
    const bool wide = stdHasWideLayout(bytes);
    const qsizetype columns = wide ? 12 : 10;
    // A row has 20 bytes of fields, then six blocks of four bytes per column: 20 + 6 x 40 = 260.
    // Twelve columns need 308 of their 320 bytes.
    const qsizetype recordLength = wide ? 320 : 260;

    TimeStandardSet set;
    set.name = hytek::nameWithoutExtension(fileName);
    set.notes.clear();

    const QString dateText = hytek_standards::latin1Field(bytes, 7, 6);
    const auto yy = dateText.size() == 6 ? parsePlainInteger(QStringView(dateText).right(2)) : std::nullopt;
    // Two-digit years below 70 belong to the 2000s: 69 gives 2069, 70 gives 1970. A field that is
    // not six characters long is kept as the year text unchanged.
    set.year = yy ? QString::number(*yy < 70 ? 2000 + *yy : 1900 + *yy) : dateText;

    // Entry j is the file column of designator j. With columns 0 and 2 filled and 1 blank it holds
    // 0 and 2, so designator 1 takes its times from column 2.
    std::vector<qsizetype> fileColumns;
    for (qsizetype i = 0; i < columns; ++i) {
        QString code = hytek_standards::latin1Field(bytes, 20 + 4 * i, 4);
        const QString description = hytek_standards::latin1Field(bytes, 20 + 4 * columns + 20 * i, 20);
        if (code.isEmpty() && description.isEmpty())
            continue;
        // A column with just a description is named by its place in the file, counted from 1: the
        // third becomes "D3".
        if (code.isEmpty())
            code = QStringLiteral("D") + QString::number(i + 1);
        set.designators.push_back(Designator{QUuid::createUuid(), code, description});
        fileColumns.push_back(i);
    }
    set.description = set.designators.empty() ? QString() : set.designators.front().description;

    // A wide file can pass the 520-byte minimum and still be shorter than 640, too short for one
    // row; it gives its designators alone.
    if (bytes.size() < 2 * recordLength)
        return set;

    for (qsizetype o = recordLength; o + recordLength <= bytes.size(); o += recordLength) {
        const char kind = bytes[o + 10];
        if (!hytek_standards::isGenderByte(bytes[o]) || (kind != 'I' && kind != 'R')) {
            if (tally)
                tally->ignore(hytek_standards::kRowCode);
            continue;
        }
        StandardRow row;
        row.gender = bytes[o] == '3' ? Gender::mixed : bytes[o] == '2' ? Gender::female : Gender::male;
        row.stroke = strokeFromNumber(qint64(hytek_standards::byteAt(bytes, o + 1)) - '0');
        row.distance = parsePlainInteger(hytek_standards::latin1Field(bytes, o + 2, 4)).value_or(0);
        // Either the stroke digit or a distance from 9900 to 9999 makes the row diving. The board
        // is not kept.
        if (row.stroke == Stroke::diving || (row.distance >= 9900 && row.distance <= 9999)) {
            row.stroke = Stroke::diving;
            row.distance = 0;
        }
        row.lowAge = parsePlainInteger(hytek_standards::latin1Field(bytes, o + 6, 2)).value_or(0);
        const qint64 high = parsePlainInteger(hytek_standards::latin1Field(bytes, o + 8, 2)).value_or(0);
        row.highAge = high == 0 ? 109 : high;
        row.isRelay = kind == 'R';
        for (qsizetype g = 0; g < 3; ++g) {
            const Course course = stdCourseOrder()[size_t(g)];
            for (size_t j = 0; j < fileColumns.size(); ++j) {
                const qsizetype c = fileColumns[j];
                // The slower times fill blocks 0 to 2 and the faster ones 3 to 5. In the narrow
                // layout, course 1 and column 2 lie at o + 20 + 40 + 8 = o + 68, and the faster
                // time at o + 188. Times are stored under j, the designator's index, not under the
                // file column.
                if (const auto slower = hytek_standards::decodedTime(bytes, o + 20 + 4 * columns * g + 4 * c))
                    row.setSlower(*slower, course, qint64(j));
                if (const auto faster = hytek_standards::decodedTime(bytes, o + 20 + 4 * columns * (g + 3) + 4 * c))
                    row.setFaster(*faster, course, qint64(j));
            }
        }
        set.rows.push_back(std::move(row));
        if (tally)
            tally->use(hytek_standards::kRowCode);
    }
    return set;
}

QByteArray writeHytekStandards(const TimeStandardSet& set, const QDateTime& now)
{
    QByteArray out;
    out.reserve(260 * qsizetype(set.rows.size() + 1));
    out += "STD ";
    out += hytek_standards::rightField(qint64(set.rows.size()), 3);
    out += hytek_standards::leftField(dateMMDDYY(now), 6);
    // Brings the header to 20 bytes, where the codes start. Ten codes of 4 and ten descriptions of
    // 20 then end it at exactly 260, so no padding follows.
    out += QByteArray(7, ' ');
    for (int i = 0; i < hytek_standards::kWrittenColumns; ++i)
        out += hytek_standards::leftField(
            size_t(i) < set.designators.size() ? set.designators[size_t(i)].code : QString(), 4);
    for (int i = 0; i < hytek_standards::kWrittenColumns; ++i)
        out += hytek_standards::leftField(
            size_t(i) < set.designators.size() ? set.designators[size_t(i)].description : QString(), 20);

    for (const StandardRow& row : set.rows) {
        QByteArray record;
        record.reserve(260);
        record += hytek_standards::genderDigit(row.gender);
        record += char('0' + hytek_standards::strokeDigit(row.stroke));
        QString distance;
        if (row.stroke == Stroke::diving) {
            switch (divingBoardFromEventDistance(row.distance).value_or(0)) {
            case 3: distance = QStringLiteral("9993"); break;
            case 5: distance = QStringLiteral("9995"); break;
            case 7: distance = QStringLiteral("9997"); break;
            case 10: distance = QStringLiteral("9910"); break;
            default: distance = QStringLiteral("9991"); break;
            }
        } else {
            distance = QString::number(row.distance);
        }
        record += hytek_standards::leftField(distance, 4);
        record += hytek_standards::leftField(row.lowAge < 1 ? QString() : padLeftInt(row.lowAge, 2), 2);
        // An upper age of 99 or more is left blank, which the parser reads back as 109.
        record += hytek_standards::leftField(row.highAge >= 99 ? QString() : padLeftInt(row.highAge, 2), 2);
        record += row.isRelay ? 'R' : 'I';
        // Fills the row's fields up to byte 20, where the parser expects the first time.
        record += QByteArray(9, ' ');
        // The nesting must stay list, course, column, as the parser computes its offsets in that
        // order. Missing times are written as blanks, so each row keeps its 240 bytes of times.
        for (const auto* lists : {&row.slower, &row.faster}) {
            for (const Course course : stdCourseOrder()) {
                for (int i = 0; i < hytek_standards::kWrittenColumns; ++i)
                    record += hytek_standards::encodedTime(*lists, course, i);
            }
        }
        out += record;
    }
    return out;
}

} // namespace qvl
