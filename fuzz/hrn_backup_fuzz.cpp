// Backups of the sibling phone app from outside: the bytes as a zip archive
// of store files and as a single store file. Nothing may crash; every record
// read writes back and reads again equal.

#include "formats/sibling/hrn_backup.h"
#include "fuzz/fuzz_target.h"

namespace {

template <typename T>
void checkRoundTrip(const std::vector<T>& records)
{
    for (const T& r : records) {
        const std::optional<T> again = T::fromJson(r.toJson());
        QVL_FUZZ_CHECK(again.has_value() && *again == r);
    }
}

void check(const std::optional<qvl::HRNBackup>& backup)
{
    if (!backup)
        return;
    QVL_FUZZ_CHECK(!backup->isEmpty());
    checkRoundTrip(backup->teams);
    checkRoundTrip(backup->meets);
    checkRoundTrip(backup->records);
    checkRoundTrip(backup->standards);
    checkRoundTrip(backup->facilities);
    checkRoundTrip(backup->results);
}

} // namespace

QVL_FUZZ_TARGET(hrn_backup)
{
    const QByteArray bytes = qvl::fuzz::bytesOf(data, size);
    check(qvl::HRNBackup::read(bytes, QStringLiteral("backup.zivuravero")));
    check(qvl::HRNBackup::read(bytes, QStringLiteral("teams.json")));
    check(qvl::HRNBackup::read(bytes, QStringLiteral("results.json")));
    return 0;
}
