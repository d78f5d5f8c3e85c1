#pragma once

// The members of each record of a sibling meet document, declared once: the
// JSON key, the value's type, and how the value is read (from a JSON tree or
// from the text directly) and written. Both readers and the encoder walk
// these tables, so a member is read and written the same way everywhere.

#include "formats/sibling/zk_meet.h"

#include <QJsonObject>
#include <QString>

#include <span>
#include <string_view>

namespace qvl::zk_meet {

class QuickReader;

// A value of the wrong type somewhere in the document.
struct WrongType {};

enum class FieldType { text, integer, number, boolean, date, integers, numbers, records };

template <typename Record>
struct Field {
    // The member's JSON key, compared case-sensitively.
    std::string_view key;
    FieldType type;
    // Sets the member from a value that is neither missing nor null; throws
    // WrongType when the value is not of the member's type.
    void (*fromTree)(const QJsonValue& value, Record& record);
    // Sets the member from the value the reader stands at (null leaves it
    // absent); throws Unsure where only the tree reader can decide.
    void (*fromText)(QuickReader& reader, Record& record);
    // Adds the member under `key` when it is present.
    void (*toJson)(const Record& record, QLatin1String key, QJsonObject& object);
};

// The table of each record: ZKMeet, ZKSession, ZKEvent, ZKResult, ZKEntry,
// ZKTeam, ZKAthlete, ZKDiveSheet, ZKDiveSheetData and ZKDiveSheetData::Dive.
template <typename Record>
std::span<const Field<Record>> fields();
template <> std::span<const Field<ZKMeet>> fields<ZKMeet>();
template <> std::span<const Field<ZKSession>> fields<ZKSession>();
template <> std::span<const Field<ZKEvent>> fields<ZKEvent>();
template <> std::span<const Field<ZKResult>> fields<ZKResult>();
template <> std::span<const Field<ZKEntry>> fields<ZKEntry>();
template <> std::span<const Field<ZKTeam>> fields<ZKTeam>();
template <> std::span<const Field<ZKAthlete>> fields<ZKAthlete>();
template <> std::span<const Field<ZKDiveSheet>> fields<ZKDiveSheet>();
template <> std::span<const Field<ZKDiveSheetData>> fields<ZKDiveSheetData>();
template <> std::span<const Field<ZKDiveSheetData::Dive>> fields<ZKDiveSheetData::Dive>();

// A record from a JSON object by its table; throws WrongType.
template <typename Record>
Record recordFromTree(const QJsonValue& value);
// A record from the object the reader stands at; throws Unsure.
template <typename Record>
Record recordFromText(QuickReader& reader);
// The record as a JSON object: every present member under its key. Dates
// are written as seconds since 2001-01-01 00:00:00 UTC.
template <typename Record>
QJsonObject recordToJson(const Record& record);

// The reference instant of date numbers, 2001-01-01 00:00:00 UTC, in
// milliseconds since 1970.
inline constexpr qint64 referenceMSecs = 978307200000LL;

// The bytes of records one decode may still make. Every list of the
// document draws on it, so nested lists cannot multiply what the value
// budget allows; set at the start of each decode.
extern thread_local qsizetype recordBytesLeft;

} // namespace qvl::zk_meet
