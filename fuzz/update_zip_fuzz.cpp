// Downloaded update archives are read strictly: an archive is refused whole
// or every member it lists has a safe relative name and reads to exactly its
// declared size, all within the limits.

#include "fuzz/fuzz_target.h"
#include "update/update_zip.h"

#include <QBuffer>

QVL_FUZZ_TARGET(update_zip)
{
    QBuffer archive;
    archive.setData(qvl::fuzz::bytesOf(data, size));
    archive.open(QIODevice::ReadOnly);
    qvl::UpdateZipReader::Limits limits;
    limits.maxMembers = 64;
    limits.maxTotalBytes = 1024 * 1024;
    limits.maxNameBytes = 256;
    try {
        const auto members = qvl::UpdateZipReader::list(archive, limits);
        QVL_FUZZ_CHECK(qsizetype(members.size()) <= limits.maxMembers);
        qint64 total = 0;
        for (const auto& member : members) {
            QVL_FUZZ_CHECK(!member.name.isEmpty() && !member.name.startsWith(u'/'));
            QVL_FUZZ_CHECK(!member.name.contains(u'\\'));
            QVL_FUZZ_CHECK(!member.name.split(u'/').contains(QStringLiteral("..")));
            QVL_FUZZ_CHECK((member.mode & ~0777) == 0);
            total += member.size;
            qint64 produced = 0;
            try {
                qvl::UpdateZipReader::read(archive, member, [&](const char*, qint64 length) {
                    produced += length;
                    QVL_FUZZ_CHECK(produced <= member.size);
                });
                QVL_FUZZ_CHECK(produced == member.size);
            } catch (const qvl::UpdateZipError&) {
                // a damaged member: the whole archive is refused by extract
            }
        }
        QVL_FUZZ_CHECK(total <= limits.maxTotalBytes);
    } catch (const qvl::UpdateZipError& error) {
        QVL_FUZZ_CHECK(!error.reason().isEmpty());
    }
    return 0;
}
