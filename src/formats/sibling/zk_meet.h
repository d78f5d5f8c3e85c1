#pragma once

// A meet document of the sibling meet-running program, as read: nine plain
// records whose every field is optional. Decoding checks JSON types only and
// is all or nothing: one value of the wrong type anywhere makes the whole
// document unreadable. Dates are the only lenient fields: a date that does
// not read is left absent and never fails a document. References (event
// indexes, session numbers) are not checked here; the import guards them.

#include "model/enums.h"
#include "model/meet_entry.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonValue>
#include <QUuid>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace qvl {

class DatabaseIndex;
struct Meet;
struct TeamDatabase;

struct ZKEntry {
    std::optional<qint64> eventIndex;
    std::optional<double> seedTime;
    std::optional<QString> seedCourse;
    std::optional<double> convertedTime;
    std::optional<bool> isExhibition;
    std::optional<bool> isAlternate;
    std::optional<QString> scratchStatus;
    std::optional<qint64> assignedHeat;
    std::optional<qint64> assignedLane;
    std::optional<qint64> relayLeg;
    std::optional<QString> relayTeamLetter;
    std::optional<QString> relayTeamAbbr;
    std::optional<QString> relayRound;
    std::optional<bool> isBonus;
    // Kept by this program: a relay leg's or relay seed's own age group
    // when it is not its event's (an event's relays of several age groups,
    // each club's "A" in each), so that the relays of one event, team and
    // letter keep their own legs.
    std::optional<qint64> relayLowAge;
    std::optional<qint64> relayHighAge;
    // Kept by this program: which of a team's relays of one letter, age
    // group and round in an event this is (from 1), written only where the
    // team swam several, so that each keeps its own legs.
    std::optional<qint64> relayNumber;

    bool operator==(const ZKEntry&) const = default;
};

struct ZKResult {
    std::optional<QString> round;
    std::optional<qint64> heat;
    std::optional<qint64> lane;
    std::optional<double> finishTime;
    std::optional<double> padTime;
    std::optional<qint64> place;
    std::optional<double> points;
    std::optional<QString> status;
    std::optional<QString> dqCode;
    std::optional<double> reactionTime;
    std::optional<std::vector<double>> splits;
    std::optional<QString> athleteLastName;
    std::optional<QString> athleteFirstName;
    std::optional<QString> athleteTeamAbbr;
    std::optional<QString> relayTeamLetter;
    std::optional<QString> relayTeamAbbr;
    // Kept by this program beside the sibling program's own keys, so that a
    // document of ours read back gives each swim its own day and course:
    // the day it was swum, and its course code ("SCY", "SCM", "LCM").
    std::optional<QDateTime> swimDate;
    std::optional<QString> course;
    // Kept by this program too: the seed the swim was entered with and the
    // swimmer's age the swim was stored with (which the file it came from
    // gave, and a birth date of only a year cannot give back).
    std::optional<double> seedTime;
    std::optional<qint64> age;
    // Kept by this program too: the swim's own age group when it is not its
    // event's (a relay of an event that scores several age groups).
    std::optional<qint64> lowAge;
    std::optional<qint64> highAge;
    // Kept by this program too: which of its team's relays of one letter,
    // age group and round in the event a relay is, as on its leg entries.
    std::optional<qint64> relayNumber;

    bool operator==(const ZKResult&) const = default;
};

struct ZKDiveSheet {
    std::optional<QString> athleteFirstName;
    std::optional<QString> athleteLastName;
    std::optional<QString> athleteTeamAbbr;
    std::optional<qint64> order;
    // Base64 of the JSON of a `ZKDiveSheetData`; read only when the dive
    // lists are asked for.
    std::optional<QString> dataBlob;

    bool operator==(const ZKDiveSheet&) const = default;
};

struct ZKDiveSheetData {
    struct Dive {
        std::optional<qint64> round;
        std::optional<QString> code;
        std::optional<bool> voluntary;

        bool operator==(const Dive&) const = default;
    };
    std::optional<std::vector<Dive>> dives;

    bool operator==(const ZKDiveSheetData&) const = default;

    // The object in JSON text; none when it does not decode.
    static std::optional<ZKDiveSheetData> decode(const QByteArray& json);
    // Dive objects for a dive list as the writer stores them: a code at
    // position p (from 1) that reads as a dive code gives {"round": p,
    // "code", "voluntary"}; others give nothing but keep their position.
    static QJsonArray diveRecords(const QStringList& codes);
};

