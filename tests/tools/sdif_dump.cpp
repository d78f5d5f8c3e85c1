/*
 * Turns a parsed SDIF file into one JSON tree, so that two parses can be compared field by field
 * as text or as objects. `sdifJson` walks the teams and their swims in the order the parser left
 * them and nests each swim's legs and splits inside it, with small converters for dates, split
 * lists, legs and swims below it. The code only reads its input and keeps no state between calls.
 * Missing optional values become JSON null and empty lists become empty arrays, so every key is
 * present whatever the file held.
 */
#include "tools/sdif_dump.h"

#include "model/dates.h"

#include <QJsonArray>

namespace qvl::tools {

namespace {

// The time of day is dropped: a value on 5 March 2024, as the shared calendar sees it, gives
// "2024-03-05". Year first and zero-padded, the strings sort in date order.
QJsonValue dateJson(const std::optional<QDateTime>& date)
{
    // Null, not an empty string, keeps an absent date distinct from text and leaves the key in the
    // object.
    if (!date)
        return QJsonValue::Null;
    return sharedGregorianCalendar().day(*date).toString(QStringLiteral("yyyy-MM-dd"));
}

// Keeps order, length and repeats, so an entry's index in the array is its index in the vector:
// {27.5, 56.25} gives [27.5, 56.25].
QJsonArray doublesJson(const std::vector<double>& values)
{
    QJsonArray out;
    for (double v : values)
        out.append(v);
    return out;
}

// Both `prelimLeg` and `finalsLeg` are written as they are stored, since one swimmer can hold a
// different place in each round's order.
QJsonObject legJson(const SDIFRelayLeg& leg)
{
    return {
        {QStringLiteral("name"), leg.name},
        {QStringLiteral("ussNumber"), leg.ussNumber},
        {QStringLiteral("gender"), rawValue(leg.gender)},
        {QStringLiteral("prelimLeg"), leg.prelimLeg},
        {QStringLiteral("finalsLeg"), leg.finalsLeg},
        {QStringLiteral("legTime"), leg.legTime},
        {QStringLiteral("birthDate"), dateJson(leg.birthDate)},
    };
}

// One swim's object carries its preliminary, swim-off and finals values side by side; nothing is
// split into a record per round.
QJsonObject swimJson(const SDIFSwim& s)
{
    // Legs go out in stored order, not sorted by either leg field. An individual swim without legs
    // still gets an empty array.
    QJsonArray legs;
    for (const SDIFRelayLeg& leg : s.relayLegs)
        legs.append(legJson(leg));
    // QJsonObject holds its keys sorted, so the order in which the series are visited does not
    // show in the output.
    QJsonObject series;
    for (const auto& [key, n] : s.g0Series)
        series.insert(key, n);
    // The optional members, `swimOffCourse` and `diveBoard`, are wrapped in QJsonValue before the
    // choice against null: both branches then have one type, and an absent value stays null
    // instead of turning into a number. A new field of the swim shows in the dump only once it is
    // added here.
    return {
        {QStringLiteral("isRelay"), s.isRelay},
        {QStringLiteral("teamCode"), s.teamCode},
        {QStringLiteral("relayLetter"), s.relayLetter},
        {QStringLiteral("name"), s.name},
        {QStringLiteral("lastName"), s.lastName},
        {QStringLiteral("firstName"), s.firstName},
        {QStringLiteral("middleInitial"), s.middleInitial},
        {QStringLiteral("ussNumber"), s.ussNumber},
        {QStringLiteral("birthDate"), dateJson(s.birthDate)},
        {QStringLiteral("ageOrClass"), s.ageOrClass},
        {QStringLiteral("classYear"), s.classYear},
        {QStringLiteral("gender"), rawValue(s.gender)},
        {QStringLiteral("eventGender"), rawValue(s.eventGender)},
        {QStringLiteral("distance"), s.distance},
        {QStringLiteral("stroke"), rawValue(s.stroke)},
        {QStringLiteral("eventNumber"), s.eventNumber},
        {QStringLiteral("eventNumberText"), s.eventNumberText},
        {QStringLiteral("lowAge"), s.lowAge},
        {QStringLiteral("highAge"), s.highAge},
        {QStringLiteral("swimDate"), dateJson(s.swimDate)},
        {QStringLiteral("seedTime"), s.seedTime},
        {QStringLiteral("seedCourse"), rawValue(s.seedCourse)},
        {QStringLiteral("prelimTime"), s.prelimTime},
        {QStringLiteral("prelimCourse"), rawValue(s.prelimCourse)},
        {QStringLiteral("prelimStatus"), rawValue(s.prelimStatus)},
        {QStringLiteral("swimOffTime"), s.swimOffTime},
        {QStringLiteral("swimOffCourse"), s.swimOffCourse ? QJsonValue(rawValue(*s.swimOffCourse)) : QJsonValue::Null},
        {QStringLiteral("finalsTime"), s.finalsTime},
        {QStringLiteral("finalsCourse"), rawValue(s.finalsCourse)},
        {QStringLiteral("finalsStatus"), rawValue(s.finalsStatus)},
        {QStringLiteral("prelimHeat"), s.prelimHeat},
        {QStringLiteral("prelimLane"), s.prelimLane},
        {QStringLiteral("finalsHeat"), s.finalsHeat},
        {QStringLiteral("finalsLane"), s.finalsLane},
        {QStringLiteral("prelimPlace"), s.prelimPlace},
        {QStringLiteral("finalsPlace"), s.finalsPlace},
        {QStringLiteral("points"), s.points},
        {QStringLiteral("timeClass"), s.timeClass},
        {QStringLiteral("relayLegs"), legs},
        {QStringLiteral("prelimSplits"), doublesJson(s.prelimSplits)},
        {QStringLiteral("finalsSplits"), doublesJson(s.finalsSplits)},
        {QStringLiteral("prelimSplitCount"), s.prelimSplitCount},
        {QStringLiteral("finalsSplitCount"), s.finalsSplitCount},
        {QStringLiteral("g0Series"), series},
        {QStringLiteral("preferredName"), s.preferredName},
        {QStringLiteral("exhibition"), s.exhibition},
        {QStringLiteral("diveBoard"), s.diveBoard ? QJsonValue(*s.diveBoard) : QJsonValue::Null},
    };
}

} // namespace

QJsonObject sdifJson(const SDIFFile& file)
{
    QJsonArray teams;
    // An array, not an object keyed by team code: two teams with the same code both stay, and a
    // team without swims appears with an empty list.
    for (const SDIFTeam& t : file.teams) {
        QJsonArray swims;
        for (const SDIFSwim& s : t.swims)
            swims.append(swimJson(s));
        teams.append(QJsonObject{
            {QStringLiteral("code"), t.code},
            {QStringLiteral("name"), t.name},
            {QStringLiteral("shortName"), t.shortName},
            {QStringLiteral("lsc"), t.lsc},
            {QStringLiteral("swims"), swims},
        });
    }
    // `isResultsFile` is the file's own answer from a call, stored beside the plain fields so that
    // a change in that decision shows in the dump too.
    return {
        {QStringLiteral("fileCode"), file.fileCode},
        {QStringLiteral("software"), file.software},
        {QStringLiteral("meetName"), file.meetName},
        {QStringLiteral("city"), file.city},
        {QStringLiteral("state"), file.state},
        {QStringLiteral("startDate"), dateJson(file.startDate)},
        {QStringLiteral("endDate"), dateJson(file.endDate)},
        {QStringLiteral("course"), rawValue(file.course)},
        {QStringLiteral("isResultsFile"), file.isResultsFile()},
        {QStringLiteral("teams"), teams},
    };
}

} // namespace qvl::tools
