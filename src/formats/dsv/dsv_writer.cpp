/*
 * Turns a Document into the text of one of four list types and proposes a file name for it.
 * writeList() writes the common head, passes the document to the body for the list type and joins
 * the collected lines. The lines go through appendLine(), which cleans every field, while field
 * order comes from the same field tables the reader uses. Sorting and defaults are applied to
 * copies, so the document is not changed. Results lists use a ResultWriter, which indexes splits,
 * reactions and relay members once, so that they can be placed next to the result they belong to.
 */
#include "formats/dsv/dsv_writer.h"

#include "formats/dsv/dsv_fields.h"
#include "formats/dsv/dsv_format.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

namespace qvl::dsv {

namespace dsv_writer {
namespace {

QString num(qint64 n) { return QString::number(n); }
QString flag(bool yes) { return yes ? QStringLiteral("J") : QStringLiteral("N"); }
QString orDefault(const QString& text, const QString& fallback) { return text.isEmpty() ? fallback : text; }

// Pads to at least two digits for numbers from 0 up: 7 gives "07", while 123 stays "123" and is
// not cut.
QString twoDigits(qint64 n)
{
    return n < 10 ? QStringLiteral("0") + QString::number(n) : QString::number(n);
}

// The sort is stable, so records the comparison calls equal keep their document order and the same
// document gives the same text. `less` must be a strict ordering, false for equal records.
template <typename T, typename Less>
std::vector<T> sortedCopy(const std::vector<T>& list, Less less)
{
    std::vector<T> copy = list;
    std::stable_sort(copy.begin(), copy.end(), less);
    return copy;
}

std::vector<Session> sortedSessions(const Document& d)
{
    return sortedCopy(d.sessions, [](const Session& a, const Session& b) { return a.number < b.number; });
}

// Sorts by event number, then by roundOrder(), not by the letter: the rounds F and V of event 3
// come out as V, F.
std::vector<Event> sortedEvents(const Document& d)
{
    return sortedCopy(d.events, [](const Event& a, const Event& b) {
        if (a.number != b.number)
            return a.number < b.number;
        return roundOrder(a.round) < roundOrder(b.round);
    });
}

std::vector<Ranking> sortedRankings(const Document& d)
{
    return sortedCopy(d.rankings, [](const Ranking& a, const Ranking& b) {
        if (a.event != b.event)
            return a.event < b.event;
        if (roundOrder(a.round) != roundOrder(b.round))
            return roundOrder(a.round) < roundOrder(b.round);
        return a.id < b.id;
    });
}

// An empty exercise is written as "GL". Version 7 gets "X" for KB and KR, which version 8 writes
// as they are.
QString exerciseText(const QString& exercise, int version)
{
    const QString e = orDefault(exercise, QStringLiteral("GL"));
    if (version == 7 && (e == u"KB" || e == u"KR"))
        return QStringLiteral("X");
    return e;
}

// Works on a copy because three fields may be replaced for output. The long layout goes into the
// meet definition and both results lists, the short one into club entries.
void appendEvent(const Event& e, bool longLayout, int version, QStringList& lines)
{
    Event written = e;
    written.exercise = exerciseText(e.exercise, version);
    written.rankingList = orDefault(e.rankingList, QStringLiteral("SW"));
    // A qualifying round goes only with the event it qualifies from.
    if (e.qualifyingNumber < 1)
        written.qualifyingRound.clear();
    appendLine(QStringLiteral("WETTKAMPF"), writtenFields(longLayout ? eventFields() : shortEventFields(), written),
               lines);
}

void appendRankings(const Document& d, QStringList& lines)
{
    for (Ranking k : sortedRankings(d)) {
        // A ranking without a name is named after its id, so id 4 becomes "Wertung 4".
        k.name = orDefault(k.name, QStringLiteral("Wertung ") + num(k.id));
        appendLine(QStringLiteral("WERTUNG"), writtenFields(rankingFields(), k), lines);
    }
}

void appendShortSessions(const Document& d, QStringList& lines)
{
    for (Session s : sortedSessions(d)) {
        s.start = orDefault(s.start, QStringLiteral("09:00"));
        appendLine(QStringLiteral("ABSCHNITT"), writtenFields(shortSessionFields(), s), lines);
    }
}

void appendHost(const Document& d, QStringList& lines)
{
    Address host = d.host;
    host.country = orDefault(host.country, QStringLiteral("GER"));
    // The host's name comes before the address fields, which is why the reader takes this address
    // from field 1 on.
    appendLine(QStringLiteral("AUSRICHTER"), QStringList{d.hostName} + writtenFields(addressFields(), host), lines);
}

// Writes the part of a meet definition after the common head. Values left empty fall back to
// related ones, for example the venue's name and city to the meet's city and the organizer to the
// host, before fixed defaults apply.
void writeDefinitionBody(const Document& d, int version, QStringList& lines)
{
    Address venue = d.venue;
    venue.name = orDefault(venue.name, d.meetCity);
    venue.city = orDefault(venue.city, d.meetCity);
    venue.country = orDefault(venue.country, QStringLiteral("GER"));
    appendLine(QStringLiteral("VERANSTALTUNGSORT"), writtenFields(addressFields(), venue), lines);
    appendLine(QStringLiteral("AUSSCHREIBUNGIMNETZ"), {d.announcementURL}, lines);
    appendLine(QStringLiteral("VERANSTALTER"), {orDefault(d.organizer, d.hostName)}, lines);
    appendHost(d, lines);
    Address entry = d.entryAddress;
    entry.name = orDefault(entry.name, d.host.name);
    entry.email = orDefault(entry.email, d.host.email);
    appendLine(QStringLiteral("MELDEADRESSE"), writtenFields(addressFields(), entry), lines);
    // Without a deadline the date of the first session is written, and without a time "18:00".
    appendLine(QStringLiteral("MELDESCHLUSS"),
               {dateText(d.deadline ? d.deadline : d.firstSessionDate()),
                orDefault(d.deadlineTime, QStringLiteral("18:00"))},
               lines);
    // Bank details and the direct debit line exclude each other: once there is an IBAN, the flag
    // is not written. The account holder is a fourth field of version 8 only.
    if (!d.iban.isEmpty()) {
        QStringList f{d.bankName, d.iban, d.bic};
        if (version == 8)
            f.append(orDefault(d.accountHolder, d.hostName));
        appendLine(QStringLiteral("BANKVERBINDUNG"), f, lines);
    } else if (version == 8 && d.directDebitOnly) {
        // The flag is optional. Unset gives no line at all, while a set false is written as "N".
        appendLine(QStringLiteral("LASTSCHRIFT"), {flag(*d.directDebitOnly)}, lines);
    }
    if (!d.notes.isEmpty())
        appendLine(QStringLiteral("BESONDERES"), {d.notes}, lines);
    // The line needs both a course and a first date; with either missing it is left out whole.
    if (!d.proofCourse.isEmpty() && d.proofFrom)
        appendLine(QStringLiteral("NACHWEIS"), {dateText(d.proofFrom), dateText(d.proofTo), d.proofCourse}, lines);
    for (Session s : sortedSessions(d)) {
        s.start = orDefault(s.start, QStringLiteral("09:00"));
        appendLine(QStringLiteral("ABSCHNITT"), writtenFields(sessionFields(), s), lines);
    }
    for (const Event& e : sortedEvents(d))
        appendEvent(e, true, version, lines);
    appendRankings(d, lines);
    for (const QualifyingTime& q : d.qualifyingTimes)
        appendLine(QStringLiteral("PFLICHTZEIT"), writtenFields(qualifyingFields(), q), lines);
    // Tells whether a fee line was really written, which can differ from d.fees being non-empty: a
    // version 7 list whose one fee is an ABSCHNITTSPAUSCHALE skips it and ends with the zero fee
    // below.
    bool anyFee = false;
    for (Fee fee : d.fees) {
        // Upper-casing comes first, since the comparisons below are exact and the type is also
        // written in this form.
        fee.type = fee.type.toUpper();
        if (version == 7 && (fee.type == u"TEILNEHMERMELDEGELD" || fee.type == u"ABSCHNITTSPAUSCHALE"))
            continue;
        anyFee = true;
        // Only a fee per event names its event.
        if (fee.type != u"WKMELDEGELD")
            fee.event = 0;
        appendLine(QStringLiteral("MELDEGELD"), writtenFields(feeFields(), fee), lines);
    }
    if (!anyFee)
        appendLine(QStringLiteral("MELDEGELD"), {QStringLiteral("EINZELMELDEGELD"), QStringLiteral("0,00"), {}}, lines);
}

// Writes club entries: sessions, events, the club with its contact, officials and coaches, then
// swimmers and relays. Dependent lines directly follow the line they belong to, as in PNMELDUNG
// and its STARTPN lines.
void writeEntriesBody(const Document& d, int version, QStringList& lines)
{
    appendShortSessions(d, lines);
    QSet<qint64> writtenEvents;
    for (const Event& e : sortedEvents(d)) {
        // Only the rounds V and E are listed here. An event present only as F is left out and its
        // number does not enter writtenEvents.
        if (e.round != u"V" && e.round != u"E")
            continue;
        appendEvent(e, false, version, lines);
        writtenEvents.insert(e.number);
    }
    // Version 7 has no direct debit, no official's and no coach's gender:
    // each table's last field.
    const auto upTo = [version](auto table) { return version == 8 ? table : table.first(table.size() - 1); };
    // Just the first club is written, and without one an empty record, so the list still has its
    // VEREIN line.
    Club club = d.clubs.empty() ? Club{} : d.clubs.front();
    club.nation = orDefault(club.nation, QStringLiteral("GER"));
    appendLine(QStringLiteral("VEREIN"), writtenFields(upTo(clubFields()), club), lines);
    appendLine(QStringLiteral("ANSPRECHPARTNER"), writtenFields(addressFields(), d.contact), lines);
    for (Official o : d.officials) {
        o.group = orDefault(o.group, QStringLiteral("WKR"));
        appendLine(QStringLiteral("KARIMELDUNG"), writtenFields(upTo(officialFields()), o), lines);
        // The sessions must follow their own KARIMELDUNG, because the reader attaches them to the
        // last official read with that number.
        for (const auto& [session, code] : o.sessions)
            appendLine(QStringLiteral("KARIABSCHNITT"), {num(o.number), num(session), code}, lines);
    }
    for (const Coach& c : d.coaches)
        appendLine(QStringLiteral("TRAINER"), writtenFields(upTo(coachFields()), c), lines);
    // Positions of the starts by person, so the starts need not be searched again for each
    // swimmer; the positions keep document order.
    QHash<qint64, std::vector<size_t>> startsOf;
    for (size_t i = 0; i < d.starts.size(); ++i)
        startsOf[d.starts[i].person].push_back(i);
    for (const Person& p : d.persons) {
        appendLine(QStringLiteral("PNMELDUNG"), writtenFields(entryPersonFields(), p), lines);
        for (size_t i : startsOf.value(p.id)) {
            const Start& s = d.starts[i];
            // Skips a start whose event was not written above. If no event was written at all
            // there is nothing to compare with, and all starts are kept.
            if (!writtenEvents.isEmpty() && !writtenEvents.contains(s.event))
                continue;
            appendLine(QStringLiteral("STARTPN"), writtenFields(startFields(), s), lines);
        }
    }
    QHash<qint64, std::vector<size_t>> startsOfRelay;
    for (size_t i = 0; i < d.relayStarts.size(); ++i)
        startsOfRelay[d.relayStarts[i].relay].push_back(i);
    QHash<QPair<qint64, qint64>, std::vector<RelayMember>> membersOf;
    for (const RelayMember& m : d.relayMembers)
        membersOf[{m.relay, m.event}].push_back(m);
    for (const RelayTeam& t : d.relayTeams) {
        appendLine(QStringLiteral("STMELDUNG"), writtenFields(relayTeamFields(), t), lines);
        for (size_t i : startsOfRelay.value(t.id)) {
            const RelayStart& s = d.relayStarts[i];
            appendLine(QStringLiteral("STARTST"), writtenFields(relayStartFields(), s), lines);
            // Members are looked up by relay and event together and written by position. A relay
            // start without members simply has no STAFFELPERSON lines.
            const std::vector<RelayMember> members = sortedCopy(
                membersOf.value({t.id, s.event}),
                [](const RelayMember& a, const RelayMember& b) { return a.position < b.position; });
            for (const RelayMember& m : members)
                appendLine(QStringLiteral("STAFFELPERSON"), writtenFields(entryMemberFields(), m), lines);
        }
    }
}

// The head shared by both results lists, from the organizer to the clubs. Events are written in
// all their rounds here, unlike in club entries.
void writeResultsHead(const Document& d, int version, bool clubList, QStringList& lines)
{
    appendLine(QStringLiteral("VERANSTALTER"), {orDefault(d.organizer, d.hostName)}, lines);
    appendHost(d, lines);
    appendShortSessions(d, lines);
    const std::vector<PanelMember> panel = sortedCopy(d.panel, [](const PanelMember& a, const PanelMember& b) {
        if (a.session != b.session)
            return a.session < b.session;
        return a.position < b.position;
    });
    for (const PanelMember& p : panel)
        appendLine(QStringLiteral("KAMPFGERICHT"), writtenFields(panelFields(), p), lines);
    for (const Event& e : sortedEvents(d))
        appendEvent(e, true, version, lines);
    appendRankings(d, lines);
    // Without the direct debit.
    const auto appendClub = [&](Club c, bool present) {
        if (!present)
            c.name.clear();
        c.nation = orDefault(c.nation, QStringLiteral("GER"));
        appendLine(QStringLiteral("VEREIN"), writtenFields(clubFields().first(4), c), lines);
    };
    if (clubList) {
        // A club results list names one club, an unnamed one if the document has none. The reader
        // relies on this single VEREIN line to give the club to the swimmers and results below it.
        appendClub(d.clubs.empty() ? Club{} : d.clubs.front(), !d.clubs.empty());
    } else {
        for (const Club& c : d.clubs)
            appendClub(c, true);
    }
}

// Swim details of one owner, event and round, in document order.
struct DetailKey {
    // `owner` is a person's number for splits and reactions of swimmers and a relay's number for
    // those of relays; the two kinds are kept in separate indexes, so equal numbers do not mix.
    qint64 owner = 0;
    qint64 event = 0;
    QString round;
    friend bool operator==(const DetailKey&, const DetailKey&) = default;
    // The order lets the key be used in std::set, where it only serves to find repeats. It and the
    // hash cover the same members as operator==, so set and QHash agree on which keys are the
    // same.
    friend auto operator<=>(const DetailKey& a, const DetailKey& b)
    {
        if (a.owner != b.owner)
            return a.owner <=> b.owner;
        if (a.event != b.event)
            return a.event <=> b.event;
        return QString::compare(a.round, b.round) <=> 0;
    }
    friend size_t qHash(const DetailKey& key, size_t seed = 0)
    {
        return qHashMulti(seed, key.owner, key.event, key.round);
    }
};

// Maps a key to positions in the list and not to copies. The positions hold only while the list is
// unchanged.
template <typename T>
QHash<DetailKey, std::vector<size_t>> indexByOwner(const std::vector<T>& list)
{
    QHash<DetailKey, std::vector<size_t>> index;
    for (size_t i = 0; i < list.size(); ++i)
        index[{list[i].owner, list[i].event, list[i].round}].push_back(i);
    return index;
}

// Finds the detail lines that go with a result. It refers to the document and the line list
// without copying them, so both must outlive it, and the document must not change after
// construction, when the indexes are built.
class ResultWriter {
public:
    ResultWriter(const Document& d, QStringList& lines)
        : d(d), lines(lines), splits(indexByOwner(d.splits)), reactions(indexByOwner(d.reactions)),
          relaySplits(indexByOwner(d.relaySplits)), relayReactions(indexByOwner(d.relayReactions))
    {
        // If an event is listed twice with the same number and round, the first one's number of
        // swimmers counts.
        for (const Event& e : d.events) {
            if (!swimmersOf.contains({e.number, e.round}))
                swimmersOf.insert({e.number, e.round}, e.swimmers);
        }
        // The round is not part of this key, because a member with an empty round belongs to every
        // round; relayMembers() sorts that out.
        for (size_t i = 0; i < d.relayMembers.size(); ++i)
            membersOf[{d.relayMembers[i].relay, d.relayMembers[i].event}].push_back(i);
    }

