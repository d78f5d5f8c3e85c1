/*
 * Tests the officials of a DSV entries export: the sheet that edits them, the user defaults that
 * keep them, and the export row that shows their number and writes the file. Officials are stored
 * per meet and team, and the sheet works on its own copy until Save. The export page reads the
 * stored list back for its button title. Later tests run the export through a save panel with a
 * prepared answer and check the warnings, including the texts built from an export result.
 */
#include "views/database/dsv_officials_sheet.h"
#include "views/database/dsv_officials_sheet_model.h"
#include "views/database/export_page_model.h"
#include "views/database/export_view.h"
#include "io/dsv_entries_package.h"

#include "database_fixture.h"
#include "common/gui_test_support.h"

#include "formats/dsv/dsv_officials_store.h"
#include "ui/appearance.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QStyleFactory>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace qvl {
namespace {

using Official = DSVEntriesExport::OfficialInfo;

// Builds a meet holding just session numbers, so a test can set the numbers of its sessions apart
// from those its events refer to. Neither list is checked, which lets zero and negative numbers
// in.
Meet meetWith(std::vector<qint64> sessions, std::vector<qint64> eventSessions)
{
    Meet meet;
    meet.name = QStringLiteral("Frühjahrsmeeting");
    for (qint64 n : sessions) {
        Session s;
        s.number = n;
        meet.sessions.push_back(s);
    }
    for (qint64 n : eventSessions) {
        MeetEvent e;
        e.session = n;
        meet.events.push_back(e);
    }
    return meet;
}

class DsvOfficialsSheetTest : public test::DatabasePagesFixture {
protected:
    // Sessions 3 and 1 with events in 5, 0 and 3 cover the cases at once: unsorted input, a number
    // found in both lists, one found only on an event, and a zero. The sheet offers 1, 3, 5.
    Meet meet = meetWith({3, 1}, {5, 0, 3});
    Team team;

