/*
 * Checks that meet data survives import and export: a file is imported into an empty database and
 * once more into a copy of the result, then its meets are written by our own writers and read
 * back. Each step works on copies of a TeamDatabase, and compare() fills a MatrixCell with what
 * was lost, added or changed between the two sides. Swims, events and entries are compared as
 * texts, because each import makes new IDs. runPairMatrix does the same for two files imported in
 * both orders. cellFails judges a finished cell by its name, so the names given here are part of
 * the logic, and matrixLines turns the run into printable lines.
 */
#include "tools/results_matrix.h"

#include "formats/export/export_packages.h"
#include "formats/hytek/hy3_builders.h"
#include "formats/sibling/hrn_backup.h"
#include "formats/sibling/zk_meet.h"
#include "io/import/import_runs.h"
#include "io/import/lenex_import_run.h"
#include "io/import/zephane_import.h"
#include "model/database_index.h"
#include "model/json_coding.h"
#include "model/swim_time.h"
#include "platform/error.h"
#include "sync/backup/hrn_backup_writer.h"
#include "sync/backup/hrn_import.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <map>

namespace qvl::tools {

namespace {

// The moment every file of a run is written at, so that two runs write the
// same bytes.
const QDateTime kWritten = QDateTime(QDate(2026, 12, 1), QTime(9, 0));

// Larger than any meet file; keeps a wrong path from filling memory.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

// Nothing is returned for a file that cannot be opened or is larger than the limit; a file of
// exactly the limit is still read. An empty file gives an empty array, which is not the same
// answer as nothing.
std::optional<QByteArray> readFile(const QString& path)
{
    QFile file(path);
    // The size is asked for after opening and before reading, so an oversized file never reaches
    // memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return std::nullopt;
    return file.readAll();
}

// The time of day is dropped, so two imports that set different hours on the same day still
// compare equal. A missing day reads "-", which no ISO date can be.
QString dayText(const std::optional<QDateTime>& day)
{
    return day ? day->date().toString(Qt::ISODate) : QStringLiteral("-");
}

// A missing board reads "-", so it stays distinct from a stored board of 0.
QString boardText(const std::optional<qint64>& board)
{
    return board ? QString::number(*board) : QStringLiteral("-");
}

// Two decimals make values comparable as text: 12.001 and 12.004 both read 12.00, so noise from
// converting between formats is not told as a change.
QString hundredths(double value)
{
    return QString::number(value, 'f', 2);
}

// One swim told in its fields, without the IDs each import makes anew.
struct SwimFields {
    // The fields keep the order in which describe() adds them, and differingFields() pairs them by
    // position. The key decides which swims are candidates for each other at all; the fields
    // decide whether they are equal.
    QString key; // holder, distance, relay mark
    std::vector<std::pair<QString, QString>> fields;
    // Serves both as the test of equality between two swims and as the line shown in the examples,
    // so whatever is left out of the fields is invisible to the comparison.
    QString text() const
    {
        QStringList parts{key};
        for (const auto& [name, value] : fields)
            parts << name + QLatin1Char('=') + value;
        return parts.join(QLatin1Char(' '));
    }
};

// Turns the swims of one database into SwimFields. It keeps pointers to the events inside that
// database, so the database must outlive the describer and its meets must not be changed
// meanwhile.
class SwimDescriber {
public:
    SwimDescriber(const TeamDatabase& db, bool latinNames)
        : index_(db), latin_(latinNames)
    {
        // A swim carries only its event's ID, so the events of all meets go into one table. The
        // pointers lead into the vectors of `db` and are not owned here.
        for (const Meet& meet : db.meets)
            for (const MeetEvent& e : meet.events)
                events_.insert(e.id, &e);
    }

