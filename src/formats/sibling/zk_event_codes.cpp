/*
 * Translates between database events and the short codes of a sibling meet document. Writing goes
 * through the static `ZKEvent` helpers and the `zk` letter and round functions; reading goes
 * through `meetEventFromZK`, which calls `ageRange` and `diveBoard` for the parts that need a
 * lookup. Both directions of the age group code share one table, so a code written from it reads
 * back as the same ages. Nothing here keeps state, and input that is absent or unknown mostly
 * falls back to a default instead of failing.
 */
#include "formats/sibling/zk_event_codes.h"

#include "model/dd_column.h"
#include "model/team_database.h"

#include <array>

namespace qvl {

namespace {

struct AgeGroupCode {
    const char* code;
    qint64 low;
    qint64 high;
};

// Codes and age pairs are each unique, so the order of rows does not affect either lookup. A high
// of 109 stands for no upper limit and must match the 109 that `ageRange` returns.
constexpr std::array<AgeGroupCode, 12> ageGroupCodes{{
    {"6U", 0, 6},
    {"8U", 0, 8},
    {"10U", 0, 10},
    {"7-8", 7, 8},
    {"9-10", 9, 10},
    {"11-12", 11, 12},
    {"13-14", 13, 14},
    {"15-16", 15, 16},
    {"15-18", 15, 18},
    {"17-18", 17, 18},
    {"15O", 15, 109},
    {"OPEN", 0, 109},
}};

// The column a board word implies by itself; `ddColumnOverride` compares against it.
DDColumn columnOfWord(const QString& word)
{
    if (word == QLatin1String("3M"))
        return DDColumn::threeMeter;
    if (word == QLatin1String("Platform"))
        return DDColumn::tenMeter;
    return DDColumn::oneMeter;
}

} // namespace

namespace zk_event_codes {
namespace {

// The highest age a document of ours kept beside the sibling program's, when
// it is one an event can have (no lower than the lowest, and at most 999, as
// relays' summed ages go).
std::optional<qint64> plausibleHigh(qint64 low, const std::optional<qint64>& high)
{
    // The test against 1 matters when low is 0: a high of 0 would otherwise pass as not below it.
    if (high && *high >= 1 && *high >= low && *high <= 999)
        return high;
    return std::nullopt;
}

// Both ends or nothing, so a caller never mixes a record's own low with the event's high.
std::optional<std::pair<qint64, qint64>> ownAges(const std::optional<qint64>& low, const std::optional<qint64>& high)
{
    if (!low || *low < 0 || !plausibleHigh(*low, high))
        return std::nullopt;
    return std::pair{*low, *high};
}

} // namespace
} // namespace zk_event_codes

QString ZKEvent::ageGroupCode(qint64 lowAge, qint64 highAge)
{
    // Only an exact match on both ends counts: 11 to 14 has no row and becomes "OPEN", so the code
    // alone does not preserve such a range.
    for (const AgeGroupCode& c : ageGroupCodes)
        if (c.low == lowAge && c.high == highAge)
            return QString::fromLatin1(c.code);
    return QStringLiteral("OPEN");
}

std::pair<qint64, qint64> ZKEvent::ageRange(const std::optional<QString>& ageGroup, const std::optional<qint64>& minAge,
                                     const std::optional<qint64>& maxAge)
{
    const qint64 low = std::max<qint64>(0, minAge.value_or(0));
    const qint64 high = std::max<qint64>(0, maxAge.value_or(0));
    // A positive bound takes precedence over the code. A high outside 1 to 98 means no upper
    // limit: 15 and 0 give 15 to 109. Two zeros count as no bounds, and the code decides.
    if (low > 0 || high > 0)
        return {low, (high >= 1 && high <= 98) ? high : 109};
    const QString code = ageGroup.value_or(QStringLiteral("OPEN"));
    for (const AgeGroupCode& c : ageGroupCodes)
        if (code == QLatin1String(c.code))
            return {c.low, c.high};
    return {0, 109};
}

QString ZKEvent::boardWord(const std::optional<qint64>& diveBoard, qint64 numDives)
{
    if (diveBoard == 1)
        return QStringLiteral("1M");
    if (diveBoard == 3)
        return QStringLiteral("3M");
    if (diveBoard == 5 || diveBoard == 7 || diveBoard == 10)
        return QStringLiteral("Platform");
    // With any other board or none, the dive count picks the word: 11 dives give "3M".
    return numDives == 11 ? QStringLiteral("3M") : QStringLiteral("1M");
}

std::optional<qint64> ZKEvent::diveBoard(const std::optional<QString>& word)
{
    const QString w = word.value_or(QString()).toUpper();
    if (w == QLatin1String("1M"))
        return 1;
    if (w == QLatin1String("3M"))
        return 3;
    if (w == QLatin1String("PLATFORM"))
        return 10;
    return std::nullopt;
}

// Gives a column only where the board word would imply a different one. Board 5 is written
// "Platform", which implies ten meters, so the five meter column is returned; board 10 needs none.
std::optional<QString> ZKEvent::ddColumnOverride(const std::optional<qint64>& diveBoard, qint64 numDives,
                                          const TeamDatabase& database)
{
    DDColumn column = DDColumn::oneMeter;
    if (diveBoard == 3)
        column = DDColumn::threeMeter;
    else if (diveBoard == 5)
        column = DDColumn::fiveMeter;
    else if (diveBoard == 7)
        column = DDColumn::sevenMeter;
    else if (diveBoard == 10)
        column = DDColumn::tenMeter;
    else
        column = defaultDDColumn(database);
    if (column == columnOfWord(boardWord(diveBoard, numDives)))
        return std::nullopt;
    return rawValue(column);
}

QString zkStrokeLetter(const MeetEvent& event)
{
    if (event.stroke == Stroke::diving)
        return QStringLiteral("A");
    // Relays come before the switch because a medley relay is "F", while an individual medley is
    // "E".
    if (event.isRelay)
        return event.stroke == Stroke::im ? QStringLiteral("F") : QStringLiteral("G");
    switch (event.stroke) {
    case Stroke::back: return QStringLiteral("B");
    case Stroke::breast: return QStringLiteral("C");
    case Stroke::fly: return QStringLiteral("D");
    case Stroke::im: return QStringLiteral("E");
    default: return QStringLiteral("A");
    }
}

QString zkRoundFormat(const QString& rounds)
{
    if (rounds == QLatin1String("F"))
        return QStringLiteral("TF");
    if (rounds == QLatin1String("PSF"))
        return QStringLiteral("PSF");
    return QStringLiteral("PF");
}

MeetEvent meetEventFromZK(const ZKEvent& event, EventKind kind)
{
    MeetEvent e;
    e.kind = kind;
    e.number = event.eventNumber ? *event.eventNumber : event.orderNumber.value_or(0);
    e.letter = event.eventLetter.value_or(QString());
    e.gender = genderFromCode(event.gender.value_or(QStringLiteral("M")));
    e.isRelay = event.category == QStringLiteral("relay");
    if (event.category == QStringLiteral("diving")) {
        e.stroke = Stroke::diving;
        e.distance = 0;
        e.numDives = event.numDives.value_or(6);
        e.diveBoard = ZKEvent::diveBoard(event.divingBoard);
    } else {
        e.distance = event.distance.value_or(0);
        const QString stroke = event.stroke.value_or(QStringLiteral("A"));
        // The relay letters are settled here, before `strokeFromCode` sees the individual ones.
        if (stroke == QLatin1String("G"))
            e.stroke = Stroke::free;
        else if (stroke == QLatin1String("F"))
            e.stroke = Stroke::im;
        else
            e.stroke = strokeFromCode(stroke.isEmpty() ? QStringLiteral("A") : stroke.left(1));
        // Only back, breast and fly replace the stroke; any other value leaves the free or medley
        // set above.
        if (e.isRelay && event.relayStroke) {
            const Stroke own = strokeFromCode(event.relayStroke->left(1));
            if (own == Stroke::back || own == Stroke::breast || own == Stroke::fly)
                e.stroke = own;
        }
    }
    const auto [low, high] = ZKEvent::ageRange(event.ageGroup, event.minAge, event.maxAge);
    e.lowAge = low;
    // `ageRange` turns a high above 98 into 109, so the document's separate high age is preferred
    // when plausible: low 100, maximum 119 and high age 119 give 100 to 119, not 100 to 109.
    e.highAge = zk_event_codes::plausibleHigh(low, event.highAge).value_or(high);
    if (!event.roundFormat || *event.roundFormat == QLatin1String("TF"))
        e.rounds = QStringLiteral("F");
    else if (*event.roundFormat == QLatin1String("PSF"))
        e.rounds = QStringLiteral("PSF");
    else
        e.rounds = QStringLiteral("PF");
    return e;
}

std::pair<qint64, qint64> zkSwimAges(const ZKResult& result, const MeetEvent& event)
{
    return zk_event_codes::ownAges(result.lowAge, result.highAge).value_or(std::pair{event.lowAge, event.highAge});
}

std::pair<qint64, qint64> zkRelayAges(const ZKEntry& entry, const MeetEvent& event)
{
    return zk_event_codes::ownAges(entry.relayLowAge, entry.relayHighAge)
        .value_or(std::pair{event.lowAge, event.highAge});
}

} // namespace qvl
