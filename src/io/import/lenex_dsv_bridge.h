#pragma once

// Where a German DSV list meets the LENEX paths: the meet-events loading and
// the LENEX results run both read a DSV list by first turning it into LENEX.
// That conversion belongs to the DSV import; until it is wired in, the null
// bridge finds no list, so both paths read LENEX only.

#include "formats/dsv/dsv_document.h"
#include "io/import_options.h"
#include "io/import_report.h"
#include "model/team_database.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace qvl {

struct LenexMeet;

// A DSV list found in a file, as LENEX.
struct DsvLenexList {
    QByteArray lenex;
    int version = 0;   // the list's format number
    QString venueName; // "" when the list names none
    // What the conversion changed or left out, then the note on made-up
    // DSV IDs; shown ahead of an import's own exceptions.
    QStringList notes;
    dsv::Document document; // the list as read
};

class DsvLenexBridge {
public:
    virtual ~DsvLenexBridge() = default;
    // The list a file's bytes hold (plain or zipped), converted with the club
    // codes of `db`'s teams where a club is recognised (none: the writer's
    // own codes); none when the bytes hold no list that reads.
    virtual std::optional<DsvLenexList> lenexList(const QByteArray& bytes, const TeamDatabase* db) const = 0;
    // The message for bytes that are a DSV list that does not read.
    virtual std::optional<QString> refusal(const QByteArray& bytes) const = 0;
    // Runs inside the import's edit after the results were imported.
    virtual void afterImport(const DsvLenexList& list, const LenexMeet& meet, TeamDatabase& db,
                             const ImportOptions& options) const = 0;
};

// Finds no list and refuses nothing.
const DsvLenexBridge& nullDsvLenexBridge();

} // namespace qvl
