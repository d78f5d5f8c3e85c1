#pragma once

// The writer of a sibling meet document, whose parts (the events and their
// results, the teams with their athletes and entries) are written in files
// of their own over the one state of a run.

#include "formats/sibling/zk_meet.h"
#include "model/database_index.h"
#include "model/team_database.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cmath>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace qvl::zk_meet_writer {

inline constexpr qint64 referenceMSecs = 978307200000LL; // 2001-01-01T00:00:00Z

QString courseCode(Course course);
QString genderLetter(Gender gender);
// The round text of a swim. A time trial and a swim-off are named so that
// the reader's round rules give them back; the swim-off's event says so too.
QString roundWord(Round round, const QString& eventRounds);
// A swim's own age group when it is not its event's: relays of one event,
// team and letter in several age groups are several relays.
std::optional<std::pair<qint64, qint64>> ownAges(const SwimResult& r, const MeetEvent& e);
// The key under which the reader gathers a relay's legs: event index, team
// code, relay letter and round text.
QString legKey(qint64 position, const QString& teamCode, const QString& letter, const QString& round,
               const std::optional<std::pair<qint64, qint64>>& ages = std::nullopt);

// An entry made from a written swim: `key` is its exhibition key (empty
// for a relay leg), `round` the round text of the exhibition swim.
struct MadeEntry {
    QString key;
    QString round;
    QJsonObject entry;
};

// Builds the tree and remembers whether any number could not be written.
class Writer {
public:
    Writer(const Meet& meet, const std::vector<QUuid>& teamIDs, bool includeResults, const TeamDatabase& db,
           const DatabaseIndex& index)
        : meet_(meet), teamIDs_(teamIDs), includeResults_(includeResults), db_(db), index_(index),
          course_(courseFromCode(meet.courseMode.raw.left(1)))
    {
    }

    std::optional<QByteArray> run(QStringList* notes);

private:
    double checked(double v)
    {
        if (!std::isfinite(v))
            finite_ = false;
        return v;
    }
    QJsonValue num(double v) { return QJsonValue(checked(v)); }
    // The members every shape of entry writes; `leg` 0 for no relay leg.
    ZKEntry entryRecord(qint64 position, double seedTime, Course seedCourse, bool exhibition, qint64 heat, qint64 lane,
                        qint64 leg)
    {
        ZKEntry e;
        e.eventIndex = position;
        e.seedTime = checked(seedTime);
        e.seedCourse = courseCode(seedCourse);
        e.convertedTime = 0.0;
        e.isExhibition = exhibition;
        e.isAlternate = false;
        e.scratchStatus = QString();
        e.assignedHeat = heat;
        e.assignedLane = lane;
        e.relayLeg = leg;
        e.relayTeamLetter = QString();
        e.relayTeamAbbr = QString();
        return e;
    }
    QJsonValue dateNumber(const QDateTime& d)
    {
        return num(double(d.toMSecsSinceEpoch() - referenceMSecs) / 1000.0);
    }

