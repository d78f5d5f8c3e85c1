#pragma once

// The text keys merges use to recognise two records as one. Only equality of
// keys matters; UUIDs in them are the canonical upper-case text.

#include "model/athlete.h"
#include "model/attendance.h"
#include "model/meet_entry.h"
#include "model/relay_best_time.h"
#include "model/swim_result.h"

#include <QSet>
#include <QString>

#include <optional>

namespace qvl {

// The mark in whole hundredths, rounded half away from zero: a dive's points,
// otherwise the time. A value that is not a finite number, or too large for
// an integer, gives a text no finite mark gives.
QString hundredthsText(double value);

// Meet, stroke, distance, round, course, leg type, status and the mark in
// hundredths: one individual swim entered twice gives one key.
QString duplicateSwimKey(const SwimResult& swim);

// Meet and event ("relay-only" without an event).
QString duplicateEntryKey(const MeetEntry& entry);

// Where a relay swim competes: the meet, the event (or, without one, the
// event's number, gender, stroke, distance and ages), and the round.
QString relaySlotKey(const SwimResult& swim);

// Status and mark in hundredths: two relay swims with equal signatures in one
// slot and letter are one swim.
QString resultSignature(const SwimResult& swim);

// Stroke, distance, gender, normalized letter and course.
QString relayBestTimeMergeKey(const RelayBestTime& row);

// Day, "AM"/"PM" and group code of a team's practice session.
QString attendanceSessionMergeKey(const AttendanceSessionEntry& session);

// The letter trimmed of spaces and tabs and upper-cased; "A" when empty.
QString normalizedRelayLetter(const QString& letter);

// The first of A to Z not in `used`: "A" for an empty set, none when all 26
// are in use.
std::optional<QString> nextFreeRelayLetter(const QSet<QString>& used);

// A holder text as record rows are compared: lower-cased, the words between
// spaces joined by one space, spaces and tabs trimmed.
QString normalizedHolderName(const QString& holder);

// The holder texts an athlete's records may carry: "First Last" and
// "Last, First" for the first and the preferred name, normalized.
QSet<QString> recordHolderNameKeys(const Athlete& athlete);

} // namespace qvl
