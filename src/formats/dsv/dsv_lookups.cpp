/*
 * Answers questions about a read DSV document by scanning its lists, and rewrites a document in
 * two ways: clearing made-up IDs and folding re-swims into their base round. madeUpDSVIDs is the
 * one judge of IDs, and both withoutMadeUpIDs and madeUpIDNote ask it, so the note has to be taken
 * from the document before its IDs are cleared. Where an event has several rounds, upperRoundOrder
 * decides which comes first. Nothing is kept between calls, and the lookups hand back copies
 * rather than pointers into the document.
 */
#include "formats/dsv/dsv_lookups.h"

#include "formats/dsv/dsv_format.h"
#include "formats/dsv/dsv_writer.h"
#include "model/pluralized_count.h"
#include "model/saturating_arithmetic.h"

#include <QHash>

#include <algorithm>

namespace qvl::dsv {

namespace {

// The lower-cased trimmed name and the birth year; none for an empty name.
std::optional<QString> nameYearKey(const QString& name, qint64 birthYear)
{
    const QString trimmed = trimBlanks(name);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed.toLower() + u'|' + QString::number(birthYear);
}

// The ID must be the birth year followed by two digits, on a line without a club number: 201003
// with year 2010 matches, as 201003 / 100 is 2010. The bound on the year matters for blank years:
// without it, ID 42 with year 0 would match, since 42 / 100 is 0.
bool isGuestID(qint64 id, qint64 birthYear, qint64 clubNumber)
{
    return clubNumber == 0 && birthYear > 1900 && id / 100 == birthYear;
}

int upperRoundOrder(const QString& round) { return roundOrder(round.toUpper()); }

// The elements that stay keep their order, which the first-match lookups and the tie rule of
// firstRoundEvent depend on.
template <typename T>
void eraseIf(std::vector<T>& list, const auto& predicate)
{
    list.erase(std::remove_if(list.begin(), list.end(), predicate), list.end());
}

// Compares with the ASCII range because QChar::isDigit would also accept digits of other scripts.
// The callers' length limits keep the later toLongLong far from overflow.
bool asciiDigitsOnly(const QString& text, qsizetype maxLength)
{
    if (text.isEmpty() || text.size() > maxLength)
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

// A relay team decides before any relay result, even when its club number is 0. So 0 means a relay
// without a club number, and none means that neither list knows the relay.
std::optional<qint64> relayClubNumber(qint64 relay, const Document& d)
{
    for (const RelayTeam& t : d.relayTeams) {
        if (t.id == relay)
            return t.clubNumber;
    }
    for (const RelayResult& r : d.relayResults) {
        if (r.relay == relay)
            return r.clubNumber;
    }
    return std::nullopt;
}

// Gathers two kinds of ID: those of the guest form (isGuestID) and those shared by different
// swimmers. One suspicious record is enough to condemn an ID for the whole document. IDs below 1
// count as absent and are skipped.
QSet<qint64> madeUpDSVIDs(const Document& d)
{
    // An id is made up when it stands for two name and birth-year keys. Each
    // id keeps the first name it was met with; a later record with the very
    // same name and year has the same key, so only other names are keyed.
    struct FirstNamed {
        QString name;
        qint64 birthYear = 0;
        // Filled on first need, so that an ID whose lines all agree never costs a lower-cased key.
        // It covers name and year together and must be cleared when the year changes.
        QString key;
    };
    QHash<qint64, FirstNamed> firstOf;
    QSet<qint64> shared;
    QSet<qint64> guests;
    // Once an ID is shared, no later line can change that, so it is left at once. Blank names are
    // turned away here because the keys below are dereferenced unchecked; trimmedView and
    // trimBlanks have to agree on what is blank.
    const auto note = [&](qint64 id, const QString& name, qint64 birthYear) {
        if (trimmedView(name).isEmpty() || shared.contains(id))
            return;
        const auto first = firstOf.find(id);
        if (first == firstOf.end()) {
            firstOf.insert(id, FirstNamed{name, birthYear, QString()});
            return;
        }
        if (first->birthYear == birthYear && first->name == name)
            return;
        // A line without the year (a blank Jahrgang) is no other person:
        // the same name with and without a year is one swimmer, and the
        // first year given is the one later lines must agree with.
        if ((birthYear == 0 || first->birthYear == 0) && *nameYearKey(name, 0) == *nameYearKey(first->name, 0)) {
            // For one name with the years 0, 2010 and 2011 in that order, the second line sets the
            // year to 2010 and the third then makes the ID shared.
            if (first->birthYear == 0 && birthYear != 0) {
                first->birthYear = birthYear;
                first->key.clear();
            }
            return;
        }
        if (first->key.isEmpty())
            first->key = *nameYearKey(first->name, first->birthYear);
        // Names that differ just in case or outer blanks give the same key and remain one swimmer.
        if (*nameYearKey(name, birthYear) != first->key)
            shared.insert(id);
    };
    // In a club's entry list the persons are judged by the number of the first club, not by their
    // own. Without a club there the guest test is off, since the missing number would read as 0
    // and make guests of regular members.
    const bool entries = d.listType == ListType::clubEntries;
    for (const Person& p : d.persons) {
        if (p.dsvID < 1)
            continue;
        note(p.dsvID, p.name, p.birthYear);
        const bool testOn = !entries || !d.clubs.empty();
        const qint64 club = entries ? (d.clubs.empty() ? 0 : d.clubs.front().number) : p.clubNumber;
        if (testOn && isGuestID(p.dsvID, p.birthYear, club))
            guests.insert(p.dsvID);
    }
    for (const Result& r : d.results) {
        if (r.dsvID < 1)
            continue;
        note(r.dsvID, r.name, r.birthYear);
        if (isGuestID(r.dsvID, r.birthYear, r.clubNumber))
            guests.insert(r.dsvID);
    }
    // Relay numbers to club numbers, first match as relayClubNumber finds it.
    QHash<qint64, qint64> relayClubs;
    // Indexed once so that the members below need no scan of both lists each. The contains check
    // keeps the first entry, where a plain insert would leave the last one.
    for (const RelayTeam& t : d.relayTeams) {
        if (!relayClubs.contains(t.id))
            relayClubs.insert(t.id, t.clubNumber);
    }
    QHash<qint64, qint64> resultClubs;
    for (const RelayResult& r : d.relayResults) {
        if (!resultClubs.contains(r.relay))
            resultClubs.insert(r.relay, r.clubNumber);
    }
    for (const RelayMember& m : d.relayMembers) {
        if (m.dsvID < 1)
            continue;
        note(m.dsvID, m.name, m.birthYear);
        // Stays empty when the relay is unknown, and the guest test is then skipped. A default of
        // 0 would read as "no club" and could condemn a real ID.
        std::optional<qint64> club;
        if (relayClubs.contains(m.relay))
            club = relayClubs.value(m.relay);
        else if (resultClubs.contains(m.relay))
            club = resultClubs.value(m.relay);
        if (club && isGuestID(m.dsvID, m.birthYear, *club))
            guests.insert(m.dsvID);
    }
    guests.unite(shared);
    return guests;
}

Document withoutMadeUpIDs(const Document& d)
{
    return withoutMadeUpIDs(Document(d));
}

Document withoutMadeUpIDs(Document&& d)
{
    // Must come before the move, which may leave d without its records.
    const QSet<qint64> ids = madeUpDSVIDs(d);
    Document copy = std::move(d);
    if (ids.isEmpty())
        return copy;
    // The same set is applied to all three lists, so an ID condemned by a relay line is also
    // cleared on a person or result that looked fine by itself. A second run changes nothing, as 0
    // is skipped by madeUpDSVIDs.
    for (Person& p : copy.persons) {
        if (ids.contains(p.dsvID))
            p.dsvID = 0;
    }
    for (Result& r : copy.results) {
        if (ids.contains(r.dsvID))
            r.dsvID = 0;
    }
    for (RelayMember& m : copy.relayMembers) {
        if (ids.contains(m.dsvID))
            m.dsvID = 0;
    }
    return copy;
}

std::optional<QString> madeUpIDNote(const Document& d)
{
    // Counts distinct IDs, not swimmers or lines: one ID shared by three guests counts once.
    const qint64 n = madeUpDSVIDs(d).size();
    if (n == 0)
        return std::nullopt;
    return pluralizedCount(n, QStringLiteral("DSV-ID")) +
           QStringLiteral(" in this file made up for guests without one (EasyWk: Jahrgang + 00, 01 …) ignored: "
                          "those swimmers are matched by name and birth year.");
}

QString foldedText(const QString& text)
{
    // Decomposing splits "ü" into "u" and a combining mark, so that the loop can drop the mark:
    // "Müller" becomes "muller".
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        const QChar c = decomposed[i];
        // A character beyond the 16-bit range is judged by its whole code point. Its halves alone
        // have the surrogate category, so a mark from that range would slip through. The extra
        // step of i passes the second half.
        if (c.isHighSurrogate() && i + 1 < decomposed.size() && decomposed[i + 1].isLowSurrogate()) {
            const char32_t cp = QChar::surrogateToUcs4(c, decomposed[i + 1]);
            if (QChar::category(cp) != QChar::Mark_NonSpacing) {
                kept += c;
                kept += decomposed[i + 1];
            }
            ++i;
        } else if (c.category() != QChar::Mark_NonSpacing) {
            kept += c;
        }
    }
    // Upper-casing first turns "ß" into "SS", so "Groß" and "Gross" both end as "gross";
    // lower-casing alone would keep them apart.
    return kept.toUpper().toLower();
}

std::optional<QString> matchingTeamCode(const Club& club, const std::vector<TeamReference>& teams)
{
    // The number goes first, and the first team with it and a code wins. If no such team is found,
    // the name is still tried.
    if (club.number >= 1) {
        for (const TeamReference& t : teams) {
            if (t.clubNumber == club.number && !t.code.isEmpty())
                return t.code;
        }
    }
    const QString name = trimBlanks(club.name);
    if (name.isEmpty())
        return std::nullopt;
    const QString key = foldedText(name);
    std::optional<QString> found;
    for (const TeamReference& t : teams) {
        if (t.code.isEmpty() || foldedText(trimBlanks(t.name)) != key)
            continue;
        // A second team of the same name makes the match ambiguous, even if both carry the same
        // code. Teams without a code are passed over and do not count as a second match.
        if (found)
            return std::nullopt;
        found = t.code;
    }
    return found;
}

std::optional<Event> firstRoundEvent(const Document& d, qint64 number)
{
    const Event* best = nullptr;
    for (const Event& e : d.events) {
        // The strict comparison keeps the event listed first when two rounds rank the same.
        if (e.number == number && (!best || upperRoundOrder(e.round) < upperRoundOrder(best->round)))
            best = &e;
    }
    return best ? std::optional<Event>(*best) : std::nullopt;
}

std::optional<Person> person(const Document& d, qint64 id)
{
    for (const Person& p : d.persons) {
        if (p.id == id)
            return p;
    }
    return std::nullopt;
}

std::optional<RelayTeam> relayTeam(const Document& d, qint64 id)
{
    for (const RelayTeam& t : d.relayTeams) {
        if (t.id == id)
            return t;
    }
    return std::nullopt;
}

// Without a comma the whole text is the family name. Later commas stay in the given name: "Meyer,
// Anna, Maria" gives "Meyer" and "Anna, Maria".
std::pair<QString, QString> splitName(const QString& name)
{
    const qsizetype comma = name.indexOf(u',');
    if (comma < 0)
        return {trimBlanks(name), QString()};
    return {trimBlanks(QStringView(name).first(comma)), trimBlanks(QStringView(name).sliced(comma + 1))};
}

// An ID outranks the name, so made-up IDs have to be cleared beforehand, or guests sharing one
// would fall under a single key. A swimmer with an ID on one line and none on another gets two
// keys, such as "id:123456" and "meyer, anna|2010".
QString swimmerKey(const QString& name, qint64 birthYear, qint64 dsvID)
{
    if (dsvID >= 1)
        return QStringLiteral("id:") + QString::number(dsvID);
    return trimBlanks(name).toLower() + u'|' + QString::number(birthYear);
}

// The swimmer's own gender wins; else the first of the given events with a W or M decides. Other
// letters and unknown event numbers are passed over, and an empty result means undecided.
QString swimmerGenderLetter(const Person& p, const std::vector<qint64>& events, const Document& d)
{
    const auto letter = [](const QString& gender) -> QString {
        const QString g = gender.toUpper();
        if (g == u"W")
            return QStringLiteral("F");
        if (g == u"M")
            return QStringLiteral("M");
        return QString();
    };
    if (const QString own = letter(p.gender); !own.isEmpty())
        return own;
    for (qint64 number : events) {
        const std::optional<Event> e = firstRoundEvent(d, number);
        if (!e)
            continue;
        if (const QString l = letter(e->gender); !l.isEmpty())
            return l;
    }
    return QString();
}

namespace {

// Relays show the team size: 4 swimmers over 50 give "4×50", while 0 or 1 swimmer gives "50".
QString distancePart(const Event& e)
{
    if (e.swimmers < 2)
        return QString::number(e.distance);
    return QString::number(e.swimmers) + QStringLiteral("×") + QString::number(e.distance);
}

} // namespace

QString germanStrokeName(const QString& stroke)
{
    const QString s = stroke.toUpper();
    if (s == u"F") return QStringLiteral("Freistil");
    if (s == u"R") return QStringLiteral("Rücken");
    if (s == u"B") return QStringLiteral("Brust");
    if (s == u"S") return QStringLiteral("Schmetterling");
    if (s == u"L") return QStringLiteral("Lagen");
    return QStringLiteral("Sonderform");
}

QString germanTechniqueName(const QString& exercise)
{
    const QString e = exercise.toUpper();
    if (e == u"BE") return QStringLiteral("Beine");
    if (e == u"AR") return QStringLiteral("Arme");
    if (e == u"ST") return QStringLiteral("Start");
    if (e == u"WE") return QStringLiteral("Wende");
    if (e == u"GB") return QStringLiteral("Gleitübung");
    if (e == u"KB") return QStringLiteral("Delfin-Kicks Bauchlage");
    if (e == u"KR") return QStringLiteral("Delfin-Kicks Rückenlage");
    return QString();
}

// The exercise code GL adds nothing, so 100 with stroke F is "100 m Freistil"; another code is
// appended as written, as in "50 m Freistil (BE)".
QString eventLabel(const Event& e)
{
    QString name = germanStrokeName(e.stroke);
    if (e.exercise.toUpper() != u"GL")
        name += QStringLiteral(" (") + e.exercise + u')';
    return distancePart(e) + QStringLiteral(" m ") + name;
}

// Spells the exercise out instead of showing its code: 25, B and BE give "25 m Brust Beine". It
// needs an exercise that germanTechniqueName knows.
QString techniqueEventLabel(const Event& e)
{
    return distancePart(e) + QStringLiteral(" m ") + germanStrokeName(e.stroke) + u' ' +
           germanTechniqueName(e.exercise);
}

Document foldReswims(const Document& d)
{
    return foldReswims(Document(d));
}

// If swimmer 7 swam event 12 in its base round and again in round N, the first result goes with
// its splits and reaction, and the second takes over the base round. Swimmers without a re-swim
// keep their first swim.
Document foldReswims(Document&& d)
{
    Document copy = std::move(d);
    const QString reswim = QStringLiteral("N");
    // The events stay as they are until the end, so they can be walked while
    // the results are folded.
    for (const Event& x : copy.events) {
        if (x.round != reswim)
            continue;
        const qint64 n = x.number;
        // The base is the earliest round of the same event number that is not itself a re-swim.
        // The pointer stays valid because copy.events is not changed inside the loop.
        const Event* base = nullptr;
        for (const Event& e : copy.events) {
            if (e.number == n && e.round != reswim &&
                (!base || upperRoundOrder(e.round) < upperRoundOrder(base->round)))
                base = &e;
        }
        if (!base)
            continue;
        const QString round = base->round;
        // The owners are collected before anything is erased. Persons and relays get separate
        // sets, as the same number may stand for one of each. If an event lists round N twice, the
        // second pass finds no such results left, and the empty sets erase nothing.
        QSet<qint64> swimmers;
        for (const Result& r : copy.results) {
            if (r.event == n && r.round == reswim)
                swimmers.insert(r.person);
        }
        QSet<qint64> relays;
        for (const RelayResult& r : copy.relayResults) {
            if (r.event == n && r.round == reswim)
                relays.insert(r.relay);
        }
        const auto firstSwim = [&](qint64 event, const QString& r, qint64 owner, const QSet<qint64>& owners) {
            return event == n && r == round && owners.contains(owner);
        };
        // Erasing has to come before takeRound: once the re-swims carry the base round, this test
        // could no longer tell them from the first swims and would remove both.
        eraseIf(copy.results, [&](const Result& r) { return firstSwim(r.event, r.round, r.person, swimmers); });
        eraseIf(copy.splits, [&](const Split& s) { return firstSwim(s.event, s.round, s.owner, swimmers); });
        eraseIf(copy.reactions, [&](const Reaction& s) { return firstSwim(s.event, s.round, s.owner, swimmers); });
        eraseIf(copy.relayResults, [&](const RelayResult& r) { return firstSwim(r.event, r.round, r.relay, relays); });
        eraseIf(copy.relaySplits, [&](const Split& s) { return firstSwim(s.event, s.round, s.owner, relays); });
        eraseIf(copy.relayReactions, [&](const Reaction& s) { return firstSwim(s.event, s.round, s.owner, relays); });
        eraseIf(copy.relayMembers, [&](const RelayMember& m) { return firstSwim(m.event, m.round, m.relay, relays); });
        const auto takeRound = [&](auto& list) {
            for (auto& item : list) {
                if (item.event == n && item.round == reswim)
                    item.round = round;
            }
        };
        takeRound(copy.results);
        takeRound(copy.relayResults);
        takeRound(copy.splits);
        takeRound(copy.reactions);
        takeRound(copy.relaySplits);
        takeRound(copy.relayReactions);
        takeRound(copy.relayMembers);
    }
    // Can go now that no loop walks the events and no base pointer is in use.
    eraseIf(copy.events, [&](const Event& e) { return e.round == reswim; });
    eraseIf(copy.rankings, [&](const Ranking& k) { return k.round == reswim; });
    return copy;
}

AgeClass ageClass(qint64 lowest, qint64 highest, qint64 meetYear, bool masters)
{
    // For masters from 72 up the upper age is ignored: 80 gives "80+" as both bounds and "AK 80+"
    // as the name.
    if (masters && lowest >= 72) {
        const QString bound = QString::number(lowest) + u'+';
        return {QStringLiteral("AK"), bound, bound, QStringLiteral("AK ") + bound};
    }
    // Five-year classes are named by their lower age, with or without masters: 25 to 29 gives "AK
    // 25". The saturating sum avoids overflow for a huge lower age.
    if (lowest >= 20 && lowest % 5 == 0 && highest == saturatingAdd(lowest, 4)) {
        const QString bound = QString::number(lowest);
        return {QStringLiteral("AK"), bound, bound, QStringLiteral("AK ") + bound};
    }
    // Ages turn into birth years crosswise: the highest age gives the earliest year. For a meet in
    // 2024, ages 10 to 11 give 2013 and 2014. An open side becomes 0 or 9999, which the names
    // below test for.
    const qint64 earliest = highest < 0 ? 0 : saturatingAdd(meetYear, -highest);
    const qint64 latest = lowest < 0 ? 9999 : saturatingAdd(meetYear, -lowest);
    const QString e = QString::number(earliest);
    const QString l = QString::number(latest);
    QString name;
    // Both sides open must be tested first, since either one-sided case would match it too. Ages
    // from 20 with no upper limit in 2024 give 0 and 2004, hence "Jahrgang 2004 und älter".
    if (earliest == 0 && latest == 9999)
        name = QStringLiteral("Offene Wertung");
    else if (earliest == latest)
        name = QStringLiteral("Jahrgang ") + e;
    else if (earliest == 0)
        name = QStringLiteral("Jahrgang ") + l + QStringLiteral(" und älter");
    else if (latest == 9999)
        name = QStringLiteral("Jahrgang ") + e + QStringLiteral(" und jünger");
    else
        name = QStringLiteral("Jahrgänge ") + e + u'-' + l;
    return {QStringLiteral("JG"), e, l, name};
}

// Counterpart of splitName. The comma is set just when both parts are there, so a lone name does
// not gain one.
QString joinedName(const QString& last, const QString& first)
{
    const QString l = trimBlanks(last);
    const QString f = trimBlanks(first);
    if (f.isEmpty())
        return l;
    if (l.isEmpty())
        return f;
    return l + QStringLiteral(", ") + f;
}

// Reads the first character alone: "A" is 1, "c" is 3. Blank text or another first character
// counts as team 1.
qint64 relayTeamNumber(const QString& letter)
{
    const QString l = trimBlanks(letter).toUpper();
    if (l.isEmpty() || l[0] < u'A' || l[0] > u'Z')
        return 1;
    return l[0].unicode() - u'A' + 1;
}

// Accepts one to six digits after trimming; anything else gives 0, which the code above treats as
// no ID. "012345" gives 12345 and "1234567" gives 0.
qint64 dsvIDFromRegistration(const QString& text)
{
    const QString t = trimBlanks(text);
    return asciiDigitsOnly(t, 6) ? t.toLongLong() : 0;
}

// Same rule with at most two digits: "07" gives 7, "123" gives 0.
qint64 federationNumber(const QString& text)
{
    const QString t = trimBlanks(text);
    return asciiDigitsOnly(t, 2) ? t.toLongLong() : 0;
}

} // namespace qvl::dsv
