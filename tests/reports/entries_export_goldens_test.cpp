// The entries files of the entries fixture through the format tool's code,
// compared byte for byte with their goldens: each built-in template, and the
// Japanese entry sheet as CSV (UTF-8 and Shift_JIS) and as a printable sheet.
// Set QVL_UPDATE_GOLDENS=1 to rewrite the goldens (and the fixture database),
// then read the diff before committing.

#include "reports/entries_export_fixture.h"

#include "common/test_support.h"
#include "reports/entries_export/entries_csv_template.h"
#include "reports/report_goldens_support.h"
#include "store/database_store.h"
#include "store/document/document_reading.h"
#include "store/document/document_coding.h"
#include "tools/entries_commands.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace qvl;
using namespace qvl::test;

namespace entries_export_goldens_test {
namespace {

QString goldenPath(const QString& name)
{
    return fixturePath(QStringLiteral("entries/") + name);
}

TeamDatabase fixtureDatabase()
{
    const QString path = goldenPath(QStringLiteral("entries.rurozu"));
    if (updatingGoldens())
        writeGoldenFile(path, qvl::encodeDatabase(EntriesExportFixture::make().db));
    TeamDatabase db = qvl::decodeDatabase(readGoldenFile(path));
    qvl::upgradeSchemaIfNeeded(db);
    return db;
}

void compareBytes(const QString& name, const std::variant<QByteArray, QString>& made)
{
    ASSERT_TRUE(std::holds_alternative<QByteArray>(made)) << std::get<QString>(made).toStdString();
    const QByteArray& bytes = std::get<QByteArray>(made);
    if (updatingGoldens()) {
        writeGoldenFile(goldenPath(name), bytes);
        return;
    }
    const QByteArray golden = readGoldenFile(goldenPath(name));
    EXPECT_EQ(bytes, golden) << name.toStdString() << " differs from its golden";
}

class EntriesGoldens : public ::testing::Test {
protected:
    // The tool runs in the C locale; so do these.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(EntriesGoldens, BuiltInTemplates)
{
    const TeamDatabase db = fixtureDatabase();
    for (const auto& t : EntriesCSVTemplate::builtIns())
        compareBytes(t.id + QStringLiteral(".csv"),
                     tools::entriesCSVFile(db, EntriesExportFixture::meetName(), QString(), t.id));
}

TEST_F(EntriesGoldens, JapaneseEntrySheet)
{
    const TeamDatabase db = fixtureDatabase();
    const QString meet = EntriesExportFixture::meetName();
    compareBytes(QStringLiteral("japan_sheet.csv"), tools::japanSheetFile(db, meet, QString(), false, false, false));
    compareBytes(QStringLiteral("japan_sheet.html"), tools::japanSheetFile(db, meet, QString(), false, false, true));
    compareBytes(QStringLiteral("japan_sheet_tsc_manual_sjis.csv"),
                 tools::japanSheetFile(db, meet, QStringLiteral("TSC"), true, true, false));
}

TEST_F(EntriesGoldens, UnknownMeetTeamOrTemplateIsRefused)
{
    const TeamDatabase db = fixtureDatabase();
    const QString meet = EntriesExportFixture::meetName();
    EXPECT_TRUE(std::holds_alternative<QString>(tools::entriesCSVFile(db, QStringLiteral("Nope"), {}, "builtin.general")));
    EXPECT_TRUE(std::holds_alternative<QString>(tools::entriesCSVFile(db, meet, QStringLiteral("XYZ"), "builtin.general")));
    EXPECT_TRUE(std::holds_alternative<QString>(tools::entriesCSVFile(db, meet, {}, "builtin.nope")));
    EXPECT_TRUE(std::holds_alternative<QString>(tools::japanSheetFile(db, QStringLiteral("Nope"), {}, false, false, false)));
}

} // namespace
} // namespace entries_export_goldens_test
