/*
 * Writes a document as LENEX XML into one buffer, from the meet's header through its sessions and
 * events to its clubs. Before any output, lookups over splits and relay members are built and each
 * result of an exported event gets an id, which the rankings inside the events then refer to.
 * Writing the events also records which age group ids each event received. The steps share the
 * converter's members and depend on their order, and elements opened in one step may be closed in
 * another.
 */
#include "formats/dsv/dsv_lenex_conversion.h"

#include "formats/dsv/dsv_format.h"
#include "formats/dsv/dsv_loading.h"
#include "formats/dsv/dsv_lookups.h"
#include "formats/dsv/dsv_reader.h"
#include "formats/dsv/dsv_writer.h"
#include "model/saturating_arithmetic.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace qvl::dsv {

namespace to_lenex {

// The rating and the place are left out, so a swim listed once for each of its ratings keeps one
// key. The leading letter separates it from relay keys with equal numbers.
QString resultKey(const Result& r)
{
    return QStringLiteral("P|") + num(r.clubNumber) + u'|' + r.club + u'|' + num(r.person) + u'|' + num(r.event) +
           u'|' + r.round;
}

QString relayResultKey(const RelayResult& r)
{
    return QStringLiteral("R|") + num(r.clubNumber) + u'|' + r.club + u'|' + num(r.relay) + u'|' + num(r.event) +
           u'|' + r.round;
}

void Converter::index()
{
    // Splits of one swim form a chain through their indexes, so no list is allocated per swim.
    // `splitsOf` holds the first and last index: for splits 0, 3 and 5 it ends as {0, 5}, with
    // nextSplit[0] = 3, nextSplit[3] = 5 and nextSplit[5] = noSplit. Document order is kept.
    nextSplit.assign(w.splits.size(), noSplit);
    for (size_t i = 0; i < w.splits.size(); ++i) {
        const Split& s = w.splits[i];
        const auto chain = splitsOf.find({s.owner, s.event, s.round});
        if (chain == splitsOf.end()) {
            splitsOf.insert({s.owner, s.event, s.round}, {i, i});
        } else {
            nextSplit[chain->second] = i;
            chain->second = i;
        }
    }
    for (size_t i = 0; i < w.relaySplits.size(); ++i)
        relaySplitsOf[w.relaySplits[i].owner].push_back(i);
    for (size_t i = 0; i < w.relayMembers.size(); ++i) {
        const RelayMember& m = w.relayMembers[i];
        membersOfTeam[m.relay].push_back(i);
        // Members without a positive ID are left out, or they would all look like one person.
        if (m.dsvID >= 1)
            membersWithID[m.dsvID].push_back(i);
        // The key has the length of the name, not the name, so a bucket may mix different names
        // and a hit must still be compared.
        membersNamed[{m.birthYear, m.name.size()}].push_back(i);
    }
}

void Converter::numberResults()
{
    // Swims with the same key text share one id. Keys whose club and round
    // hold no '|' are told apart by their parts alone; the others, which may
    // spell the same text from different parts, by the text itself.
    QHash<SwimID, qint64> ids;
    QHash<QString, qint64> spelled;
    // One counter serves both maps and both kinds of result, so ids never collide between swims
    // and relays.
    qint64 next = 1;
    const auto idOf = [&](auto& map, const auto& key) {
        const auto found = map.constFind(key);
        if (found != map.constEnd())
            return *found;
        map.insert(key, next);
        return next++;
    };
    // Club "A|1", person 2, event 3, round "V" and club "A", person 1, event 2, round "3|V" both
    // spell "A|1|2|3|V" and share an id. A plain key has fewer bars than such a text, so the two
    // maps can't hold the same one.
    const auto plain = [](const QString& club, const QString& round) {
        return !club.contains(u'|') && !round.contains(u'|');
    };
    // Ids start at 1; a result that keeps 0 belongs to no exported event and round.
    resultIDs.assign(w.results.size(), 0);
    for (size_t i = 0; i < w.results.size(); ++i) {
        const Result& r = w.results[i];
        if (!keys.contains({r.event, r.round}))
            continue;
        resultIDs[i] = plain(r.club, r.round) ? idOf(ids, SwimID{'P', r.clubNumber, r.club, r.person, r.event, r.round})
                                              : idOf(spelled, resultKey(r));
        // Every line is listed, also those that share an id, since each may carry the place of
        // another rating.
        resultsOf[{r.event, r.round}].push_back(i);
    }
    relayResultIDs.assign(w.relayResults.size(), 0);
    for (size_t i = 0; i < w.relayResults.size(); ++i) {
        const RelayResult& r = w.relayResults[i];
        if (!keys.contains({r.event, r.round}))
            continue;
        relayResultIDs[i] = plain(r.club, r.round)
                                ? idOf(ids, SwimID{'R', r.clubNumber, r.club, r.relay, r.event, r.round})
                                : idOf(spelled, relayResultKey(r));
        relayResultsOf[{r.event, r.round}].push_back(i);
    }
}

// Leaves LENEX, MEETS and MEET open for the sessions and clubs that follow; run() closes them.
void Converter::writeHeader()
{
    out.openElement(QStringLiteral("LENEX"), {{QStringLiteral("version"), "3.0"}});
    out.openElement(QStringLiteral("CONSTRUCTOR"), {{QStringLiteral("name"), orDefault(w.software, QStringLiteral("DSV-Standard"))},
                                                    {QStringLiteral("version"), orDefault(w.softwareVersion, QStringLiteral("1"))}});
    out.emptyElement(QStringLiteral("CONTACT"), {{QStringLiteral("email"), orDefault(w.softwareContact, lenexContactEmail)}});
    out.closeElement(QStringLiteral("CONSTRUCTOR"));
    out.openElement(QStringLiteral("MEETS"));
    out.openElement(QStringLiteral("MEET"),
                    {{QStringLiteral("name"), orDefault(w.meetName, QStringLiteral("Wettkampf"))},
                     {QStringLiteral("city"), orDefault(w.meetCity, QStringLiteral("-"))},
                     {QStringLiteral("nation"), orDefault(w.venue.country.toUpper(), QStringLiteral("GER"))},
                     {QStringLiteral("course"), course},
                     {QStringLiteral("deadline"), w.deadline ? lenexDate(w.deadline) : QString()},
                     {QStringLiteral("hostclub"), w.hostName},
                     {QStringLiteral("organizer"), w.organizer}});
    out.emptyElement(QStringLiteral("AGEDATE"), {{QStringLiteral("type"), "YEAR"}, {QStringLiteral("value"), num(year) + QStringLiteral("-12-31")}});
}

void Converter::writeSessions()
{
    // Sorted as a copy, leaving the document's own order alone. The sort is stable, so sessions of
    // equal number stay in document order.
    std::vector<Session> sessions = w.sessions;
    std::stable_sort(sessions.begin(), sessions.end(),
                     [](const Session& a, const Session& b) { return a.number < b.number; });
    // Events need a session to be written in, so a list without any gets session 1, dated by the
    // deadline or else today.
    if (sessions.empty()) {
        Session s;
        s.number = 1;
        s.date = w.deadline ? w.deadline : std::optional<QDate>(today);
        sessions.push_back(s);
    }
    QSet<qint64> numbers;
    for (const Session& s : sessions)
        numbers.insert(s.number);
    out.openElement(QStringLiteral("SESSIONS"));
    // Counts through the whole meet and doesn't restart with a session.
    qint64 order = 0;
    for (size_t i = 0; i < sessions.size(); ++i) {
        const Session& s = sessions[i];
        std::vector<const Event*> events;
        for (const Event& e : exported) {
            // Events naming a session that doesn't exist go to the first one in number order: with
            // sessions 1 and 2, an event of session 5 is written in session 1.
            if (e.session == s.number || (i == 0 && !numbers.contains(e.session)))
                events.push_back(&e);
        }
        if (events.empty())
            continue;
        const std::optional<QDate> date = s.date ? s.date : (w.deadline ? w.deadline : std::optional<QDate>(today));
        // A relative start is no time of day, so the daytime is passed as an empty text.
        out.openElement(QStringLiteral("SESSION"), {{QStringLiteral("number"), num(s.number)},
                                                    {QStringLiteral("date"), lenexDate(date)},
                                                    {QStringLiteral("daytime"), s.relative ? QString() : s.start}});
        out.openElement(QStringLiteral("EVENTS"));
        for (const Event* e : events)
            writeEvent(*e, ++order);
        out.closeElement(QStringLiteral("EVENTS"));
        out.closeElement(QStringLiteral("SESSION"));
    }
    out.closeElement(QStringLiteral("SESSIONS"));
}

void Converter::writeEvent(const Event& e, qint64 order)
{
    const qint64 eventID = lenexEventID(e.number, e.round);
    QString previous;
    // The link is set when the qualifying event is exported as well; otherwise it would name an
    // event absent from the output.
    if (e.qualifyingNumber >= 1 && keys.contains({e.qualifyingNumber, e.qualifyingRound}))
        previous = num(lenexEventID(e.qualifyingNumber, e.qualifyingRound));
    out.openElement(QStringLiteral("EVENT"), {{QStringLiteral("eventid"), num(eventID)},
                                              {QStringLiteral("number"), num(e.number)},
                                              {QStringLiteral("gender"), lenexGender(e.gender)},
                                              {QStringLiteral("round"), lenexRound(e.round)},
                                              {QStringLiteral("order"), num(order)},
                                              {QStringLiteral("preveventid"), previous}});
    // A swimmer count below one is written as 1.
    Attributes style{{QStringLiteral("distance"), num(e.distance)},
                     {QStringLiteral("relaycount"), num(std::max<qint64>(e.swimmers, 1))},
                     {QStringLiteral("stroke"), lenexStroke(e.stroke)}};
    if (isTechniqueEvent(e)) {
        style.push_back({QStringLiteral("technique"), lenexTechnique(e.exercise)});
        style.push_back({QStringLiteral("code"), e.exercise.toUpper()});
        style.push_back({QStringLiteral("name"), techniqueEventLabel(e)});
    }
    out.emptyElement(QStringLiteral("SWIMSTYLE"), style);
    out.openElement(QStringLiteral("AGEGROUPS"));
    std::vector<const Ranking*> groups;
    for (const Ranking& k : rankings) {
        if (k.event == e.number && k.round == e.round)
            groups.push_back(&k);
    }
    // Without ratings for this round, those of the event's other rounds stand in, the first of
    // each id, so that no age group is written twice.
    if (groups.empty()) {
        QSet<qint64> ids;
        for (const Ranking& k : rankings) {
            if (k.event == e.number && !ids.contains(k.id)) {
                ids.insert(k.id);
                groups.push_back(&k);
            }
        }
    }
    // An event without any rating gets one group open at both ends. Its id is the event's with a 0
    // appended, so event id 12 gives "120"; it isn't recorded in `groupIDsOf`.
    if (groups.empty()) {
        out.emptyElement(QStringLiteral("AGEGROUP"),
                         {{QStringLiteral("agegroupid"), num(eventID) + u'0'}, {QStringLiteral("agemin"), "-1"}, {QStringLiteral("agemax"), "-1"}});
    }
    // The event is exported, so each of its results has an id.
    static const std::vector<size_t> none;
    const auto results = resultsOf.constFind({e.number, e.round});
    const auto relayResults = relayResultsOf.constFind({e.number, e.round});
    const std::vector<size_t>& own = results == resultsOf.constEnd() ? none : *results;
    const std::vector<size_t>& ownRelays = relayResults == relayResultsOf.constEnd() ? none : *relayResults;
    std::vector<std::pair<qint64, qint64>> places;
    // Refers into the hash, so nothing may be inserted there while the groups are being written.
    QSet<qint64>& written = groupIDsOf[{e.number, e.round}];
    // A masters relay ranked in its class of summed ages as well as in an
    // open rating is a relay of that class (as its result says), so it is
    // placed in its class alone.
    QSet<qint64> classedRelays;
    // A pass of its own, because an open rating may come before the class in `groups` and must
    // already know which relays to leave out.
    for (const Ranking* g : groups) {
        if (e.swimmers < 2 || !ageRange(g->classType, g->minimum, g->maximum, year).total)
            continue;
        for (size_t i : ownRelays) {
            if (w.relayResults[i].ranking == g->id)
                classedRelays.insert(w.relayResults[i].relay);
        }
    }
    for (const Ranking* g : groups) {
        written.insert(g->id);
        const AgeRange range = ageRange(g->classType, g->minimum, g->maximum, year);
        // The vector is shared by all groups to reuse its memory, so it must be emptied for each.
        places.clear();
        if (e.swimmers < 2) {
            for (size_t i : own) {
                const Result& r = w.results[i];
                // Results without a place of at least 1 are left out of the ranking.
                if (r.ranking == g->id && r.place >= 1)
                    places.emplace_back(r.place, resultIDs[i]);
            }
        } else {
            for (size_t i : ownRelays) {
                const RelayResult& r = w.relayResults[i];
                if (r.ranking == g->id && r.place >= 1 && (range.total || !classedRelays.contains(r.relay)))
                    places.emplace_back(r.place, relayResultIDs[i]);
            }
        }
        // Pairs compare by place, then by id, which gives tied swims a fixed order. Places 1, 1
        // and 3 are written with the orders 1, 2 and 3.
        std::stable_sort(places.begin(), places.end());
        out.begin("AGEGROUP");
        out.attribute("agegroupid", g->id);
        out.attribute("agemin", range.agemin);
        out.attribute("agemax", range.agemax);
        out.attribute("name", g->name);
        if (range.total)
            out.attribute("calculate", "TOTAL");
        // A group nobody is placed in ends as an empty element, without RANKINGS.
        if (places.empty()) {
            out.end();
            continue;
        }
        out.open();
        out.begin("RANKINGS");
        out.open();
        qint64 position = 0;
        for (const auto& [place, id] : places) {
            out.begin("RANKING");
            out.attribute("order", ++position);
            out.attribute("place", place);
            out.attribute("resultid", id);
            out.end();
        }
        out.close("RANKINGS");
        out.close("AGEGROUP");
    }
    out.closeElement(QStringLiteral("AGEGROUPS"));
    out.closeElement(QStringLiteral("EVENT"));
}

// Meant to run once per converter: index() and numberResults() append to their lookups, so a
// second run would enter everything twice.
QByteArray Converter::run()
{
    // An estimate to avoid regrowing the buffer, not a limit: 1,000 results and 5,000 splits
    // reserve 4,096 + 240,000 + 300,000 bytes.
    out.buffer().reserve(qsizetype(4096 + 240 * (w.results.size() + w.relayResults.size() + w.starts.size()) +
                                 60 * (w.splits.size() + w.relaySplits.size())));
    index();
    // Must come before writeSessions(), whose rankings read the ids and the results listed per
    // event.
    numberResults();
    writeHeader();
    writeSessions();
    group();
    writeClubs();
    // Closes what writeHeader() left open, innermost first.
    out.closeElement(QStringLiteral("MEET"));
    out.closeElement(QStringLiteral("MEETS"));
    out.closeElement(QStringLiteral("LENEX"));
    return out.buffer().take();
}

} // namespace to_lenex

// --- The conversion ---------------------------------------------------------

QString writeLENEX(const Document& document, const ClubCodeProvider& clubCode, bool includeTechniqueEvents,
                   const QDate& today)
{
    // The converter is a temporary that lives until its UTF-8 bytes have been turned into the
    // returned string.
    return QString::fromUtf8(to_lenex::Converter(document, clubCode, includeTechniqueEvents, today).run());
}

} // namespace qvl::dsv
