#pragma once

// A club's DSV entries list brought into one meet of the database for one
// team: which team the list's club is, which athlete each listed swimmer is
// (through the import engine's matcher, names compared without case and
// diacritics), which meet event each start belongs to, and the import itself
// with its counts and notes. Also the marking of swimmers a DSV list names
// with the gender "D". Main thread, inside the caller's edit.

#include "formats/dsv/dsv_document.h"
#include "model/athlete.h"
#include "model/enums.h"
#include "model/meet_event.h"
#include "model/team.h"
#include "model/team_database.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl::DSVEntriesImport {

// "SV Musterstadt (1234)": the first club's name and its number when above 0;
// "" without a club.
QString clubLabel(const dsv::Document& document);
// "3 swimmers · 12 individual entries · 1 relay entry".
QString contentsText(const dsv::Document& document);
// The team of the list's first club: by its club number, else by the one
// team of its name (ignoring case and diacritics).
std::optional<Team> matchingTeam(const dsv::Document& document, const TeamDatabase& db);

std::optional<Stroke> stroke(const QString& dsvCode);
std::optional<Gender> gender(const QString& dsvCode);

// The position in `candidates` of the athlete a DSV swimmer is, or none: the
// import engine's matcher (registration ID = DSV-ID first, then names with
// first or preferred name, birth dates by year) over the candidates, with
// names folded. `genderHint` none tries male, then female.
std::optional<qsizetype> findAthlete(const QString& name, qint64 birthYear, qint64 dsvID,
                                     std::optional<Gender> genderHint, const std::vector<Athlete>& candidates);

// Marks (true) or unmarks (none) `dsvGenderD` of the athletes the list names,
// among those of the given teams (every athlete without a set, none with an
// empty one). Returns how many athletes changed.
qint64 markDiverseSwimmers(const dsv::Document& document, TeamDatabase& db,
                           const std::optional<QSet<QUuid>>& teamIDs);

std::vector<MeetEvent> eventsWithGender(std::optional<Gender> gender, const std::vector<MeetEvent>& events);

// The meet's entry event of a start: by number, relay flag, distance (all
// legs) and stroke, narrowed by gender and then by age.
std::optional<MeetEvent> matchEvent(const std::optional<dsv::Event>& listEvent, qint64 number, bool isRelay,
                                    Gender fallbackGender, qint64 age, const std::vector<MeetEvent>& events);

struct Outcome {
    QString teamCode;
    qint64 individual = 0;
    qint64 relays = 0;
    qint64 relayOnly = 0;
    qint64 updated = 0;
    qint64 unchanged = 0;
    qint64 swimmersAdded = 0;
    qint64 swimmersMatched = 0;
    QStringList notes;
    bool operator==(const Outcome&) const = default;
};

// Imports the list into the meet for the team. Asserts in debug builds when
// the meet or the team is unknown; in release builds an unknown meet gives
// the outcome so far and writes nothing.
Outcome apply(const dsv::Document& document, const QUuid& meetID, const QUuid& teamID, bool updateExisting,
              TeamDatabase& db);

// "Entries for SVM: 3 individual · 1 relay · 3 swimmers (1 new)".
QString summaryText(const Outcome& outcome);

} // namespace qvl::DSVEntriesImport