struct ZKEvent {
    std::optional<qint64> orderNumber;
    std::optional<qint64> eventNumber;
    std::optional<QString> name;
    std::optional<QString> gender;
    std::optional<QString> category;
    std::optional<QString> ageGroup;
    std::optional<qint64> distance;
    std::optional<QString> stroke;
    std::optional<QString> divingBoard;
    std::optional<qint64> numDives;
    std::optional<QString> roundFormat;
    std::optional<qint64> minAge;
    std::optional<qint64> maxAge;
    std::optional<QString> eventType;
    std::optional<QString> stableID;
    std::optional<QString> swimOffParentKey;
    // The letter after the event's number ("1A"), kept by this program: the
    // sibling program numbers events with integers only.
    std::optional<QString> eventLetter;
    // The stroke letter of a back, breast or fly relay ("B", "C", "D"),
    // kept by this program: the sibling program's "stroke" names only free
    // ("G") and medley ("F") relays.
    std::optional<QString> relayStroke;
    // The highest age, kept by this program where "maxAge" cannot give it:
    // the sibling program's 0 there means no top, which a top of 99 (20-99)
    // or a relay's summed ages (100-119) are not.
    std::optional<qint64> highAge;
    std::optional<std::vector<ZKResult>> results;
    std::optional<std::vector<ZKEntry>> relaySeedEntries;
    std::optional<std::vector<ZKDiveSheet>> diveSheets;

    bool operator==(const ZKEvent&) const = default;

    // The event codes, defined with the other code tables
    // (zk_event_codes.cpp).
    // "6U", "8U", "10U", "7-8", "9-10", "11-12", "13-14", "15-16", "15-18",
    // "17-18", "15O"; "OPEN" for every other pair.
    static QString ageGroupCode(qint64 lowAge, qint64 highAge);
    // (lowAge, highAge): the ages when either is above 0 (a top outside 1 to
    // 98 is 109); else the code's ages, 0 to 109 for an unknown code.
    static std::pair<qint64, qint64> ageRange(const std::optional<QString>& ageGroup,
                                              const std::optional<qint64>& minAge,
                                              const std::optional<qint64>& maxAge);
    // "1M", "3M", "Platform" (5, 7 and 10 m); without a known board "3M" for
    // 11 dives, else "1M".
    static QString boardWord(const std::optional<qint64>& diveBoard, qint64 numDives);
    // 1 for "1M", 3 for "3M", 10 for "PLATFORM", in any case; else none.
    static std::optional<qint64> diveBoard(const std::optional<QString>& word);
    // The raw name of the event's DD column when the board word would imply
    // another column; none when they agree.
    static std::optional<QString> ddColumnOverride(const std::optional<qint64>& diveBoard, qint64 numDives,
                                                   const TeamDatabase& database);
};

struct ZKAthlete {
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> preferredName;
    std::optional<QString> gender;
    std::optional<QDateTime> birthDate;
    std::optional<qint64> age;
    std::optional<QString> year;
    std::optional<QString> registrationID;
    std::optional<QString> citizenOf;
    std::optional<std::vector<ZKEntry>> entries;

    bool operator==(const ZKAthlete&) const = default;
};

struct ZKTeam {
    std::optional<QString> abbreviation;
    std::optional<QString> name;
    std::optional<QString> shortName;
    std::optional<QString> lsc;
    std::optional<QString> coach;
    std::optional<QString> address;
    std::optional<QString> city;
    std::optional<QString> state;
    std::optional<QString> zip;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<std::vector<ZKAthlete>> athletes;

    bool operator==(const ZKTeam&) const = default;
};

struct ZKSession {
    std::optional<QString> name;
    std::optional<qint64> sessionNumber;
    std::optional<QDateTime> date;
    std::optional<QDateTime> startTime;
    std::optional<QDateTime> warmupTime;
    std::optional<QString> sessionType;
    std::optional<qint64> maxIndivPerAthlete;
    std::optional<qint64> maxRelayPerAthlete;
    std::optional<qint64> maxCombinedPerAthlete;
    std::optional<std::vector<qint64>> eventIndices;

    bool operator==(const ZKSession&) const = default;
};

struct ZKMeet {
    std::optional<QString> name;
    std::optional<QString> facility;
    std::optional<QString> address;
    std::optional<QString> city;
    std::optional<QString> state;
    std::optional<QString> zip;
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
    std::optional<QDateTime> ageUpDate;
    std::optional<QDateTime> entryDeadline;
    std::optional<QString> hostLSC;
    std::optional<QString> hostTeam;
    std::optional<QString> sanction;
    std::optional<QString> meetType;
    std::optional<QString> course;
    std::optional<QString> meetClass;
    std::optional<qint64> numLanes;
    std::optional<qint64> altitude;
    std::optional<std::vector<ZKEvent>> events;
    std::optional<std::vector<ZKSession>> sessions;
    std::optional<std::vector<ZKTeam>> teams;

