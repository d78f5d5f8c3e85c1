/*
 * Reads the text of an event file into an EV3Meet. EV3Meet::parse gathers the non-blank lines,
 * decides the layout from the first one, fills the meet from it and hands each later line to
 * shortLayoutEvent or fullLayoutEvent. Both split the line with one shared Fields object, whose
 * views point into the line or a cleaned copy, so whatever an event keeps is copied out before the
 * next line is read. Sessions come from the full layout only, collected in a map while its events
 * are read.
 */
#include "formats/hytek/ev3_meet.h"

#include "formats/hytek/internal/file_numbers.h"
#include "formats/hytek/internal/fixed_line.h"
#include "model/dates.h"
#include "model/enums.h"

#include <QRandomGenerator>

#include <array>

#include <map>

namespace qvl {

namespace ev3_reader {
namespace {

using hytek::digitsInteger;
using hytek::fileDecimal;

const QString kMeetCode = QStringLiteral("meet");
const QString kEventCode = QStringLiteral("event");

bool isBlank(QChar c)
{
    // ASCII is settled by comparison alone: the space and the range from tab to carriage return.
    // Other characters go to Qt's Unicode test.
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u == u' ' || (u >= u'\t' && u <= u'\r');
    return c.isSpace();
}

// What QStringView::trimmed gives, without its cost on the short fields of
// an event line.
QStringView trimmedField(QStringView field)
{
    if (field.isEmpty() || (!isBlank(field.front()) && !isBlank(field.back())))
        return field;
    return field.trimmed();
}

// genderFromCode, remembered for the one-letter codes event lines use.
Gender genderOf(QStringView field)
{
    // Longer or non-ASCII fields bypass the table; this check also keeps the index below within
    // its 128 entries.
    if (field.size() != 1 || field[0].unicode() >= 0x80)
        return genderFromCode(field.toString());
    // Built once, on the first call, by asking genderFromCode about each ASCII character.
    static const std::array<Gender, 0x80> byLetter = [] {
        std::array<Gender, 0x80> table{};
        for (char16_t c = 0; c < 0x80; ++c)
            table[c] = genderFromCode(QString(QChar(c)));
        return table;
    }();
    return byLetter[field[0].unicode()];
}

// Fields split at ";" and trimmed, as views of the line (which must outlive
// them); a field past the end reads as "".
class Fields {
public:
    Fields() = default;
    explicit Fields(QStringView line) { read(line); }
    // Reads another line, keeping the room the last one took.
    void read(QStringView line)
    {
        fields_.clear();
        const QChar* const d = line.data();
        const qsizetype n = line.size();
        qsizetype from = 0;
        // Runs one step past the end so that the last field is closed too; d[i] is not read there.
        // "1;;3" gives three fields with an empty middle one, "1;" gives two, and an empty line
        // gives one empty field.
        for (qsizetype i = 0; i <= n; ++i) {
            if (i < n && d[i] != u';')
                continue;
            fields_.push_back(trimmedField(QStringView(d + from, i - from)));
            from = i + 1;
        }
    }
    qsizetype count() const { return qsizetype(fields_.size()); }
    // 1-based.
    QStringView operator[](qsizetype n) const
    {
        // Callers can ask for optional fields without checking the count first, as a missing field
        // and an empty one read alike.
        return n >= 1 && n <= count() ? fields_[size_t(n - 1)] : QStringView();
    }

private:
    std::vector<QStringView> fields_;
};

// The line without its "*>" marks: most lines end with the only one, and
// then the line itself serves, cut short; `storage` holds any other.
QStringView withoutMarks(QStringView line, QString& storage)
{
    const qsizetype at = line.indexOf(QLatin1String("*>"));
    if (at < 0)
        return line;
    if (at == line.size() - 2)
        return line.first(at);
    // The view returned here points into `storage`, so the caller must keep it alive and unchanged
    // as long as the fields split from it are used.
    storage = line.toString();
    storage.remove(QStringLiteral("*>"));
    return storage;
}

// What every event line needs: a field list kept from line to line, and a
// blank event to copy. Each event still gets an id of its own, random as
// QUuid::createUuid makes them, but drawn from the global generator: the
// system source behind createUuid costs more than reading the whole line.
class EventLines {
public:
    Fields fields;

