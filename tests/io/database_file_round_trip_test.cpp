// Real results files imported, saved as a database file, and opened again
// through the store: every record of every list comes back with every field
// as it was written.

#include "io/hy3_import.h"
#include "io/import/lenex_import_run.h"
#include "io/sdif_import.h"
#include "store/database_store.h"
#include "store/document/document_files.h"
#include "store/document/document_coding.h"
#include "store/repairs/load_time_checks.h"
#include "store/document/text_decoding.h"

#include "common/test_support.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvl {
namespace database_file_round_trip_test {
namespace {

using namespace qvl::test;

// Picks the importer by the file's suffix, lowercased so that ".HY3" and ".hy3" go the same way.
// The dsv test is by prefix, so "dsv7" matches, and a suffix that no branch names is read as HY3.
// The Lenex branch is given the raw bytes, the other two the decoded text.
TeamDatabase imported(const QString& fixture)
{
    TeamDatabase db = DatabaseStore::newDatabase();
    const QString text = decodeTextFile(readFixture(fixture));
    const QString name = fixture.section(QLatin1Char('/'), -1);
    const QString suffix = name.section(QLatin1Char('.'), -1).toLower();
    if (suffix == QLatin1String("lef") || suffix == QLatin1String("lxf") || suffix.startsWith(QLatin1String("dsv")))
        prepareLenexImport(name, readFixture(fixture), ImportRunSettings{}, db).apply(db);
    else if (suffix == QLatin1String("cl2"))
        importSDIFFile(SDIFFile::parse(text), name, db, ImportOptions());
    else
        importHY3File(HY3File::parse(text), name, db, ImportOptions());
    return db;
}

// Each difference as "list[position].field: a vs b", nested records by
// their path, so that a failure names the field.
void collectDifferences(const QString& where, const QJsonValue& a, const QJsonValue& b, QStringList& out)
{
    // Equal subtrees end here, so the walk goes down only where something differs.
    if (a == b)
        return;
    if (a.isObject() && b.isObject()) {
        const QJsonObject x = a.toObject(), y = b.toObject();
        // Walks the keys of both sides. A key found on one side only reads as undefined on the
        // other, which equals no stored value, so a field lost or gained is reported too.
        QStringList keys = x.keys();
        for (const QString& key : y.keys()) {
            if (!x.contains(key))
                keys << key;
        }
        for (const QString& key : keys)
            collectDifferences(where + QLatin1Char('.') + key, x.value(key), y.value(key), out);
        return;
    }
    // Lists of unequal length are not paired by position, since one missing record would make all
    // later ones look changed. They fall through and are reported whole, as one difference.
    if (a.isArray() && b.isArray() && a.toArray().size() == b.toArray().size()) {
        const QJsonArray x = a.toArray(), y = b.toArray();
        for (qsizetype i = 0; i < x.size(); ++i)
            collectDifferences(where + QStringLiteral("[%1]").arg(i), x.at(i), y.at(i), out);
        return;
    }
    // A JSON document holds an array or object at its top, not a bare value, so the value is
    // wrapped in an array. A number 5 therefore shows as [5].
    const auto text = [](const QJsonValue& v) {
        return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact));
    };
    out << where + QStringLiteral(": ") + text(a) + QStringLiteral(" vs ") + text(b);
}

class DatabaseFileRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(DatabaseFileRoundTrip, EveryRecordOpensAsItWasSaved)
{
    TeamDatabase db = imported(QString::fromUtf8(GetParam()));
    // Without this, an import that read nothing would pass, as an empty database also survives the
    // trip.
    ASSERT_FALSE(db.athletes.isEmpty());
    // Opening brings ages up to the day and advances class years once a
    // season; neither is what this compares, so neither is due.
    db.preferences.autoAgeUpToToday = false;
    recordClassAdvanceCheck(db, nowWholeSeconds());

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("Club.rurozu"));
    // Encoded only after both settings above are in place, so that the file carries them. The
    // bytes are kept for the comparison at the end.
    const QByteArray written = qvl::encodeDatabase(db);
    {
        // The inner block closes the file, which flushes its buffer, before the store reads the
        // same path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(written), written.size());
    }

    DatabaseStore store;
    store.files().openDatabase(path);
    // Stops here if the file did not open; otherwise the comparison would list differences against
    // some other database.
    ASSERT_EQ(store.currentPath(), path);
    EXPECT_TRUE(store.lastOpenDroppedItems().empty());
    EXPECT_FALSE(store.isDirty()) << "nothing needed repair";

    // Compared with the database in memory, not with the file, so a field lost in writing shows up
    // as well as one lost in reading.
    const QJsonObject saved = db.toJson();
    const QJsonObject opened = store.db().toJson();
    QStringList differences;
    collectDifferences(QStringLiteral("database"), saved, opened, differences);
    // The message lists at most the first 20 differences.
    EXPECT_TRUE(differences.isEmpty()) << differences.mid(0, 20).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(store.db().results.size(), db.results.size());
    EXPECT_EQ(store.db().meets.size(), db.meets.size());
    // Written again, the opened database is the file it came from.
    EXPECT_EQ(qvl::encodeDatabase(store.db()), written);
}

INSTANTIATE_TEST_SUITE_P(
    RealFiles, DatabaseFileRoundTrip,
    ::testing::Values("hytek/Meet Results-2019 SEC Swimming - Diving Championships-19Feb2019-Tennessee  University "
                      "of  Knox-SE-001.hy3",
                      "hytek/Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.hy3",
                      "hytek/TENN-SE-Entries-2023 Tennessee vs Louisville-12Oct2023-001.HY3",
                      "sdif/Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.cl2",
                      "formats/lenex/lenex-java_example-results.lxf",
                      "formats/dsv/dsc-2025-11-02-Dresden-Pr-DSV.dsv7"),
    [](const ::testing::TestParamInfo<const char*>& info) {
        // Builds the test name, which must be unique and may hold only letters and digits here.
        // The folder up to the first slash is dropped and at most 40 characters are kept. The
        // second and fourth paths both shorten to "MeetResultsPGvsSouderton06252625Jun2026S", so
        // the index at the end, 1 or 3, tells them apart.
        std::string name;
        for (const char c : std::string(info.param).substr(std::string(info.param).find('/') + 1)) {
            // The cast matters because isalnum is undefined for negative values, which a plain
            // char can hold.
            if (std::isalnum(static_cast<unsigned char>(c)))
                name += c;
            if (name.size() >= 40)
                break;
        }
        return name + std::to_string(info.index);
    });

} // namespace
} // namespace database_file_round_trip_test
} // namespace qvl
