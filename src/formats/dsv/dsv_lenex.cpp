#include "formats/dsv/dsv_lenex.h"

#include "formats/dsv/dsv_format.h"
#include "formats/dsv/dsv_loading.h"
#include "formats/dsv/dsv_lookups.h"
#include "formats/dsv/dsv_reader.h"
#include "formats/dsv/dsv_writer.h"
#include "model/saturating_arithmetic.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <set>

namespace qvl::dsv {

namespace {

using Attributes = LenexTextWriter::Attributes;

void appendIndent(Utf8Buffer& out, int depth)
{
    for (int i = 0; i < depth; ++i)
        out += "  ";
}

// Escapes markup characters and drops control characters, U+FFFE and U+FFFF,
// writing UTF-8 as QString::toUtf8 would for the escaped text: a surrogate
// without its partner (also one that met its partner only once the dropped
// characters between them were gone) becomes '?'.
void appendEscaped(Utf8Buffer& out, QStringView text)
{
    char16_t high = 0;
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c < 0x20 || c == 0xFFFE || c == 0xFFFF)
            continue;
        if (high) {
            if (QChar::isLowSurrogate(c)) {
                const char32_t u = QChar::surrogateToUcs4(high, c);
                high = 0;
                out += char(0xF0 | (u >> 18));
                out += char(0x80 | ((u >> 12) & 0x3F));
                out += char(0x80 | ((u >> 6) & 0x3F));
                out += char(0x80 | (u & 0x3F));
                continue;
            }
            out += '?';
            high = 0;
        }
        switch (c) {
        case u'&': out += "&amp;"; break;
        case u'<': out += "&lt;"; break;
        case u'>': out += "&gt;"; break;
        case u'"': out += "&quot;"; break;
        case u'\'': out += "&apos;"; break;
        default:
            if (c < 0x80) {
                out += char(c);
            } else if (c < 0x800) {
                out += char(0xC0 | (c >> 6));
                out += char(0x80 | (c & 0x3F));
            } else if (QChar::isHighSurrogate(c)) {
                high = c;
            } else if (QChar::isLowSurrogate(c)) {
                out += '?';
            } else {
                out += char(0xE0 | (c >> 12));
                out += char(0x80 | ((c >> 6) & 0x3F));
                out += char(0x80 | (c & 0x3F));
            }
        }
    }
    if (high)
        out += '?';
}

void appendNumber(Utf8Buffer& out, qint64 n)
{
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, n);
    out.append(digits, end - digits);
}

// At least `width` digits, zeros in front; a sign before them.
void appendPadded(Utf8Buffer& out, qint64 n, int width)
{
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, n);
    const char* first = digits;
    if (n < 0) {
        out += '-';
        ++first;
    }
    for (qsizetype i = end - first; i < width; ++i)
        out += '0';
    out.append(first, end - first);
}

bool hasLenexTime(std::optional<double> seconds)
{
    return seconds && std::isfinite(*seconds) && *seconds > 0 && *seconds <= maxTimeSeconds;
}

void appendLenexTime(Utf8Buffer& out, std::optional<double> seconds)
{
    if (!hasLenexTime(seconds)) {
        out += "NT";
        return;
    }
    const qint64 h = qint64(std::floor(*seconds * 100 + 0.5));
    appendPadded(out, h / 360000, 2);
    out += ':';
    appendPadded(out, (h / 6000) % 60, 2);
    out += ':';
    appendPadded(out, (h / 100) % 60, 2);
    out += '.';
    appendPadded(out, h % 100, 2);
}

void appendAttributes(LenexTextWriter& out, const LenexTextWriter::Attributes& pairs)
{
    for (const auto& [name, value] : pairs)
        out.attribute(name.toLatin1().constData(), value);
}


QString num(qint64 n) { return QString::number(n); }
QString orDefault(const QString& text, const QString& fallback) { return text.isEmpty() ? fallback : text; }

QString padded(qint64 n, int width)
{
    const QString digits = QString::number(n < 0 ? -n : n).rightJustified(width, u'0');
    return n < 0 ? u'-' + digits : digits;
}

bool isWholeStroke(const QString& stroke)
{
    const QString s = stroke.toUpper();
    return s == u"F" || s == u"R" || s == u"B" || s == u"S" || s == u"L";
}

bool isTechniqueCode(const QString& exercise)
{
    static const QStringList codes{"BE", "AR", "ST", "WE", "GB", "KB", "KR"};
    return codes.contains(exercise.toUpper());
}

bool isExportedWholeStroke(const Event& e)
{
    return e.exercise.toUpper() == u"GL" && isWholeStroke(e.stroke) && e.distance >= 1;
}

QString eventKey(qint64 number, const QString& round) { return num(number) + u'|' + round; }

// A whole number with an optional sign, as age-class bounds are written.
std::optional<qint64> wholeNumber(const QString& text)
{
    const QString t = trimBlanks(text);
    if (t.isEmpty())
        return std::nullopt;
    const qsizetype i = (t[0] == u'+' || t[0] == u'-') ? 1 : 0;
    if (i == t.size())
        return std::nullopt;
    for (qsizetype j = i; j < t.size(); ++j) {
        if (t[j] < u'0' || t[j] > u'9')
            return std::nullopt;
    }
    // More than nine digits read as 0, as whole numbers in lists do.
    return parseInt(t);
}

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

QString comment(const QString& reason, const QString& note)
{
    QStringList parts;
    if (reason == u"ZU")
        parts.append(reason);
    if (!note.isEmpty())
        parts.append(note);
    return parts.join(u' ');
}

// Points into the converter's document, which stays unchanged while writing.
struct BridgeAthlete {
    qint64 id = 0;
    Person person;
    std::vector<const Start*> entries;
    std::vector<const Result*> results;
};

struct BridgeRelay {
    RelayTeam team;
    QString gender = QStringLiteral("X");
    std::vector<RelayStart> starts;
    std::vector<const RelayResult*> results;
};

struct ClubGroup {
    Club club;
    std::vector<BridgeAthlete> athletes;
    std::vector<BridgeRelay> relays;
};

// An event by number and round as written.
using EventKey = std::pair<qint64, QString>;

// The splits of one swim: swimmer, event and round.
struct SwimKey {
    qint64 owner = 0;
    qint64 event = 0;
    QString round;
    bool operator==(const SwimKey&) const = default;
    friend size_t qHash(const SwimKey& k, size_t seed = 0) { return qHashMulti(seed, k.owner, k.event, k.round); }
};

inline constexpr size_t noSplit = std::numeric_limits<size_t>::max();

// A leg of a relay swim: team, event, round and position.
struct LegKey {
    qint64 team = 0;
    qint64 event = 0;
    QString round;
    qint64 position = 0;
    bool operator==(const LegKey&) const = default;
    friend size_t qHash(const LegKey& k, size_t seed = 0)
    {
        return qHashMulti(seed, k.team, k.event, k.round, k.position);
    }
};