    // Writes what is stored for the key each time it is called, so callers must ask just once per
    // swimmer, event and round; they keep a set for that.
    void swimDetails(qint64 person, qint64 event, const QString& round)
    {
        // Each is listed under its own person, event and round.
        for (size_t i : splits.value({person, event, round}))
            appendLine(QStringLiteral("PNZWISCHENZEIT"), writtenFields(splitFields(), d.splits[i]), lines);
        for (size_t i : reactions.value({person, event, round}))
            appendLine(QStringLiteral("PNREAKTION"), writtenFields(reactionFields(), d.reactions[i]), lines);
    }

    // Writes the team for one round, or nothing when it is incomplete. Members with the given
    // round and those with none are both taken, ordered by position.
    void relayMembers(qint64 relay, qint64 event, const QString& round)
    {
        std::vector<RelayMember> members;
        for (size_t i : membersOf.value({relay, event})) {
            const RelayMember& m = d.relayMembers[i];
            if (m.round.isEmpty() || m.round == round)
                members.push_back(m);
        }
        std::stable_sort(members.begin(), members.end(),
                         [](const RelayMember& a, const RelayMember& b) { return a.position < b.position; });
        if (members.empty())
            return;
        // With 4 swimmers set for the event, a team of 3 known members is left out entirely. If
        // the event and round are not in the document there is no number to check against, and the
        // members are written.
        const auto swimmers = swimmersOf.constFind({event, round});
        if (swimmers != swimmersOf.constEnd() && qint64(members.size()) < *swimmers)
            return;
        // A member listed for every round is written under this one.
        for (RelayMember& m : members) {
            m.round = round;
            appendLine(QStringLiteral("STAFFELPERSON"), writtenFields(memberFields(), m), lines);
        }
    }

