#pragma once

// One import of a Zephane meet document into the database, whose passes (the
// meet, its sessions and events, the roster and entries, the results) are
// written in files of their own over the one state of a run, and the keys
// by which they find each other's swimmers and relays.

#include "io/import/zephane_import.h"

#include "formats/sibling/zk_event_codes.h"
#include "io/athlete_matching.h"
#include "io/import_lookup.h"
#include "model/team_database.h"
#include "model/text_fields.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace qvl::zephane_import_run {

inline const QString bar = QStringLiteral("|");

inline QString orEmpty(const std::optional<QString>& text)
{
    return text.value_or(QString());
}

inline QString letterOf(const std::optional<QString>& letter)
{
    return letter.value_or(QStringLiteral("A"));
}

inline QString individualKey(qint64 position, const QString& last, const QString& first, const QString& abbr)
{
    return QString::number(position) + bar + last.toLower() + bar + first.toLower() + bar + abbr.toUpper();
}

// Relays of one event, team and letter in several age groups (a masters
// event scoring each summed-age group) are several relays: the age group is
// part of what names one. So is the number our documents give each of a
// team's relays that share all of that.
inline QString relayKey(qint64 position, const QString& abbr, const QString& letter, const std::pair<qint64, qint64>& ages,
                        const std::optional<qint64>& number)
{
    QString key = QString::number(position) + bar + abbr.toUpper() + bar + letter + bar + QString::number(ages.first)
        + QLatin1Char('-') + QString::number(ages.second);
    if (number)
        key += QStringLiteral("|#") + QString::number(*number);
    return key;
}

// An exhibition entry that names a round marks that round only: a swimmer
// may swim a prelim as exhibition and the final for points.
inline QString roundedKey(const QString& key, const std::optional<QString>& round)
{
    const QString text = trimmedSpacesAndTabs(round.value_or(QString())).toLower();
    return text.isEmpty() ? key : key + bar + text;
}

// One import: the document, the database and the working tables.
class ZephaneImport {
public:
    ZephaneImport(const ZKMeet& doc, const QString& fileName, ZephaneImportPart part, TeamDatabase& db,
                  const ImportOptions& options)
        : doc_(doc), part_(part), db_(db), options_(options),
          events_(doc.events.value_or(std::vector<ZKEvent>{}))
    {
        report_.kind = QStringLiteral("Zephane (") + zephaneImportPartTitle(part) + QLatin1Char(')');
        report_.fileName = fileName;
    }

    ImportReport run();

private:
    void importMeet();
    void importSessions();
    void importEvents();
    void rosterPass();
    void importAthleteEntries(const ZKAthlete& athlete, const QUuid& athleteID, const std::optional<QUuid>& teamID,
                              const QString& abbr);
    void importRelaySeeds();
    void importResults();
    void rememberAthlete(const QString& key, const QUuid& id);
    std::optional<QUuid> storedSameSwim(const SwimResult& swim, const QSet<QUuid>& namesakes);

    // The database event of a document position an entry may go to; none for
    // a position outside the events, a swim-off, or an event not placed.
    std::optional<QUuid> entryEventID(const std::optional<qint64>& position) const
    {
        if (!position || *position < 0 || *position >= qint64(eventIDs_.size()) || swimOffParents_.contains(*position))
            return std::nullopt;
        return eventIDs_[size_t(*position)];
    }

    // The converted event whose ages a swim at a document position takes
    // when it gives none of its own: a swim-off's are its parent's.
    MeetEvent raceAt(qint64 position) const
    {
        if (const auto parent = swimOffParents_.find(position); parent != swimOffParents_.end())
            position = parent->second;
        if (position < 0 || position >= qint64(converted_.size()))
            return MeetEvent{};
        return converted_[size_t(position)];
    }
    std::pair<qint64, qint64> relayAgesAt(const ZKEntry& entry, qint64 position) const
    {
        return zkRelayAges(entry, raceAt(position));
    }

    const ZKMeet& doc_;
    ZephaneImportPart part_;
    TeamDatabase& db_;
    const ImportOptions& options_;
    ImportReport report_;
    std::vector<ZKEvent> events_;
    std::vector<MeetEvent> converted_;
    AthleteMatchIndex matchIndex_;
    QUuid meetID_;

    std::vector<std::optional<QUuid>> eventIDs_;
    QHash<qint64, qint64> sessionByEvent_;
    std::map<qint64, qint64> swimOffParents_;
    QHash<QString, QUuid> teamIDsByCode_;
    QHash<QString, QUuid> athleteIDsByKey_;
    // Name keys the document lists more than one of our athletes under: a
    // result names its swimmer by name and team only, so it cannot say
    // which of them swam.
    QHash<QString, QSet<QUuid>> namesakesByKey_;
    // Stored swims a namesake's result was found to be, so two results of
    // one time are not both taken as the same stored swim.
    QSet<QUuid> claimedSwimIDs_;
    QSet<QString> exhibitionKeys_;
    QHash<QString, QHash<qint64, QUuid>> relayLegsByKey_;
    // Relay keys (event, team, letter, age group, round) that two results of
    // the document share (a document that gives no relay its own age group,
    // or a club entered twice): the legs listed under such a key may be
    // either relay's, so neither takes them.
    QSet<QString> sharedRelayKeys_;
    // The age groups the document's relays of each event, team and letter
    // swim in.
    QHash<QString, QSet<QString>> relayAgeGroups_;
    std::map<QString, QStringList> diveCodesByKey_;
};

} // namespace qvl::zephane_import_run