    void SetUp() override
    {
        test::DatabasePagesFixture::SetUp();
        team.code = QStringLiteral("SVH");
        team.name = QStringLiteral("SV Haren");
    }
};

TEST_F(DsvOfficialsSheetTest, OfferedSessions)
{
    EXPECT_EQ(DsvOfficialsSheetModel::sessionNumbers(meet), (std::vector<qint64>{1, 3, 5}));
    // With no usable number the sheet still offers session 1, so an official can be given a
    // session. Zero and negative numbers count as not usable, as the next case shows.
    EXPECT_EQ(DsvOfficialsSheetModel::sessionNumbers(meetWith({}, {})), std::vector<qint64>{1});
    EXPECT_EQ(DsvOfficialsSheetModel::sessionNumbers(meetWith({0, -2}, {0})), std::vector<qint64>{1});
}

TEST_F(DsvOfficialsSheetTest, EditingSavingAndCancelling)
{
    DsvOfficialsSheetModel model(meet, team, UserDefaults::standard());
    // The constructor does not read the stored list; this call does.
    model.loadList();
    EXPECT_TRUE(model.list().empty());
    EXPECT_EQ(model.captionLine(), u"SV Haren \u00b7 Frühjahrsmeeting");

    model.addOfficial();
    const Official added = model.list().front();
    EXPECT_EQ(added.group, u"WKR");
    EXPECT_TRUE(added.gender.isEmpty());
    // A new official starts with each offered session ticked.
    EXPECT_EQ(added.sessions, (std::vector<qint64>{1, 3, 5}));

    // Unticking and ticking again keeps the numbers sorted and single.
    model.setSession(added.id, 3, false);
    // Traced: {1, 3, 5} loses 3 and becomes {1, 5}, gets it back in the middle, and the second
    // tick adds nothing.
    model.setSession(added.id, 3, true);
    model.setSession(added.id, 3, true);
    EXPECT_EQ(model.official(added.id).sessions, (std::vector<qint64>{1, 3, 5}));
    // The lowest number is the telling case: simply appending it again would give {3, 5, 1}.
    model.setSession(added.id, 1, false);
    model.setSession(added.id, 1, true);
    EXPECT_EQ(model.official(added.id).sessions, (std::vector<qint64>{1, 3, 5}));

    // Blank, line-break and real names; only the blank one is dropped.
    Official o = model.official(added.id);
    o.name = QStringLiteral("  ");
    // The model is changed by handing back a whole edited copy, which is matched by its id.
    model.setOfficial(o);
    model.addOfficial();
    o = model.list().back();
    o.name = QStringLiteral("\n");
    model.setOfficial(o);
    model.addOfficial();
    o = model.list().back();
    o.name = QStringLiteral("Muster, Anna");
    o.gender = QStringLiteral("W");
    model.setOfficial(o);
    model.save();
    // Three officials are in the model but two are stored. Spaces alone count as blank, while a
    // name made of a line break is kept.
    EXPECT_EQ(DSVEntriesExport::loadOfficials(meet.id, team.id, UserDefaults::standard()).size(), 2u);

    // A removed official's binding reads blank and writes nothing.
    model.removeOfficial(o.id);
    const Official gone = model.official(o.id);
    EXPECT_EQ(gone.id, o.id);
    EXPECT_TRUE(gone.name.isEmpty());
    EXPECT_EQ(gone.group, u"WKR");
    EXPECT_TRUE(gone.sessions.empty());
    model.setOfficial(o);
    // Writing back an unknown id must not add the official again. The two left are the blank and
    // the line-break rows: saving filters what is stored, not the model's own list.
    EXPECT_EQ(model.list().size(), 2u);

    // A second sheet starts from what is stored; without Save nothing changes.
    DsvOfficialsSheetModel cancelled(meet, team, UserDefaults::standard());
    cancelled.loadList();
    // These are the line-break name and the real one. The removal above was never saved, so the
    // stored list still has both.
    ASSERT_EQ(cancelled.list().size(), 2u);
    cancelled.addOfficial();
    EXPECT_EQ(DSVEntriesExport::loadOfficials(meet.id, team.id, UserDefaults::standard()).size(), 2u);

    // All blank removes the key.
    DsvOfficialsSheetModel blank(meet, team, UserDefaults::standard());
    // This model skips loading, so its list holds only the new blank official. Saving replaces the
    // two stored ones with nothing, and the key goes away instead of keeping an empty list.
    blank.addOfficial();
    blank.save();
    EXPECT_FALSE(UserDefaults::standard().contains(DSVEntriesExport::officialsKey(meet.id, team.id)));
}

// The sheet's widgets: Remove is queued, Save stores, and the picture.
TEST_F(DsvOfficialsSheetTest, SheetWithThreeOfficials)
{
    std::vector<Official> stored;
    for (const char* name : {"Muster, Anna", "Schmidt, Eva", "Weber, Tom"}) {
        Official o;
        o.name = QString::fromUtf8(name);
        o.sessions = {1, 3};
        stored.push_back(o);
    }
    stored[1].group = QStringLiteral("SCH");
    stored[2].gender = QStringLiteral("M");
    // Has to happen before a sheet is built, since the sheets below show what is stored.
    DSVEntriesExport::saveOfficials(stored, meet.id, team.id, UserDefaults::standard());

    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    for (const auto& [name, palette] : {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
        QApplication::setPalette(palette);
        DsvOfficialsSheet sheet(meet, team, UserDefaults::standard());
        EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
        sheet.show();
        test::settle(150);
        // One line edit per official, so this counts the rows.
        EXPECT_EQ(sheet.findChildren<QLineEdit*>().size(), 3);
        test::checkScreenshot(sheet, QStringLiteral("dsv/officials-sheet-") + QString::fromLatin1(name), &palette);
    }
    QApplication::setPalette(lightPalette());

    DsvOfficialsSheet sheet(meet, team, UserDefaults::standard());
    sheet.show();
    // The first tool button belongs to the first row, as the name left at the front shows
    // afterwards.
    QToolButton* remove = sheet.findChildren<QToolButton*>().front();
    remove->click();
    EXPECT_EQ(sheet.model().list().size(), 3u); // not while the row is on screen
    // Delivers the queued removal. Removing the row during the click would destroy the button
    // while its own signal is still being handled.
    QApplication::processEvents();
    EXPECT_EQ(sheet.model().list().size(), 2u);
    EXPECT_EQ(sheet.model().list().front().name, u"Schmidt, Eva");
    // The sheet is searched by the button's text, and the pointer stays null if no button matches.
    QPushButton* save = nullptr;
    for (QPushButton* b : sheet.findChildren<QPushButton*>()) {
        if (b->text() == u"Save")
            save = b;
    }
    ASSERT_TRUE(save);
    EXPECT_TRUE(save->isDefault());
    save->click();
    EXPECT_EQ(DSVEntriesExport::loadOfficials(meet.id, team.id, UserDefaults::standard()).size(), 2u);
}

class DsvExportRowTest : public test::DatabasePagesFixture {
protected:
    TeamDatabase db = test::realisticDatabase();

    // Opens the page the way a user finds it. The call to appeared fills the empty choices, and
    // the tests rely on that when they dereference the meet and team ids.
    std::unique_ptr<ExportPageModel> page()
    {
        load(db);
        auto model = std::make_unique<ExportPageModel>(store, navigation);
        model->setClock([] { return test::localAt(2024, 3, 5, 9, 30); });
        model->appeared();
        return model;
    }
};

TEST_F(DsvExportRowTest, OfficialsButtonCountsStoredOfficials)
{
    auto model = page();
    EXPECT_EQ(model->officialsButtonTitle(), u"Officials\u2026");
    Official a;
    a.name = QStringLiteral("A");
    Official b;
    b.name = QStringLiteral("B");
    DSVEntriesExport::saveOfficials({a, b}, *model->choices().meetID, *model->choices().teamID,
                                    UserDefaults::standard());
    // The title follows the stored list without the model being told about the save.
    EXPECT_EQ(model->officialsButtonTitle(), u"Officials: 2\u2026");
    // Another team has its own officials.
    model->updateChoices([&](ExportChoices& c) { c.teamID = db.teams[1].id; });
    EXPECT_EQ(model->officialsButtonTitle(), u"Officials\u2026");

    int requests = 0;
    QObject::connect(model.get(), &ExportPageModel::officialsRequested, [&] { ++requests; });
    // The model only emits a signal; opening the sheet is left to whoever listens.
    model->showOfficials();
    EXPECT_EQ(requests, 1);
}

TEST_F(DsvExportRowTest, ExportWritesTheListAndWarns)
{
    auto model = page();
    presenter.saveAnswer = dir.filePath(QStringLiteral("entries.DSV7"));
    model->exportDSVEntries(7);
    ASSERT_EQ(presenter.savePanels.size(), 1);
    EXPECT_TRUE(presenter.savePanels[0].endsWith(QLatin1String(".DSV7")));
    QFile file(dir.filePath(QStringLiteral("entries.DSV7")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The number passed to the export ends up in the header as the format version.
    EXPECT_TRUE(file.readAll().startsWith("FORMAT:Vereinsmeldeliste;7;"));
    // The fixture's swimmers have neither DSV-IDs nor anything else German.
    ASSERT_FALSE(presenter.warnings.isEmpty());
    EXPECT_EQ(presenter.warnings.last(), u"Exported \u2014 please check");
    EXPECT_TRUE(presenter.warningDetails.last().contains(
        QLatin1String("swimmers without a DSV-ID (a registration ID of up to 6 digits): sent as 0.")));
    EXPECT_TRUE(UserDefaults::standard().boolValue(QStringLiteral("dsvFilesUsed")));
}

TEST_F(DsvExportRowTest, CancelledSaveLeavesTheSeparatorAlone)
{
    auto model = page();
    presenter.saveAnswer = std::nullopt;
    model->exportDSVEntries(8);
    EXPECT_EQ(presenter.savePanels.size(), 1);
    // Checks that the key is absent, not merely false: a cancelled save must leave no trace in the
    // defaults.
    EXPECT_FALSE(UserDefaults::standard().contains(QStringLiteral("dsvFilesUsed")));
    EXPECT_FALSE(store.lastMessage());
}

TEST_F(DsvExportRowTest, RowWithAnOfficialsCount)
{
    load(db);
    Official a;
    a.name = QStringLiteral("Muster, Anna");
    // Meet 1 and team 0 are what the page chooses when it opens. The three copies share one id, so
    // the 3 in the title is the length of the list, not a count of different officials.
    DSVEntriesExport::saveOfficials({a, a, a}, db.meets[1].id, db.teams[0].id, UserDefaults::standard());
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    for (const auto& [name, palette] : {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
        QApplication::setPalette(palette);
        ExportView view(store, navigation);
        view.resize(1180, 900);
        view.show();
        test::settle(150);
        QPushButton* officials = view.button(QStringLiteral("Officials: 3\u2026"));
        ASSERT_TRUE(officials);
        EXPECT_TRUE(officials->isEnabled());
        test::checkScreenshot(view, QStringLiteral("dsv/export-dsv-row-") + QString::fromLatin1(name), &palette);
    }
    QApplication::setPalette(lightPalette());
}

// Checks wording and order on a hand-made result, with no database involved. The result holds no
// entries, which gives the first warning; the left-out events, the relays and the two shared ids
// give the other four.
TEST(DsvEntriesWarnings, TextsInOrder)
{
    DSVEntriesExport::Output out;
    out.skippedEventNumbers = {12, 7};
    out.entriesLeftOut = 5;
    out.sharedDSVIDs = {{100, {QStringLiteral("A, B"), QStringLiteral("C, D")}}, {200, {QStringLiteral("E, F"), QStringLiteral("G, H")}}};
    out.duplicateRelays = 1;
    const QStringList warnings = dsvEntriesWarnings(out);
    ASSERT_EQ(warnings.size(), 5);
    EXPECT_EQ(warnings[0], u"No entries of this team in the meet's swimming events.");
    // Event numbers keep the order they were given in, 12 before 7. The 5 entries left out are
    // part of this warning and get no line of their own.
    EXPECT_EQ(warnings[1], u"Events left out (a number used by two different events, or a relay that doesn't split "
                           u"into four legs): 12, 7. 5 entries in them not sent.");
    EXPECT_EQ(warnings[2], u"1 relay entries not sent: that relay letter is already entered in the event.");
    // Each shared id has its own warning. Names are joined with semicolons because they contain
    // commas themselves.
    EXPECT_EQ(warnings[3], u"Swimmers sharing one DSV-ID (100): A, B; C, D. Check their registration IDs.");
    EXPECT_EQ(warnings[4], u"Swimmers sharing one DSV-ID (200): E, F; G, H. Check their registration IDs.");
}

} // namespace
} // namespace qvl