    void relayTimes(qint64 relay, qint64 event, const QString& round)
    {
        for (size_t i : relaySplits.value({relay, event, round}))
            appendLine(QStringLiteral("STZWISCHENZEIT"), writtenFields(relaySplitFields(), d.relaySplits[i]), lines);
        for (size_t i : relayReactions.value({relay, event, round}))
            appendLine(QStringLiteral("STABLOESE"), writtenFields(relayReactionFields(), d.relayReactions[i]), lines);
    }

    const Document& d;
    QStringList& lines;

private:
    QHash<DetailKey, std::vector<size_t>> splits, reactions, relaySplits, relayReactions;
    QHash<QPair<qint64, QString>, qint64> swimmersOf;
    QHash<QPair<qint64, qint64>, std::vector<size_t>> membersOf;
};

// Event, round order, ranking: the order shared by both results lists.
template <typename T>
bool resultBefore(const T& a, const T& b)
{
    if (a.event != b.event)
        return a.event < b.event;
    if (roundOrder(a.round) != roundOrder(b.round))
        return roundOrder(a.round) < roundOrder(b.round);
    return a.ranking < b.ranking;
}

// Returns -1, 1 or 0 like a three-way comparison, so callers can go on to a further criterion on
// 0. The places 2, 0, 1 are sorted to 1, 2, 0.
template <typename T>
int placeOrder(const T& a, const T& b)
{
    // 0 (not placed) after every place.
    const bool aPlaced = a.place != 0;
    const bool bPlaced = b.place != 0;
    if (aPlaced != bPlaced)
        return aPlaced ? -1 : 1;
    return a.place < b.place ? -1 : (a.place > b.place ? 1 : 0);
}

} // namespace
} // namespace dsv_writer

// Gives the position of a round in the fixed sequence V, E, Z, F, A, N, ignoring case: "v" is 0
// and "N" is 5. Anything else, an empty round included, is 6 and sorts last.
int roundOrder(const QString& round)
{
    const QString r = round.toUpper();
    static const QString order[] = {QStringLiteral("V"), QStringLiteral("E"), QStringLiteral("Z"),
                                    QStringLiteral("F"), QStringLiteral("A"), QStringLiteral("N")};
    for (int i = 0; i < 6; ++i) {
        if (r == order[i])
            return i;
    }
    return 6;
}

// Makes a text fit for one field by removing what would end the field or line or open a comment.
// "a;b" becomes "a,b", and a line break becomes a blank.
QString cleanField(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u';') {
            out += u',';
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            // The pair of carriage return and line feed is one break, so the second character is
            // skipped; otherwise two blanks would be written.
            out += u' ';
            ++i;
        } else if (isLineBreak(c)) {
            out += u' ';
        } else {
            out += c;
        }
    }
    // Comment marks are pulled apart, not deleted, so "(*)" becomes "( * )". Without this the
    // reader would take the text between them for a comment and drop it.
    out.replace(QStringLiteral("(*"), QStringLiteral("( *"));
    out.replace(QStringLiteral("*)"), QStringLiteral("* )"));
    // Trimming comes last, because a break at either end of the text has only now become a blank.
    return trimBlanks(out);
}

