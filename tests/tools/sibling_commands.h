#pragma once

#include "io/swim_placement.h"

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace qvl::tools {

// The sibling-program commands of the format tool; the result is the exit
// status (0 done, 1 refused, 2 usage or file error).
// What a meet document holds: the meet, counts, one line per event and the
// dive lists.
int zkxDump(const QByteArray& bytes, QByteArray& out, QByteArray& err);
// A meet written as a meet document: from a database document, or from a
// meet document imported into an empty database by one of the Import page's
// three parts (results unless --part says otherwise).
// Arguments: [--meet NAME] [--no-results] [--part events|entries|results] FILE.
int zkxWrite(const QStringList& arguments, QByteArray& out, QByteArray& err);
// The import part a --part word names: "events", "entries" (roster and
// entries) or "results"; none for any other word.
std::optional<ZephaneImportPart> zephanePartNamed(const QString& word);
// What a phone-app backup (or one store file) holds: the members looked at,
// counts per kind, then one line per team, meet and swim.
int hrnDump(const QString& path, QByteArray& out, QByteArray& err);
// The phone-app backup archive of a database: every team, or those of the
// given codes (in database order), the sync ID map read from FILE when given
// (else no map). The lines naming what was left out go to `err`. Arguments:
// --db DB [--team CODE]... [--id-map FILE] --out FILE.
int hrnExport(const QStringList& arguments, QByteArray& out, QByteArray& err);

} // namespace qvl::tools
