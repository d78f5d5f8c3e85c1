#pragma once

// A club's entries for a German meet as a DSV club entries list
// (Vereinsmeldeliste). Everything the list needs arrives in one plain value,
// `Input`, so the build knows nothing of the database; `build` turns it into
// the document and counts what it had to leave out or send reduced.

#include "formats/dsv/dsv_document.h"
#include "formats/dsv/dsv_officials_store.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl::DSVEntriesExport {

struct SessionInfo {
    qint64 number = 0;          // 0 or less: ignored
    std::optional<QDate> date;  // none: the meet's first day
    QString start;              // "HH:MM" or "", written unchanged
    bool operator==(const SessionInfo&) const = default;
};

struct EventInfo {
    QUuid id;
    qint64 number = 0;
    bool prelimFinal = false;
    qint64 session = 0;  // 0 or less: unknown
    bool isRelay = false;
    qint64 distance = 0; // total, all four legs of a relay
    QString stroke;      // "F", "R", "B", "S" or "L"; anything else is unusable
    QString gender;      // "M", "W" or "X"
    qint64 ageMin = -1;  // -1: no bound
    qint64 ageMax = -1;
    bool operator==(const EventInfo&) const = default;
};

struct EntryInfo {
    QUuid swimmer;
    QUuid event;
    std::optional<double> time; // not above 0: no time
    bool exhibition = false;
    bool operator==(const EntryInfo&) const = default;
};

struct RelayInfo {
    QUuid event;
    QString letter;
    std::optional<double> time;
    std::vector<std::optional<QUuid>> legs; // swimming order; the first four count
    bool exhibition = false;
    bool operator==(const RelayInfo&) const = default;
};

struct SwimmerInfo {
    QUuid id;
    QString lastName;
    QString firstName;
    QString registrationID; // the DSV-ID is read from it (up to six digits)
    bool female = false;
    qint64 birthYear = 0;
    QString nation;         // "" or a three-letter code
    bool relayOnly = false; // listed even without a start
    bool diverse = false;   // wins over `female`
    bool operator==(const SwimmerInfo&) const = default;
};

struct CoachInfo {
    QString lastName;
    QString firstName;
    bool isHead = false;
    QString gender;
    bool operator==(const CoachInfo&) const = default;
};

struct Input {
    QString software = QStringLiteral("Quorvel");
    QString softwareVersion;
    QString softwareContact;
    QString meetName;
    QString meetCity;
    bool longCourse = false;
    std::optional<QDate> meetStart;
    qint64 meetYear = 0;
    bool masters = false;
    std::vector<SessionInfo> sessions;
    std::vector<EventInfo> events;
    QString clubName;
    qint64 clubNumber = 0;
    qint64 federation = 0;
    QString clubNation = QStringLiteral("GER");
    dsv::Address contact;
    std::vector<SwimmerInfo> swimmers;
    std::vector<EntryInfo> entries;
    std::vector<RelayInfo> relays;
    std::vector<CoachInfo> coaches;
    std::vector<OfficialInfo> officials;
};

// What makes two relay entries one relay team of the list.
struct TeamKey {
    qint64 number = 0;
    QString gender;
    QString type;
    QString minimum;
    QString maximum;
    bool operator==(const TeamKey&) const = default;
};

struct SharedDSVID {
    qint64 dsvID = 0;
    QStringList names; // "Last, First", in list order
    bool operator==(const SharedDSVID&) const = default;
};

struct Output {
    dsv::Document document;
    std::vector<qint64> skippedEventNumbers; // ascending, each once
    qint64 entriesLeftOut = 0;
    qint64 duplicateRelays = 0;
    qint64 exhibitionEntries = 0;
    qint64 swimmersWithoutDSVID = 0;
    qint64 swimmersWithoutBirthYear = 0;
    std::vector<SharedDSVID> sharedDSVIDs; // ascending by DSV-ID
};

// Never fails and never changes the input. Entries that cannot be sent for
// reasons other than a left-out event, a duplicate relay or the list's
// missing exhibition mark (unknown swimmer or event, wrong event kind, a
// second start under one number) are dropped without being counted.
Output build(const Input& input);

} // namespace qvl::DSVEntriesExport
