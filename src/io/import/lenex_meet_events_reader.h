#pragma once

// A LENEX document read as a meet program: the first MEET's name, city,
// course, venue and age-up date, its sessions, and its events with their
// swim styles, age groups and rounds, plus the diving events the sibling
// meet program writes as ZPHDIVINGEVENT elements. Clubs, athletes, entries
// and results are not read.
//
// Two stages: the XML walk gathers the document's facts into `Parsed`
// without interpreting them; `makeFile` merges the rounds of one event,
// orders the events as the program runs, numbers the meet's days and drops
// what it cannot use, with a note.

#include "io/import/meet_events_file.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace qvl::LenexMeetEventsReader {

struct SessionRow {
    qint64 number = 0;
    QString date;
    QString daytime;

    bool operator==(const SessionRow&) const = default;
};

// One event as written: an EVENT with what it holds, or one diving element.
struct Row {
    QString eventID;
    QString prevEventID;
    qint64 number = 0;
    QString gender;              // upper-cased
    QString round = QStringLiteral("TIM"); // upper-cased
    std::optional<qint64> order;
    QString daytime;
    qint64 distance = 0;  // one swimmer's
    qint64 relayCount = 1; // at least 1
    QString stroke;       // upper-cased
    qint64 ageMin = -1;   // -1: no bound
    qint64 ageMax = -1;
    qint64 ageGroupCount = 0;
    qint64 sessionNumber = 0; // 0: none
    QString sessionDate;
    QString sessionDaytime;
    bool isDiving = false;
    QString board; // upper-cased
    qint64 dives = 0;

    bool operator==(const Row&) const = default;

    // Number, gender, ages and style joined with "|": rows with the same key
    // are rounds of one event.
    QString groupKey() const;
};

struct Parsed {
    bool sawLenex = false;
    bool sawMeet = false;
    QString constructor;
    QString name;
    QString city;
    QString nation; // the meet's country code as written, upper-cased
    QString course; // upper-cased
    QString facility;
    QString ageDate;
    std::vector<SessionRow> sessions; // document order
    std::vector<Row> rows;            // document order

    bool operator==(const Parsed&) const = default;
};

// None without a LENEX root, a MEET or an event numbered 1 or more. What was
// gathered before an XML error counts.
std::optional<MeetEventsFile> read(const QByteArray& bytes);
// The walk alone.
Parsed parse(const QByteArray& bytes);
MeetEventsFile makeFile(const Parsed& parsed);

// "FREE", "BACK", "BREAST", "FLY", "MEDLEY", "IMRELAY" (any case); none for
// any other word.
std::optional<Stroke> stroke(const QString& lenexStroke);
// Metres of a board text: "PLAT…" 10; else its digits and points as a
// number, rounded down to a board (10 from 9.5, 7, 5, 3, 1); none below 1
// or when nothing reads.
std::optional<qint64> boardHeight(const QString& board);
// "PRE" 0, "QUA" 1, "SEM" 2, "FIN" 3, anything else 0.
int roundStage(const QString& round);
// "18:45:00" -> "6:45 PM"; a text that is no 24-hour time stays as it is.
QString twelveHourTime(const QString& text);
// Stable, by number ascending.
void sortSessionRows(std::vector<SessionRow>& rows);
bool roundOrder(const Row& a, const Row& b);
bool programOrder(const Row& a, const Row& b);

} // namespace qvl::LenexMeetEventsReader
