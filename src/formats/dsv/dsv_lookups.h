#pragma once

// Small questions asked of a read DSV list: made-up DSV IDs, the database
// team a club stands for, lookups by number, names and keys of swimmers,
// German event labels, re-swim folding and the codes of age classes.

#include "formats/dsv/dsv_document.h"

#include <QSet>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace qvl::dsv {

// --- Made-up DSV IDs --------------------------------------------------------

QSet<qint64> madeUpDSVIDs(const Document& document);
Document withoutMadeUpIDs(const Document& document);
Document withoutMadeUpIDs(Document&& document);
std::optional<QString> madeUpIDNote(const Document& document);
std::optional<qint64> relayClubNumber(qint64 relay, const Document& document);

// --- Club team codes --------------------------------------------------------

// One team of the database as the callers present it.
struct TeamReference {
    QString code;
    QString name;
    qint64 clubNumber = 0;
};

// The code of the team with the club's number, else of the one team with its
// name (ignoring case and diacritics); none when no team or several match.
std::optional<QString> matchingTeamCode(const Club& club, const std::vector<TeamReference>& teams);

// Case and diacritics folded away: NFD, non-spacing marks dropped, then
// upper-cased and lower-cased. No locale.
QString foldedText(const QString& text);

// --- Lookups, names and labels ----------------------------------------------

std::optional<Event> firstRoundEvent(const Document& document, qint64 number);
std::optional<Person> person(const Document& document, qint64 id);
std::optional<RelayTeam> relayTeam(const Document& document, qint64 id);
// (family name, given name), split at the first comma.
std::pair<QString, QString> splitName(const QString& name);
QString swimmerKey(const QString& name, qint64 birthYear, qint64 dsvID);
QString swimmerGenderLetter(const Person& person, const std::vector<qint64>& events, const Document& document);
QString eventLabel(const Event& event);
QString techniqueEventLabel(const Event& event);
QString germanStrokeName(const QString& stroke);
QString germanTechniqueName(const QString& exercise);

// --- Re-swims ---------------------------------------------------------------

// Each re-swim (round "N") takes the place of the first swim of its base round.
Document foldReswims(const Document& document);
Document foldReswims(Document&& document);

// --- Codes for the entries export -------------------------------------------

struct AgeClass {
    QString classType;
    QString minimum;
    QString maximum;
    QString name;
    bool operator==(const AgeClass&) const = default;
};

// A negative age leaves that side open.
AgeClass ageClass(qint64 lowestAge, qint64 highestAge, qint64 meetYear, bool masters);
QString joinedName(const QString& last, const QString& first);
qint64 relayTeamNumber(const QString& letter);
qint64 dsvIDFromRegistration(const QString& text);
qint64 federationNumber(const QString& text);

} // namespace qvl::dsv
