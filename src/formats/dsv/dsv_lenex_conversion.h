#pragma once

// The inside of the DSV to LENEX conversion, shared by the files that write
// one part of the text each. Every name the conversion keeps to itself is
// declared here once, so two of its files cannot define one name twice.

#include "formats/dsv/dsv_lenex.h"
#include "formats/dsv/dsv_lookups.h"
#include "formats/dsv/dsv_writer.h"

#include <QHash>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace qvl::dsv::to_lenex {

using Attributes = LenexTextWriter::Attributes;

// --- Text pieces ---------------------------------------------------------------

void appendIndent(Utf8Buffer& out, int depth);
// Escapes markup characters and drops control characters, U+FFFE and U+FFFF,
// writing UTF-8 as QString::toUtf8 would for the escaped text: a surrogate
// without its partner (also one that met its partner only once the dropped
// characters between them were gone) becomes '?'.
void appendEscaped(Utf8Buffer& out, QStringView text);
void appendNumber(Utf8Buffer& out, qint64 n);
// At least `width` digits, zeros in front; a sign before them.
void appendPadded(Utf8Buffer& out, qint64 n, int width);
bool hasLenexTime(std::optional<double> seconds);
void appendLenexTime(Utf8Buffer& out, std::optional<double> seconds);
void appendAttributes(LenexTextWriter& out, const LenexTextWriter::Attributes& pairs);
QString num(qint64 n);
QString orDefault(const QString& text, const QString& fallback);
QString padded(qint64 n, int width);

bool isWholeStroke(const QString& stroke);
bool isTechniqueCode(const QString& exercise);
bool isExportedWholeStroke(const Event& e);
// A whole number with an optional sign, as age-class bounds are written.
std::optional<qint64> wholeNumber(const QString& text);

QString resultKey(const Result& r);
QString relayResultKey(const RelayResult& r);

QString comment(const QString& reason, const QString& note);

// The swimmers of one relay swim in leg order, one per leg: a list that ranks
// the relay under several ratings gives its swimmers once per ranking, and
// the first listing of each leg stands.
std::vector<const RelayMember*> onePerLeg(std::vector<const RelayMember*> members);

// --- The converter ---------------------------------------------------------------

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
std::vector<size_t> mergedRuns(const std::vector<size_t>* a, const std::vector<size_t>* b);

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
    // The age groups each exported event writes, by their ranking ids: a
    // relay result names the one it is ranked in.
    QHash<EventKey, QSet<qint64>> groupIDsOf;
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

} // namespace qvl::dsv::to_lenex
