// A TEAM MANAGER import takes any bytes as a database file: whatever the Jet
// reader opens goes through the schema check and the whole import into an
// empty database, which ends with a note, never a crash.

#include "formats/teammanager/mdb_reader.h"
#include "formats/teammanager/tm_schema_guess.h"
#include "fuzz/fuzz_target.h"
#include "io/tm_import_run.h"
#include "model/team_database.h"

#include <cstdio>
#include <vector>

QVL_FUZZ_TARGET(tm_import)
{
    if (size == 0)
        return 0;
    std::vector<char> bytes(data, data + size);
    std::FILE* stream = fmemopen(bytes.data(), bytes.size(), "rb");
    auto reader = qvl::MDBReader::openStream(stream);
    if (!reader)
        return 0;
    const qvl::TMSchemaGuess guess(*reader);
    qvl::TeamDatabase db;
    qvl::TMImport::run(*reader, guess.tables, guess.standardTables, qvl::TMImport::Options{}, db);
    // Nothing is made from nothing: every imported record needs a row, and a
    // row takes bytes of the file.
    QVL_FUZZ_CHECK(db.athletes.size() <= qsizetype(size));
    QVL_FUZZ_CHECK(db.results.size() <= qsizetype(size));
    return 0;
}
