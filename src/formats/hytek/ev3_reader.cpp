#include "formats/hytek/ev3_meet.h"

#include "formats/hytek/internal/file_numbers.h"
#include "model/dates.h"
#include "model/enums.h"

#include <QStringList>

#include <map>

namespace qvl {

namespace ev3_reader {
namespace {

using hytek::digitsInteger;
using hytek::fileDecimal;

const QString kMeetCode = QStringLiteral("meet");
const QString kEventCode = QStringLiteral("event");

// Fields split at ";" and trimmed; a field past the end reads as "".
class Fields {
public:
    explicit Fields(const QString& line)
    {
        const QStringList parts = line.split(u';');
        fields_.reserve(parts.size());
        for (const QString& f : parts)
            fields_.push_back(f.trimmed());
    }
    qsizetype count() const { return qsizetype(fields_.size()); }
    // 1-based.
    QString operator[](qsizetype n) const { return n >= 1 && n <= count() ? fields_[size_t(n - 1)] : QString(); }

private:
    std::vector<QString> fields_;
};

QString lettersUpper(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c.isLetter())
            out += c;
    }
    return out.toUpper();
}

QString courseModeOf(const QString& field)
{
    return field.isEmpty() ? QStringLiteral("Y") : field.toUpper();
}

bool isDivingCode(qint64 distance)
{
    return distance >= 9900 && distance <= 9999;
}

// A dive count outside 0-20 is no count: the caller takes its default.
std::optional<qint64> diveCount(const QString& field)
{
    const auto value = parsePlainInteger(field);
    if (value && (*value < 0 || *value > 20))
        return std::nullopt;
    return value;
}

std::optional<MeetEvent> fullLayoutEvent(const QString& line, std::map<qint64, Session>& sessions)
{
    QString cleaned = line;
    cleaned.remove(QStringLiteral("*>"));
    const Fields f(cleaned);
    if (f.count() < 10)
        return std::nullopt;
    const auto number = digitsInteger(f[1]);
    if (!number)
        return std::nullopt;

    MeetEvent e;
    e.kind = EventKind::entry;
    e.number = *number;
    e.letter = lettersUpper(f[2]);
    e.rounds = f[3] == QLatin1String("P") ? QStringLiteral("PF") : QStringLiteral("F");
    e.isRelay = f[5].toUpper() == QLatin1String("R");
    e.gender = genderFromCode(f[6]);
    e.lowAge = parsePlainInteger(f[7]).value_or(0);
    e.highAge = parsePlainInteger(f[8]).value_or(109);
    e.distance = parsePlainInteger(f[9]).value_or(0);

    const QString strokeChar = f[10].isEmpty() ? QStringLiteral("A") : f[10].left(1).toUpper();
    e.stroke = isDivingCode(e.distance) ? Stroke::diving : strokeFromCode(strokeChar);
    if (e.stroke == Stroke::diving) {
        const auto dives = diveCount(f[11]);
        if (dives)
            e.numDives = *dives == 0 ? 6 : *dives;
        else
            e.numDives = strokeChar == QLatin1String("G") ? 11 : 6;
        e.diveBoard = divingBoardFromEventDistance(e.distance);
        e.distance = 0;
    }

    if (f.count() >= 12) {
        if (const auto fee = fileDecimal(f[12]))
            e.fee = *fee;
    }
    if (f.count() >= 14)
        e.division = f[14];
    if (f.count() == 14)
        return e;

    if (f.count() >= 22) {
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
                    it->second.startTime = f[startAt];
            }
        }
    }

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

std::optional<MeetEvent> shortLayoutEvent(const QString& line)
{
    const Fields f(line);
    if (f.count() < 8 || f[1].toUpper() == QLatin1String("S"))
        return std::nullopt;
    const auto number = digitsInteger(f[1]);
    if (!number)
        return std::nullopt;

    MeetEvent e;
    e.kind = EventKind::entry;
    e.number = *number;
    e.letter = lettersUpper(f[1]);
    e.session = 0;
    e.division.clear();
    e.fee = 0;
    e.qualifying = QualifyingTimes{};
    e.numDives = 0;
    e.maxEntriesPerTeam = 0;
    e.diveBoard.reset();
    e.rounds = f[2].toUpper() == QLatin1String("P") ? QStringLiteral("PF") : QStringLiteral("F");
    e.gender = genderFromCode(f[3]);
    e.isRelay = f[4].toUpper() == QLatin1String("R");
    e.lowAge = parsePlainInteger(f[5]).value_or(0);
    const auto high = parsePlainInteger(f[6]);
    e.highAge = (high && *high >= 1 && *high <= 98) ? *high : 109;
    e.distance = parsePlainInteger(f[7]).value_or(0);
    const qint64 strokeNumber = parsePlainInteger(f[8]).value_or(1);
    e.stroke = strokeFromNumber(strokeNumber);
    if (e.stroke == Stroke::diving || isDivingCode(e.distance)) {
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
    QString text = input;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines;
    for (const QString& line : text.split(u'\n')) {
        if (!line.trimmed().isEmpty())
            lines << line;
    }
    if (lines.isEmpty())
        return std::nullopt;

    EV3Meet meet;
    const QString& first = lines.first();
    QString firstCleaned = first;
    firstCleaned.remove(QStringLiteral("*>"));
    const ev3_reader::Fields head(firstCleaned);
    if (tally)
        tally->use(ev3_reader::kMeetCode);

    if (parseLenientDate(head[2]) && !first.contains(QLatin1String("*>"))) {
        const ev3_reader::Fields h(first);
        meet.name = h[1];
        meet.startDate = parseLenientDate(h[2]);
        meet.endDate = parseLenientDate(h[3]);
        meet.ageUpDate = parseLenientDate(h[4]);
        meet.courseMode = ev3_reader::courseModeOf(h[5]);
        meet.facility = h[6];
        for (qsizetype i = 1; i < lines.size(); ++i) {
            std::optional<MeetEvent> e = ev3_reader::shortLayoutEvent(lines[i]);
            if (tally)
                e ? tally->use(ev3_reader::kEventCode) : tally->ignore(ev3_reader::kEventCode);
            if (e)
                meet.events.push_back(std::move(*e));
        }
        return meet;
    }

    meet.name = head[1];
    meet.facility = head[2];
    meet.startDate = parseLenientDate(head[3]);
    meet.endDate = parseLenientDate(head[4]);
    meet.ageUpDate = parseLenientDate(head[5]);
    meet.courseMode = ev3_reader::courseModeOf(head[6]);
    meet.maxCombined = parsePlainInteger(head[19]).value_or(0);
    meet.maxIndividual = parsePlainInteger(head[20]).value_or(0);
    meet.maxRelay = parsePlainInteger(head[21]).value_or(0);

    std::map<qint64, Session> sessions;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        std::optional<MeetEvent> e = ev3_reader::fullLayoutEvent(lines[i], sessions);
        if (tally)
            e ? tally->use(ev3_reader::kEventCode) : tally->ignore(ev3_reader::kEventCode);
        if (e)
            meet.events.push_back(std::move(*e));
    }
    for (auto& [number, session] : sessions)
        meet.sessions.push_back(std::move(session));
    return meet;
}

} // namespace qvl