    // Relay swims begin with three fields of their own and individual swims with two, so two
    // descriptions line up by position only when they are of the same kind. A new field must be
    // added for both kinds, or at the start of one, with the name unique in the list.
    SwimFields describe(const SwimResult& swim) const
    {
        SwimFields out;
        if (swim.isRelay) {
            out.key = QStringLiteral("relay ") + teamName(swim.teamID) + QLatin1Char(' ') + swim.relayLetter;
            // A slot left empty after the last leg holds nothing.
            size_t count = swim.relayLegs.size();
            // Only empty slots at the end are dropped. Legs of A, none, C, none count as three,
            // and the gap in the middle stays visible as "-".
            while (count > 0 && !swim.relayLegs[count - 1])
                --count;
            // Each leg's swimmer by who they are, and apart from that by
            // their name as written (which a format may cut).
            QStringList legs;
            QStringList names;
            // A leg's name as entered tells a swimmer who is not on the
            // roster; one who is, is told by the athlete.
            QStringList unmatched;
            for (size_t slot = 0; slot < count; ++slot) {
                // The leg is told twice on purpose. A first name cut by a format changes "name"
                // but not "legs", while a different swimmer in the slot changes both.
                legs << athleteKey(swim.relayLegs[slot]);
                names << athleteName(swim.relayLegs[slot]);
                // The list of entered names may be shorter than the list of legs, hence the check
                // of the slot before reading from it.
                if (!index_.athlete(swim.relayLegs[slot]) && qsizetype(slot) < swim.relayLegNames.size())
                    unmatched << swim.relayLegNames.at(qsizetype(slot));
            }
            out.fields.emplace_back(QStringLiteral("legs"), legs.join(QLatin1Char(';')));
            out.fields.emplace_back(QStringLiteral("name"), names.join(QLatin1Char(';')));
            out.fields.emplace_back(QStringLiteral("legNames"), unmatched.join(QLatin1Char(';')));
        } else {
            // The start of the last name: a format may cut the rest, and
            // the first name with it.
            const Athlete* a = index_.athlete(swim.athleteID);
            // The key is kept coarse: stroke, event and date are not in it. A swim that comes back
            // with another stroke therefore still meets its counterpart and is told as a changed
            // stroke, not as one swim lost and another added.
            out.key = a ? text(a->lastName).left(12).toLower() + QLatin1Char('/') + rawValue(a->gender)
                        : QStringLiteral("no athlete");
            out.fields.emplace_back(QStringLiteral("name"), athleteName(swim.athleteID));
            out.fields.emplace_back(QStringLiteral("team"), teamName(swim.teamID));
        }
        // The distance closes the key for relays and individual swims alike. A dive gets the word
        // "dive" behind it, so it is not paired with a swim of the same distance.
        out.key += QLatin1Char(' ') + QString::number(swim.distance) + (swim.isDiving() ? QStringLiteral("dive") : QString());
        // An event ID that leads to no event gives a null pointer, just as a missing ID does, and
        // both read "none" below.
        const MeetEvent* e = swim.eventID ? events_.value(*swim.eventID) : nullptr;
        const Meet* meet = index_.meet(swim.meetID);
        out.fields.emplace_back(QStringLiteral("meet"), meet ? text(meet->name) : QStringLiteral("no meet"));
        // The swim's own event number stands before the slash and that of the linked event behind
        // it, so a swim linked to the wrong event shows even when its own number was kept. The
        // stroke, sex and age fields below are built the same way.
        out.fields.emplace_back(QStringLiteral("event"),
                                QString::number(swim.eventNumber) + QLatin1Char('/')
                                    + (e ? QString::number(e->number) + e->letter + QLatin1Char(' ') + rawValue(e->kind)
                                         : QStringLiteral("none")));
        out.fields.emplace_back(QStringLiteral("stroke"), rawValue(swim.stroke) + QLatin1Char('/')
                                                              + (e ? rawValue(e->stroke) : QString()));
        out.fields.emplace_back(QStringLiteral("sex"), rawValue(swim.gender) + QLatin1Char('/')
                                                           + (e ? rawValue(e->gender) : QString()));
        // Without an event the second range is filled with -1, so ages 9 to 10 read "9-10/-1--1"
        // and cannot be mistaken for an event with real limits.
        out.fields.emplace_back(QStringLiteral("ages"), QStringLiteral("%1-%2/%3-%4")
                                                            .arg(swim.lowAge)
                                                            .arg(swim.highAge)
                                                            .arg(e ? e->lowAge : -1)
                                                            .arg(e ? e->highAge : -1));
        // A dive's board is its own, else its event's.
        out.fields.emplace_back(QStringLiteral("board"),
                                swim.isDiving() ? boardText(swim.diveBoard ? swim.diveBoard
                                                                           : (e ? e->diveBoard : std::nullopt))
                                                : QString());
        out.fields.emplace_back(QStringLiteral("round"), rawValue(swim.round));
        out.fields.emplace_back(QStringLiteral("course"), rawValue(swim.course));
        out.fields.emplace_back(QStringLiteral("date"), dayText(swim.swimDate));
        // The dive points share this field with the time, so a change in either is counted under
        // "time".
        out.fields.emplace_back(QStringLiteral("time"),
                                formatSwimTime(swim.time, true) + QLatin1Char('/') + hundredths(swim.divePointsTotal));
        out.fields.emplace_back(QStringLiteral("status"), rawValue(swim.status) + QLatin1Char('/') + swim.dqCode);
        out.fields.emplace_back(QStringLiteral("exhibition"), swim.isExhibition ? QStringLiteral("X") : QStringLiteral("-"));
        out.fields.emplace_back(QStringLiteral("heat"), QStringLiteral("%1/%2").arg(swim.heat).arg(swim.lane));
        // A negative place is raised to 0 and a missing place in the heat is told as 0, so the
        // different ways of storing "no place" compare equal.
        out.fields.emplace_back(QStringLiteral("place"), QStringLiteral("%1/%2")
                                                             .arg(std::max<qint64>(swim.place, 0))
                                                             .arg(swim.placeInHeat.value_or(0)));
        out.fields.emplace_back(QStringLiteral("points"), hundredths(swim.points));
        out.fields.emplace_back(QStringLiteral("seed"), swim.seedTime ? formatSwimTime(*swim.seedTime, true) : QString());
        out.fields.emplace_back(QStringLiteral("reaction"), hundredths(swim.reactionTime));
        out.fields.emplace_back(QStringLiteral("age"), QString::number(swim.ageAtMeet));
        QStringList splits;
        // The splits are compared as normalizedSplits gives them for this swim's time, not as they
        // are stored.
        for (const double split : normalizedSplits(swim.splits, std::nullopt, swim.time))
            splits << formatSwimTime(split, true);
        out.fields.emplace_back(QStringLiteral("splits"), splits.join(QLatin1Char(',')));
        QStringList legSplits;
        // No list of leg splits and an empty list both give an empty text and so count as the
        // same.
        if (swim.relayLegSplits)
            for (const double split : *swim.relayLegSplits)
                legSplits << hundredths(split);
        out.fields.emplace_back(QStringLiteral("legSplits"), legSplits.join(QLatin1Char(',')));
        return out;
    }

private:
    // The conversion is applied to the database from before as well as to the one from after. A
    // name that the HY3 or SD3 text can only hold in its Latin form is then not told as changed.
    QString text(const QString& name) const { return latin_ ? hy3LatinText(name) : name; }

    QString athleteName(const std::optional<QUuid>& id) const
    {
        const Athlete* a = index_.athlete(id);
        // "?" means an ID that leads to no athlete and "-" means no ID at all, so a broken
        // reference is not mistaken for an empty slot.
        if (!a)
            return id ? QStringLiteral("?") : QStringLiteral("-");
        return text(a->lastName) + QLatin1Char(',') + text(a->firstName) + QLatin1Char('/') + rawValue(a->gender)
            + QLatin1Char('/') + dayText(a->birthDate) + QLatin1Char('/') + a->registrationID;
    }

    // Leaves out the first name and everything behind the twelfth letter of the last name, the
    // parts a format may cut. Birth date and registration ID tell apart swimmers who share the
    // rest.
    QString athleteKey(const std::optional<QUuid>& id) const
    {
        const Athlete* a = index_.athlete(id);
        if (!a)
            return id ? QStringLiteral("?") : QStringLiteral("-");
        return text(a->lastName).left(12).toLower() + QLatin1Char('/') + rawValue(a->gender) + QLatin1Char('/')
            + dayText(a->birthDate) + QLatin1Char('/') + a->registrationID;
    }

    // A team line holds 30 letters of the team's name in every format here.
    QString teamName(const std::optional<QUuid>& id) const
    {
        // The name is converted first, then cut, then trimmed, so a cut that falls just behind a
        // space leaves no blank at the end to differ in.
        const Team* team = index_.team(id);
        return team ? (latin_ ? hy3LatinText(team->name) : team->name).left(30).trimmed() : QStringLiteral("-");
    }

