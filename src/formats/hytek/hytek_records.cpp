/*
 * Converts between a record set and a file of fixed 120-byte records, the first of which is the
 * header. The parser walks the file in 120-byte steps, lets readRow decode each row by offset, and
 * uses rowKey and isBetter to keep one row per event and age group. The writer has no offsets: it
 * appends fields in column order, so the width of each append fixes where the later ones land, and
 * those places must match the offsets in readRow.
 */
#include "formats/hytek/hytek_records.h"

#include "formats/hytek/internal/binary_fields.h"
#include "formats/hytek/internal/file_numbers.h"
#include "formats/hytek/mbf_single.h"
#include "model/dates.h"
#include "model/swim_time.h"
#include "model/text_fields.h"

#include <map>

namespace qvl {

namespace hytek_records {
namespace {

using hytek::byteAt;
using hytek::latin1Field;
using hytek::leftField;

constexpr qsizetype kRecordLength = 120;
// Put into the header by the writer and looked for by the parser to tell how wide the set's name
// is.
const QString kProgramName = QStringLiteral("Quorvel Soft");
const QString kRowCode = QStringLiteral("row");

bool isLegTypeByte(char c)
{
    return c == 'A' || c == 'L' || c == 'S';
}

bool isBlankOrDigit(char c)
{
    return c == ' ' || (c >= '0' && c <= '9');
}

char genderDigit(Gender gender)
{
    return gender == Gender::mixed ? '3' : gender == Gender::female ? '2' : '1';
}

// A distance that yields no board, or one not listed here, is written as 9991.
QString diveDistanceCode(qint64 distance)
{
    switch (divingBoardFromEventDistance(distance).value_or(0)) {
    case 3: return QStringLiteral("9993");
    case 5: return QStringLiteral("9995");
    case 7: return QStringLiteral("9997");
    case 10: return QStringLiteral("9910");
    default: return QStringLiteral("9991");
    }
}

// Holder, team, date and leg type are not part of the key, so marks by different swimmers in one
// event and age group compete for one place.
QString rowKey(const RecordRow& row)
{
    return rawValue(row.gender) + u'|' + rawValue(row.stroke) + u'|' + QString::number(row.distance) + u'|'
           + QString::number(row.lowAge) + u'|' + QString::number(row.highAge) + u'|'
           + (row.isRelay ? QStringLiteral("true") : QStringLiteral("false"));
}

// In diving the higher value wins, elsewhere the lower. A time of 0 means none: it never wins and
// loses to any real time. On equal values the kept row stays.
bool isBetter(const RecordRow& candidate, const RecordRow& kept)
{
    if (candidate.stroke == Stroke::diving)
        return candidate.time > kept.time;
    return candidate.time > 0 && (kept.time == 0 || kept.time > candidate.time);
}

// Decodes the record starting at `o`. The caller must make sure that 120 bytes lie there, as the
// reads below are not checked; the furthest is at o + 111.
RecordRow readRow(QByteArrayView bytes, qsizetype o)
{
    RecordRow row;
    row.date.reset();
    row.relayNames.clear();
    row.meetName.clear();
    row.isTie = false;
    const char g = bytes[o];
    row.gender = g == '3' ? Gender::mixed : g == '2' ? Gender::female : Gender::male;
    row.stroke = strokeFromNumber(qint64(byteAt(bytes, o + 1)) - '0');
    row.distance = parsePlainInteger(latin1Field(bytes, o + 2, 4)).value_or(0);
    // A distance from 9900 to 9999 marks diving whatever the stroke digit says, and the board
    // replaces it as the distance.
    if (row.stroke == Stroke::diving || (row.distance >= 9900 && row.distance <= 9999)) {
        row.stroke = Stroke::diving;
        row.distance = divingBoardFromEventDistance(row.distance).value_or(0);
    }
    row.lowAge = parsePlainInteger(latin1Field(bytes, o + 6, 2)).value_or(0);
    const qint64 high = parsePlainInteger(latin1Field(bytes, o + 8, 2)).value_or(0);
    // A blank or zero upper age means no limit and is kept as 109. The writer leaves ages above 98
    // blank, so 109 survives a round trip.
    row.highAge = high == 0 ? 109 : high;
    row.isRelay = bytes[o + 10] == 'R';
    row.holder = latin1Field(bytes, o + 11, 30);
    const QString namesOrTeam = latin1Field(bytes, o + 41, 50);

    // Layout A: team 103-107, leg type 108, century 109-110; layout B one
    // byte wider for the team.
    const bool layoutB = !isLegTypeByte(bytes[o + 108]) && isLegTypeByte(bytes[o + 109])
                         && isBlankOrDigit(bytes[o + 110]) && isBlankOrDigit(bytes[o + 111]);
    // Layout B is taken only if byte 108 is no leg letter, 109 is one, and 110 and 111 are blanks
    // or digits. Anything else is read as layout A.
    const QString teamField = latin1Field(bytes, o + 103, layoutB ? 6 : 5);
    const char legType = bytes[o + (layoutB ? 109 : 108)];
    const QString centuryText = latin1Field(bytes, o + (layoutB ? 110 : 109), 2);
    row.legType = legType == 'L' ? LegType::leadOff : legType == 'S' ? LegType::nonLeadOff : LegType::actual;
    // The 50-byte column holds the swimmers' names for a relay but the team for an individual row,
    // where the short team field only steps in when it is empty.
    if (row.isRelay) {
        row.relayNames = namesOrTeam;
        row.team = teamField;
    } else {
        row.team = namesOrTeam.isEmpty() ? teamField : namesOrTeam;
    }

    const QString dateText = latin1Field(bytes, o + 91, 6);
    if (dateText.size() == 6) {
        const qint64 month = parsePlainInteger(QStringView(dateText).mid(0, 2)).value_or(1);
        const qint64 day = parsePlainInteger(QStringView(dateText).mid(2, 2)).value_or(1);
        const qint64 yy = parsePlainInteger(QStringView(dateText).mid(4, 2)).value_or(0);
        const qint64 century = parsePlainInteger(centuryText).value_or(0);
        // A stored century counts only from 19 to 21. Otherwise the two-digit year decides: 29
        // becomes 2029, 30 becomes 1930.
        const qint64 c = (century >= 19 && century <= 21) ? century : yy < 30 ? 20 : 19;
        row.date = sharedGregorianCalendar().date(c * 100 + yy, month, day, 12);
    }

    // A binary single cannot hold a value such as 0.01 exactly, so the time is rounded back to
    // hundredths.
    row.time = roundedToHundredths(mbfSingleValue(bytes.sliced(o + 97, 4)));
    row.lsc = latin1Field(bytes, o + 101, 2);
    return row;
}

} // namespace
} // namespace hytek_records

std::optional<RecordSet> parseHytekRecords(QByteArrayView bytes, const QString& fileName, HytekTally* tally)
{
    if (bytes.size() < 2 * hytek_records::kRecordLength || !bytes.startsWith(QByteArrayView("REC")))
        return std::nullopt;
    RecordSet set;
    set.flag = QStringLiteral("*");
    set.course = courseFromCode(QString(QLatin1Char(bytes[14])));
    set.year = hytek_records::latin1Field(bytes, 15, 4);
    // With the program name at offset 39 the set's name fills 20 bytes from 19; else it is 18
    // bytes wide, as the writer makes it.
    const bool longName = hytek_records::latin1Field(bytes, 39, 13) == hytek_records::kProgramName;
    QString name = hytek_records::latin1Field(bytes, 19, longName ? 20 : 18);
    if (name.isEmpty())
        name = hytek::nameWithoutExtension(fileName);
    set.name = name;
    set.description = name;

    // Holds positions in set.rows rather than pointers, which push_back could invalidate.
    std::map<QString, size_t> keptAt;
    for (qsizetype o = hytek_records::kRecordLength; o + hytek_records::kRecordLength <= bytes.size();
         o += hytek_records::kRecordLength) {
        const char g = bytes[o];
        const char kind = bytes[o + 10];
        if ((g != '1' && g != '2' && g != '3') || (kind != 'R' && kind != 'I')) {
            if (tally)
                tally->ignore(hytek_records::kRowCode);
            continue;
        }
        RecordRow row = hytek_records::readRow(bytes, o);
        // Counted before the duplicate check, so a row that loses to a better one still counts as
        // used.
        if (tally)
            tally->use(hytek_records::kRowCode);
        const QString key = hytek_records::rowKey(row);
        const auto it = keptAt.find(key);
        // With 65.10 first and 64.90 later for the same key, the second row takes over the first
        // one's position.
        if (it == keptAt.end()) {
            keptAt.emplace(key, set.rows.size());
            set.rows.push_back(std::move(row));
        } else if (hytek_records::isBetter(row, set.rows[it->second])) {
            set.rows[it->second] = std::move(row);
        }
    }
    return set;
}

QByteArray writeHytekRecords(const RecordSet& set, const QDateTime& now)
{
    QByteArray out;
    out.reserve(hytek_records::kRecordLength * qsizetype(set.rows.size() + 1));
    QByteArray header;
    header += "REC ";
    // The count includes the header: 12 rows give 13.
    header += padLeftInt(qint64(set.rows.size()) + 1, 3).toLatin1();
    header += hytek_records::leftField(dateMMDDYY(now), 6);
    header += ' ';
    header += rawValue(set.course).toLatin1();
    const QString year = set.year.isEmpty() ? QString::number(sharedGregorianCalendar().day(now).year()) : set.year;
    header += hytek_records::leftField(year, 4);
    header += hytek_records::leftField(set.name, 18);
    header += hytek_records::leftField(hytek_records::kProgramName + u' ', 13);
    out += hytek_records::leftField(QString::fromLatin1(header), int(hytek_records::kRecordLength));

    for (const RecordRow& row : set.rows) {
        QByteArray r;
        r += hytek_records::genderDigit(row.gender);
        // The digit is the enum value plus one, so the order of Stroke's enumerators is part of
        // the file format.
        r += char('0' + int(row.stroke) + 1);
        r += hytek_records::leftField(row.stroke == Stroke::diving ? hytek_records::diveDistanceCode(row.distance)
                                                                   : QString::number(row.distance),
                                      4);
        r += hytek_records::leftField(row.lowAge < 1 ? QString() : padLeftInt(row.lowAge, 2), 2);
        r += hytek_records::leftField(row.highAge > 98 ? QString() : padLeftInt(row.highAge, 2), 2);
        r += row.isRelay ? 'R' : 'I';
        // A relay without a holder shows its team there, and reads back with the team as holder.
        r += hytek_records::leftField(row.isRelay && row.holder.isEmpty() ? row.team : row.holder, 30);
        r += hytek_records::leftField(row.isRelay ? row.relayNames : row.team, 50);
        r += row.date ? hytek_records::leftField(dateMMDDYY(row.date), 6) : QByteArray(6, ' ');
        if (row.time > 0) {
            const auto b = mbfSingleBytes(row.time);
            r += QByteArray(reinterpret_cast<const char*>(b.data()), 4);
        } else {
            r += QByteArray(4, ' ');
        }
        r += hytek_records::leftField(row.lsc, 2);
        r += hytek_records::leftField(row.team, 5);
        r += row.legType == LegType::leadOff ? 'L' : row.legType == LegType::nonLeadOff ? 'S' : 'A';
        // The date field has just two digits for the year. Writing "19" for 1925 keeps the parser
        // from taking 25 as 2025.
        if (row.date) {
            const int y = sharedGregorianCalendar().day(*row.date).year();
            r += hytek_records::leftField(padLeftInt(y / 100, 2), 2);
        } else {
            r += QByteArray(2, ' ');
        }
        // The fields add up to 111 bytes and blanks fill the rest. The length must be exactly 120,
        // or the parser's fixed steps would misread the rows behind this one.
        r = r.left(hytek_records::kRecordLength);
        r += QByteArray(hytek_records::kRecordLength - r.size(), ' ');
        out += r;
    }
    return out;
}

} // namespace qvl
