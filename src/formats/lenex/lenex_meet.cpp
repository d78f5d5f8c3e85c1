#include "formats/lenex/lenex_meet.h"

#include "formats/common/strict_values.h"
#include "formats/lenex/lenex_xml.h"
#include "model/dates.h"
#include "model/swim_time.h"
#include "model/text_fields.h"
#include "platform/error.h"
#include "store/backups/zip_archive_reader.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <map>
#include <climits>
#include <cmath>

namespace qvl {

namespace {

using Attr = LenexAttributes;

QLatin1String key(const char* name)
{
    return QLatin1String(name);
}

// The whole number of an attribute, or `fallback` when it is absent or
// does not read.
qint64 intOr(const Attr& a, const char* name, qint64 fallback)
{
    const std::optional<QString> v = a.value(key(name));
    if (!v)
        return fallback;
    return strictInt(*v).value_or(int(fallback));
}

Round roundFromLenex(const QString& text)
{
    const QString t = text.toUpper();
    if (t.startsWith(QLatin1String("PRE")))
        return Round::prelim;
    if (t.startsWith(QLatin1String("SEM")))
        return Round::semi;
    if (t.startsWith(QLatin1String("SO")))
        return Round::swimOff;
    return Round::final;
}

Stroke strokeFromLenex(const QString& text)
{
    const QString t = text.toUpper();
    if (t.startsWith(QLatin1String("BACK")))
        return Stroke::back;
    if (t.startsWith(QLatin1String("BREAST")))
        return Stroke::breast;
    if (t.startsWith(QLatin1String("FLY")))
        return Stroke::fly;
    if (t.startsWith(QLatin1String("MEDLEY")) || t == QLatin1String("IMRELAY") || t.startsWith(QLatin1String("IM")))
        return Stroke::im;
    return Stroke::free;
}

struct PositionedLeg {
    qint64 position = 0;
    LenexLeg leg;
    // The athlete ID of a swimmer the file describes only later (a swimmer
    // of a club listed further on); the leg is filled at the end.
    QString laterID;
};

// A relay leg waiting for its swimmer: relay result, leg slot, athlete ID.
struct LaterLeg {
    size_t result = 0;
    size_t slot = 0;
    QString athleteID;
};

struct CurrentAthlete {
    QString last;
    QString first;
    Gender gender = Gender::male;
    std::optional<QDateTime> birthDate;
    QString license;
};

// An age group as the file bounds it. A masters relay's class of summed
// ages (calculate="TOTAL") bounds the sum of its four swimmers' ages.
struct AgeBounds {
    qint64 low = 0;
    qint64 high = 109;
    bool summed = false;
};

// The bounds of an age group or a relay's class from the file's minimum and
// maximum: -1 (or a number that does not read) is no bound. Without an upper
// bound a group of single ages is open at 109, a class of summed ages (or any
// group beginning above 109) at 999, so that no group's low is above its
// high; a file giving the bounds the wrong way round means the ages between.
AgeBounds ageBoundsOf(std::optional<int> min, std::optional<int> max, bool summed)
{
    AgeBounds b;
    b.summed = summed;
    b.low = min ? std::max(*min, 0) : 0;
    if (!max || *max < 0)
        b.high = summed || b.low > 109 ? 999 : 109;
    else
        b.high = *max;
    if (b.high < b.low)
        std::swap(b.low, b.high);
    return b;
}

// How a relay's listing names its ages, weakest first: by an age group of
// single ages or the open rating, by the relay's own class of summed ages
// (the RELAY element's agetotalmin/agetotalmax) where it is listed in the open
// rating, by an age group of summed ages it is ranked in.
enum class RelayClassing { none, ownClass, rankedInClass };

struct RegisteredEvent {
    MeetEvent event;
    Round round = Round::final;
};

// The events registered so far, in the order their ids were first seen; a
// later registration of an id replaces the entry in its place.
class EventRegistry {
public:
    void put(const QString& id, const RegisteredEvent& registered)
    {
        const auto found = m_index.constFind(id);
        if (found != m_index.cend()) {
            m_entries[size_t(*found)] = registered;
            return;
        }
        m_index.insert(id, qsizetype(m_entries.size()));
        m_entries.push_back(registered);
    }
    const RegisteredEvent* find(const QString& id) const
    {
        const auto found = m_index.constFind(id);
        return found == m_index.cend() ? nullptr : &m_entries[size_t(*found)];
    }
    const std::vector<RegisteredEvent>& entries() const { return m_entries; }

private:
    QHash<QString, qsizetype> m_index;
    std::vector<RegisteredEvent> m_entries;
};

// Keeps the context of the walk: the club, athlete, relay team and event
// that enclose a result, and the tables that LENEX spreads a result's facts
// over (events, age groups, heats, rankings, session dates).
class ResultsParser {
public:
    explicit ResultsParser(const LenexReadBounds& bounds) : m_bounds(bounds) { }
    void start(const QString& name, const Attr& a);
    void end(const QString& name);
    LenexMeet finish();
    bool sawLenex() const { return m_sawLenex; }

private:
    void event(const Attr& a);
    void swimStyle(const Attr& a);
    void ageGroup(const Attr& a);
    void athlete(const Attr& a);
    void relayPosition(const Attr& a);
    void result(const Attr& a);
    void finishRelayLegs(LenexResult& r);