    DatabaseIndex index_;
    bool latin_;
    QHash<QUuid, const MeetEvent*> events_;
};

// One event told in its race, without the IDs each import makes anew (its
// board aside: see below).
QString eventText(const MeetEvent& e)
{
    // The meet is not part of the text, so equal events of two meets are told apart only by how
    // many there are. A diving event's distance is told as 0, whatever was stored, and so never
    // makes a difference.
    return QStringLiteral("%1%2 %3 %4 %5%6 %7 %8-%9")
        .arg(e.number)
        .arg(e.letter, rawValue(e.kind), rawValue(e.gender), e.isRelay ? QStringLiteral("relay ") : QString(),
             rawValue(e.stroke))
        .arg(e.isDiving() ? 0 : e.distance)
        .arg(e.lowAge)
        .arg(e.highAge);
}

// An athlete's stored fields that no format cuts, keyed by name and sex.
std::pair<QString, QString> athleteText(const Athlete& a, bool latin)
{
    // The returned pair is a key to find the athlete by and the fields to compare. The key cuts
    // the names to 12 and 8 letters, so several athletes may share one key and callers have to
    // allow for that.
    const auto name = [&](const QString& text) { return latin ? hy3LatinText(text) : text; };
    return {name(a.lastName).left(12).toLower() + QLatin1Char(',') + name(a.firstName).left(8).toLower()
                + QLatin1Char('/') + rawValue(a.gender),
            QStringLiteral("born %1 age %2 manual %3 id %4")
                .arg(dayText(a.birthDate))
                .arg(a.age)
                .arg(a.manualAge ? QString::number(*a.manualAge) : QStringLiteral("-"), a.registrationID)};
}

// Events and swims are counted separately, so one inverted event with three swims that copied its
// ages counts four. A range of one age, such as 10 to 10, is in order.
qsizetype invertedAges(const TeamDatabase& db)
{
    qsizetype n = 0;
    for (const Meet& meet : db.meets)
        for (const MeetEvent& e : meet.events)
            n += e.lowAge > e.highAge;
    for (const SwimResult& swim : db.results)
        n += swim.lowAge > swim.highAge;
    return n;
}

// The events and athletes of one side only, or changed.
void compareEventsAndAthletes(const TeamDatabase& before, const TeamDatabase& after, bool latin, MatrixCell& cell)
{
    const auto events = [](const TeamDatabase& db) {
        QStringList out;
        for (const Meet& meet : db.meets)
            for (const MeetEvent& e : meet.events)
                out << eventText(e);
        // std::set_difference below needs both lists sorted in the same way; unsorted lists would
        // give wrong counts.
        std::sort(out.begin(), out.end());
        return out;
    };
    const QStringList a = events(before), b = events(after);
    QStringList only;
    // Duplicates count: a text held three times before and once after is lost twice.
    std::set_difference(a.cbegin(), a.cend(), b.cbegin(), b.cend(), std::back_inserter(only));
    cell.eventsLost = only.size();
    // The counters hold the full number; only the examples are limited, here to four for each
    // direction.
    for (const QString& n : std::as_const(only).mid(0, 4))
        cell.examples << QStringLiteral("- event ") + n;
    // The inserter appends, so without clearing, the lost events would be counted again as gained.
    only.clear();
    std::set_difference(b.cbegin(), b.cend(), a.cbegin(), a.cend(), std::back_inserter(only));
    cell.eventsGained = only.size();
    for (const QString& n : std::as_const(only).mid(0, 4))
        cell.examples << QStringLiteral("+ event ") + n;

    // A diving event's board, where the first import gave it one, is kept:
    // an event of the same race and number on the other side without that
    // board is a board lost. A board a later file gives
    // an event that had none is no loss.
    std::multimap<QString, std::optional<qint64>> boards;
    // Filed by the event's text in a multimap, since the same race may stand in the list several
    // times with different boards.
    for (const Meet& meet : after.meets)
        for (const MeetEvent& e : meet.events)
            if (e.isDiving())
                boards.emplace(eventText(e), e.diveBoard);
    for (const Meet& meet : before.meets) {
        for (const MeetEvent& e : meet.events) {
            // Only events that had a board before can lose one, so a board that appears later is
            // passed over here.
            if (!e.isDiving() || !e.diveBoard)
                continue;
            const auto [from, to] = boards.equal_range(eventText(e));
            if (from == to)
                continue; // lost as an event
            const auto same = std::find_if(from, to, [&](const auto& kv) { return kv.second == e.diveBoard; });
            // A matched event is taken out, so it can vouch for one event only. With two events of
            // board 1 before and boards 1 and 3 after, the first finds its match, while the second
            // is left with 3 and counts as a lost board.
            if (same != to) {
                boards.erase(same);
                continue;
            }
            ++cell.boardsLost;
            cell.examples << QStringLiteral("~ event ") + eventText(e) + QStringLiteral(": board ")
                    + boardText(e.diveBoard) + QStringLiteral(" -> ") + boardText(from->second);
            boards.erase(from);
        }
    }

    std::multimap<QString, QString> left;
    for (const Athlete& athlete : before.athletes)
        left.insert(athleteText(athlete, latin));
    qsizetype shown = 0;
    for (const Athlete& athlete : after.athletes) {
        const auto [key, fields] = athleteText(athlete, latin);
        const auto [from, to] = left.equal_range(key);
        if (from == to)
            continue; // an athlete of one side only, counted as such
        // Of the athletes that share the key, one with equal fields is preferred; failing that,
        // the first one left is taken as the athlete that changed. Either way it leaves the list,
        // so no athlete from before is used twice.
        auto same = std::find_if(from, to, [&](const auto& kv) { return kv.second == fields; });
        if (same == to) {
            ++cell.athletesChanged;
            if (shown++ < 4)
                cell.examples << QStringLiteral("~ athlete ") + key + QStringLiteral(": ") + from->second
                        + QStringLiteral(" -> ") + fields;
            same = from;
        }
        left.erase(same);
    }
    // Counted on the later side alone: an inverted range that was there before the import is
    // reported as well.
    cell.invertedAges = invertedAges(after);
}

qsizetype eventCount(const TeamDatabase& db)
{
    qsizetype n = 0;
    for (const Meet& meet : db.meets)
        n += qsizetype(meet.events.size());
    return n;
}

// Passed by name to std::count_if, and used to keep lead-offs apart from swims that stand in the
// file itself.
bool isLeadOff(const SwimResult& swim)
{
    return swim.legType == LegType::leadOff;
}

// Lead-offs that are no relay's first leg swum at its split.
qsizetype untrueLeadOffs(const TeamDatabase& db)
{
    // Relays are filed under their first swimmer, so each lead-off is checked only against relays
    // its own athlete led. A relay with an empty first slot can confirm no lead-off and is left
    // out.
    QHash<QUuid, QList<const SwimResult*>> relaysByLeader;
    for (const SwimResult& swim : db.results)
        if (swim.isRelay && !swim.relayLegs.empty() && swim.relayLegs.front())
            relaysByLeader[*swim.relayLegs.front()].append(&swim);
    qsizetype untrue = 0;
    for (const SwimResult& swim : db.results) {
        if (!isLeadOff(swim))
            continue;
        // A lead-off without an athlete gets an empty list and so counts as untrue.
        const auto relays = swim.athleteID ? relaysByLeader.value(*swim.athleteID) : QList<const SwimResult*>();
        const bool found = std::any_of(relays.cbegin(), relays.cend(), [&](const SwimResult* relay) {
            // Meet and round must agree, the relay must be four times as long, and its first split
            // must equal the lead-off's time. A lead-off over 50 needs a relay over 200; a split
            // of 25.314 confirms a time of 25.31, one of 25.32 does not.
            const std::optional<double> lead = relay->leadOffTimeFromSplits();
            return relay->meetID == swim.meetID && relay->round == swim.round && lead
                && std::abs(*lead - swim.time) < 0.005 && relay->distance == swim.distance * 4;
        });
        untrue += !found;
    }
    return untrue;
}

// One entry told in what it enters and with what, without the IDs each
// import makes anew.
QString entryText(const MeetEntry& entry, const DatabaseIndex& index, const QHash<QUuid, const MeetEvent*>& events,
                  bool latin)
{
    // The entry is told by its meet, event, swimmer or relay, time, heat and lane. IDs that lead
    // nowhere read "?" or "no event", as for swims, so a broken link shows up as one entry lost
    // and one gained.
    const auto name = [&](const QString& text) { return latin ? hy3LatinText(text) : text; };
    const auto athlete = [&](const std::optional<QUuid>& id) {
        const Athlete* a = index.athlete(id);
        return a ? name(a->lastName).left(12).toLower() + QLatin1Char('/') + dayText(a->birthDate)
                 : (id ? QStringLiteral("?") : QStringLiteral("-"));
    };
    const Team* team = index.team(entry.teamID);
    const MeetEvent* e = entry.eventID ? events.value(*entry.eventID) : nullptr;
    const Meet* meet = index.meet(entry.meetID);
    QStringList parts;
    // An upper age of 99 or more is told as 109, so 15-99 and 15-109, two ways to write an open
    // age group, give the same text.
    parts << (meet ? name(meet->name) : QStringLiteral("no meet"))
          << (e ? QStringLiteral("%1%2 %3 %4 %5 %6-%7")
                      .arg(e->number)
                      .arg(e->letter, rawValue(e->kind), rawValue(e->gender), rawValue(e->stroke))
                      .arg(e->lowAge)
                      .arg(e->highAge >= 99 ? 109 : e->highAge)
                      + QLatin1Char(' ') + QString::number(e->distance)
                : QStringLiteral("no event"));
    if (entry.isRelay) {
        QStringList legs;
        size_t count = entry.relayLegs.size();
        while (count > 0 && !entry.relayLegs[count - 1])
            --count;
        for (size_t slot = 0; slot < count; ++slot)
            legs << athlete(entry.relayLegs[slot]);
        parts << QStringLiteral("relay")
              << (team ? name(team->name).left(30).trimmed() : QStringLiteral("-")) + QLatin1Char(' ')
                    + entry.relayLetter
              << legs.join(QLatin1Char(';'));
    } else {
        parts << athlete(entry.athleteID);
    }
    // Only the entry's own custom time is told. An entry without one reads "NT", even if the
    // swimmer has a time elsewhere in the database.
    parts << (entry.customTime ? formatSwimTime(*entry.customTime, true) : QStringLiteral("NT"))
          << QStringLiteral("%1/%2").arg(entry.heat).arg(entry.lane)
          << (entry.isExhibition ? QStringLiteral("X") : QStringLiteral("-"));
    return parts.join(QLatin1Char(' '));
}

// Compares the entries of the whole databases, not of one meet. There is no pairing as for swims:
// an entry whose lane alone changed counts once as lost and once as gained.
void compareEntries(const TeamDatabase& before, const TeamDatabase& after, bool latin, MatrixCell& cell)
{
    const auto texts = [&](const TeamDatabase& db) {
        // The index and the event table belong to the database being told, so they are built anew
        // for each side; the IDs of one side mean nothing in the other.
        const DatabaseIndex index(db);
        QHash<QUuid, const MeetEvent*> events;
        for (const Meet& meet : db.meets)
            for (const MeetEvent& e : meet.events)
                events.insert(e.id, &e);
        QStringList out;
        for (const MeetEntry& entry : db.entries)
            out << entryText(entry, index, events, latin);
        std::sort(out.begin(), out.end());
        return out;
    };
    const QStringList a = texts(before), b = texts(after);
    QStringList only;
    std::set_difference(a.cbegin(), a.cend(), b.cbegin(), b.cend(), std::back_inserter(only));
    cell.entriesLost = only.size();
    for (const QString& n : std::as_const(only).mid(0, 4))
        cell.examples << QStringLiteral("- entry ") + n;
    only.clear();
    std::set_difference(b.cbegin(), b.cend(), a.cbegin(), a.cend(), std::back_inserter(only));
    cell.entriesGained = only.size();
    for (const QString& n : std::as_const(only).mid(0, 4))
        cell.examples << QStringLiteral("+ entry ") + n;
}

// The fields two descriptions differ in.
QStringList differingFields(const SwimFields& a, const SwimFields& b)
{
    // Both descriptions must come from the same kind of swim, because the fields are paired by
    // position and named after the first. The callers ensure this by comparing only swims with the
    // same key.
    QStringList out;
    for (size_t i = 0; i < a.fields.size() && i < b.fields.size(); ++i)
        if (a.fields[i].second != b.fields[i].second)
            out << a.fields[i].first;
    return out;
}

// Fills the counters and examples of `cell`; the name, notes and report are the caller's. Several
// counters are only ever increased, so the cell must be a fresh one. Neither database is changed.
void compare(const TeamDatabase& before, const TeamDatabase& after, bool latinNames, MatrixCell& cell)
{
    cell.athletesBefore = before.athletes.size();
    cell.athletesAfter = after.athletes.size();
    cell.teamsBefore = before.teams.size();
    cell.teamsAfter = after.teams.size();
    cell.meetsBefore = before.meets.size();
    cell.meetsAfter = after.meets.size();
    cell.eventsBefore = eventCount(before);
    cell.eventsAfter = eventCount(after);
    cell.swimsBefore = before.results.size();
    cell.swimsAfter = after.results.size();
    cell.entriesBefore = before.entries.size();
    cell.entriesAfter = after.entries.size();
    compareEntries(before, after, latinNames, cell);
    compareEventsAndAthletes(before, after, latinNames, cell);
    cell.leadOffsBefore = std::count_if(before.results.cbegin(), before.results.cend(), isLeadOff);
    cell.leadOffsAfter = std::count_if(after.results.cbegin(), after.results.cend(), isLeadOff);
    // Checked on the later side only, where the import has just made its lead-offs.
    cell.untrueLeadOffs = untrueLeadOffs(after);

    const auto described = [&](const TeamDatabase& db) {
        const SwimDescriber describer(db, latinNames);
        std::map<QString, std::vector<SwimFields>> byKey;
        for (const SwimResult& swim : db.results) {
            SwimFields f = describer.describe(swim);
            // The mark goes into the key before the swim is filed. Lead-offs are therefore paired
            // only with lead-offs, and the loops below read from the key which counter a swim
            // belongs to.
            if (isLeadOff(swim))
                f.key.prepend(QStringLiteral("lead-off "));
            // The swim's place in the map is found before push_back moves the description away, so
            // the key is still whole when it is looked up.
            byKey[f.key].push_back(std::move(f));
        }
        return byKey;
    };
    auto left = described(before);
    auto right = described(after);
    // The cap counts the entry, event and athlete lines already in the list too. With sixteen of
    // those, no swim is shown, though the counters still tell how many differ.
    const auto example = [&](const QString& line) {
        if (cell.examples.size() < 16)
            cell.examples << line;
    };
    for (auto& [key, swims] : left) {
        // Looking up a key that only the earlier side has creates an empty list in `right`. That
        // is harmless, since the last loop over `right` counts swims and not keys.
        std::vector<SwimFields>& others = right[key];
        // The same swims first, then each left one with the other it
        // differs from least.
        for (auto it = swims.begin(); it != swims.end();) {
            const QString text = it->text();
            const auto same = std::find_if(others.begin(), others.end(),
                                           [&](const SwimFields& o) { return o.text() == text; });
            // Both swims of an equal pair are taken out at once, so of two identical swims before
            // and one after, one stays behind for the second pass. This pass has to be finished
            // first, or a changed swim could take the exact match of another.
            if (same != others.end()) {
                others.erase(same);
                it = swims.erase(it);
            } else {
                ++it;
            }
        }
        for (const SwimFields& swim : swims) {
            if (others.empty()) {
                // No candidate is left under this key, so the swim is gone and not merely changed.
                ++(key.startsWith(u"lead-off ") ? cell.leadOffsLost : cell.lost);
                example(QStringLiteral("- ") + swim.text());
                continue;
            }
            auto best = others.begin();
            qsizetype fewest = differingFields(swim, *best).size();
            for (auto o = others.begin(); o != others.end(); ++o) {
                const qsizetype n = differingFields(swim, *o).size();
                // Only a strictly smaller number replaces the choice, so among equally close swims
                // the first one stays. The pairing takes each swim in turn and does not look for
                // the best total over all of them.
                if (n < fewest) {
                    fewest = n;
                    best = o;
                }
            }
            const QStringList fields = differingFields(swim, *best);
            QStringList shown;
            for (size_t i = 0; i < swim.fields.size(); ++i)
                if (fields.contains(swim.fields[i].first))
                    shown << swim.fields[i].first + QLatin1Char(' ') + swim.fields[i].second + QStringLiteral(" -> ")
                            + best->fields[i].second;
            // Counted by field, not by swim: a swim that comes back with another heat and another
            // place adds one to each of the two. Changed lead-offs are counted here too.
            for (const QString& f : fields)
                ++cell.changed[f];
            example(QStringLiteral("~ ") + swim.key + QStringLiteral(": ") + shown.join(QStringLiteral("; ")));
            // The partner is used up. What is still in `right` after this loop has no counterpart
            // and is counted as added: two swims before and three after leave one.
            others.erase(best);
        }
    }
    for (const auto& [key, swims] : right)
        for (const SwimFields& swim : swims) {
            ++(key.startsWith(u"lead-off ") ? cell.leadOffsGained : cell.added);
            example(QStringLiteral("+ ") + swim.text());
        }
    // The athletes of one side only, by name and sex.
    const auto names = [&](const TeamDatabase& db) {
        QStringList out;
        for (const Athlete& a : db.athletes)
            out << (latinNames ? hy3LatinText(a.lastName) + QLatin1Char(',') + hy3LatinText(a.firstName)
                               : a.lastName + QLatin1Char(',') + a.firstName)
                    + QLatin1Char('/') + rawValue(a.gender);
        std::sort(out.begin(), out.end());
        return out;
    };
    // Skipped when the earlier side had no teams, where each team would be new. The names are
    // listed only when the number of teams differs, and they go in front of the other examples
    // without regard to the cap above.
    if (cell.teamsBefore > 0 && cell.teamsBefore != cell.teamsAfter) {
        QStringList a, b;
        for (const Team& t : before.teams)
            a << t.code + QLatin1Char('|') + t.name;
        for (const Team& t : after.teams)
            b << t.code + QLatin1Char('|') + t.name;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        QStringList only;
        std::set_difference(b.cbegin(), b.cend(), a.cbegin(), a.cend(), std::back_inserter(only));
        for (const QString& n : std::as_const(only).mid(0, 8))
            cell.examples.prepend(QStringLiteral("team only after: ") + n);
    }
    if (cell.athletesBefore > 0 && cell.athletesBefore != cell.athletesAfter) {
        const QStringList a = names(before), b = names(after);
        QStringList only;
        std::set_difference(a.cbegin(), a.cend(), b.cbegin(), b.cend(), std::back_inserter(only));
        for (const QString& n : std::as_const(only).mid(0, 6))
            cell.examples.prepend(QStringLiteral("athlete only before: ") + n);
        // Emptied for the other direction. As these lines are prepended too, the athletes found
        // only after the import end up above those found only before.
        only.clear();
        std::set_difference(b.cbegin(), b.cend(), a.cbegin(), a.cend(), std::back_inserter(only));
        for (const QString& n : std::as_const(only).mid(0, 6))
            cell.examples.prepend(QStringLiteral("athlete only after: ") + n);
    }
}

// Only the file name of `name` is used, so nothing is written outside the directory. A short write
// counts as a failure. The file is closed when the function returns, before any import opens it;
// `path` is set even on failure.
bool writeTemporary(const QTemporaryDir& dir, const QString& name, const QByteArray& data, QString& path)
{
    path = dir.filePath(QFileInfo(name).fileName());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// The file imported as the Import page's run does, into `db`.
ImportReport importSource(const QString& path, MatrixSource source, const ImportRunSettings& settings, TeamDatabase& db)
{
    // The suffix of an events file overrides `source`, since matrixSourceOf answers meetFile for
    // it. The LENEX branch hands over the bytes, or nothing if they could not be read, while the
    // other two hand over the path.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool events = suffix == u"ev3" || suffix == u"hyv";
    const PreparedImport prepared = events ? prepareEventsFileImport(path, settings)
        : source == MatrixSource::meetFile
        ? prepareMeetFileImport(path, settings)
        : prepareLenexImport(QFileInfo(path).fileName(), readFile(path), settings, db);
    // Preparing and applying are separate steps; the changes to `db` and the report come from this
    // call.
    return prepared.apply(db);
}

// The result becomes part of the cell names that cellFails and matrixLines look at, so it must not
// contain the words they search for, such as "into own".
QString writerName(MatrixWriter writer)
{
    switch (writer) {
    case MatrixWriter::hy3:
        return QStringLiteral("HY3");
    case MatrixWriter::sd3:
        return QStringLiteral("SD3");
    case MatrixWriter::zkx:
        return QStringLiteral(".zkx");
    case MatrixWriter::backup:
        return QStringLiteral("phone backup");
    case MatrixWriter::phoneBackup:
        return QStringLiteral("phone backup as the phone keeps it");
    }
    return {};
}

// A meet written by the writer, as the Export page writes it, and the
// import of what it wrote into `into`.
ImportReport writtenAndImported(MatrixWriter writer, const TeamDatabase& db, const Meet& meet,
                                const ImportRunSettings& settings, TeamDatabase& into, QStringList& notes,
                                QByteArray* hy3Text)
{
    // The index belongs to `db`, the side that is written. `into` is only the target of the import
    // and may already be a copy of `db`, or of an earlier result.
    const DatabaseIndex index(db);
    if (writer == MatrixWriter::backup || writer == MatrixWriter::phoneBackup) {
        // Every team's backup, as the Export page's backup card writes it,
        // and its import as the Import page runs it.
        const HRNInterop::HRNBackupPackage package = HRNInterop::backupPackage(db, index, std::nullopt, kWritten);
        notes = package.leftOut;
        std::optional<HRNBackup> backup = HRNBackup::read(package.package.data, package.package.fileName);
        // Errors thrown here end the whole run: the callers' handlers turn them into the run's
        // refusal.
        if (!backup)
            throw Error(QStringLiteral("The backup could not be read back"), package.package.fileName);
        // Removes the event letters and the boards of events and swims before importing. The
        // import then has to recognise events and dives without them.
        if (writer == MatrixWriter::phoneBackup) {
            for (HRNMeet& meet : backup->meets)
                if (meet.events)
                    for (HRNEvent& event : *meet.events) {
                        event.letter.reset();
                        event.diveBoard.reset();
                    }
            for (HRNSwimRecord& swim : backup->results)
                swim.diveBoard.reset();
        }
        // The import gets a clock that stands still at the writing moment, so what it stamps does
        // not depend on when the run takes place.
        const QDateTime clock = kWritten;
        return importHRNBackup(*backup, package.package.fileName, into, settings.options, {}, [clock] { return clock; });
    }
    if (writer == MatrixWriter::zkx) {
        std::vector<QUuid> teams;
        for (const Team& t : db.teams)
            teams.push_back(t.id);
        // All teams of the database are named for writing, not just those that swam in the meet.
        // The document is read back from the bytes in memory, without a file in between.
        const std::optional<QByteArray> bytes = ZKMeet::write(meet, teams, true, db, index, &notes);
        if (!bytes)
            throw Error(QStringLiteral("The meet was not written as .zkx"), meet.name);
        const ZKMeet document = ZKMeet::readMeetDocument(*bytes, QStringLiteral("meet.zkx"));
        return importZephaneMeet(document, QStringLiteral("meet.zkx"), ZephaneImportPart::results, into,
                                 settings.options);
    }
    const ExportPackage package = writer == MatrixWriter::hy3
        ? hy3ResultsPackage(meet, std::nullopt, db, index, true, 1, kWritten)
        : sd3ResultsPackage(meet, std::nullopt, db, index, true, kWritten);
    notes = package.notes;
    // The directory is removed with everything in it when this object goes out of scope, so it has
    // to live until the import below has read the file.
    QTemporaryDir dir;
    QString path;
    if (!dir.isValid() || !writeTemporary(dir, package.fileName, package.data, path))
        throw Error(QStringLiteral("Could not write the file"), package.fileName);
    // Handed out only once the file was written, and before the import, which may throw. The bytes
    // are those of either text format; the caller passes a pointer only for HY3.
    if (hy3Text)
        *hy3Text = package.data;
    return prepareMeetFileImport(path, settings).apply(into);
}

// A meet without swims written as a meet document of its entries, or as
// each team's HY3 entries, and imported into `into` as the Import page
// imports such a file.
ImportReport entriesWrittenAndImported(MatrixWriter writer, ZephaneImportPart part, const TeamDatabase& db,
                                       const Meet& meet, const Team* team, const ImportRunSettings& settings,
                                       TeamDatabase& into, QStringList& notes)
{
    // `team` may be null only for the .zkx writer, which writes all teams; the HY3 branch
    // dereferences it. `part` matters only for .zkx.
    const DatabaseIndex index(db);
    if (writer == MatrixWriter::zkx) {
        std::vector<QUuid> teams;
        for (const Team& t : db.teams)
            teams.push_back(t.id);
        const std::optional<QByteArray> bytes = ZKMeet::write(meet, teams, false, db, index, &notes);
        if (!bytes)
            throw Error(QStringLiteral("The meet was not written as .zkx"), meet.name);
        const ZKMeet document = ZKMeet::readMeetDocument(*bytes, QStringLiteral("meet.zkx"));
        return importZephaneMeet(document, QStringLiteral("meet.zkx"), part, into, settings.options);
    }
    const ExportPackage package = hy3EntriesPackage(meet, *team, db, index, true, true, kWritten);
    notes = package.notes;
    QTemporaryDir dir;
    QString path;
    if (!dir.isValid() || !writeTemporary(dir, package.fileName, package.data, path))
        throw Error(QStringLiteral("Could not write the file"), package.fileName);
    return prepareMeetFileImport(path, settings).apply(into);
}

// The counterpart of the swim round trips, for a meet with entries alone. All cells are compared
// with `first`, except the "again" cells, which are compared with the result of the import just
// before them.
void addEntriesCells(MatrixRun& run, const TeamDatabase& first, const Meet& meet, const ImportRunSettings& settings)
{
    // The Import page imports one part of a meet document at a time; its
    // results part is what it runs unless told otherwise.
    const auto add = [&](MatrixWriter writer, const Team* team, ZephaneImportPart part = ZephaneImportPart::rosterAndEntries) {
        const QString name = writer == MatrixWriter::zkx
            ? (part == ZephaneImportPart::results ? QStringLiteral(".zkx entries, results part")
                                                   : QStringLiteral(".zkx entries"))
            : QStringLiteral("HY3 entries (") + team->code + u')';
        MatrixCell cell;
        cell.name = name + QStringLiteral(" into own");
        // The meet's name is added only when there are several meets, since the cells would
        // otherwise share a name.
        if (first.meets.size() > 1)
            cell.name += QStringLiteral(" (") + meet.name + QLatin1Char(')');
        // Each cell starts from its own copy, so the imports of one cell cannot help or disturb
        // the next.
        TeamDatabase into = first;
        cell.report = entriesWrittenAndImported(writer, part, first, meet, team, settings, into, cell.notes);
        compare(first, into, writer != MatrixWriter::zkx, cell);
        run.cells.push_back(std::move(cell));
    };
    add(MatrixWriter::zkx, nullptr);
    add(MatrixWriter::zkx, nullptr, ZephaneImportPart::results);
    // The phone backup holds the meet's events and entries too: into the
    // database it came from, twice, and into an empty one.
    for (const auto& [writer, own] : {std::pair{MatrixWriter::backup, true}, std::pair{MatrixWriter::backup, false},
                                      std::pair{MatrixWriter::phoneBackup, true}}) {
        const QString written = writerName(writer) + QStringLiteral(" entries");
        MatrixCell cell;
        cell.name = written + (own ? QStringLiteral(" into own") : QStringLiteral(" into empty"));
        if (first.meets.size() > 1)
            cell.name += QStringLiteral(" (") + meet.name + QLatin1Char(')');
        TeamDatabase into = own ? first : TeamDatabase();
        cell.report = writtenAndImported(writer, first, meet, settings, into, cell.notes, nullptr);
        compare(first, into, false, cell);
        run.cells.push_back(std::move(cell));
        if (!own)
            continue;
        MatrixCell again;
        again.name = written + QStringLiteral(" into own again");
        if (first.meets.size() > 1)
            again.name += QStringLiteral(" (") + meet.name + QLatin1Char(')');
        // The second import starts from the result of the first and writes the same source again.
        // Whatever it still adds or changes is something the first import did not leave in a
        // findable form.
        TeamDatabase twice = into;
        again.report = writtenAndImported(writer, first, meet, settings, twice, again.notes, nullptr);
        compare(into, twice, false, again);
        run.cells.push_back(std::move(again));
    }
    // An HY3 entries file holds one team, so the teams entered in this meet are collected first;
    // entries without a team ask for no file.
    QSet<QUuid> teams;
    for (const MeetEntry& entry : first.entries)
        if (entry.meetID == meet.id && entry.teamID)
            teams.insert(*entry.teamID);
    // Goes through the database's own list and not through the set, whose order is not fixed, so
    // the cells come in the same order in each run.
    for (const Team& team : first.teams)
        if (teams.contains(team.id))
            add(MatrixWriter::hy3, &team);
}

// On entry `after` must already hold the same content as `before`; the import changes `after`, and
// `before` is needed untouched for the comparison.
MatrixCell importedInto(const QString& name, const QString& path, const ImportRunSettings& settings,
                        const TeamDatabase& before, TeamDatabase& after)
{
    MatrixCell cell;
    cell.name = name;
    cell.report = importSource(path, matrixSourceOf(path), settings, after);
    compare(before, after, false, cell);
    return cell;
}

} // namespace

bool MatrixCell::failsOwn() const
{
    // A LENEX or DSV meet's relay gains its lead-off from our HY3 or SD3
    // (those imports make one of a relay's splits, the first did not): no
    // copy of any swim, and found again by the next import.
    const qsizetype leadOffsMade = leadOffsAfter - leadOffsBefore;
    // Swims may grow only by as many as the lead-offs do. Ten swims with two lead-offs may become
    // twelve with four, but thirteen with four would mean a copied swim and fails. Updated results
    // or entries fail even when all counts agree, because the data should have been recognised as
    // it stood.
    return !sameSwims() || !sameEntries() || !sameEvents() || boardsLost != 0 || athletesChanged != 0 || invertedAges != 0
        || teamsAfter != teamsBefore || athletesAfter != athletesBefore
        || meetsAfter != meetsBefore || eventsAfter != eventsBefore || entriesAfter != entriesBefore
        || swimsAfter - swimsBefore != leadOffsMade || leadOffsLost != 0 || untrueLeadOffs != 0
        || report.resultsUpdated + report.entriesUpdated != 0;
}

bool MatrixCell::addsNothing() const
{
    // Looks at the report and at the counts of both sides, so an addition missed by one is caught
    // by the other. Entries are not weighed here.
    return report.teamsAdded + report.athletesAdded + report.meetsAdded + report.eventsAdded + report.resultsAdded
            + report.relaysAdded + report.resultsUpdated
            == 0
        && athletesAfter == athletesBefore && teamsAfter == teamsBefore && meetsAfter == meetsBefore
        && eventsAfter == eventsBefore && swimsAfter == swimsBefore;
}

// Decided by the last suffix alone, in any case of letters: "meet.DSV7" is read as dsv7 and goes
// the LENEX way. Everything unknown counts as a meet file, and the contents are not looked at.
MatrixSource matrixSourceOf(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"lef" || suffix == u"lxf" || suffix.startsWith(QLatin1String("dsv")) ? MatrixSource::lenex
                                                                                            : MatrixSource::meetFile;
}

// The cells stand in the order they were made. When something throws, the cells made so far stay
// in the run and `refusal` is set, so a caller must look at `refusal` first.
MatrixRun runResultsMatrix(const QString& path, MatrixSource source, const MatrixOptions& options)
{
    MatrixRun run;
    run.fixture = QFileInfo(path).fileName();
    ImportRunSettings settings;
    settings.options.createLeadOffResults = options.leadOffs;
    try {
        TeamDatabase first;
        MatrixCell once;
        // This exact name is looked for in matrixLines, which prints its counts in full and leaves
        // out the gains, since against an empty database everything is gained.
        once.name = QStringLiteral("once");
        once.report = importSource(path, source, settings, first);
        compare(TeamDatabase(), first, false, once);
        run.cells.push_back(once);
        // Legs of relays count as swimmers too, so an athlete who swam only in a relay is among
        // those with swims. The set keeps an athlete with several swims from counting more than
        // once.
        QSet<QUuid> swimmers;
        for (const SwimResult& swim : first.results) {
            if (swim.athleteID)
                swimmers.insert(*swim.athleteID);
            for (const auto& leg : swim.relayLegs)
                if (leg)
                    swimmers.insert(*leg);
        }
        for (const Athlete& a : first.athletes)
            run.athletesWithSwims += swimmers.contains(a.id);

        // A full copy, since `first` stays the reference and the source of all later cells.
        TeamDatabase again = first;
        MatrixCell twice;
        twice.name = QStringLiteral("again");
        twice.report = importSource(path, source, settings, again);
        compare(first, again, false, twice);
        run.cells.push_back(twice);

        for (const Meet& meet : first.meets) {
            const bool holdsSwims = std::any_of(first.results.cbegin(), first.results.cend(),
                                                [&](const SwimResult& s) { return s.meetID == meet.id; });
            // The writers for results have nothing to write for such a meet, so its entries are
            // tested instead.
            if (!holdsSwims) {
                addEntriesCells(run, first, meet, settings);
                continue;
            }
            // The meet's own swims and what they name, as the written file
            // holds them.
            for (const MatrixWriter writer : {MatrixWriter::hy3, MatrixWriter::sd3, MatrixWriter::zkx,
                                              MatrixWriter::backup, MatrixWriter::phoneBackup}) {
                // The two text formats hold names in Latin letters, so both sides are converted
                // before they are compared; the other writers are held to the exact names.
                const bool latin = writer == MatrixWriter::hy3 || writer == MatrixWriter::sd3;
                for (const bool own : {false, true}) {
                    // What the phone keeps is short of letters and boards
                    // by design: only into the database it came from.
                    if (writer == MatrixWriter::phoneBackup && !own)
                        continue;
                    MatrixCell cell;
                    cell.name = writerName(writer) + (own ? QStringLiteral(" into own") : QStringLiteral(" into empty"));
                    if (first.meets.size() > 1)
                        cell.name += QStringLiteral(" (") + meet.name + QLatin1Char(')');
                    TeamDatabase into = own ? first : TeamDatabase();
                    QByteArray hy3;
                    cell.report = writtenAndImported(writer, first, meet, settings, into, cell.notes,
                                                     options.keepHY3 && writer == MatrixWriter::hy3 && !own ? &hy3
                                                                                                             : nullptr);
                    compare(first, into, latin, cell);
                    run.cells.push_back(std::move(cell));
                    // Filled only for the HY3 import into an empty database, and only when the
                    // options ask for it. Both lists grow together, so the same position in each
                    // belongs to the same file. The cell was moved away above, hence the look at
                    // back(). Lead-offs are subtracted: 40 swims with 5 lead-offs give 35.
                    if (!hy3.isEmpty()) {
                        run.hy3Texts.push_back(hy3);
                        run.hy3Swims.push_back(run.cells.back().swimsAfter - run.cells.back().leadOffsAfter);
                    }
                    if (!own)
                        continue;
                    // The same file once more: what the first import of it
                    // made (a lead-off of a relay's splits) is found again.
                    MatrixCell again;
                    again.name = writerName(writer) + QStringLiteral(" into own again");
                    if (first.meets.size() > 1)
                        again.name += QStringLiteral(" (") + meet.name + QLatin1Char(')');
                    TeamDatabase twice = into;
                    again.report = writtenAndImported(writer, first, meet, settings, twice, again.notes, nullptr);
                    // Both sides have already been through the same format, so the names are
                    // compared as they are, without the Latin conversion.
                    compare(into, twice, false, again);
                    run.cells.push_back(std::move(again));
                }
            }
        }
    } catch (const Error& e) {
        // Handlers are tried in order, so this one stands before the general one to keep the title
        // and the detail.
        run.refusal = e.title() + QStringLiteral(": ") + e.detail();
    } catch (const std::exception& e) {
        run.refusal = QString::fromUtf8(e.what());
    }
    return run;
}

// Returns false for "once" and for the "into empty" cells: those are shown but not judged, since
// an empty database cannot give back what a format does not carry.
bool cellFails(const MatrixCell& cell)
{
    // This test has to come first. The names "pair: first then second, first again" and its mirror
    // also begin with "pair: ", but as repeated imports they are held to the strict rule; tested
    // later, they would pass with changed fields.
    if (cell.name == u"again" || cell.name.contains(QLatin1String("into own")) || cell.name.endsWith(u" again")
        || cell.name.contains(QLatin1String("again (")))
        return cell.failsOwn();
    if (cell.name == u"pair: both orders")
        return !cell.sameSwims() || cell.athletesAfter != cell.athletesBefore || cell.teamsAfter != cell.teamsBefore
            || cell.meetsAfter != cell.meetsBefore || cell.eventsAfter != cell.eventsBefore;
    // The second file of a pair may change fields of the swims it finds, but may add or lose none
    // and bring no new athlete, team, meet or event. Swims may grow by as many as the lead-offs
    // do.
    if (cell.name.startsWith(u"pair: "))
        return cell.added != 0 || cell.lost != 0 || cell.athletesAfter != cell.athletesBefore
            || cell.teamsAfter != cell.teamsBefore || cell.meetsAfter != cell.meetsBefore
            || cell.eventsAfter != cell.eventsBefore || cell.swimsAfter - cell.swimsBefore
                != cell.leadOffsAfter - cell.leadOffsBefore;
    return false;
}

// Meant for two files of the same meet, as the rules in cellFails expect the second to bring
// nothing new.
MatrixRun runPairMatrix(const QString& first, const QString& second, const MatrixOptions& options)
{
    MatrixRun run;
    run.fixture = QFileInfo(first).fileName() + QStringLiteral(" + ") + QFileInfo(second).fileName();
    ImportRunSettings settings;
    settings.options.createLeadOffResults = options.leadOffs;
    try {
        TeamDatabase a;
        MatrixCell once = importedInto(QStringLiteral("once"), first, settings, TeamDatabase(), a);
        run.cells.push_back(once);
        TeamDatabase b;
        // Imported without a cell of its own: `b` serves only as the starting point of the
        // opposite order.
        importSource(second, matrixSourceOf(second), settings, b);

        TeamDatabase ab = a;
        run.cells.push_back(importedInto(QStringLiteral("pair: first then second"), second, settings, a, ab));
        TeamDatabase ba = b;
        run.cells.push_back(importedInto(QStringLiteral("pair: second then first"), first, settings, b, ba));
        MatrixCell orders;
        orders.name = QStringLiteral("pair: both orders");
        // Here neither side is the earlier one. The result of one order is set against that of the
        // other, so "lost" means held only by first-then-second and "added" only by
        // second-then-first.
        compare(ab, ba, false, orders);
        run.cells.push_back(std::move(orders));
        // Each file once more into the pair: nothing moves back and forth.
        TeamDatabase aba = ab;
        run.cells.push_back(importedInto(QStringLiteral("pair: first then second, first again"), first, settings, ab,
                                         aba));
        TeamDatabase bab = ba;
        run.cells.push_back(importedInto(QStringLiteral("pair: second then first, second again"), second, settings,
                                         ba, bab));
    } catch (const Error& e) {
        run.refusal = e.title() + QStringLiteral(": ") + e.detail();
    } catch (const std::exception& e) {
        run.refusal = QString::fromUtf8(e.what());
    }
    return run;
}

// A refused run gives a single line, and cells made before the refusal are not printed. Otherwise
// each cell gives one line, followed by its notes and examples, indented, except for "once".
QStringList matrixLines(const MatrixRun& run)
{
    QStringList lines;
    if (!run.refusal.isEmpty()) {
        lines << run.fixture + QStringLiteral(": refused: ") + run.refusal;
        return lines;
    }
    for (const MatrixCell& cell : run.cells) {
        QStringList parts;
        // A count is told only when it changed, so a cell without differences stays short; for
        // "once" it is always told, as the record of what the file holds.
        const auto delta = [&](const char* what, qsizetype before, qsizetype after) {
            if (before != after || cell.name == u"once")
                parts << QStringLiteral("%1 %2→%3").arg(QLatin1String(what)).arg(before).arg(after);
        };
        delta("athletes", cell.athletesBefore, cell.athletesAfter);
        delta("teams", cell.teamsBefore, cell.teamsAfter);
        delta("meets", cell.meetsBefore, cell.meetsAfter);
        delta("events", cell.eventsBefore, cell.eventsAfter);
        delta("swims", cell.swimsBefore, cell.swimsAfter);
        // Left out when neither side has entries, which would otherwise put "entries 0→0" into the
        // "once" line.
        if (cell.entriesBefore + cell.entriesAfter > 0)
            delta("entries", cell.entriesBefore, cell.entriesAfter);
        if (cell.name != u"once" && cell.entriesLost)
            parts << QStringLiteral("entries lost %1").arg(cell.entriesLost);
        if (cell.name != u"once" && cell.entriesGained)
            parts << QStringLiteral("entries gained %1").arg(cell.entriesGained);
        delta("lead-offs", cell.leadOffsBefore, cell.leadOffsAfter);
        if (cell.leadOffsLost)
            parts << QStringLiteral("lead-offs lost %1").arg(cell.leadOffsLost);
        if (cell.leadOffsGained && cell.name != u"once")
            parts << QStringLiteral("lead-offs made %1").arg(cell.leadOffsGained);
        if (cell.name != u"once" && cell.eventsLost)
            parts << QStringLiteral("events lost %1").arg(cell.eventsLost);
        if (cell.name != u"once" && cell.eventsGained)
            parts << QStringLiteral("events gained %1").arg(cell.eventsGained);
        if (cell.boardsLost)
            parts << QStringLiteral("boards lost %1").arg(cell.boardsLost);
        if (cell.name != u"once" && cell.athletesChanged)
            parts << QStringLiteral("athletes changed %1").arg(cell.athletesChanged);
        // Told for "once" as well, because inverted ages are a property of the imported data and
        // not of a comparison.
        if (cell.invertedAges)
            parts << QStringLiteral("%1 age groups with their lowest age above their highest").arg(cell.invertedAges);
        if (cell.untrueLeadOffs)
            parts << QStringLiteral("%1 lead-offs of no relay's split").arg(cell.untrueLeadOffs);
        if (cell.name != u"once") {
            if (cell.lost)
                parts << QStringLiteral("lost %1").arg(cell.lost);
            if (cell.added)
                parts << QStringLiteral("added %1").arg(cell.added);
            for (const auto& [field, n] : cell.changed)
                parts << QStringLiteral("%1 changed %2").arg(field).arg(n);
            const ImportReport& r = cell.report;
            if (r.resultsUpdated)
                parts << QStringLiteral("report: %1 updated").arg(r.resultsUpdated);
            if (r.resultsAdded + r.relaysAdded)
                parts << QStringLiteral("report: %1 added").arg(r.resultsAdded + r.relaysAdded);
            if (r.entriesUpdated)
                parts << QStringLiteral("report: %1 entries updated").arg(r.entriesUpdated);
            if (r.eventsAdded + r.entriesAdded)
                parts << QStringLiteral("report: %1 events, %2 entries added").arg(r.eventsAdded).arg(r.entriesAdded);
        }
        // A cell with nothing to tell reads, for example, "meet.hy3 | again | same". The mark for
        // a failure stands at the start of the line, where it is easy to search for.
        lines << (cellFails(cell) ? QStringLiteral("FAIL ") : QString()) + run.fixture + QStringLiteral(" | ")
                + cell.name + QStringLiteral(" | ")
                + (parts.isEmpty() ? QStringLiteral("same") : parts.join(QStringLiteral(", ")));
        if (cell.name != u"once") {
            for (const QString& note : cell.notes)
                lines << QStringLiteral("    note: ") + note;
            for (const QString& example : cell.examples)
                lines << QStringLiteral("    ") + example;
        }
    }
    return lines;
}

} // namespace qvl::tools