    QJsonObject eventObject(const MeetEvent& e, qint64 position);
    QJsonObject resultObject(const SwimResult& r, const MeetEvent& e);
    bool matches(const SwimResult& r, const MeetEvent& e) const;
    // The index of the one written event a swim goes under, if any.
    std::optional<size_t> eventPosition(const SwimResult& r) const;
    // A result names its swimmer by name and team only: the swims of a
    // swimmer whose team lists another of the same sex and name cannot be
    // told apart on reading. Counted once the teams are written.
    void countNamesakeSwims(const std::vector<std::vector<const SwimResult*>>& swimsByEvent);
    static QString namesakeKey(const Athlete& athlete, const QString& teamCode);
    // The document keeps relay legs and exhibition marks on entries, not on
    // results: a written swim's legs become leg entries of its swimmers, and
    // its exhibition mark an exhibition entry of the swimmer or relay.
    void keepOnEntries(const SwimResult& r, const MeetEvent& e, qint64 position);
    QJsonObject resultEntry(const SwimResult& r, const MeetEvent& event, qint64 position, qint64 leg,
                            const QString& round);
    // Several relays of one team, letter, age group and round in an event
    // (a club's relays ranked in one class, or named without a number) are
    // numbered in the order written, each on its result and leg entries; a
    // relay alone is not.
    void numberRelays(const std::vector<const SwimResult*>& swims, const MeetEvent& e, qint64 position);
    std::optional<qint64> relayNumber(const SwimResult& r) const;
    // What a relay's number adds to its keys: nothing for a relay alone.
    QString numberedKey(const SwimResult& r) const;
    QStringList leftOutNotes() const;
    // Whether a swimmer or relay swam both exhibition and not in one event.
    bool mixedExhibition(const QString& key) const;
    // The entry to write for a made one, if any: a leg as made; an
    // exhibition mark once for the event, or once for each exhibition round
    // when the swimmer also swam there not as exhibition; none when the
    // meet's own entry already marks it.
    std::optional<QJsonObject> madeEntry(const MadeEntry& made);
    std::pair<double, Course> relaySeed(const MeetEntry& entry, const MeetEvent& event, const QUuid& teamID);
    QJsonObject teamObject(const Team& team, const std::vector<const MeetEntry*>& entries);
    QJsonObject sessionObject(const Session& s);

    const Meet& meet_;
    const std::vector<QUuid>& teamIDs_;
    bool includeResults_;
    const TeamDatabase& db_;
    const DatabaseIndex& index_;
    Course course_;
    bool finite_ = true;

    std::vector<MeetEvent> events_;
    QHash<QUuid, qint64> positionByEvent_;
    std::map<qint64, QJsonArray> relaySeeds_;
    std::map<qint64, QJsonArray> diveSheets_;
    QSet<QUuid> writtenTeams_;
    // The swimmers the written swims name or give entries to, by the team
    // they are listed under, in the order they were met.
    std::map<QUuid, std::vector<QUuid>> resultSwimmers_;
    // Leg key + "|" + leg number -> the swimmer a written swim had there.
    QHash<QString, QUuid> resultLegs_;
    QSet<QString> exhibitionWritten_;
    // Keys of the exhibition entries the meet's own entries gave, which a
    // swim's mark need not repeat; an individual's is kept per athlete.
    QSet<QString> entryExhibitions_;
    // Those entries by team and swimmer, and the relays' exhibition seed
    // entries by event index, each with its exhibition key (empty for a leg).
    // An exhibition entry also keeps the round text of the swim it was made
    // from (see `madeEntry`).
    std::map<std::pair<QUuid, QUuid>, std::vector<MadeEntry>> resultEntryKeys_;
    std::map<qint64, std::vector<MadeEntry>> resultSeeds_;
    // Exhibition keys whose entry was given out already.
    QSet<QString> exhibitionGiven_;
    // Swimmer or relay of an event -> (an exhibition swim seen, another seen).
    QHash<QString, std::pair<bool, bool>> exhibitionByKey_;
    qsizetype otherCourse_ = 0;
    // Back, breast and fly relay events, which the sibling program reads as
    // freestyle relays.
    QSet<QUuid> strokeRelayEvents_;
    qsizetype legsBeyondFour_ = 0;
    qsizetype legsByNameOnly_ = 0;
    qsizetype legsOfTeamsNotWritten_ = 0;
    qsizetype exhibitionsOfTeamsNotWritten_ = 0;
    qsizetype entryLegsReplaced_ = 0;
    qsizetype noEvent_ = 0;
    qsizetype namesakeSwims_ = 0;
    // Name key (see `namesakeKey`) -> athletes the document lists under it.
    QHash<QString, qsizetype> listedNames_;
    qsizetype leadOffs_ = 0;
    QHash<const SwimResult*, qint64> relayNumbers_;
    // A team's best relay time is looked up once per race, not once per
    // relay and leg: the search walks every swim of the database.
    std::map<std::tuple<QUuid, int, qint64, int, int>, double> relayBest_;
};

} // namespace qvl::zk_meet_writer