// A person of a club: id, club number and club name.
struct ClubPersonKey {
    qint64 id = 0;
    qint64 clubNumber = 0;
    QString club;
    bool operator==(const ClubPersonKey&) const = default;
    friend size_t qHash(const ClubPersonKey& k, size_t seed = 0) { return qHashMulti(seed, k.id, k.clubNumber, k.club); }
};

// Names equal ignoring case have the same length: candidates for a name and
// birth year are found by these two, then compared.
using NameBucket = std::pair<qint64, qsizetype>;

// The union of two ascending runs of indexes, ascending.
std::vector<size_t> mergedRuns(const std::vector<size_t>* a, const std::vector<size_t>* b)
{
    std::vector<size_t> merged;
    if (a && b)
        std::set_union(a->begin(), a->end(), b->begin(), b->end(), std::back_inserter(merged));
    else if (a)
        merged = *a;
    else if (b)
        merged = *b;
    return merged;
}

class Converter {
public:
    // Made-up DSV IDs are dropped and re-swims folded into a copy of its own.
    Converter(Document document, const ClubCodeProvider& clubCode, bool technique, const QDate& today)
        : owned(withoutMadeUpIDs(foldReswims(std::move(document)))), w(owned), rankings(owned.rankings),
          clubCode(clubCode), today(today)
    {
        setUp(technique);
    }
    // For a document with neither re-swims nor made-up DSV IDs, read in
    // place; only its rankings are given anew.
    Converter(const Document& document, std::vector<Ranking> prepared, const ClubCodeProvider& clubCode,
              const QDate& today)
        : w(document), rankings(std::move(prepared)), clubCode(clubCode), today(today)
    {
        setUp(false);
    }

    QByteArray run();

private:
    void setUp(bool technique)
    {
        year = ageYear(w, today);
        course = w.poolLength == u"50" ? QStringLiteral("LCM") : QStringLiteral("SCM");
        exported = lenexEvents(w, technique);
        for (const Event& e : exported) {
            keys.insert({e.number, e.round});
            if (!exportedFirst.contains(e.number) ||
                roundOrder(e.round.toUpper()) < roundOrder(exportedFirst.value(e.number).toUpper()))
                exportedFirst.insert(e.number, e.round);
        }
        for (size_t i = 0; i < w.events.size(); ++i) {
            const Event& e = w.events[i];
            const auto found = firstOfNumber.constFind(e.number);
            if (found == firstOfNumber.constEnd() ||
                roundOrder(e.round.toUpper()) < roundOrder(w.events[*found].round.toUpper()))
                firstOfNumber.insert(e.number, i);
            if (!byNumberRound.contains({e.number, e.round}))
                byNumberRound.insert({e.number, e.round}, i);
        }
    }

    Document owned;
    const Document& w;
    std::vector<Ranking> rankings;
    const ClubCodeProvider& clubCode;
    QDate today;
    qint64 year = 0;
    QString course;
    std::vector<Event> exported;
    QSet<EventKey> keys;
    QHash<qint64, QString> exportedFirst;   // event number -> first round among exported events
    QHash<qint64, size_t> firstOfNumber;    // event number -> first-round event of w
    QHash<EventKey, size_t> byNumberRound;  // first event of w with that number and round
    std::vector<qint64> resultIDs;          // of each result of w; 0 for results not exported
    std::vector<qint64> relayResultIDs;     // of each relay result of w; 0 for those not exported
    QHash<EventKey, std::vector<size_t>> resultsOf;       // exported event -> its results, in list order
    QHash<EventKey, std::vector<size_t>> relayResultsOf;  // exported event -> its relay results
    std::vector<ClubGroup> clubs;
    QHash<qint64, size_t> clubOfNumber;       // first club with that number
    QHash<QString, size_t> clubOfName;        // first club with that name
    QHash<QString, size_t> unnumberedClubOf;  // first club with that name and number 0
    QHash<LegKey, qint64> memberAthletes;
    QHash<QPair<size_t, qint64>, size_t> athleteAt;  // (club, athlete id) -> place in the club's list
    QHash<QPair<size_t, qint64>, size_t> relayAt;    // (club, team id) -> place in the club's list
    // The splits of each swim as a chain through the list, in list order:
    // the first and last of each swim, and after each split the next one.
    QHash<SwimKey, std::pair<size_t, size_t>> splitsOf;
    std::vector<size_t> nextSplit;
    QHash<qint64, std::vector<size_t>> relaySplitsOf;  // team -> its splits
    QHash<qint64, std::vector<size_t>> membersOfTeam;  // team -> its swimmers
    QHash<qint64, std::vector<size_t>> membersWithID;  // DSV ID -> relay swimmers with it
    QHash<NameBucket, std::vector<size_t>> membersNamed;
    LenexTextWriter out;

    const Event* firstRound(qint64 number) const
    {
        const auto i = firstOfNumber.constFind(number);
        return i == firstOfNumber.constEnd() ? nullptr : &w.events[*i];
    }
    const Event* eventOf(qint64 number, const QString& round) const
    {
        const auto i = byNumberRound.constFind({number, round});
        return i == byNumberRound.constEnd() ? nullptr : &w.events[*i];
    }
    qint64 resultID(const Result& r) const { return resultIDs[size_t(&r - w.results.data())]; }
    qint64 relayResultID(const RelayResult& r) const { return relayResultIDs[size_t(&r - w.relayResults.data())]; }

    void index();
    void numberResults();
    void writeHeader();
    void writeSessions();
    void writeEvent(const Event& e, qint64 order);
    void group();
    size_t clubIndex(const QString& name, qint64 number);
    BridgeAthlete& athlete(size_t club, qint64 id, const Person& person);
    BridgeRelay& relay(size_t club, const RelayTeam& team);
    void writeClubs();
    void writeAthlete(const BridgeAthlete& a);
    void writeRelay(const BridgeRelay& b);
    void writeEntry(qint64 event, std::optional<double> time, const std::vector<std::pair<qint64, qint64>>& positions);
    void writeSplits(const std::vector<Split>& splits);
    void beginResult(qint64 id, qint64 event, const QString& round, std::optional<double> time, const QString& reason,
                     const QString& note);
};

void Converter::index()
{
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
        if (m.dsvID >= 1)
            membersWithID[m.dsvID].push_back(i);
        membersNamed[{m.birthYear, m.name.size()}].push_back(i);
    }
}

// A swim as numbered in the LENEX text: kind, club, swimmer or team, event and round.
struct SwimID {
    char kind = 'P';
    qint64 clubNumber = 0;
    QString club;
    qint64 owner = 0;
    qint64 event = 0;
    QString round;
    bool operator==(const SwimID&) const = default;
    friend size_t qHash(const SwimID& k, size_t seed = 0)
    {
        return qHashMulti(seed, k.kind, k.clubNumber, k.club, k.owner, k.event, k.round);
    }
};

