// The Jet reader takes any bytes as a database file: it opens or refuses it,
// and every table it lists reads through the table layer without a crash.

#include "formats/teammanager/mdb_reader.h"
#include "fuzz/fuzz_target.h"

#include <cstdio>
#include <vector>

QVL_FUZZ_TARGET(jet)
{
    if (size == 0)
        return 0;
    std::vector<char> bytes(data, data + size);
    std::FILE* stream = fmemopen(bytes.data(), bytes.size(), "rb");
    auto reader = qvl::MDBReader::openStream(stream);
    if (!reader)
        return 0;
    const QStringList names = reader->tableNames();
    QVL_FUZZ_CHECK(names.size() <= qsizetype(size / 4));
    for (const QString& name : names) {
        const auto table = reader->readTable(name, 2000);
        if (table) {
            QVL_FUZZ_CHECK(table->rows.size() <= 2000);
            for (const QStringList& row : table->rows)
                QVL_FUZZ_CHECK(row.size() == table->columns.size());
        }
    }
    return 0;
}