    MeetEvent newEvent() const
    {
        // The copy carries the blank event's id, so all 16 bytes of it are overwritten below.
        MeetEvent e = blank_;
        QRandomGenerator* const random = QRandomGenerator::global();
        e.id.data1 = random->generate();
        // One 32-bit draw serves two id parts. A lower half of 0xABCD becomes 0x4BCD: twelve
        // random bits stay and the top four hold the version.
        const quint32 middle = random->generate();
        e.id.data2 = ushort(middle >> 16);
        e.id.data3 = ushort((middle & 0x0FFF) | 0x4000); // version 4
        const quint64 rest = random->generate64();
        for (int i = 0; i < 8; ++i)
            e.id.data4[i] = uchar(rest >> (8 * i));
        e.id.data4[0] = uchar((e.id.data4[0] & 0x3F) | 0x80); // RFC 4122 variant
        return e;
    }

private:
    const MeetEvent blank_{};
};

bool isCode(QStringView field, char16_t upper)
{
    return field.size() == 1 && field[0].toUpper() == QChar(upper);
}

QString lettersUpper(QStringView text)
{
    // Drops digits and signs, so a combined field such as "12b" leaves "B".
    QString out;
    for (const QChar c : text) {
        if (c.isLetter())
            out += c;
    }
    return out.toUpper();
}

QString courseModeOf(QStringView field)
{
    return field.isEmpty() ? QStringLiteral("Y") : field.toString().toUpper();
}

bool isDivingCode(qint64 distance)
{
    // Event files mark diving by a distance in this range; the code also tells the board, which
    // divingBoardFromEventDistance reads from it.
    return distance >= 9900 && distance <= 9999;
}

// A dive count outside 0-20 is no count: the caller takes its default.
std::optional<qint64> diveCount(QStringView field)
{
    const auto value = parsePlainInteger(field);
    // A 0 passes as a count; fullLayoutEvent turns it into its default of 6.
    if (value && (*value < 0 || *value > 20))
        return std::nullopt;
    return value;
}

// Reads one event line of the full layout, or gives none when it has fewer than ten fields or no
// event number. Such a line is refused before `sessions` is touched, so it leaves no trace there.
std::optional<MeetEvent> fullLayoutEvent(QStringView line, std::map<qint64, Session>& sessions, EventLines& tools)
{
    // Must live as long as `f`, whose views may point into it.
    QString storage;
    Fields& f = tools.fields;
    f.read(withoutMarks(line, storage));
    if (f.count() < 10)
        return std::nullopt;
    const auto number = digitsInteger(f[1]);
    if (!number)
        return std::nullopt;

    MeetEvent e = tools.newEvent();
    e.kind = EventKind::entry;
    e.number = *number;
    e.letter = lettersUpper(f[2]);
    e.rounds = f[3] == QLatin1String("P") ? QStringLiteral("PF") : QStringLiteral("F");
    e.isRelay = isCode(f[5], u'R');
    e.gender = genderOf(f[6]);
    e.lowAge = parsePlainInteger(f[7]).value_or(0);
    e.highAge = parsePlainInteger(f[8]).value_or(109);
    e.distance = parsePlainInteger(f[9]).value_or(0);

    const QString strokeChar = f[10].isEmpty() ? QStringLiteral("A") : f[10].left(1).toString().toUpper();
    // The distance code outranks the stroke letter: 9991 with stroke "A" is still a diving event.
    e.stroke = isDivingCode(e.distance) ? Stroke::diving : strokeFromCode(strokeChar);
    if (e.stroke == Stroke::diving) {
        // A usable count wins, with 0 taken as 6. Without one the stroke letter decides: "G" gives
        // 11 dives, anything else 6.
        const auto dives = diveCount(f[11]);
        if (dives)
            e.numDives = *dives == 0 ? 6 : *dives;
        else
            e.numDives = strokeChar == QLatin1String("G") ? 11 : 6;
        // The board has to be taken from the distance before that is cleared, as a diving event
        // keeps no length.
        e.diveBoard = divingBoardFromEventDistance(e.distance);
        e.distance = 0;
    }

    if (f.count() >= 12) {
        if (const auto fee = fileDecimal(f[12]))
            e.fee = *fee;
    }
    if (f.count() >= 14)
        e.division = f[14].toString();
    if (f.count() == 14)
        return e;

    if (f.count() >= 22) {
        // The session number stands in field 22 or 23, with the day two and the start time three
        // fields after it. Field 22 is chosen when it is filled, or when field 25 holds a colon
        // and so looks like the start time belonging to it. Otherwise 23 is used, unless the line
        // ends at 22, which means no session.
        qsizetype sessionAt = 0;
        if (!f[22].isEmpty() || (f.count() >= 25 && f[25].contains(u':')))
            sessionAt = 22;
        else if (f.count() != 22)
            sessionAt = 23;
        if (sessionAt != 0) {
            const qsizetype dayAt = sessionAt + 2;
            const qsizetype startAt = sessionAt + 3;
            if (const auto s = parsePlainInteger(f[sessionAt]))
                e.session = *s;
            if (e.session > 0) {
                const auto day = dayAt <= f.count() ? parsePlainInteger(f[dayAt]) : std::nullopt;
                // The first line with a readable day creates the session and fixes its day; later
                // lines change only the start time. Without a readable day the event keeps its
                // session number, but no session is made from it.
                if (day && sessions.find(e.session) == sessions.end()) {
                    Session session;
                    session.number = e.session;
                    session.name = QStringLiteral("Session ") + QString::number(e.session);
                    session.day = *day;
                    session.startTime.clear();
                    session.warmupTime.clear();
                    sessions.emplace(e.session, std::move(session));
                }
                const auto it = sessions.find(e.session);
                // The last line of a session decides its start time, an
                // empty one included.
                if (startAt <= f.count() && it != sessions.end())
                    it->second.startTime = f[startAt].toString();
            }
        }
    }

    // Fields 15, 16 and 17 in this order. Only values above zero are stored, so the "0" that
    // stands for no time leaves the event's default in place.
    double* const faster[] = {&e.qualifying.fasterY, &e.qualifying.fasterS, &e.qualifying.fasterL};
    for (int i = 0; i < 3; ++i) {
        const qsizetype at = 15 + i;
        if (f.count() >= at) {
            const auto value = fileDecimal(f[at]);
            if (value && *value > 0)
                *faster[i] = *value;
        }
    }
    return e;
}

std::optional<MeetEvent> shortLayoutEvent(QStringView line, EventLines& tools)
{
    Fields& f = tools.fields;
    f.read(line);
    // Lines whose first field is just "S" are no events in this layout and are refused, as are
    // those with fewer than eight fields.
    if (f.count() < 8 || isCode(f[1], u'S'))
        return std::nullopt;
    const auto number = digitsInteger(f[1]);
    if (!number)
        return std::nullopt;

    MeetEvent e = tools.newEvent();
    e.kind = EventKind::entry;
    e.number = *number;
    // Number and letter share the first field here, while the full layout has a field for each.
    e.letter = lettersUpper(f[1]);
    e.session = 0;
    e.division.clear();
    e.fee = 0;
    e.qualifying = QualifyingTimes{};
    e.numDives = 0;
    e.maxEntriesPerTeam = 0;
    e.diveBoard.reset();
    e.rounds = isCode(f[2], u'P') ? QStringLiteral("PF") : QStringLiteral("F");
    e.gender = genderOf(f[3]);
    e.isRelay = isCode(f[4], u'R');
    e.lowAge = parsePlainInteger(f[5]).value_or(0);
    const auto high = parsePlainInteger(f[6]);
    // Only 1 to 98 count as an upper limit; 0, 99 or an unreadable field means an open age group,
    // stored as 109.
    e.highAge = (high && *high >= 1 && *high <= 98) ? *high : 109;
    e.distance = parsePlainInteger(f[7]).value_or(0);
    const qint64 strokeNumber = parsePlainInteger(f[8]).value_or(1);
    e.stroke = strokeFromNumber(strokeNumber);
    if (e.stroke == Stroke::diving || isDivingCode(e.distance)) {
        // Either sign is enough, the stroke number or the distance code, so the stroke is set
        // again for the second case. This layout brings no dive count: stroke number 7 gives 11
        // dives, any other 6.
        e.stroke = Stroke::diving;
        e.numDives = strokeNumber == 7 ? 11 : 6;
        e.diveBoard = divingBoardFromEventDistance(e.distance);
        e.distance = 0;
    }
    return e;
}

} // namespace
} // namespace ev3_reader

std::optional<EV3Meet> EV3Meet::parse(const QString& input, HytekTally* tally)
{
    // CR LF, CR and LF each end a line; lines of blanks are left out.
    std::vector<QStringView> lines;
    // Only the test trims; the line is kept as it stands, and its view must stay valid until parse
    // returns.
    hytek::forEachLineView(input, [&lines](QStringView line) {
        if (!line.trimmed().isEmpty())
            lines.push_back(line);
    });
    if (lines.empty())
        return std::nullopt;

    EV3Meet meet;
    const QStringView first = lines.front();
    QString firstStorage;
    const ev3_reader::Fields head(ev3_reader::withoutMarks(first, firstStorage));
    if (tally)
        tally->use(ev3_reader::kMeetCode);
    ev3_reader::EventLines tools;

    // The second field decides: the short layout has the start date there, the full one the
    // facility. A "*>" mark anywhere in the line makes it the full layout, even if that field
    // reads as a date.
    if (parseLenientDate(head[2].toString()) && !first.contains(QLatin1String("*>"))) {
        const ev3_reader::Fields h(first);
        meet.name = h[1].toString();
        meet.startDate = parseLenientDate(h[2].toString());
        meet.endDate = parseLenientDate(h[3].toString());
        meet.ageUpDate = parseLenientDate(h[4].toString());
        meet.courseMode = ev3_reader::courseModeOf(h[5]);
        meet.facility = h[6].toString();
        for (size_t i = 1; i < lines.size(); ++i) {
            std::optional<MeetEvent> e = ev3_reader::shortLayoutEvent(lines[i], tools);
            // Counted before the event is moved into the list; refused lines are tallied as
            // ignored and reading goes on.
            if (tally)
                e ? tally->use(ev3_reader::kEventCode) : tally->ignore(ev3_reader::kEventCode);
            if (e)
                meet.events.push_back(std::move(*e));
        }
        return meet;
    }

    meet.name = head[1].toString();
    meet.facility = head[2].toString();
    meet.startDate = parseLenientDate(head[3].toString());
    meet.endDate = parseLenientDate(head[4].toString());
    meet.ageUpDate = parseLenientDate(head[5].toString());
    meet.courseMode = ev3_reader::courseModeOf(head[6]);
    meet.maxCombined = parsePlainInteger(head[19]).value_or(0);
    meet.maxIndividual = parsePlainInteger(head[20]).value_or(0);
    meet.maxRelay = parsePlainInteger(head[21]).value_or(0);

    // Shared by all event lines, since several events can name one session; being ordered by key,
    // it also yields the sessions by ascending number.
    std::map<qint64, Session> sessions;
    for (size_t i = 1; i < lines.size(); ++i) {
        std::optional<MeetEvent> e = ev3_reader::fullLayoutEvent(lines[i], sessions, tools);
        if (tally)
            e ? tally->use(ev3_reader::kEventCode) : tally->ignore(ev3_reader::kEventCode);
        if (e)
            meet.events.push_back(std::move(*e));
    }
    // Moved out only after the last line, because any event line may still change a session's
    // start time.
    for (auto& [number, session] : sessions)
        meet.sessions.push_back(std::move(session));
    return meet;
}

} // namespace qvl
