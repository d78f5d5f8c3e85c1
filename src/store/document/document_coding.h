#pragma once

// Reading and writing the database document with its large record lists
// spread over the processor's cores.
//
// A large database is almost all athletes, meets, entries and results, and
// those records are independent of one another. The parallel reader finds
// each of their elements' bytes in one quick pass, parses and reads them in
// chunks on several threads and reads the rest of the document as one small
// document. The parallel writer writes each of those records on several
// threads and splices them into the rest, written as before.
//
// Both must give exactly what the one-thread reader and writer give: the
// same records, the same drop counts and messages, the same places of what
// this version cannot keep (TeamDatabase::unknownOnDecode, noted by the
// records' readers as they read, so that no pass of its own goes over the
// bytes), the same bytes. Where the
// parallel reader meets anything it was not built for (invalid JSON, a
// repeated root name, an element that is not an object, deep nesting, an
// escaped root name, a byte order mark) it gives up, and the caller reads the
// document on one thread, so that every message and repair stays as it was.

#include "model/team_database.h"
#include "store/files/file_bytes.h"

#include <QByteArray>

#include <optional>

namespace qvl {

// Encodes a database document: sorted keys, ISO 8601 dates, no white
// space, in parallel where the document allows. Throws JsonWriteError for a
// value the format cannot hold.
QByteArray encodeDatabase(const TeamDatabase& database);
// The same bytes in the parts they were encoded in, for a save: written
// part by part, a large document is never held twice.
FileBytes encodeDatabaseInParts(const TeamDatabase& database);
// Decodes a document leniently, in parallel where the document allows.
// Throws JsonReadError for bytes that are not JSON or a root that is not an
// object.
TeamDatabase decodeDatabase(const QByteArray& bytes);

// The document read on one thread: parse, repeated names, records.
TeamDatabase decodeDocumentSequentially(const QByteArray& bytes);
// The same document read in parallel; none when the document takes the
// one-thread reader. Throws what the one-thread reader would throw only where
// it has seen the whole document to be valid JSON.
std::optional<TeamDatabase> decodeDocumentInParallel(const QByteArray& bytes);
// The same, giving the memory of each part of `bytes` back as soon as its
// records are read, so that a large document (a megabyte or more) is not
// held whole beside its records. `bytes` is left empty when any of it was given back (then a
// document the parallel reader did not take, or whose original is still
// needed, must be read again), otherwise as it was.
std::optional<TeamDatabase> decodeDocumentInParallelReleasing(QByteArray& bytes);

// While one lives on a thread, documents read on that thread take every
// core, the interface thread's too: for the read a starting window waits on
// with nothing else to do. Without it one core is left to the interface.
class ReadingForWaitingWindow {
public:
    ReadingForWaitingWindow();
    ~ReadingForWaitingWindow();
    ReadingForWaitingWindow(const ReadingForWaitingWindow&) = delete;
    ReadingForWaitingWindow& operator=(const ReadingForWaitingWindow&) = delete;

private:
    bool m_before;
};

// The document written on one thread: compact, every object's keys sorted.
QByteArray encodeDocumentSequentially(const TeamDatabase& database);
// The same bytes written in parallel; none when a record cannot be written
// (the one-thread writer then names the first such record, as before).
std::optional<QByteArray> encodeDocumentInParallel(const TeamDatabase& database);
// The same bytes as the parts they are written in (each list's chunks as
// they came), for writing them to a file without joining them first.
std::optional<FileBytes> encodeDocumentInParts(const TeamDatabase& database);

} // namespace qvl
