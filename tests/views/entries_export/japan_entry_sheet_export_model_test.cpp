/*
 * Tests the model behind the Japanese entry sheet: its two settings, the preview rows and section
 * counts, the missing number warning, and saving and printing. Data goes from the fixture's
 * database into the store, and the model reads it from there for one meet and either one team or
 * all. The settings live in the user defaults, so a second model sees what the first one set.
 * Saving goes through the scripted presenter and printing through a replaceable opener, so neither
 * needs a window.
 */
#include "export_fixture.h"

#include "views/entries/export/entries_report_opener.h"
#include "views/entries/export/japan_entry_sheet_export_model.h"

#include <QFile>

namespace qvl {
namespace japan_entry_sheet_export_model_test {

class JapanEntrySheetExportModelTest : public test::ExportSheetTest {
protected:
    void TearDown() override
    {
        // The opener is shared by the whole program and SaveAndPrint gives it a lambda that refers
        // to a local string, so it has to be taken out before another test runs.
        setEntriesReportOpener({});
        test::ExportSheetTest::TearDown();
    }
    JapanEntrySheetExportModel sheet(const std::optional<QUuid>& team = std::nullopt)
    {
        return JapanEntrySheetExportModel(store, *defaults, f.meet.id, team);
    }
    // Gives Ann and Bea a number and three entries each, six in all, with the girls' 100 entered
    // twice.
    void enterSwimmers()
    {
        f.ann.federationID = QStringLiteral("1234567");
        f.bea.federationID = QStringLiteral("7654321");
        // The database holds its own athletes, so the numbers set above count only once the list
        // is replaced. Ann is put last, so the list does not start with the first swimmer entered.
        f.db.athletes = {f.fay, f.eve, f.dee, f.cal, f.bea, f.ann};
        for (const Athlete* a : {&f.ann, &f.bea}) {
            for (const MeetEvent* e : {&f.girls100, &f.mixedIM, &f.girls100})
                f.db.entries.append(f.entry(*e, a->id, f.abc.id));
        }
        test::loadGrid(store, f.db);
    }
};

TEST_F(JapanEntrySheetExportModelTest, TimeFormatAndShiftJISLiveInTheUserDefaults)
{
    JapanEntrySheetExportModel m = sheet();
    EXPECT_EQ(m.timeFormat(), JapanEntrySheet::TimeFormat::padded);
    EXPECT_FALSE(m.useShiftJIS());
    // Only the exact text \"manual\" selects the manual format. Anything else, even \"MANUAL\" or
    // an empty text, reads as padded.
    for (const char* raw : {"padded", "", "MANUAL", "other"}) {
        m.setTimeFormatRaw(QString::fromUtf8(raw));
        EXPECT_EQ(m.timeFormat(), JapanEntrySheet::TimeFormat::padded) << raw;
    }
    m.setTimeFormatRaw(QStringLiteral("manual"));
    EXPECT_EQ(sheet().timeFormat(), JapanEntrySheet::TimeFormat::manual);
    m.setUseShiftJIS(true);
    EXPECT_TRUE(sheet().useShiftJIS());
    EXPECT_EQ(JapanEntrySheetExportModel::timeFormatOptions()[0].second,
              QStringLiteral("mm:ss.00  (01:05.32, 00:28.45)"));
}

TEST_F(JapanEntrySheetExportModelTest, PreviewGroupsBySwimmerAndCountsEntries)
{
    enterSwimmers();
    JapanEntrySheetExportModel m = sheet();
    EXPECT_EQ(m.individualSectionTitle(), QStringLiteral("個人種目 (6)"));
    const std::vector<JapanPreviewRow> rows = m.individualPreview();
    ASSERT_EQ(rows.size(), 6u);
    int headers = 0;
    // Only the first row of a swimmer has a header. With three entries each, the two headers are
    // at rows 0 and 3.
    for (const JapanPreviewRow& row : rows)
        headers += row.header.isEmpty() ? 0 : 1;
    EXPECT_EQ(headers, 2);
    EXPECT_TRUE(rows[0].header.startsWith(QStringLiteral("1. ")));
    EXPECT_TRUE(rows[3].header.startsWith(QStringLiteral("2. ")));
    // Either event may come first within a swimmer; the test does not fix that order.
    EXPECT_TRUE(rows[0].detail.endsWith(QStringLiteral("(#12)")) || rows[0].detail.endsWith(QStringLiteral("(#14)")));
    EXPECT_FALSE(m.showsWarning()) << "every swimmer has a number";
    EXPECT_TRUE(m.relaySectionTitle().isEmpty());

    // Padded times in the preview and the file; manual when chosen.
    EXPECT_TRUE(m.individualPreview()[0].detail.contains(QStringLiteral("01:05.32")));
    m.setTimeFormatRaw(QStringLiteral("manual"));
    // \"1:05.32\" is also part of \"01:05.32\", so the padded text must be ruled out before the
    // next check can tell anything.
    EXPECT_FALSE(m.individualPreview()[0].detail.contains(QStringLiteral("01:05.32")));
    EXPECT_TRUE(m.individualPreview()[0].detail.contains(QStringLiteral("1:05.32")));
    // The commas on both sides make sure that the time is the whole field.
    EXPECT_TRUE(QString::fromUtf8(m.fileBytes()).contains(QStringLiteral(",1:05.32,")));
}

TEST_F(JapanEntrySheetExportModelTest, RelaysWarningAndTeams)
{
    // A relay entry has no athlete of its own, only a team and its legs, so it counts in the relay
    // section and not among the individual entries.
    MeetEntry relay = f.entry(f.girlsRelay, std::nullopt, f.abc.id);
    relay.relayLegs = {f.ann.id, f.bea.id};
    f.db.entries = {relay, f.entry(f.girls100, f.eve.id, f.rays.id)};
    test::loadGrid(store, f.db);
    JapanEntrySheetExportModel abc = sheet(f.abc.id);
    EXPECT_EQ(abc.individualSectionTitle(), QStringLiteral("個人種目 (0)"));
    EXPECT_EQ(abc.relaySectionTitle(), QStringLiteral("リレー種目 (1)"));
    EXPECT_TRUE(abc.canExport());
    ASSERT_EQ(abc.relayPreview().size(), 1u);
    EXPECT_TRUE(abc.relayPreview()[0].detail.startsWith(QStringLiteral("\u2014  "))) << "no time";
    // Ann and Bea have no number in this test, yet they swim only the relay here, and that raises
    // no warning.
    EXPECT_FALSE(abc.showsWarning());
    // All teams: Park, without a federation number, shows the warning.
    JapanEntrySheetExportModel all = sheet();
    EXPECT_EQ(all.individualSectionTitle(), QStringLiteral("個人種目 (1)"));
    EXPECT_TRUE(all.showsWarning());
    // No records: nothing to save or print.
    JapanEntrySheetExportModel none = sheet(QUuid::createUuid());
    EXPECT_FALSE(none.canExport());
    EXPECT_TRUE(none.relaySectionTitle().isEmpty());
    EXPECT_FALSE(none.printSheet());
}

TEST_F(JapanEntrySheetExportModelTest, SaveAndPrint)
{
    enterSwimmers();
    (void)store.mutateWithoutUndo([](TeamDatabase& db) { db.meets[1].name = QStringLiteral("県大会/春"); });
    JapanEntrySheetExportModel m = sheet();
    // A slash cannot stand in a file name, so it becomes a hyphen here. The printed title further
    // down keeps it.
    EXPECT_EQ(m.fileName(), QStringLiteral("県大会-春 - エントリー表 (Web-SWMSYS).csv"));
    // UTF-8 is written with its byte order mark, EF BB BF; Shift_JIS has none.
    EXPECT_TRUE(m.fileBytes().startsWith("\xEF\xBB\xBF"));
    m.setUseShiftJIS(true);
    EXPECT_FALSE(m.fileBytes().startsWith("\xEF\xBB\xBF"));

    // No answer stands for a cancelled file panel. That is not a failure: saveCSV() still returns
    // true, but it leaves no message.
    presenter.saveAnswer.reset();
    EXPECT_TRUE(m.saveCSV());
    EXPECT_FALSE(store.lastMessage());
    presenter.saveAnswer = path(QStringLiteral("sheet.csv"));
    int saved = 0;
    EXPECT_TRUE(m.saveCSV([&] { ++saved; }));
    EXPECT_EQ(saved, 1);
    ASSERT_TRUE(store.lastMessage());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Exported"));
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("sheet.csv"));
    QFile file(path(QStringLiteral("sheet.csv")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Shift_JIS is still on, so the file and the model's bytes are compared in that encoding.
    EXPECT_EQ(file.readAll(), m.fileBytes());

    QString title;
    setEntriesReportOpener([&](const HTMLReport& report, const TeamDatabase&) { title = report.title; });
    EXPECT_TRUE(m.printSheet());
    EXPECT_EQ(title, QStringLiteral("県大会/春 \u2014 Web-SWMSYS エントリー表"));

    // The meet removed while open: not found, nothing saved.
    (void)store.mutateWithoutUndo([](TeamDatabase& db) { db.meets.removeLast(); });
    // The model was made before the removal, so it has to look the meet up again at each call.
    // Here false means there is no meet, which a cancelled save does not give.
    EXPECT_FALSE(m.meet());
    EXPECT_FALSE(m.saveCSV());
}

} // namespace japan_entry_sheet_export_model_test
} // namespace qvl