// Every field ends with a semicolon, the last and empty ones too: the fields "a" and "" after
// element X give "X:a;;". The element itself is written as passed.
void appendLine(const QString& element, const QStringList& fields, QStringList& lines)
{
    QString line = element + u':';
    for (const QString& f : fields) {
        line += cleanField(f);
        line += u';';
    }
    lines.append(line);
}

QString timeText(std::optional<double> seconds)
{
    // The zero time stands for no time: unset, not finite, zero or negative, or above
    // maxTimeSeconds. Testing for this before rounding also keeps llround() within its range.
    if (!seconds || !std::isfinite(*seconds) || !(*seconds > 0) || *seconds > maxTimeSeconds)
        return QStringLiteral("00:00:00,00");
    // Rounding to hundredths happens once, before the split into parts, so a carry reaches the
    // minutes: 59.999 gives 6000 and "00:01:00,00". Likewise 65.43 gives 6543 and "00:01:05,43".
    const qint64 n = std::llround(*seconds * 100);
    return dsv_writer::twoDigits(n / 360000) + u':' + dsv_writer::twoDigits((n / 6000) % 60) + u':' +
           dsv_writer::twoDigits((n / 100) % 60) + u',' + dsv_writer::twoDigits(n % 100);
}

QString amountText(double amount)
{
    // NaN and infinity would otherwise be written as words; they become "0,00".
    if (!std::isfinite(amount))
        amount = 0;
    // Room for the largest double in fixed notation, which has 309 digits before the point.
    // to_chars() ignores the locale, so the point replaced below is sure to be a point; 12.5 ends
    // up as "12,50".
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, amount, std::chars_format::fixed, 2);
    if (error != std::errc())
        return QStringLiteral("0,00");
    QString text = QString::fromLatin1(buffer, end - buffer);
    text.replace(u'.', u',');
    return text;
}

