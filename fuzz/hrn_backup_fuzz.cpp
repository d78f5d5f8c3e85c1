// Backups of the sibling phone app from outside: the bytes as a zip archive
// of store files and as a single store file. Nothing may crash; every record
// read writes back and reads again equal.

#include "formats/sibling/hrn_backup.h"
#include "fuzz/fuzz_target.h"
#include "platform/error.h"

namespace {

template <typename T>
void checkRoundTrip(const std::vector<T>& records)
{
    for (const T& r : records) {
        const std::optional<T> again = T::fromJson(r.toJson());
        QVL_FUZZ_CHECK(again.has_value() && *again == r);
    }
}

void check(const QByteArray& bytes, const QString& fileName)
{
    std::optional<qvl::HRNBackup> backup;
    try {
        backup = qvl::HRNBackup::read(bytes, fileName);
    } catch (const qvl::Error&) {
        return; // too large to read: refused with a message
    }
    if (!backup)
        return;
    QVL_FUZZ_CHECK(!backup->isEmpty());
    // Every damage line names a member: one read, the manifest, or one the
    // manifest lists that could not be read.
    for (const QString& line : backup->damage) {
        bool named = line.startsWith(QLatin1String("manifest.json ")) || line.endsWith(QLatin1String(" couldn't be read."));
        for (const QString& member : backup->fileNames)
            named = named || line.startsWith(member + QLatin1Char(' ')) || line.startsWith(member + QLatin1Char(':'));
        QVL_FUZZ_CHECK(named);
    }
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
    check(bytes, QStringLiteral("backup.zivuravero"));
    check(bytes, QStringLiteral("teams.json"));
    check(bytes, QStringLiteral("results.json"));
    return 0;
}