    bool m_sawLenex = false;
    LenexMeet m_meet;
    EventRegistry m_events;
    QHash<QString, AgeBounds> m_ageGroups;
    QString m_clubCode;
    QString m_clubName;
    std::optional<CurrentAthlete> m_athlete;
    // The club's athlete being read has a result of its own.
    bool m_athleteSwims = false;
    QString m_athleteID;
    // Athletes without a result of their own, with their ids, and the ids
    // of every relay leg: a leg swims, so is not one of them.
    std::vector<std::pair<QString, LenexAthlete>> m_withoutResults;
    QSet<QString> m_legIDs;
    std::optional<QString> m_relayTeam;
    std::optional<LenexResult> m_result;
    std::vector<LenexResult> m_relayResults;
    bool m_inRelays = false;
    std::optional<MeetEvent> m_event;
    QString m_eventID;
    Round m_round = Round::final;
    qint64 m_relayNumber = 0;
    // The class of summed ages the relay team being read gives itself.
    std::optional<AgeBounds> m_relayClass;
    // How the listing being read names its ages, and, by relay result kept,
    // how the listing kept for it did.
    RelayClassing m_listingClassing = RelayClassing::none;
    std::vector<RelayClassing> m_relayClassings;
    QHash<QString, LenexLeg> m_athletesByID;
    std::vector<PositionedLeg> m_pendingLegs;
    bool m_inRelayPosition = false;
    qint64 m_positionNumber = 0;
    // The athlete ID of the position being read when no swimmer of that ID
    // was read yet, and the legs held when it began.
    QString m_positionLaterID;
    size_t m_legsAtPosition = 0;
    std::vector<LaterLeg> m_laterLegs;
    std::optional<QDateTime> m_sessionDate;
    QHash<QString, QDateTime> m_eventDates;
    QHash<QString, qint64> m_rankingPlace;
    QHash<QString, qint64> m_heatNumbers;
    // The swims of the athlete or relay team being read, by event, time and
    // status, with where each was kept: a file that ranks each age group and
    // class apart lists one swim once per ranking, and that is still one
    // swim.
    // The ATHLETE elements and the swims kept so far, each bounded.
    LenexReadBounds m_bounds;
    qint64 m_athleteCount = 0;
    qint64 m_swimCount = 0;
    QHash<QString, size_t> m_swimsListed;
    QString m_listing;
    std::optional<size_t> m_repeatOf;
};

void ResultsParser::start(const QString& name, const Attr& a)
{
    if (name == QLatin1String("LENEX")) {
        m_sawLenex = true;
    } else if (name == QLatin1String("MEET")) {
        m_meet.name = a.text(key("name"));
        m_meet.city = a.text(key("city"));
        m_meet.course = courseFromCode(a.text(key("course"), QStringLiteral("SCY")));
    } else if (name == QLatin1String("SESSION")) {
        const std::optional<QDateTime> d = parseLenientDate(a.text(key("date")));
        m_sessionDate = d;
        if (!m_meet.startDate)
            m_meet.startDate = d;
        if (d)
            m_meet.endDate = d;
    } else if (name == QLatin1String("EVENT")) {
        event(a);
    } else if (name == QLatin1String("SWIMSTYLE")) {
        if (m_event)
            swimStyle(a);
    } else if (name == QLatin1String("AGEGROUP")) {
        if (a.has(key("agegroupid")) && m_event)
            ageGroup(a);
    } else if (name == QLatin1String("RANKING")) {
        const QString resultID = a.text(key("resultid"));
        const qint64 place = intOr(a, "place", 0);
        if (!resultID.isEmpty() && place >= 1)
            m_rankingPlace.insert(resultID, place);
    } else if (name == QLatin1String("HEAT")) {
        const QString heatID = a.text(key("heatid"));
        const std::optional<QString> number = a.value(key("number"));
        const std::optional<int> n = number ? strictInt(*number) : std::nullopt;
        if (!heatID.isEmpty() && n)
            m_heatNumbers.insert(heatID, *n);
    } else if (name == QLatin1String("CLUB")) {
        if (const std::optional<QString> code = a.value(key("code")))
            m_clubCode = *code;
        else
            m_clubCode = a.text(key("shortname"));
        m_clubName = a.text(key("name"));
    } else if (name == QLatin1String("ATHLETE")) {
        if (++m_athleteCount > m_bounds.athletes)
            throw Error(QStringLiteral("The LENEX file is too large to import."),
                        QStringLiteral("It lists more than %L1 athletes; one import takes at most that many. Nothing "
                                       "was imported.")
                            .arg(m_bounds.athletes));
        if (!m_inRelayPosition)
            m_swimsListed.clear();
        athlete(a);
    } else if (name == QLatin1String("RELAYS")) {
        m_inRelays = true;
    } else if (name == QLatin1String("RELAY")) {
        m_relayTeam = a.text(key("name"));
        m_relayNumber = intOr(a, "number", 0);
        m_relayClass.reset();
        const std::optional<int> totalMin = strictInt(a.text(key("agetotalmin"), QStringLiteral("-1")));
        const std::optional<int> totalMax = strictInt(a.text(key("agetotalmax"), QStringLiteral("-1")));
        if ((totalMin && *totalMin >= 1) || (totalMax && *totalMax >= 1))
            m_relayClass = ageBoundsOf(totalMin, totalMax, true);
        m_swimsListed.clear();
    } else if (name == QLatin1String("RELAYPOSITION")) {
        if (m_result)
            relayPosition(a);
    } else if (name == QLatin1String("RESULT")) {
        result(a);
    } else if (name == QLatin1String("SPLIT")) {
        if (m_result) {
            if (const std::optional<QString> swimtime = a.value(key("swimtime"))) {
                m_result->splits.push_back(lenexSwimTime(*swimtime));
                m_result->splitDistances.push_back(intOr(a, "distance", 0));
            }
        }
    }
}

void ResultsParser::event(const Attr& a)
{
    MeetEvent e;
    e.kind = EventKind::result;
    e.number = intOr(a, "number", 0);
    e.gender = genderFromCode(a.text(key("gender"), QStringLiteral("M")));
    m_round = roundFromLenex(a.text(key("round"), QStringLiteral("FIN")));
    m_eventID = a.text(key("eventid"));
    if (m_sessionDate && !m_eventID.isEmpty())
        m_eventDates.insert(m_eventID, *m_sessionDate);
    m_event = e;
}

void ResultsParser::swimStyle(const Attr& a)
{
    MeetEvent& e = *m_event;
    e.distance = intOr(a, "distance", 0);
    const std::optional<int> legs = strictInt(a.text(key("relaycount"), QStringLiteral("1")));
    long long whole = 0;
    // A relay whose whole distance leaves `int` is read as the individual
    // event its leg distance gives, like an unreadable relay count.
    const bool fits = legs && !__builtin_mul_overflow((long long)e.distance, (long long)*legs, &whole)
        && whole <= INT_MAX && whole >= INT_MIN;
    if (fits) {
        e.isRelay = *legs > 1;
        if (*legs >= 2)
            e.distance = whole;
    } else {
        e.isRelay = false;
    }
    e.stroke = strokeFromLenex(a.text(key("stroke"), QStringLiteral("FREE")));
    m_events.put(m_eventID, RegisteredEvent{e, m_round});
}

void ResultsParser::ageGroup(const Attr& a)
{
    const std::optional<int> min = strictInt(a.text(key("agemin"), QStringLiteral("-1")));
    const std::optional<int> max = strictInt(a.text(key("agemax"), QStringLiteral("-1")));
    const bool summed = a.text(key("calculate")).compare(QLatin1String("TOTAL"), Qt::CaseInsensitive) == 0;
    const AgeBounds bounds = ageBoundsOf(min, max, summed);
    m_ageGroups.insert(a.text(key("agegroupid")), bounds);
    MeetEvent copy = *m_event;
    copy.lowAge = bounds.low;
    copy.highAge = bounds.high;
    m_events.put(m_eventID, RegisteredEvent{copy, m_round});
}

void ResultsParser::athlete(const Attr& a)
{
    const QString last = a.text(key("lastname"));
    const QString first = a.text(key("firstname"));
    const Gender g = genderFromCode(a.text(key("gender"), QStringLiteral("M")));
    const QString athleteID = a.text(key("athleteid"));
    const QString b = a.text(key("birthdate")).trimmed();
    std::optional<QDateTime> birthDate;
    // Some programs write 1900-01-01 for an unknown birth date.
    if (!b.startsWith(QLatin1String("1900-01-01")))
        birthDate = parseLenientDate(b);
    const LenexLeg swimmer{last, first, g, birthDate, a.text(key("license"))};
    if (!m_inRelayPosition) {
        m_athlete = CurrentAthlete{last, first, g, birthDate, swimmer.license};
        m_athleteSwims = false;
        m_athleteID = athleteID;
    }
    else if (m_result)
        m_pendingLegs.push_back(PositionedLeg{m_positionNumber, swimmer});
    if (!athleteID.isEmpty())
        m_athletesByID.insert(athleteID, swimmer);
}

void ResultsParser::relayPosition(const Attr& a)
{
    const std::optional<int> number = strictInt(a.text(key("number")));
    const qint64 n = number ? qint64(*number) : qint64(m_pendingLegs.size()) + 1;
    const QString athleteID = a.text(key("athleteid"));
    const auto known = m_athletesByID.constFind(athleteID);
    if (!athleteID.isEmpty())
        m_legIDs.insert(athleteID);
    if (a.has(key("athleteid")) && known != m_athletesByID.cend()) {
        m_pendingLegs.push_back(PositionedLeg{n, *known});
    } else if (a.has(key("lastname")) && a.has(key("firstname"))) {
        m_pendingLegs.push_back(PositionedLeg{
            n, LenexLeg{a.text(key("lastname")), a.text(key("firstname")),
                        genderFromCode(a.text(key("gender"), QStringLiteral("M")))}});
    } else {
        m_inRelayPosition = true;
        m_positionNumber = n;
        m_positionLaterID = athleteID;
        m_legsAtPosition = m_pendingLegs.size();
    }
}

void ResultsParser::result(const Attr& a)
{
    const QString eventID = a.text(key("eventid"));
    const RegisteredEvent* registered = m_events.find(eventID);
    if (!registered) {
        m_result.reset();
        return;
    }
    const MeetEvent& e = registered->event;
    LenexResult r;
    r.teamCode = m_clubCode;
    r.teamName = m_clubName;
    r.distance = e.distance;
    r.stroke = e.stroke;
    r.isRelay = e.isRelay;
    r.eventNumber = e.number;
    r.eventGender = e.gender;
    r.lowAge = e.lowAge;
    r.highAge = e.highAge;
    r.round = registered->round;
    const auto group = m_ageGroups.constFind(a.text(key("agegroupid")));
    if (group != m_ageGroups.cend()) {
        r.lowAge = group->low;
        r.highAge = group->high;
    }
    // A relay ranked in a class of summed ages is a relay of that class; one
    // listed in the open rating only is of the class the relay gives itself.
    m_listingClassing = RelayClassing::none;
    if (m_relayTeam && m_inRelays && e.isRelay) {
        if (group != m_ageGroups.cend() && group->summed) {
            m_listingClassing = RelayClassing::rankedInClass;
        } else if (m_relayClass && (group == m_ageGroups.cend() || (group->low == 0 && group->high >= 109))) {
            m_listingClassing = RelayClassing::ownClass;
            r.lowAge = m_relayClass->low;
            r.highAge = m_relayClass->high;
        }
    }
    const QString status = a.text(key("status")).toUpper();
    // The same event, time and status again: another ranking's line for a
    // swim already read (each line carries that ranking's place and age
    // group; the first listing's stay).
    m_listing = eventID + u'|' + a.text(key("swimtime")).trimmed() + u'|' + status;
    const auto listed = m_swimsListed.constFind(m_listing);
    m_repeatOf = listed != m_swimsListed.cend() ? std::optional<size_t>(*listed) : std::nullopt;
    if (status == QLatin1String("DSQ"))
        r.status = ResultStatus::dq;
    else if (status == QLatin1String("DNS") || status == QLatin1String("SICK"))
        r.status = ResultStatus::ns;
    else if (status == QLatin1String("DNF"))
        r.status = ResultStatus::dnf;
    else if (status == QLatin1String("WDR"))
        r.status = ResultStatus::scratch;
    else if (status == QLatin1String("EXH"))
        r.isExhibition = true;
    const auto date = m_eventDates.constFind(eventID);
    if (date != m_eventDates.cend())
        r.swimDate = *date;
    r.time = lenexSwimTime(a.text(key("swimtime")));
    r.place = intOr(a, "place", 0);
    const auto heat = m_heatNumbers.constFind(a.text(key("heatid")));
    r.heat = heat != m_heatNumbers.cend() ? *heat : intOr(a, "heat", 0);
    r.resultID = a.text(key("resultid"));
    r.lane = intOr(a, "lane", 0);
    if (const std::optional<QString> points = a.value(key("points")))
        r.points = strictDecimal(*points).value_or(0);
    if (m_athlete && !m_inRelays) {
        m_athleteSwims = true;
        r.lastName = m_athlete->last;
        r.firstName = m_athlete->first;
        r.gender = m_athlete->gender;
        r.birthDate = m_athlete->birthDate;
        r.license = m_athlete->license;
    }
    if (m_relayTeam) {
        r.relayName = *m_relayTeam;
        r.relayNumber = m_relayNumber;
        r.gender = e.gender;
    }
    m_pendingLegs.clear();
    m_result = std::move(r);
}

void ResultsParser::finishRelayLegs(LenexResult& r)
{
    std::stable_sort(m_pendingLegs.begin(), m_pendingLegs.end(),
                     [](const PositionedLeg& x, const PositionedLeg& y) { return x.position < y.position; });
    r.relayLegs.clear();
    for (const PositionedLeg& leg : m_pendingLegs) {
        if (r.relayLegs.size() == 4)
            break;
        if (!leg.laterID.isEmpty())
            m_laterLegs.push_back(LaterLeg{m_relayResults.size(), r.relayLegs.size(), leg.laterID});
        r.relayLegs.push_back(leg.leg);
    }
}

void ResultsParser::end(const QString& name)
{
    if (name == QLatin1String("RESULT")) {
        if (m_result && m_repeatOf) {
            ++m_meet.otherRankingListings;
            // The swim's ages and place are those of its widest ranking (the
            // open one rather than an age group or a class within it), so
            // that every swimmer of the race is in one event; a masters
            // relay's are those of its class of summed ages, which it is
            // ranked in, else the class it gives itself.
            std::vector<LenexResult>& kept = m_result->isRelay ? m_relayResults : m_meet.results;
            if (*m_repeatOf < kept.size()) {
                LenexResult& first = kept[*m_repeatOf];
                const RelayClassing firstClassing = m_result->isRelay && *m_repeatOf < m_relayClassings.size()
                    ? m_relayClassings[*m_repeatOf]
                    : RelayClassing::none;
                const bool takes = m_listingClassing != firstClassing
                    ? m_listingClassing > firstClassing
                    : m_listingClassing == RelayClassing::none
                        && m_result->highAge - m_result->lowAge > first.highAge - first.lowAge;
                if (takes) {
                    first.lowAge = m_result->lowAge;
                    first.highAge = m_result->highAge;
                    first.place = m_result->place;
                    // A place the file gives only in its rankings is this
                    // listing's.
                    first.resultID = m_result->resultID;
                    if (m_result->isRelay && *m_repeatOf < m_relayClassings.size())
                        m_relayClassings[*m_repeatOf] = m_listingClassing;
                }
            }
        } else if (m_result) {
            // Listings of a swim under further rankings add nothing kept,
            // so only swims count.
            if (++m_swimCount > m_bounds.swims)
                throw Error(QStringLiteral("The LENEX file is too large to import."),
                            QStringLiteral("It lists more than %L1 swims; one import takes at most that many. "
                                           "Nothing was imported.")
                                .arg(m_bounds.swims));
            std::vector<LenexResult>& kept = m_result->isRelay ? m_relayResults : m_meet.results;
            m_swimsListed.insert(m_listing, kept.size());
            if (m_result->isRelay) {
                finishRelayLegs(*m_result);
                m_relayClassings.push_back(m_listingClassing);
            }
            kept.push_back(std::move(*m_result));
        }
        m_pendingLegs.clear();
        m_result.reset();
        m_repeatOf.reset();
    } else if (name == QLatin1String("RELAYPOSITION")) {
        // A swimmer named by an ID no athlete read so far has, and not
        // described inside the position: one of a club further on, found
        // once the whole file is read.
        if (m_inRelayPosition && m_result && !m_positionLaterID.isEmpty() && m_pendingLegs.size() == m_legsAtPosition)
            m_pendingLegs.push_back(PositionedLeg{m_positionNumber, LenexLeg{}, m_positionLaterID});
        m_inRelayPosition = false;
        m_positionLaterID.clear();
    } else if (name == QLatin1String("ATHLETE")) {
        if (m_athlete && !m_athleteSwims && !m_inRelayPosition && !m_inRelays)
            m_withoutResults.emplace_back(m_athleteID, LenexAthlete{m_clubCode, m_clubName, m_athlete->last,
                                                                    m_athlete->first, m_athlete->gender,
                                                                    m_athlete->birthDate, m_athlete->license});
        m_athlete.reset();
    } else if (name == QLatin1String("RELAYS")) {
        m_inRelays = false;
    } else if (name == QLatin1String("RELAY")) {
        m_relayTeam.reset();
        m_relayClass.reset();
    } else if (name == QLatin1String("EVENT")) {
        m_event.reset();
    }
}

LenexMeet ResultsParser::finish()
{
    for (auto& [id, athlete] : m_withoutResults) {
        if (id.isEmpty() || !m_legIDs.contains(id))
            m_meet.athletesWithoutSwims.push_back(std::move(athlete));
    }
    m_withoutResults.clear();
    // Legs of swimmers described further on; those the file never
    // describes are left out, as a position naming nobody is.
    std::map<size_t, std::vector<size_t>> unknownLegs;
    for (const LaterLeg& later : m_laterLegs) {
        if (later.result >= m_relayResults.size() || later.slot >= m_relayResults[later.result].relayLegs.size())
            continue;
        if (const auto known = m_athletesByID.constFind(later.athleteID); known != m_athletesByID.cend())
            m_relayResults[later.result].relayLegs[later.slot] = *known;
        else
            unknownLegs[later.result].push_back(later.slot);
    }
    m_laterLegs.clear();
    for (auto& [result, slots] : unknownLegs) {
        std::vector<LenexLeg>& legs = m_relayResults[result].relayLegs;
        std::sort(slots.begin(), slots.end(), std::greater<>());
        for (const size_t slot : slots)
            legs.erase(legs.begin() + qsizetype(slot));
    }
    for (LenexResult& r : m_relayResults)
        m_meet.results.push_back(std::move(r));
    m_relayResults.clear();
    if (!m_rankingPlace.isEmpty()) {
        for (LenexResult& r : m_meet.results) {
            const auto place = m_rankingPlace.constFind(r.resultID);
            if (r.place == 0 && place != m_rankingPlace.cend())
                r.place = *place;
        }
    }
    for (const RegisteredEvent& registered : m_events.entries())
        m_meet.events.push_back(registered.event);
    std::stable_sort(m_meet.events.begin(), m_meet.events.end(), [](const MeetEvent& x, const MeetEvent& y) {
        if (x.number != y.number)
            return x.number < y.number;
        return x.letter < y.letter;
    });
    return std::move(m_meet);
}

// The XML a file holds: the first ".lef" or ".xml" member of an archive,
// else the bytes themselves.
QByteArray lenexDocumentBytes(const QByteArray& bytes)
{
    if (!bytes.startsWith("PK"))
        return bytes;
    // Only the document is inflated, within the limit every LENEX reader
    // keeps; a member declaring more is refused before it is inflated.
    for (const ZipArchiveReader::Member& member : ZipArchiveReader::members(bytes)) {
        const QString lower = member.name.toLower();
        if (!lower.endsWith(QLatin1String(".lef")) && !lower.endsWith(QLatin1String(".xml")))
            continue;
        if (member.size > maxLenexDocumentBytes)
            throw Error(QStringLiteral("The LENEX file is too large to read."),
                        QStringLiteral("Its document %1 inflates to more than %L2 MB.")
                            .arg(member.name)
                            .arg(maxLenexDocumentBytes / (1024 * 1024)));
        // A document nesting too deep or with a tag of too many attributes
        // shows it in its first bytes: refused from them, before the rest
        // is inflated.
        constexpr qint64 kFirstBytes = 256 * 1024;
        if (member.size > kFirstBytes) {
            if (const std::optional<QByteArray> head = ZipArchiveReader::prefix(bytes, member, kFirstBytes))
                checkLenexBounds(*head);
        }
        if (std::optional<QByteArray> document = ZipArchiveReader::read(bytes, member, maxLenexDocumentBytes))
            return std::move(*document);
    }
    return bytes;
}

} // namespace

std::optional<LenexMeet> LenexMeet::read(const QByteArray& bytes, const LenexReadBounds& bounds)
{
    ResultsParser parser(bounds);
    const LenexXmlHandlers handlers{
        [&parser](const QString& name, const LenexAttributes& a) { parser.start(name, a); },
        [&parser](const QString& name) { parser.end(name); },
    };
    // Well-formed XML of another kind is no results file either.
    if (!walkLenexXml(lenexDocumentBytes(bytes), handlers) || !parser.sawLenex())
        return std::nullopt;
    return parser.finish();
}

double lenexSwimTime(const QString& text)
{
    // The parts between colons, empty ones left out, as a split would give
    // them, without making a list.
    QStringView parts[3];
    int count = 0;
    const QStringView all(text);
    qsizetype from = 0;
    while (from <= all.size() && count <= 3) {
        qsizetype at = all.indexOf(u':', from);
        if (at < 0)
            at = all.size();
        if (at > from) {
            if (count < 3)
                parts[count] = all.sliced(from, at - from);
            ++count;
        }
        from = at + 1;
    }
    if (count == 3) {
        const std::optional<double> h = strictDecimal(parts[0]);
        const std::optional<double> m = strictDecimal(parts[1]);
        const std::optional<double> s = strictDecimal(parts[2]);
        if (h && m && s && *h >= 0 && *m >= 0 && *s >= 0) {
            const double seconds = std::round((*h * 3600 + *m * 60 + *s) * 100) / 100;
            if (std::isfinite(seconds))
                return seconds;
        }
    }
    return parseSwimTime(text).value_or(0);
}

QString lenexRelayLetter(const QString& name, qint64 number)
{
    if (number >= 1 && number <= 8)
        return QString(QChar(u'A' + int(number - 1)));
    const QStringView trimmed = trimmedAsciiSpacesAndTabsView(name);
    if (trimmed.isEmpty() || !trimmed.back().isLetter())
        return QStringLiteral("A");
    if (trimmed.size() == 1 || trimmed[trimmed.size() - 2] == u' ')
        return trimmed.last(1).toString().toUpper();
    return QStringLiteral("A");
}

} // namespace qvl