// Writes the members and times of one relay result without the result line. The whole document is
// indexed anew in each call, so for many results one shared ResultWriter, as in the functions
// below, is the cheaper way.
void writeRelayDetailLines(const Document& document, const RelayResult& result, QStringList& lines)
{
    dsv_writer::ResultWriter w(document, lines);
    w.relayMembers(result.relay, result.event, result.round);
    w.relayTimes(result.relay, result.event, result.round);
}

void writeMeetResultLines(const Document& d, QStringList& lines)
{
    dsv_writer::ResultWriter w(d, lines);
    const std::vector<Result> results = dsv_writer::sortedCopy(d.results, [](const Result& a, const Result& b) {
        // If neither result comes before the other, they tie in event, round and ranking, and only
        // then place and name decide.
        if (dsv_writer::resultBefore(a, b) || dsv_writer::resultBefore(b, a))
            return dsv_writer::resultBefore(a, b);
        if (const int p = dsv_writer::placeOrder(a, b))
            return p < 0;
        return a.name < b.name;
    });
    std::set<dsv_writer::DetailKey> seen;
    for (const Result& r : results) {
        appendLine(QStringLiteral("PNERGEBNIS"), writtenFields(resultFields(), r), lines);
        // A swim can have several result lines, one per ranking for instance. Each line is
        // written, but splits and reactions only after the first; insert() reports whether the key
        // is new.
        if (seen.insert({r.person, r.event, r.round}).second)
            w.swimDetails(r.person, r.event, r.round);
    }
    const std::vector<RelayResult> relays =
        dsv_writer::sortedCopy(d.relayResults, [](const RelayResult& a, const RelayResult& b) {
            if (dsv_writer::resultBefore(a, b) || dsv_writer::resultBefore(b, a))
                return dsv_writer::resultBefore(a, b);
            if (const int p = dsv_writer::placeOrder(a, b))
                return p < 0;
            return a.relay < b.relay;
        });
    std::set<dsv_writer::DetailKey> seenRelays;
    for (const RelayResult& r : relays) {
        appendLine(QStringLiteral("STERGEBNIS"), writtenFields(relayResultFields(), r), lines);
        if (seenRelays.insert({r.relay, r.event, r.round}).second) {
            w.relayMembers(r.relay, r.event, r.round);
            w.relayTimes(r.relay, r.event, r.round);
        }
    }
}

