/*
 * Builds JSON trees from the values read out of Hy-Tek files, and does two plain-text checks
 * beside them. Each of the four public converters walks its value from the top and leaves nested
 * parts to small helpers, which call one another down to single results, dates and numbers. The
 * helpers keep no state, so the order of calls does not matter. A missing date or optional value
 * becomes null and its key stays, which gives objects of one type the same keys. The finished tree
 * goes through canonicalJson to become text. The checksum check and the tally work without the
 * JSON part.
 */
#include "tools/hytek_dump.h"

#include "formats/hytek/hy3_checksum.h"
#include "model/dates.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <set>

namespace qvl::tools {

namespace {

// The shared calendar picks the day from the moment, so the text follows that calendar's idea of a
// day and drops the time of day.
QJsonValue dateJson(const std::optional<QDateTime>& date)
{
    if (!date)
        return QJsonValue::Null;
    return sharedGregorianCalendar().day(*date).toString(QStringLiteral("yyyy-MM-dd"));
}

// Null keeps a missing value apart from a stored zero.
template <typename T>
QJsonValue optionalJson(const std::optional<T>& value)
{
    if (!value)
        return QJsonValue::Null;
    // This must be decided at compile time: rawValue is for enumerations, and the branch not taken
    // is not instantiated. Other types go through qint64, so they should be whole numbers; a
    // fraction would be cut off.
    if constexpr (std::is_enum_v<T>)
        return rawValue(*value);
    else
        return QJsonValue(qint64(*value));
}

// Keeps the order and length of the list; an empty list gives an empty array, not null.
QJsonArray doublesJson(const std::vector<double>& values)
{
    QJsonArray out;
    for (double v : values)
        out.append(v);
    return out;
}

// One swim in one round, written the same way for individual entries and relays.
QJsonObject resultJson(const HY3RoundResult& r)
{
    QJsonArray groups;
    // Each group becomes a pair in an array, so group 2 with the time 61.5 is [2, 61.5]. As an
    // object key the number would have to turn into text, and text keys sort "10" before "2".
    for (const auto& [no, time] : r.g1Groups)
        groups.append(QJsonArray{qint64(no), time});
    return QJsonObject{
        {QStringLiteral("round"), rawValue(r.round)},
        {QStringLiteral("time"), r.time},
        {QStringLiteral("course"), rawValue(r.course)},
        {QStringLiteral("timeCode"), r.timeCode},
        {QStringLiteral("heat"), r.heat},
        {QStringLiteral("lane"), r.lane},
        {QStringLiteral("place"), r.place},
        {QStringLiteral("points"), r.points},
        {QStringLiteral("splits"), doublesJson(r.splits)},
        {QStringLiteral("g1Groups"), groups},
        {QStringLiteral("dqCode"), r.dqCode},
        {QStringLiteral("swimDate"), dateJson(r.swimDate)},
        {QStringLiteral("reaction"), r.reaction},
        {QStringLiteral("reactions"), doublesJson(r.reactions)},
    };
}

// Results stay in the order the reader stored them, so a change in that order shows up as a
// difference in the dump.
QJsonArray resultsJson(const std::vector<HY3RoundResult>& results)
{
    QJsonArray out;
    for (const HY3RoundResult& r : results)
        out.append(resultJson(r));
    return out;
}

// The entry's own heat, lane and points stand beside those of its results, which have the same key
// names one level down; the two are copied separately and not compared.
QJsonObject entryJson(const HY3Entry& e)
{
    return QJsonObject{
        {QStringLiteral("eventNumber"), e.eventNumber},
        {QStringLiteral("distance"), e.distance},
        {QStringLiteral("stroke"), rawValue(e.stroke)},
        {QStringLiteral("gender"), rawValue(e.gender)},
        {QStringLiteral("lowAge"), e.lowAge},
        {QStringLiteral("highAge"), e.highAge},
        {QStringLiteral("seedTime"), e.seedTime},
        {QStringLiteral("seedCourse"), rawValue(e.seedCourse)},
        {QStringLiteral("heat"), e.heat},
        {QStringLiteral("lane"), e.lane},
        {QStringLiteral("isExhibition"), e.isExhibition},
        {QStringLiteral("isDiving"), e.isDiving},
        {QStringLiteral("points"), e.points},
        {QStringLiteral("numDives"), e.numDives},
        {QStringLiteral("diveBoard"), optionalJson(e.diveBoard)},
        {QStringLiteral("specialRound"), optionalJson(e.specialRound)},
        {QStringLiteral("results"), resultsJson(e.results)},
    };
}

// The relay counterpart of entryJson, with its swimmers as legs.
QJsonObject relayJson(const HY3Relay& r)
{
    QJsonArray legs;
    for (const HY3RelayLeg& leg : r.legs) {
        // A leg names its swimmer by number and last5 alone; the athlete's other data is not
        // repeated here. The array follows the stored sequence, and the order field is copied as
        // it is, not used for sorting.
        legs.append(QJsonObject{
            {QStringLiteral("order"), leg.order},
            {QStringLiteral("athleteNumber"), leg.athleteNumber},
            {QStringLiteral("last5"), leg.last5},
            {QStringLiteral("gender"), rawValue(leg.gender)},
        });
    }
    return QJsonObject{
        {QStringLiteral("letter"), r.letter},
        {QStringLiteral("gender"), rawValue(r.gender)},
        {QStringLiteral("distance"), r.distance},
        {QStringLiteral("stroke"), rawValue(r.stroke)},
        {QStringLiteral("eventNumber"), r.eventNumber},
        {QStringLiteral("lowAge"), r.lowAge},
        {QStringLiteral("highAge"), r.highAge},
        {QStringLiteral("seedTime"), r.seedTime},
        {QStringLiteral("seedCourse"), rawValue(r.seedCourse)},
        {QStringLiteral("heat"), r.heat},
        {QStringLiteral("lane"), r.lane},
        {QStringLiteral("isExhibition"), r.isExhibition},
        {QStringLiteral("points"), r.points},
        {QStringLiteral("specialRound"), optionalJson(r.specialRound)},
        {QStringLiteral("legs"), legs},
        {QStringLiteral("results"), resultsJson(r.results)},
    };
}

// An athlete without entries still gets an empty entries array.
QJsonObject athleteJson(const HY3Athlete& a)
{
    QJsonArray entries;
    for (const HY3Entry& e : a.entries)
        entries.append(entryJson(e));
    return QJsonObject{
        {QStringLiteral("number"), a.number},
        {QStringLiteral("lastName"), a.lastName},
        {QStringLiteral("firstName"), a.firstName},
        {QStringLiteral("preferredName"), a.preferredName},
        {QStringLiteral("middleInitial"), a.middleInitial},
        {QStringLiteral("gender"), rawValue(a.gender)},
        {QStringLiteral("registrationID"), a.registrationID},
        {QStringLiteral("birthDate"), dateJson(a.birthDate)},
        {QStringLiteral("age"), a.age},
        {QStringLiteral("schoolYear"), a.schoolYear},
        {QStringLiteral("entries"), entries},
    };
}

// The three qualifying times are lifted out of their nested struct and stand as plain keys of the
// event. A field added to MeetEvent does not appear in the dump until it is listed here.
QJsonObject eventJson(const MeetEvent& e)
{
    return QJsonObject{
        {QStringLiteral("kind"), rawValue(e.kind)},
        {QStringLiteral("number"), e.number},
        {QStringLiteral("letter"), e.letter},
        {QStringLiteral("gender"), rawValue(e.gender)},
        {QStringLiteral("isRelay"), e.isRelay},
        {QStringLiteral("stroke"), rawValue(e.stroke)},
        {QStringLiteral("distance"), e.distance},
        {QStringLiteral("lowAge"), e.lowAge},
        {QStringLiteral("highAge"), e.highAge},
        {QStringLiteral("session"), e.session},
        {QStringLiteral("division"), e.division},
        {QStringLiteral("fee"), e.fee},
        {QStringLiteral("numDives"), e.numDives},
        {QStringLiteral("rounds"), e.rounds},
        {QStringLiteral("fasterY"), e.qualifying.fasterY},
        {QStringLiteral("fasterS"), e.qualifying.fasterS},
        {QStringLiteral("fasterL"), e.qualifying.fasterL},
        {QStringLiteral("maxEntriesPerTeam"), e.maxEntriesPerTeam},
        {QStringLiteral("diveBoard"), optionalJson(e.diveBoard)},
    };
}

// Gives one inner array per CutTimes, in list order. The position in the outer array is the sole
// link to what a list belongs to, so an empty list must stay as [] and not be skipped.
QJsonArray courseListsJson(const std::vector<CutTimes>& lists)
{
    QJsonArray out;
    for (const auto& list : lists)
        out.append(doublesJson(list.values()));
    return out;
}

} // namespace

// The tree runs from teams to athletes, entries and results, and from teams to relays, their legs
// and results.
QJsonObject hy3Json(const HY3File& file)
{
    QJsonArray teams;
    for (const HY3Team& t : file.teams) {
        // Declared inside the loop, so each team starts with empty lists and does not inherit
        // those of the team before.
        QJsonArray athletes;
        for (const HY3Athlete& a : t.athletes)
            athletes.append(athleteJson(a));
        QJsonArray relays;
        for (const HY3Relay& r : t.relays)
            relays.append(relayJson(r));
        teams.append(QJsonObject{
            {QStringLiteral("code"), t.code},
            {QStringLiteral("name"), t.name},
            {QStringLiteral("shortName"), t.shortName},
            {QStringLiteral("lsc"), t.lsc},
            {QStringLiteral("teamType"), t.teamType},
            {QStringLiteral("athletes"), athletes},
            {QStringLiteral("relays"), relays},
        });
    }
    return QJsonObject{
        {QStringLiteral("fileType"), file.fileType},
        {QStringLiteral("title"), file.title},
        {QStringLiteral("creator"), file.creator},
        {QStringLiteral("created"), file.created},
        {QStringLiteral("registeredTo"), file.registeredTo},
        {QStringLiteral("meetName"), file.meetName},
        {QStringLiteral("facility"), file.facility},
        {QStringLiteral("startDate"), dateJson(file.startDate)},
        {QStringLiteral("endDate"), dateJson(file.endDate)},
        {QStringLiteral("ageUpDate"), dateJson(file.ageUpDate)},
        {QStringLiteral("course"), rawValue(file.course)},
        {QStringLiteral("courseMode"), file.courseMode},
        {QStringLiteral("teams"), teams},
    };
}

// Events and sessions are two separate lists; an event refers to its session through its session
// field and is not nested under it.
QJsonObject ev3Json(const EV3Meet& meet)
{
    QJsonArray events;
    for (const MeetEvent& e : meet.events)
        events.append(eventJson(e));
    QJsonArray sessions;
    for (const Session& s : meet.sessions) {
        // The three limits appear here for the session and again below for the meet, each copied
        // from its own object, so a session's value is not filled in from the meet's.
        sessions.append(QJsonObject{
            {QStringLiteral("number"), s.number},
            {QStringLiteral("name"), s.name},
            {QStringLiteral("day"), s.day},
            {QStringLiteral("date"), dateJson(s.date)},
            {QStringLiteral("startTime"), s.startTime},
            {QStringLiteral("warmupTime"), s.warmupTime},
            {QStringLiteral("maxIndividual"), s.maxIndividual},
            {QStringLiteral("maxRelay"), s.maxRelay},
            {QStringLiteral("maxCombined"), s.maxCombined},
        });
    }
    return QJsonObject{
        {QStringLiteral("name"), meet.name},
        {QStringLiteral("facility"), meet.facility},
        {QStringLiteral("startDate"), dateJson(meet.startDate)},
        {QStringLiteral("endDate"), dateJson(meet.endDate)},
        {QStringLiteral("ageUpDate"), dateJson(meet.ageUpDate)},
        {QStringLiteral("courseMode"), meet.courseMode},
        {QStringLiteral("maxIndividual"), meet.maxIndividual},
        {QStringLiteral("maxRelay"), meet.maxRelay},
        {QStringLiteral("maxCombined"), meet.maxCombined},
        {QStringLiteral("events"), events},
        {QStringLiteral("sessions"), sessions},
    };
}

QJsonObject standardsJson(const TimeStandardSet& set)
{
    // An array and not an object keyed by code: object keys would be sorted and equal codes
    // merged, while the array keeps the stored order and the duplicates.
    QJsonArray designators;
    for (const Designator& d : set.designators)
        designators.append(QJsonObject{{QStringLiteral("code"), d.code}, {QStringLiteral("description"), d.description}});
    QJsonArray rows;
    for (const StandardRow& r : set.rows) {
        // Both faster and slower are arrays of arrays, so the first index picks a list and the
        // second a time within it.
        rows.append(QJsonObject{
            {QStringLiteral("gender"), rawValue(r.gender)},
            {QStringLiteral("stroke"), rawValue(r.stroke)},
            {QStringLiteral("distance"), r.distance},
            {QStringLiteral("lowAge"), r.lowAge},
            {QStringLiteral("highAge"), r.highAge},
            {QStringLiteral("isRelay"), r.isRelay},
            {QStringLiteral("faster"), courseListsJson(r.faster)},
            {QStringLiteral("slower"), courseListsJson(r.slower)},
        });
    }
    return QJsonObject{
        {QStringLiteral("name"), set.name},
        {QStringLiteral("year"), set.year},
        {QStringLiteral("description"), set.description},
        {QStringLiteral("designators"), designators},
        {QStringLiteral("rows"), rows},
        {QStringLiteral("notes"), set.notes},
    };
}

// The course is written once for the whole set, since the rows carry none of their own here.
QJsonObject recordsJson(const RecordSet& set)
{
    QJsonArray rows;
    for (const RecordRow& r : set.rows) {
        rows.append(QJsonObject{
            {QStringLiteral("gender"), rawValue(r.gender)},
            {QStringLiteral("stroke"), rawValue(r.stroke)},
            {QStringLiteral("distance"), r.distance},
            {QStringLiteral("lowAge"), r.lowAge},
            {QStringLiteral("highAge"), r.highAge},
            {QStringLiteral("isRelay"), r.isRelay},
            {QStringLiteral("time"), r.time},
            {QStringLiteral("holder"), r.holder},
            {QStringLiteral("date"), dateJson(r.date)},
            {QStringLiteral("lsc"), r.lsc},
            {QStringLiteral("team"), r.team},
            {QStringLiteral("legType"), rawValue(r.legType)},
            {QStringLiteral("relayNames"), r.relayNames},
            {QStringLiteral("meetName"), r.meetName},
            {QStringLiteral("isTie"), r.isTie},
        });
    }
    return QJsonObject{
        {QStringLiteral("name"), set.name},
        {QStringLiteral("course"), rawValue(set.course)},
        {QStringLiteral("year"), set.year},
        {QStringLiteral("description"), set.description},
        {QStringLiteral("flag"), set.flag},
        {QStringLiteral("rows"), rows},
    };
}

// Sorting covers keys alone. Arrays keep the order they were built in, so two dumps match byte for
// byte only if their lists have the same order too.
QByteArray canonicalJson(const QJsonObject& object)
{
    // QJsonObject keeps its keys sorted, so the text is canonical.
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

// Takes the text in memory and returns the numbers in rising order; an empty result means that no
// line failed.
std::vector<qsizetype> hy3ChecksumMismatches(const QString& input)
{
    QString text = input;
    // The pairs must go first. If single carriage returns were replaced before them, "a\r\nb"
    // would become "a\n\nb", and the extra empty line would be reported and shift the later
    // numbers.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    const QStringList lines = text.split(u'\n');
    std::vector<qsizetype> bad;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        // The text after the last line end is no line.
        if (line.isEmpty() && i == lines.size() - 1)
            break;
        // Positions count from 0, so 128 and 129 are columns 129 and 130. The length is tested
        // first, which keeps short lines away from the checksum; characters after column 130 are
        // ignored.
        if (line.size() < 130 || line.mid(128, 2) != hy3LineChecksum(line.left(128)))
            bad.push_back(i + 1);
    }
    return bad;
}

QByteArray tallyText(const HytekTally& tally)
{
    // Collects the codes of both tallies, because a code may occur in just one of them. The set
    // gives each code once, in an order that does not depend on the locale.
    std::set<QString> codes;
    for (const auto& [code, n] : tally.used)
        codes.insert(code);
    for (const auto& [code, n] : tally.ignored)
        codes.insert(code);
    QByteArray out;
    for (const QString& code : codes) {
        // Looked up with find, since the tally is const and a missing code must count as 0. With
        // A1 used once and B2 ignored three times, the lines are "A1 used 1 ignored 0" and "B2
        // used 0 ignored 3".
        const auto used = tally.used.find(code);
        const auto ignored = tally.ignored.find(code);
        // An empty code would leave the line without a name, so it is shown as "(short)"; it sorts
        // before the other codes.
        out += (code.isEmpty() ? QStringLiteral("(short)") : code).toUtf8() + " used "
               + QByteArray::number(used == tally.used.end() ? 0 : used->second) + " ignored "
               + QByteArray::number(ignored == tally.ignored.end() ? 0 : ignored->second) + '\n';
    }
    return out;
}

} // namespace qvl::tools