    bool operator==(const ZKMeet&) const = default;

    // The bytes of a file: the first readable member of a zip archive whose
    // name ends (in any case) with ".zkx", ".json" or ".bak", else the whole
    // input; one archive level only. None when that does not decode. Only
    // that member is inflated, and one that holds more than
    // `maxDocumentBytes` is refused with an Error without being kept.
    static std::optional<ZKMeet> read(const QByteArray& bytes);
    // What `read` gives, taken only when the document has the members of a
    // meet document ("name" and "events"); otherwise an Error naming what the
    // file looks like (a team database, a phone backup's manifest) or the
    // members it lacks. `fileName` is the name the messages give.
    static ZKMeet readMeetDocument(const QByteArray& bytes, const QString& fileName);
    // The JSON text of a document, no archive; none when it does not decode.
    // Both throw an Error for a text of more than `maxValues` values.
    static std::optional<ZKMeet> decode(const QByteArray& json);
    // What `decode` gives, read through a full JSON tree only: `decode` walks
    // the bytes directly and leaves to this every document it is not sure of.
    static std::optional<ZKMeet> decodeWithTree(const QByteArray& json);

    // The most values a meet document may hold. The largest meets hold a few
    // hundred thousand; parsing costs tens of bytes a value, so this keeps a
    // document that only claims to be large (a zip of "[0,0,…]") from taking
    // gigabytes.
    static constexpr qsizetype maxValues = 4'000'000;
    // The most memory the decoded records of one document may take.
    static constexpr qsizetype maxRecordBytes = qsizetype(96) * 1024 * 1024;
    // The longest document text read from an archive: room for 32 bytes for
    // each value `maxValues` allows, so that a member that only claims to be
    // large is refused before holding it costs its claim in memory.
    static constexpr qint64 maxDocumentBytes = qint64(128) * 1024 * 1024;
    // The longest text (a JSON string, as written) a document may hold: far
    // past any name or dive sheet of a meet. `decode` throws an Error for a
    // longer one.
    static constexpr qsizetype maxTextBytes = qsizetype(1) * 1024 * 1024;
    static void requireWithinBudget(const QByteArray& json);

    // A date value that is not null: seconds since 2001-01-01 00:00:00 UTC
    // (finite, within years 1 to 9999), an internet date-time with a zone
    // (with or without fractional seconds), or what `parseLenientDate` reads;
    // anything else is none.
    static std::optional<QDateTime> decodeDate(const QJsonValue& value);

    // Dive-sheet key -> the diver's codes in round order (trimmed,
    // upper-cased, "V" appended for a voluntary dive). A sheet whose blob is
    // not strict base64 of a dive sheet object is left out; of two sheets
    // with one key the later wins.
    std::map<QString, QStringList> diveCodesBySheet() const;

    // "<index>|<last lower>|<first lower>|<TEAM UPPER>", absent parts empty.
    static QString diveSheetKey(qint64 eventIndex, const std::optional<QString>& lastName,
                                const std::optional<QString>& firstName, const std::optional<QString>& teamAbbr);

    // The round of a result from its round text and its event's type.
    static Round round(const std::optional<QString>& resultRound, const std::optional<QString>& eventType);

    // Writing (zk_meet_writer.cpp): one meet of the database as a document.
    // None when a number in it is not finite (JSON cannot hold it). Unknown
    // team IDs are skipped but count for the meet type. What the document
    // cannot hold (a swim's own course, a fifth relay leg, an exhibition mark
    // that differs between rounds) is said in `notes`, one sentence a kind.
    static std::optional<QByteArray> write(const Meet& meet, const std::vector<QUuid>& teamIDs, bool includeResults,
                                           const TeamDatabase& database, const DatabaseIndex& index,
                                           QStringList* notes = nullptr);
    // The given day at the hour and minute of a start or warm-up text ("9:30
    // am", "9:30AM", "17:30", "9 PM"), in the local time zone: a wall time
    // the day lacks (spring forward) becomes the first time after the gap,
    // one it has twice (fall back) the earlier. None for an empty or
    // unreadable text.
    static std::optional<QDateTime> timeOfDay(const QString& text, const QDateTime& day);
    // A relay entry's leg lists with the round word each is written with.
    static std::vector<std::pair<RelayLegs, QString>> relayLegRounds(const MeetEntry& entry,
                                                                    const QString& eventRounds);
};

} // namespace qvl