// Writes results grouped by swimmer and then by relay team, with the PERSON or STAFFEL line ahead
// of its results, where the meet results list sorts them by event.
void writeClubResultLines(const Document& d, QStringList& lines)
{
    dsv_writer::ResultWriter w(d, lines);
    std::vector<Person> swimmers = d.persons;
    QSet<qint64> ids;
    // Starts with the known persons, so that the loop below adds a swimmer only when a result has
    // a number not among them. The first such result supplies the data.
    for (const Person& p : swimmers)
        ids.insert(p.id);
    QHash<qint64, std::vector<size_t>> resultsOf;
    for (size_t i = 0; i < d.results.size(); ++i) {
        const Result& r = d.results[i];
        resultsOf[r.person].push_back(i);
        if (ids.contains(r.person))
            continue;
        ids.insert(r.person);
        Person p;
        p.id = r.person;
        p.name = r.name;
        p.dsvID = r.dsvID;
        p.gender = r.gender;
        p.birthYear = r.birthYear;
        p.ageClass = r.ageClass;
        p.nations = r.nations;
        p.club = r.club;
        p.clubNumber = r.clubNumber;
        swimmers.push_back(std::move(p));
    }
    for (const Person& p : swimmers) {
        const auto found = resultsOf.constFind(p.id);
        // Persons without a result are not written.
        if (found == resultsOf.constEnd())
            continue;
        appendLine(QStringLiteral("PERSON"), writtenFields(personFields(), p), lines);
        std::vector<Result> own;
        for (size_t i : *found)
            own.push_back(d.results[i]);
        // Sorted by event, round and ranking. Results equal in these keep document order, and
        // place plays no part as they belong to one swimmer.
        std::stable_sort(own.begin(), own.end(),
                         [](const Result& a, const Result& b) { return dsv_writer::resultBefore(a, b); });
        std::set<std::pair<qint64, QString>> seen;
        for (const Result& r : own) {
            appendLine(QStringLiteral("PERSONENERGEBNIS"), writtenFields(personResultFields(), r), lines);
            if (seen.insert({r.event, r.round}).second)
                w.swimDetails(p.id, r.event, r.round);
        }
    }

    std::vector<RelayTeam> teams = d.relayTeams;
    QSet<qint64> teamIDs;
    for (const RelayTeam& t : teams)
        teamIDs.insert(t.id);
    QHash<qint64, std::vector<size_t>> relayResultsOf;
    for (size_t i = 0; i < d.relayResults.size(); ++i) {
        const RelayResult& r = d.relayResults[i];
        relayResultsOf[r.relay].push_back(i);
        if (teamIDs.contains(r.relay))
            continue;
        teamIDs.insert(r.relay);
        RelayTeam t;
        t.teamNumber = r.teamNumber;
        t.id = r.relay;
        t.club = r.club;
        t.clubNumber = r.clubNumber;
        // A team known only from its results has no age class, so it gets an open one: "JG" from 0
        // to 9999.
        t.classType = QStringLiteral("JG");
        t.minimum = QStringLiteral("0");
        t.maximum = QStringLiteral("9999");
        teams.push_back(std::move(t));
    }
    for (const RelayTeam& t : teams) {
        const auto found = relayResultsOf.constFind(t.id);
        if (found == relayResultsOf.constEnd())
            continue;
        // The entry line without the name.
        appendLine(QStringLiteral("STAFFEL"), writtenFields(relayTeamFields().first(5), t), lines);
        std::vector<RelayResult> own;
        for (size_t i : *found)
            own.push_back(d.relayResults[i]);
        std::stable_sort(own.begin(), own.end(),
                         [](const RelayResult& a, const RelayResult& b) { return dsv_writer::resultBefore(a, b); });
        std::set<std::pair<qint64, QString>> seen;
        for (const RelayResult& r : own) {
            // For the first result of a round the members go before the result line and the times
            // after it, so the answer is kept for both places. Later results of that round are
            // written without details.
            const bool first = seen.insert({r.event, r.round}).second;
            if (first)
                w.relayMembers(t.id, r.event, r.round);
            appendLine(QStringLiteral("STAFFELERGEBNIS"), writtenFields(teamResultFields(), r), lines);
            if (first)
                w.relayTimes(t.id, r.event, r.round);
        }
    }
}

