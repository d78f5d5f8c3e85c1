// Damaged sibling files under the sanitizers: every prefix of the seed files
// cut short and single bit flips through them must read or be refused, never
// crash; what reads keeps its bounds.

#include "formats/sibling/hrn_backup.h"
#include "formats/sibling/zk_meet.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace qvl {
namespace {

QList<QByteArray> seeds(const QString& target)
{
    QList<QByteArray> out;
    const QDir dir(QStringLiteral(QVL_FIXTURES_DIR "/../fuzz/") + target);
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            out.append(file.readAll());
    }
    return out;
}

// Prefixes at every length up to 600 bytes, then every 7th; one bit flipped
// at every 3rd byte.
QList<QByteArray> damaged(const QByteArray& seed)
{
    QList<QByteArray> out;
    for (qsizetype n = 0; n < seed.size(); n += n < 600 ? 1 : 7)
        out.append(seed.left(n));
    for (qsizetype i = 0; i < seed.size(); i += 3) {
        QByteArray flipped = seed;
        flipped[i] = char(flipped[i] ^ (1 << (i % 8)));
        out.append(flipped);
    }
    return out;
}

TEST(SiblingDamage, MeetDocumentsCutShortOrFlipped)
{
    const QList<QByteArray> files = seeds(QStringLiteral("zkx"));
    ASSERT_FALSE(files.isEmpty());
    qsizetype read = 0;
    for (const QByteArray& seed : files)
        for (const QByteArray& bytes : damaged(seed))
            if (const std::optional<ZKMeet> meet = ZKMeet::read(bytes)) {
                ++read;
                (void)meet->diveCodesBySheet();
            }
    EXPECT_GT(read, 0); // some flips land in texts and still read
}

TEST(SiblingDamage, BackupsCutShortOrFlipped)
{
    const QList<QByteArray> files = seeds(QStringLiteral("hrn_backup"));
    ASSERT_FALSE(files.isEmpty());
    for (const QByteArray& seed : files)
        for (const QByteArray& bytes : damaged(seed))
            for (const char* name : {"b.zivuravero", "teams.json", "results.json"})
                if (const std::optional<HRNBackup> backup = HRNBackup::read(bytes, QString::fromLatin1(name))) {
                    EXPECT_FALSE(backup->isEmpty());
                    for (const HRNTeam& t : backup->teams)
                        EXPECT_EQ(HRNTeam::fromJson(t.toJson()), t);
                    for (const HRNSwimRecord& s : backup->results)
                        EXPECT_EQ(HRNSwimRecord::fromJson(s.toJson()), s);
                }
}

} // namespace
} // namespace qvl