void Converter::numberResults()
{
    // Swims with the same key text share one id. Keys whose club and round
    // hold no '|' are told apart by their parts alone; the others, which may
    // spell the same text from different parts, by the text itself.
    QHash<SwimID, qint64> ids;
    QHash<QString, qint64> spelled;
    qint64 next = 1;
    const auto idOf = [&](auto& map, const auto& key) {
        const auto found = map.constFind(key);
        if (found != map.constEnd())
            return *found;
        map.insert(key, next);
        return next++;
    };
    const auto plain = [](const QString& club, const QString& round) {
        return !club.contains(u'|') && !round.contains(u'|');
    };
    resultIDs.assign(w.results.size(), 0);
    for (size_t i = 0; i < w.results.size(); ++i) {
        const Result& r = w.results[i];
        if (!keys.contains({r.event, r.round}))
            continue;
        resultIDs[i] = plain(r.club, r.round) ? idOf(ids, SwimID{'P', r.clubNumber, r.club, r.person, r.event, r.round})
                                              : idOf(spelled, resultKey(r));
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
    std::vector<Session> sessions = w.sessions;
    std::stable_sort(sessions.begin(), sessions.end(),
                     [](const Session& a, const Session& b) { return a.number < b.number; });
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
    qint64 order = 0;
    for (size_t i = 0; i < sessions.size(); ++i) {
        const Session& s = sessions[i];
        std::vector<const Event*> events;
        for (const Event& e : exported) {
            if (e.session == s.number || (i == 0 && !numbers.contains(e.session)))
                events.push_back(&e);
        }
        if (events.empty())
            continue;
        const std::optional<QDate> date = s.date ? s.date : (w.deadline ? w.deadline : std::optional<QDate>(today));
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
    if (e.qualifyingNumber >= 1 && keys.contains({e.qualifyingNumber, e.qualifyingRound}))
        previous = num(lenexEventID(e.qualifyingNumber, e.qualifyingRound));
    out.openElement(QStringLiteral("EVENT"), {{QStringLiteral("eventid"), num(eventID)},
                                              {QStringLiteral("number"), num(e.number)},
                                              {QStringLiteral("gender"), lenexGender(e.gender)},
                                              {QStringLiteral("round"), lenexRound(e.round)},
                                              {QStringLiteral("order"), num(order)},
                                              {QStringLiteral("preveventid"), previous}});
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
    if (groups.empty()) {
        QSet<qint64> ids;
        for (const Ranking& k : rankings) {
            if (k.event == e.number && !ids.contains(k.id)) {
                ids.insert(k.id);
                groups.push_back(&k);
            }
        }
    }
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
    for (const Ranking* g : groups) {
        const AgeRange range = ageRange(g->classType, g->minimum, g->maximum, year);
        places.clear();
        if (e.swimmers < 2) {
            for (size_t i : own) {
                const Result& r = w.results[i];
                if (r.ranking == g->id && r.place >= 1)
                    places.emplace_back(r.place, resultIDs[i]);
            }
        } else {
            for (size_t i : ownRelays) {
                const RelayResult& r = w.relayResults[i];
                if (r.ranking == g->id && r.place >= 1)
                    places.emplace_back(r.place, relayResultIDs[i]);
            }
        }
        std::stable_sort(places.begin(), places.end());
        out.begin("AGEGROUP");
        out.attribute("agegroupid", g->id);
        out.attribute("agemin", range.agemin);
        out.attribute("agemax", range.agemax);
        out.attribute("name", g->name);
        if (range.total)
            out.attribute("calculate", "TOTAL");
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

size_t Converter::clubIndex(const QString& name, qint64 number)
{
    if (w.clubs.size() == 1)
        return 0;
    // The first club with the number, or else (for number 0 any, for others
    // one without a number) the first with the name.
    std::optional<size_t> found;
    if (number >= 1) {
        if (const auto i = clubOfNumber.constFind(number); i != clubOfNumber.constEnd())
            found = *i;
    }
    if (!name.isEmpty()) {
        const QHash<QString, size_t>& byName = number == 0 ? clubOfName : unnumberedClubOf;
        if (const auto i = byName.constFind(name); i != byName.constEnd())
            found = found ? std::min(*found, *i) : *i;
    }
    if (found)
        return *found;
    ClubGroup added;
    added.club.name = name;
    added.club.number = number;
    clubs.push_back(std::move(added));
    const size_t at = clubs.size() - 1;
    if (!clubOfNumber.contains(number))
        clubOfNumber.insert(number, at);
    if (!clubOfName.contains(name))
        clubOfName.insert(name, at);
    if (number == 0 && !unnumberedClubOf.contains(name))
        unnumberedClubOf.insert(name, at);
    return at;
}

BridgeAthlete& Converter::athlete(size_t club, qint64 id, const Person& person)
{
    std::vector<BridgeAthlete>& list = clubs[club].athletes;
    const auto found = athleteAt.constFind({club, id});
    if (found != athleteAt.constEnd())
        return list[*found];
    athleteAt.insert({club, id}, list.size());
    list.push_back(BridgeAthlete{id, person, {}, {}});
    return list.back();
}

BridgeRelay& Converter::relay(size_t club, const RelayTeam& team)
{
    std::vector<BridgeRelay>& list = clubs[club].relays;
    const auto found = relayAt.constFind({club, team.id});
    if (found != relayAt.constEnd())
        return list[*found];
    relayAt.insert({club, team.id}, list.size());
    BridgeRelay b;
    b.team = team;
    list.push_back(std::move(b));
    return list.back();
}

void Converter::group()
{
    for (const Club& c : w.clubs) {
        clubs.push_back(ClubGroup{c, {}, {}});
        const size_t at = clubs.size() - 1;
        if (!clubOfNumber.contains(c.number))
            clubOfNumber.insert(c.number, at);
        if (!clubOfName.contains(c.name))
            clubOfName.insert(c.name, at);
        if (c.number == 0 && !unnumberedClubOf.contains(c.name))
            unnumberedClubOf.insert(c.name, at);
    }
    QHash<qint64, size_t> personAt;
    QHash<ClubPersonKey, size_t> personOfResult;
    for (size_t i = 0; i < w.persons.size(); ++i) {
        const Person& p = w.persons[i];
        if (!personAt.contains(p.id))
            personAt.insert(p.id, i);
        const ClubPersonKey key{p.id, p.clubNumber, p.club};
        if (!personOfResult.contains(key))
            personOfResult.insert(key, i);
        athlete(clubIndex(p.club, p.clubNumber), p.id, p);
    }
    for (const Start& s : w.starts) {
        const auto at = personAt.constFind(s.person);
        if (at == personAt.constEnd())
            continue;
        const Person& p = w.persons[*at];
        athlete(clubIndex(p.club, p.clubNumber), p.id, p).entries.push_back(&s);
    }
    for (size_t i = 0; i < w.results.size(); ++i) {
        if (resultIDs[i] == 0)
            continue;
        const Result& r = w.results[i];
        const size_t club = clubIndex(r.club, r.clubNumber);
        const Person* known = nullptr;
        Person p;
        if (const auto own = personOfResult.constFind({r.person, r.clubNumber, r.club}); own != personOfResult.constEnd()) {
            known = &w.persons[*own];
        } else if (const auto any = personAt.constFind(r.person); any != personAt.constEnd()) {
            known = &w.persons[*any];
        } else {
            p.id = r.person;
            p.name = r.name;
            p.dsvID = r.dsvID;
            p.gender = r.gender;
            p.birthYear = r.birthYear;
            p.ageClass = r.ageClass;
            p.nations = r.nations;
            p.club = r.club;
            p.clubNumber = r.clubNumber;
        }
        athlete(club, r.person, known ? *known : p).results.push_back(&r);
    }
    QHash<qint64, size_t> teamAt;
    for (size_t i = 0; i < w.relayTeams.size(); ++i) {
        const RelayTeam& t = w.relayTeams[i];
        if (!teamAt.contains(t.id))
            teamAt.insert(t.id, i);
        relay(clubIndex(t.club, t.clubNumber), t);
    }
    for (const RelayStart& s : w.relayStarts) {
        const auto at = teamAt.constFind(s.relay);
        if (at == teamAt.constEnd())
            continue;
        const RelayTeam& t = w.relayTeams[*at];
        BridgeRelay& b = relay(clubIndex(t.club, t.clubNumber), t);
        b.starts.push_back(s);
        if (const Event* e = firstRound(s.event))
            b.gender = lenexGender(e->gender);
    }
    for (size_t i = 0; i < w.relayResults.size(); ++i) {
        if (relayResultIDs[i] == 0)
            continue;
        const RelayResult& q = w.relayResults[i];
        const size_t club = clubIndex(q.club, q.clubNumber);
        RelayTeam t;
        if (const auto at = teamAt.constFind(q.relay); at != teamAt.constEnd()) {
            t = w.relayTeams[*at];
        } else {
            t.teamNumber = q.teamNumber;
            t.id = q.relay;
            t.classType = QStringLiteral("JG");
            t.minimum = QStringLiteral("0");
            t.maximum = QStringLiteral("9999");
            t.club = q.club;
            t.clubNumber = q.clubNumber;
        }
        BridgeRelay& b = relay(club, t);
        b.results.push_back(&q);
        if (const Event* e = eventOf(q.event, q.round))
            b.gender = lenexGender(e->gender);
    }

    // Relay swimmers described only in the relay lines become athletes with
    // ids no athlete of any club uses, results of unlisted persons included.
    QSet<qint64> used;
    qint64 largest = 0;
    bool any = false;
    for (const ClubGroup& g : clubs) {
        for (const BridgeAthlete& a : g.athletes) {
            used.insert(a.id);
            largest = any ? std::max(largest, a.id) : a.id;
            any = true;
        }
    }
    qint64 next = any ? saturatingAdd(largest, 1) : 1;
    QHash<QPair<qint64, qint64>, std::vector<size_t>> membersOf;
    for (size_t i = 0; i < w.relayMembers.size(); ++i)
        membersOf[{w.relayMembers[i].relay, w.relayMembers[i].event}].push_back(i);
    for (size_t c = 0; c < clubs.size(); ++c) {
        // The club's athletes by DSV ID and by birth year and name length;
        // kept up to date as swimmers are added.
        QHash<qint64, size_t> withID;
        QHash<NameBucket, std::vector<size_t>> named;
        size_t indexed = 0;
        for (size_t bi = 0; bi < clubs[c].relays.size(); ++bi) {
            const BridgeRelay& b = clubs[c].relays[bi];
            for (const RelayResult* q : b.results) {
                for (size_t mi : membersOf.value({b.team.id, q->event})) {
                    const RelayMember& m = w.relayMembers[mi];
                    if ((!m.round.isEmpty() && m.round != q->round) || m.person != 0)
                        continue;
                    const std::vector<BridgeAthlete>& athletes = clubs[c].athletes;
                    for (; indexed < athletes.size(); ++indexed) {
                        const Person& p = athletes[indexed].person;
                        if (!withID.contains(p.dsvID))
                            withID.insert(p.dsvID, indexed);
                        named[{p.birthYear, p.name.size()}].push_back(indexed);
                    }
                    // The first athlete with the swimmer's DSV ID or name and birth year.
                    std::optional<size_t> first;
                    if (m.dsvID >= 1) {
                        if (const auto i = withID.constFind(m.dsvID); i != withID.constEnd())
                            first = *i;
                    }
                    if (const auto bucket = named.constFind({m.birthYear, m.name.size()}); bucket != named.constEnd()) {
                        for (size_t i : *bucket) {
                            if (first && i >= *first)
                                break;
                            if (athletes[i].person.name.compare(m.name, Qt::CaseInsensitive) == 0) {
                                first = i;
                                break;
                            }
                        }
                    }
                    std::optional<qint64> found;
                    if (first)
                        found = athletes[*first].id;
                    if (!found) {
                        while (used.contains(next) && next < std::numeric_limits<qint64>::max())
                            ++next;
                        used.insert(next);
                        Person p;
                        p.id = next;
                        p.name = m.name;
                        p.dsvID = m.dsvID;
                        p.gender = m.gender;
                        p.birthYear = m.birthYear;
                        p.ageClass = m.ageClass;
                        p.nations = m.nations;
                        p.club = clubs[c].club.name;
                        p.clubNumber = clubs[c].club.number;
                        athlete(c, next, p);
                        found = next;
                    }
                    memberAthletes.insert({b.team.id, q->event, q->round, m.position}, *found);
                }
            }
        }
    }
}

void Converter::writeEntry(qint64 event, std::optional<double> time,
                           const std::vector<std::pair<qint64, qint64>>& positions)
{
    const bool timed = hasLenexTime(time);
    out.begin("ENTRY");
    out.attribute("eventid", lenexEventID(event, exportedFirst.value(event)));
    Utf8Buffer& data = out.buffer();
    data += " entrytime=\"";
    appendLenexTime(data, time);
    data += '"';
    if (timed)
        out.attribute("entrycourse", course);
    if (positions.empty()) {
        out.end();
        return;
    }
    out.open();
    out.begin("RELAYPOSITIONS");
    out.open();
    for (const auto& [athleteID, position] : positions) {
        out.begin("RELAYPOSITION");
        out.attribute("athleteid", athleteID);
        out.attribute("number", position);
        out.end();
    }
    out.close("RELAYPOSITIONS");
    out.close("ENTRY");
}

void Converter::beginResult(qint64 id, qint64 event, const QString& round, std::optional<double> time,
                            const QString& reason, const QString& note)
{
    out.begin("RESULT");
    out.attribute("resultid", id);
    out.attribute("eventid", lenexEventID(event, round));
    Utf8Buffer& data = out.buffer();
    data += " swimtime=\"";
    appendLenexTime(data, time);
    data += '"';
    out.attribute("status", lenexStatus(reason));
    if (reason == u"ZU" || !note.isEmpty())
        out.attribute("comment", comment(reason, note));
}

void Converter::writeSplits(const std::vector<Split>& splits)
{
    out.begin("SPLITS");
    out.open();
    for (const Split& s : splits) {
        out.begin("SPLIT");
        out.attribute("distance", s.distance);
        Utf8Buffer& data = out.buffer();
        data += " swimtime=\"";
        appendLenexTime(data, s.time);
        data += "\"/>\n";
    }
    out.close("SPLITS");
}

void Converter::writeAthlete(const BridgeAthlete& a)
{
    const Person& p = a.person;
    std::vector<qint64> eventNumbers;
    for (const Result* r : a.results)
        eventNumbers.push_back(r->event);
    for (const Start* s : a.entries)
        eventNumbers.push_back(s->event);
    // Relay swimmers with the athlete's DSV ID or name and birth year, in list order.
    const auto withID = p.dsvID >= 1 ? membersWithID.constFind(p.dsvID) : membersWithID.constEnd();
    const auto named = membersNamed.constFind({p.birthYear, p.name.size()});
    for (size_t i : mergedRuns(withID == membersWithID.constEnd() ? nullptr : &*withID,
                               named == membersNamed.constEnd() ? nullptr : &*named)) {
        const RelayMember& m = w.relayMembers[i];
        if ((p.dsvID >= 1 && m.dsvID == p.dsvID) ||
            (m.name.compare(p.name, Qt::CaseInsensitive) == 0 && m.birthYear == p.birthYear))
            eventNumbers.push_back(m.event);
    }
    const auto [last, first] = splitName(p.name);
    out.begin("ATHLETE");
    out.attribute("athleteid", a.id);
    out.attribute("lastname", last);
    out.attribute("firstname", first);
    out.attribute("gender", swimmerGenderLetter(p, eventNumbers, w));
    if (p.birthYear >= 1) {
        Utf8Buffer& data = out.buffer();
        data += " birthdate=\"";
        appendPadded(data, p.birthYear, 4);
        data += "-01-01\"";
    }
    if (p.dsvID >= 1)
        out.attribute("license", p.dsvID);
    if (!p.nations.isEmpty())
        out.attribute("nation", p.nations.first());
    std::vector<const Start*> entries;
    for (const Start* s : a.entries) {
        if (exportedFirst.contains(s->event))
            entries.push_back(s);
    }
    if (entries.empty() && a.results.empty()) {
        out.end();
        return;
    }
    out.open();
    if (!entries.empty()) {
        out.begin("ENTRIES");
        out.open();
        for (const Start* s : entries)
            writeEntry(s->event, s->time, {});
        out.close("ENTRIES");
    }
    if (!a.results.empty()) {
        out.begin("RESULTS");
        out.open();
        std::vector<Split> splits;
        for (const Result* r : a.results) {
            const qint64 id = resultID(*r);
            if (id == 0)
                continue;
            splits.clear();
            if (const auto own = splitsOf.constFind({r->person, r->event, r->round}); own != splitsOf.constEnd()) {
                for (size_t i = own->first; i != noSplit; i = nextSplit[i]) {
                    const Split& s = w.splits[i];
                    if (s.distance >= 1 && s.time > 0)
                        splits.push_back(s);
                }
            }
            std::stable_sort(splits.begin(), splits.end(),
                             [](const Split& x, const Split& y) { return x.distance < y.distance; });
            beginResult(id, r->event, r->round, r->time, r->reason, r->note);
            if (splits.empty()) {
                out.end();
                continue;
            }
            out.open();
            writeSplits(splits);
            out.close("RESULT");
        }
        out.close("RESULTS");
    }
    out.close("ATHLETE");
}

void Converter::writeRelay(const BridgeRelay& b)
{
    const Event* event = nullptr;
    if (!b.starts.empty())
        event = firstRound(b.starts.front().event);
    if (!event && !b.results.empty())
        event = eventOf(b.results.front()->event, b.results.front()->round);
    const AgeRange range = ageRange(b.team.classType, b.team.minimum, b.team.maximum, year);
    out.openElement(QStringLiteral("RELAY"),
                    {{QStringLiteral("number"), num(b.team.teamNumber)},
                     {QStringLiteral("gender"), event ? lenexGender(event->gender) : b.gender},
                     {QStringLiteral("agemin"), range.total ? QStringLiteral("-1") : num(range.agemin)},
                     {QStringLiteral("agemax"), range.total ? QStringLiteral("-1") : num(range.agemax)},
                     {QStringLiteral("agetotalmin"), range.total ? num(range.agemin) : QStringLiteral("-1")},
                     {QStringLiteral("agetotalmax"), range.total ? num(range.agemax) : QStringLiteral("-1")},
                     {QStringLiteral("name"), b.team.name}});
    static const std::vector<size_t> none;
    const auto teamMembers = membersOfTeam.constFind(b.team.id);
    const std::vector<size_t>& members = teamMembers == membersOfTeam.constEnd() ? none : *teamMembers;
    const auto teamSplits = relaySplitsOf.constFind(b.team.id);
    const std::vector<size_t>& allSplits = teamSplits == relaySplitsOf.constEnd() ? none : *teamSplits;
    std::vector<const RelayStart*> starts;
    for (const RelayStart& s : b.starts) {
        if (exportedFirst.contains(s.event))
            starts.push_back(&s);
    }
    if (!starts.empty()) {
        out.openElement(QStringLiteral("ENTRIES"));
        for (const RelayStart* s : starts) {
            std::vector<const RelayMember*> swimmers;
            for (size_t i : members) {
                const RelayMember& m = w.relayMembers[i];
                if (m.event == s->event && m.person >= 1)
                    swimmers.push_back(&m);
            }
            std::stable_sort(swimmers.begin(), swimmers.end(),
                             [](const RelayMember* x, const RelayMember* y) { return x->position < y->position; });
            std::vector<std::pair<qint64, qint64>> positions;
            for (const RelayMember* m : swimmers)
                positions.emplace_back(m->person, m->position);
            writeEntry(s->event, s->time, positions);
        }
        out.closeElement(QStringLiteral("ENTRIES"));
    }
    if (!b.results.empty()) {
        out.openElement(QStringLiteral("RESULTS"));
        for (const RelayResult* q : b.results) {
            const qint64 id = relayResultID(*q);
            if (id == 0)
                continue;
            std::vector<Split> splits;
            for (size_t i : allSplits) {
                const Split& s = w.relaySplits[i];
                if (s.event == q->event && s.round == q->round && s.distance >= 1 && s.time > 0)
                    splits.push_back(s);
            }
            const Event* own = eventOf(q->event, q->round);
            const qint64 leg = own ? own->distance : 0;
            const bool withinLegs =
                leg >= 1 &&
                std::none_of(splits.begin(), splits.end(),
                             [&](const Split& s) { return s.position >= 2 && s.distance > leg; }) &&
                std::any_of(splits.begin(), splits.end(), [](const Split& s) { return s.position >= 2; });
            if (withinLegs) {
                for (Split& s : splits) {
                    if (s.position >= 2)
                        s.distance = saturatingAdd(saturatingMultiply(s.position - 1, leg), s.distance);
                }
            }
            std::stable_sort(splits.begin(), splits.end(),
                             [](const Split& x, const Split& y) { return x.distance < y.distance; });
            std::vector<const RelayMember*> swimmers;
            for (size_t i : members) {
                const RelayMember& m = w.relayMembers[i];
                if (m.event == q->event && (m.round.isEmpty() || m.round == q->round))
                    swimmers.push_back(&m);
            }
            std::stable_sort(swimmers.begin(), swimmers.end(),
                             [](const RelayMember* x, const RelayMember* y) { return x->position < y->position; });
            std::vector<std::pair<qint64, qint64>> positions;
            for (const RelayMember* m : swimmers) {
                qint64 athleteID = m->person;
                if (athleteID < 1)
                    athleteID = memberAthletes.value({b.team.id, q->event, q->round, m->position}, 0);
                if (athleteID >= 1)
                    positions.emplace_back(athleteID, m->position);
            }
            beginResult(id, q->event, q->round, q->time, q->reason, q->note);
            if (splits.empty() && positions.empty()) {
                out.end();
                continue;
            }
            out.open();
            if (!splits.empty())
                writeSplits(splits);
            if (!positions.empty()) {
                out.begin("RELAYPOSITIONS");
                out.open();
                for (const auto& [athleteID, position] : positions) {
                    out.begin("RELAYPOSITION");
                    out.attribute("athleteid", athleteID);
                    out.attribute("number", position);
                    out.end();
                }
                out.close("RELAYPOSITIONS");
            }
            out.close("RESULT");
        }
        out.closeElement(QStringLiteral("RESULTS"));
    }
    out.closeElement(QStringLiteral("RELAY"));
}

void Converter::writeClubs()
{
    const bool anyone = std::any_of(clubs.begin(), clubs.end(), [](const ClubGroup& g) {
        return !g.athletes.empty() || !g.relays.empty();
    });
    if (!anyone)
        return;
    out.openElement(QStringLiteral("CLUBS"));
    QSet<QString> codes;
    for (const ClubGroup& g : clubs) {
        if (g.athletes.empty() && g.relays.empty())
            continue;
        const QString base = clubCode ? clubCode(g.club) : defaultClubCode(g.club);
        QString code = base;
        for (qint64 n = 2; codes.contains(code); ++n)
            code = base + num(n);
        codes.insert(code);
        out.openElement(QStringLiteral("CLUB"),
                        {{QStringLiteral("code"), code},
                         {QStringLiteral("name"), orDefault(g.club.name, code)},
                         {QStringLiteral("nation"), orDefault(g.club.nation, QStringLiteral("GER"))},
                         {QStringLiteral("region"), g.club.federation >= 1 ? padded(g.club.federation, 2) : QString()}});
        if (!g.athletes.empty()) {
            out.openElement(QStringLiteral("ATHLETES"));
            for (const BridgeAthlete& a : g.athletes)
                writeAthlete(a);
            out.closeElement(QStringLiteral("ATHLETES"));
        }
        if (!g.relays.empty()) {
            out.openElement(QStringLiteral("RELAYS"));
            for (const BridgeRelay& b : g.relays)
                writeRelay(b);
            out.closeElement(QStringLiteral("RELAYS"));
        }
        out.closeElement(QStringLiteral("CLUB"));
    }
    out.closeElement(QStringLiteral("CLUBS"));
}

QByteArray Converter::run()
{
    out.buffer().reserve(qsizetype(4096 + 240 * (w.results.size() + w.relayResults.size() + w.starts.size()) +
                                 60 * (w.splits.size() + w.relaySplits.size())));
    index();
    numberResults();
    writeHeader();
    writeSessions();
    group();
    writeClubs();
    out.closeElement(QStringLiteral("MEET"));
    out.closeElement(QStringLiteral("MEETS"));
    out.closeElement(QStringLiteral("LENEX"));
    return out.buffer().take();
}

} // namespace

// --- The XML text -----------------------------------------------------------

LenexTextWriter::LenexTextWriter()
{
    m_buffer += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
}

void LenexTextWriter::begin(const char* name)
{
    appendIndent(m_buffer, m_depth);
    m_buffer += '<';
    m_buffer += name;
}

void LenexTextWriter::attribute(const char* name, QStringView value)
{
    if (value.isEmpty())
        return;
    m_buffer += ' ';
    m_buffer += name;
    m_buffer += "=\"";
    appendEscaped(m_buffer, value);
    m_buffer += '"';
}

void LenexTextWriter::attribute(const char* name, const char* value)
{
    if (!*value)
        return;
    m_buffer += ' ';
    m_buffer += name;
    m_buffer += "=\"";
    appendEscaped(m_buffer, QString::fromLatin1(value));
    m_buffer += '"';
}

void LenexTextWriter::attribute(const char* name, qint64 value)
{
    m_buffer += ' ';
    m_buffer += name;
    m_buffer += "=\"";
    appendNumber(m_buffer, value);
    m_buffer += '"';
}

void LenexTextWriter::open()
{
    m_buffer += ">\n";
    ++m_depth;
}

void LenexTextWriter::end()
{
    m_buffer += "/>\n";
}

void LenexTextWriter::close(const char* name)
{
    m_depth = std::max(0, m_depth - 1);
    appendIndent(m_buffer, m_depth);
    m_buffer += "</";
    m_buffer += name;
    m_buffer += ">\n";
}

void LenexTextWriter::openElement(const QString& name, const Attributes& attributes)
{
    begin(name.toLatin1().constData());
    appendAttributes(*this, attributes);
    open();
}

void LenexTextWriter::emptyElement(const QString& name, const Attributes& attributes)
{
    begin(name.toLatin1().constData());
    appendAttributes(*this, attributes);
    end();
}

void LenexTextWriter::closeElement(const QString& name)
{
    close(name.toLatin1().constData());
}

QString xmlAttributes(const LenexTextWriter::Attributes& pairs)
{
    LenexTextWriter out;
    out.buffer().clear();
    appendAttributes(out, pairs);
    return out.text();
}

QString xmlEscaped(const QString& text)
{
    Utf8Buffer out;
    appendEscaped(out, text);
    return QString::fromUtf8(out.data(), out.size());
}

QString lenexTime(std::optional<double> seconds)
{
    Utf8Buffer text(16);
    appendLenexTime(text, seconds);
    return QString::fromLatin1(text.data(), text.size());
}

QString lenexDate(const std::optional<QDate>& date)
{
    const bool valid = date && date->isValid();
    return padded(valid ? date->year() : 2000, 4) + u'-' + padded(valid ? date->month() : 1, 2) + u'-' +
           padded(valid ? date->day() : 1, 2);
}

// --- The conversion ---------------------------------------------------------

qint64 ageYear(const Document& d, const QDate& today)
{
    if (const auto first = d.firstSessionDate())
        return first->year();
    if (d.deadline)
        return d.deadline->year();
    return today.year();
}

AgeRange ageRange(const QString& classType, const QString& minimum, const QString& maximum, qint64 year)
{
    const QString low = trimBlanks(minimum);
    const QString high = trimBlanks(maximum);
    if (classType.toUpper() == u"AK") {
        if (low.endsWith(u'+')) {
            if (const auto k = wholeNumber(low.chopped(1))) {
                if (*k < 100)
                    return {*k, 99, true};
                if (*k < 120)
                    return {*k, 119, true};
                if (*k <= 359)
                    return {*k, *k + 39, true};
                return {*k, -1, true};
            }
        }
        if (const auto v = wholeNumber(low); v && *v >= 20)
            return {*v, saturatingAdd(*v, 4), false};
        return {};
    }
    const qint64 minYear = wholeNumber(low).value_or(0);
    const qint64 maxYear = high.isEmpty() ? minYear : wholeNumber(high).value_or(0);
    AgeRange range;
    range.agemax = minYear >= 1 ? saturatingAdd(year, -minYear) : -1;
    range.agemin = maxYear >= 1 && maxYear <= 9998 ? saturatingAdd(year, -maxYear) : -1;
    return range;
}

QString defaultClubCode(const Club& club)
{
    if (club.number >= 1)
        return num(club.number);
    QString initials;
    for (const QString& word : club.name.split(u' ', Qt::SkipEmptyParts)) {
        const QString plain = fileNameWord(word);
        if (!plain.isEmpty())
            initials += plain.left(1).toUpper();
    }
    if (initials.size() < 2)
        initials = fileNameWord(club.name).toUpper();
    return initials.left(8);
}

bool isTechniqueEvent(const Event& e)
{
    return e.exercise.toUpper() != u"GL" && isTechniqueCode(e.exercise) && isWholeStroke(e.stroke) && e.distance > 0;
}

std::vector<Event> lenexEvents(const Document& d, bool includeTechniqueEvents)
{
    std::vector<Event> events;
    for (const Event& e : d.events) {
        if (e.round == u"N")
            continue;
        if (isExportedWholeStroke(e) || (includeTechniqueEvents && isTechniqueEvent(e)))
            events.push_back(e);
    }
    return events;
}

qint64 lenexEventID(qint64 number, const QString& round)
{
    static const QString rounds = QStringLiteral("VZFEAN");
    const qsizetype at = round.size() == 1 ? rounds.indexOf(round.toUpper()) : -1;
    return saturatingAdd(saturatingMultiply(number, 10), at < 0 ? 7 : at + 1);
}

QString lenexRound(const QString& round)
{
    const QString r = round.toUpper();
    if (r == u"V") return QStringLiteral("PRE");
    if (r == u"Z") return QStringLiteral("SEM");
    if (r == u"F") return QStringLiteral("FIN");
    if (r == u"A") return QStringLiteral("SOP");
    return QStringLiteral("TIM");
}

QString lenexStroke(const QString& stroke)
{
    const QString s = stroke.toUpper();
    if (s == u"F") return QStringLiteral("FREE");
    if (s == u"R") return QStringLiteral("BACK");
    if (s == u"B") return QStringLiteral("BREAST");
    if (s == u"S") return QStringLiteral("FLY");
    if (s == u"L") return QStringLiteral("MEDLEY");
    return QStringLiteral("UNKNOWN");
}

QString lenexGender(const QString& gender)
{
    const QString g = gender.toUpper();
    if (g == u"W") return QStringLiteral("F");
    if (g == u"M") return QStringLiteral("M");
    return QStringLiteral("X");
}

QString lenexStatus(const QString& reason)
{
    const QString r = reason.toUpper();
    if (r == u"DS") return QStringLiteral("DSQ");
    if (r == u"NA") return QStringLiteral("DNS");
    if (r == u"AB") return QStringLiteral("WDR");
    if (r == u"AU" || r == u"ZU") return QStringLiteral("DNF");
    return QString();
}

QString lenexTechnique(const QString& exercise)
{
    const QString e = exercise.toUpper();
    if (e == u"BE" || e == u"KB" || e == u"KR") return QStringLiteral("KICK");
    if (e == u"AR") return QStringLiteral("PULL");
    if (e == u"ST") return QStringLiteral("START");
    if (e == u"WE") return QStringLiteral("TURN");
    if (e == u"GB") return QStringLiteral("GLIDE");
    return QString();
}

QString writeLENEX(const Document& document, const ClubCodeProvider& clubCode, bool includeTechniqueEvents,
                   const QDate& today)
{
    return QString::fromUtf8(Converter(document, clubCode, includeTechniqueEvents, today).run());
}

// --- Entry points and notes -------------------------------------------------

namespace {

// The document's rankings, with the widest age group added where needed.
std::vector<Ranking> preparedRankings(const Document& d, const QDate& today)
{
    const qint64 year = ageYear(d, today);
    const std::vector<Ranking>& rankings = d.rankings;
    std::vector<Ranking> prepared;
    std::vector<QString> order;
    std::map<QString, std::vector<Ranking>> groups;
    qint64 largest = 0;
    for (const Ranking& k : rankings) {
        const QString key = eventKey(k.event, k.round);
        if (!groups.count(key))
            order.push_back(key);
        groups[key].push_back(k);
        largest = std::max(largest, k.id);
    }
    qint64 nextID = rankings.empty() ? 1 : saturatingAdd(largest, 1);
    for (const QString& key : order) {
        std::vector<Ranking>& group = groups[key];
        const auto rangeOf = [&](const Ranking& k) { return ageRange(k.classType, k.minimum, k.maximum, year); };
        const auto span = [&](const Ranking& k) {
            const AgeRange r = rangeOf(k);
            return saturatingAdd(r.agemax < 0 ? 999 : r.agemax, -(r.agemin < 0 ? 0 : r.agemin));
        };
        std::stable_sort(group.begin(), group.end(),
                         [&](const Ranking& a, const Ranking& b) { return span(a) < span(b); });
        const bool summed = std::any_of(group.begin(), group.end(), [&](const Ranking& k) { return rangeOf(k).total; });
        if (group.size() >= 2 && !summed) {
            qint64 low = 0;
            qint64 high = 0;
            bool openLow = false;
            bool openHigh = false;
            bool first = true;
            for (const Ranking& k : group) {
                const AgeRange r = rangeOf(k);
                openLow = openLow || r.agemin == -1;
                openHigh = openHigh || r.agemax == -1;
                low = first ? r.agemin : std::min(low, r.agemin);
                high = first ? r.agemax : std::max(high, r.agemax);
                first = false;
            }
            if (openLow)
                low = -1;
            if (openHigh)
                high = -1;
            const Ranking widest = group.back();
            const AgeRange wide = rangeOf(widest);
            if (low != wide.agemin || high != wide.agemax) {
                const AgeClass c = ageClass(low, high, year, false);
                Ranking added;
                added.event = widest.event;
                added.round = widest.round;
                added.gender = widest.gender;
                added.id = nextID;
                nextID = saturatingAdd(nextID, 1);
                added.classType = c.classType;
                added.minimum = c.minimum;
                added.maximum = c.maximum;
                added.name = c.name;
                group.push_back(added);
            }
        }
        prepared.insert(prepared.end(), group.begin(), group.end());
    }
    return prepared;
}

// Takes the document over, so converting copies it only once.
Document preparedForLENEX(Document copy, const QDate& today)
{
    copy.rankings = preparedRankings(copy, today);
    return copy;
}

} // namespace

Document prepareForLENEX(const Document& document, const QDate& today)
{
    return preparedForLENEX(document, today);
}

QByteArray lenexData(const Document& document, const ClubCodeProvider& clubCode, const QDate& today)
{
    // Most lists hold neither re-swims nor made-up DSV IDs: then only the
    // rankings change, and the document is converted without a copy.
    const bool reswims =
        std::any_of(document.events.begin(), document.events.end(), [](const Event& e) { return e.round == u"N"; });
    if (!reswims && madeUpDSVIDs(document).isEmpty()) {
        std::vector<Ranking> rankings = preparedRankings(document, today);
        // Re-swim rankings go, as folding re-swims drops them.
        rankings.erase(std::remove_if(rankings.begin(), rankings.end(), [](const Ranking& k) { return k.round == u"N"; }),
                       rankings.end());
        return Converter(document, std::move(rankings), clubCode, today).run();
    }
    return Converter(preparedForLENEX(withoutMadeUpIDs(document), today), clubCode, false, today).run();
}

std::optional<QByteArray> lenexDataFromFile(const QByteArray& data, const ClubCodeProvider& clubCode,
                                            const QDate& today)
{
    const std::optional<QByteArray> list = extractListData(data);
    if (!list)
        return std::nullopt;
    try {
        return lenexData(parseDocument(decodeText(*list)), clubCode, today);
    } catch (const ReadError&) {
        return std::nullopt;
    }
}

std::vector<DiverseSwimmer> diverseGenderSwimmers(const Document& document)
{
    const Document copy = withoutMadeUpIDs(document);
    std::vector<DiverseSwimmer> swimmers;
    QSet<QString> seen;
    const auto take = [&](const QString& gender, const QString& name, qint64 birthYear, qint64 dsvID) {
        if (gender.toUpper() != u"D")
            return;
        const QString key = swimmerKey(name, birthYear, dsvID);
        if (seen.contains(key))
            return;
        seen.insert(key);
        swimmers.push_back(DiverseSwimmer{key, name, birthYear, dsvID});
    };
    for (const Person& p : copy.persons)
        take(p.gender, p.name, p.birthYear, p.dsvID);
    for (const Result& r : copy.results)
        take(r.gender, r.name, r.birthYear, r.dsvID);
    for (const RelayMember& m : copy.relayMembers)
        take(m.gender, m.name, m.birthYear, m.dsvID);
    return swimmers;
}

QStringList lenexConversionNotes(const Document& document, bool includeTechniqueEvents)
{
    QStringList notes;
    const auto firstSix = [](QStringList labels) {
        labels.removeDuplicates();
        std::stable_sort(labels.begin(), labels.end());
        const qsizetype count = labels.size();
        return std::make_pair(count, QStringList(labels.mid(0, 6)).join(QStringLiteral(", ")));
    };
    QStringList skipped;
    QStringList techniques;
    for (const Event& e : document.events) {
        const QString exercise = e.exercise.toUpper();
        const bool converted = (exercise == u"GL" && isWholeStroke(e.stroke) && e.distance > 0) ||
                               (includeTechniqueEvents && isTechniqueCode(exercise) && isWholeStroke(e.stroke) &&
                                e.distance >= 1);
        if (!converted)
            skipped.append(QStringLiteral("Wk ") + num(e.number) + u' ' + eventLabel(e));
        if (includeTechniqueEvents && isTechniqueEvent(e))
            techniques.append(QStringLiteral("Wk ") + num(e.number) + u' ' + techniqueEventLabel(e));
    }
    if (!skipped.isEmpty()) {
        const auto [count, labels] = firstSix(skipped);
        notes.append(num(count) +
                     QStringLiteral(" Wettkämpfe ohne ganze Lage (Beine, Arme, Start, Wende, Kicks …) nicht übernommen: ") +
                     labels);
    }
    if (!techniques.isEmpty()) {
        const auto [count, labels] = firstSix(techniques);
        notes.append(num(count) + QStringLiteral(" Übungs-Wettkämpfe als eigene Wettkämpfe übernommen: ") + labels);
    }
    std::set<qint64> reswims;
    for (const Event& e : document.events) {
        if (e.round == u"N")
            reswims.insert(e.number);
    }
    if (!reswims.empty()) {
        QStringList numbers;
        for (qint64 n : reswims)
            numbers.append(num(n));
        notes.append(QStringLiteral("Nachschwimmen in Wk ") + numbers.join(QStringLiteral(", ")) +
                     QStringLiteral(" übernommen: die Zeit des Nachschwimmens ersetzt die erste (ohne Platz)"));
    }
    const qsizetype diverse = qsizetype(diverseGenderSwimmers(document).size());
    if (diverse > 0) {
        notes.append(num(diverse) + QStringLiteral(" Schwimmer mit Geschlecht D (divers) mit dem Geschlecht ihrer "
                                                   "Wettkämpfe übernommen; im DSV-Export wieder D"));
    }
    notes.append(document.warnings);
    return notes;
}

} // namespace qvl::dsv