QString writeList(const Document& d, ListType listType, qint64 requestedVersion)
{
    // Anything other than 7 is written as version 8, so a document read as version 6 comes out as
    // 8. fileName() uses the same rule, which keeps the ending in step with the FORMAT line.
    const int version = requestedVersion == 7 ? 7 : 8;
    QStringList lines;
    // Must stay the first line, since looksLikeDSVText() judges a text by its first line with
    // content.
    appendLine(QStringLiteral("FORMAT"), {rawValue(listType), dsv_writer::num(version)}, lines);
    appendLine(QStringLiteral("ERZEUGER"),
               {dsv_writer::orDefault(d.software, QStringLiteral("Swim Ambrel")),
                dsv_writer::orDefault(d.softwareVersion, QStringLiteral("1")), d.softwareContact},
               lines);
    appendLine(QStringLiteral("VERANSTALTUNG"),
               {d.meetName, d.meetCity, dsv_writer::orDefault(d.poolLength, QStringLiteral("25")),
                dsv_writer::orDefault(d.timing, QStringLiteral("AUTOMATISCH"))},
               lines);
    switch (listType) {
    case ListType::meetDefinition:
        dsv_writer::writeDefinitionBody(d, version, lines);
        break;
    case ListType::clubEntries:
        dsv_writer::writeEntriesBody(d, version, lines);
        break;
    case ListType::clubResults:
        dsv_writer::writeResultsHead(d, version, true, lines);
        writeClubResultLines(d, lines);
        break;
    case ListType::meetResults:
        dsv_writer::writeResultsHead(d, version, false, lines);
        writeMeetResultLines(d, lines);
        break;
    }
    lines.append(QStringLiteral("DATEIENDE"));
    // join() puts line ends only between lines, so the last one gets its own here.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// Reduces a text to ASCII letters and digits for use in a file name: "Köln-Süd" gives "KoelnSued".
// The result may be empty, which callers must expect.
QString fileNameWord(const QString& text)
{
    // Composing first lets an umlaut written as letter plus mark match the cases below; otherwise
    // "ü" in that form would give "u" instead of "ue".
    const QString composed = text.normalized(QString::NormalizationForm_C);
    QString out;
    for (QChar c : composed) {
        switch (c.unicode()) {
        case 0xE4: out += QStringLiteral("ae"); continue;
        case 0xF6: out += QStringLiteral("oe"); continue;
        case 0xFC: out += QStringLiteral("ue"); continue;
        case 0xC4: out += QStringLiteral("Ae"); continue;
        case 0xD6: out += QStringLiteral("Oe"); continue;
        case 0xDC: out += QStringLiteral("Ue"); continue;
        case 0xDF: out += QStringLiteral("ss"); continue;
        default: break;
        }
        // Diacritics fall away in the decomposed form; what is left of a
        // letter without an ASCII base (ø, ł, æ) is dropped with it.
        for (QChar part : QString(c).normalized(QString::NormalizationForm_KD)) {
            const char16_t u = part.unicode();
            if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
                out += part;
        }
    }
    return out;
}

// Builds the name from day, place, an ending for the list type and the version. Club lists also
// carry the club, meet lists do not.
QString fileName(const Document& d, ListType listType, qint64 requestedVersion, const QString& clubName,
                     const QDate& today)
{
    const int version = requestedVersion == 7 ? 7 : 8;
    // The day is that of the last session, else the deadline, else `today`. An invalid date is
    // replaced by the first day of 2000, so the name keeps its form.
    std::optional<QDate> day = d.lastSessionDate();
    if (!day)
        day = d.deadline;
    if (!day)
        day = today;
    const QDate date = day->isValid() ? *day : QDate(2000, 1, 1);
    const QString dayText = QString::number(date.year()).rightJustified(4, u'0') + u'-' +
                            dsv_writer::twoDigits(date.month()) + u'-' + dsv_writer::twoDigits(date.day());
    QString place = fileNameWord(dsv_writer::orDefault(d.meetCity, d.venue.city));
    if (place.isEmpty())
        place = QStringLiteral("Ort");
    // Cut after the umlauts are written out, so the limit holds for the final text:
    // "Mönchengladbach" becomes "Moenchen".
    place.truncate(8);
    QString tail;
    switch (listType) {
    case ListType::meetDefinition: tail = QStringLiteral("Wk"); break;
    case ListType::meetResults: tail = QStringLiteral("Pr"); break;
    case ListType::clubEntries:
    case ListType::clubResults: {
        // The name passed in goes before that of the document's first club. It is cut to eight
        // characters before "Me" or "Pr" is added, so the ending that tells entries from results
        // is not lost.
        QString club = clubName.isEmpty() ? (d.clubs.empty() ? QString() : d.clubs.front().name) : clubName;
        tail = fileNameWord(club);
        tail.truncate(8);
        tail += listType == ListType::clubEntries ? QStringLiteral("Me") : QStringLiteral("Pr");
        break;
    }
    }
    return dayText + u'-' + place + u'-' + tail + QStringLiteral(".DSV") + dsv_writer::num(version);
}

} // namespace qvl::dsv
