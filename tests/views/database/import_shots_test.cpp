// Pictures of the Import page (its cards and a last import with many
// exceptions) and of the meet events sheet over an existing meet, in the
// light and the dark appearance, checked for what a person would see at once;
// written to QVL_SHOTS_DIR when it names a folder.

#include "import_fixture.h"
#include "common/gui_test_support.h"

#include "app/dialog_presenter.h"
#include "ui/appearance.h"
#include "views/database/import_meet_events_sheet.h"
#include "views/database/import_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QStyleFactory>

#include <gtest/gtest.h>

namespace qvl {
namespace {

// Pictures in the tests below are taken twice, in a light and then a dark pass. A pass sets the
// application palette first and only then builds its view or sheet, so nothing drawn under the
// other palette is reused.
class ImportShots : public test::ImportFixture {
protected:
    void SetUp() override
    {
        test::ImportFixture::SetUp();
        // Fusion is drawn by Qt itself and follows the palette, so the pictures don't depend on
        // the desktop's native style. QApplication takes ownership of the style object.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }
    void TearDown() override
    {
        // The palette belongs to the whole application, and the last pass leaves the dark one set.
        // Teardown also runs when an ASSERT has left the test early, so the tests after this one
        // start light either way.
        QApplication::setPalette(lightPalette());
        test::ImportFixture::TearDown();
    }
};

TEST_F(ImportShots, PageWithCardsAndALastImportOfThirtyExceptions)
{
    TeamDatabase db;
    Meet meet;
    meet.name = QStringLiteral("Spring Invitational");
    db.meets = {meet};
    load(db);
    for (const auto& [name, palette] : {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
        QApplication::setPalette(palette);
        ImportView view(store, navigation, *dataWindow);
        ImportReport report;
        report.kind = QStringLiteral("Meet Results (HY3)");
        report.fileName = QStringLiteral("Meet Results-Spring Invitational-001.hy3");
        report.athletesAdded = 12;
        report.resultsAdded = 148;
        for (int i = 1; i <= 30; ++i)
            report.exceptions.append(QStringLiteral("Athlete %1 isn't on the roster; result skipped.").arg(i));
        // The report is made by hand and given straight to the model, so no file is read and its
        // numbers serve the picture only.
        view.model().finishImport(report);
        // Adding or removing a card on the page means changing this count.
        EXPECT_EQ(view.cardButtons().size(), 13);
        ASSERT_TRUE(view.lastImportCard());
        view.resize(1180, 1250);
        view.show();
        test::settle(150);
        test::checkScreenshot(view, QStringLiteral("importpage/import-page-") + QString::fromLatin1(name), &palette);
    }
}

TEST_F(ImportShots, MeetEventsSheetOverAnEV3FileAndAnExistingMeet)
{
    const QString path = write(QStringLiteral("program.ev3"), test::readFixture(QString::fromLatin1(test::kEV3Fixture)));
    const std::optional<MeetEventsImportRequest> request = makeMeetEventsRequest(path, std::nullopt, store);
    ASSERT_TRUE(request);
    const MeetEventsFile file = meetEventsFileOf(*request);
    TeamDatabase db;
    Meet meet;
    meet.name = file.name;
    meet.startDate = *file.startDate;
    // The meet takes the file's name, start date and first three events, which is what makes the
    // sheet offer the existing meet below. The fixture file must therefore have a start date and
    // at least three events.
    meet.events = {file.events[0], file.events[1], file.events[2]};
    meet.events[2].number = 40;
    db.meets = {meet};
    load(db);
    for (const auto& [name, palette] : {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
        QApplication::setPalette(palette);
        MeetEventsImportSheet sheet(store, navigation, dataWindow.get(), *request);
        EXPECT_TRUE(sheet.model().toExisting());
        sheet.show();
        test::settle(150);
        test::checkScreenshot(sheet, QStringLiteral("importpage/meet-events-sheet-") + QString::fromLatin1(name),
                              &palette);
    }
}

// A meet document opened on the page asks which part to import; the real
// question box is pictured, then "Results" is pressed.
TEST_F(ImportShots, MeetDocumentQuestionImportsTheChosenPart)
{
    // One event with one result, which is why exactly one result is expected in the store after
    // the import.
    const QString path = write(QStringLiteral("Spring Dual.zkx"), R"({"name":"Spring Dual","startDate":762004800,
        "events":[{"eventNumber":1,"gender":"F","category":"individual","stroke":"A","distance":50,
        "results":[{"athleteLastName":"Adams","athleteFirstName":"Ann","athleteTeamAbbr":"ABC","finishTime":30.5}]}]})");
    for (const auto& [name, palette] : {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
        QApplication::setPalette(palette);
        ImportView view(store, navigation, *dataWindow);
        view.resize(1180, 900);
        view.show();
        test::settle(100);
        DialogPresenter dialogs(&view);
        // The real presenter replaces the fixture's for this pass, so that an actual message box
        // comes up to be pictured and pressed.
        ownedStore.setPresenter(&dialogs);
        QStringList buttons;
        bool pictured = false;
        // The question comes once the document was read on a worker: look
        // for it until it is up.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &view, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Stopped before the picture is taken, so that a later tick can't enter this handler
            // again while the box is still up.
            poll.stop();
            EXPECT_EQ(box->text(), QStringLiteral("What should be imported from this meet file?"));
            for (QAbstractButton* b : box->buttons())
                buttons << b->text();
            test::checkScreenshot(*box, QStringLiteral("importpage/zkx-question-") + QString::fromLatin1(name),
                                  &palette);
            pictured = true;
            // Pressed last, because the click closes the box that was just pictured.
            for (QAbstractButton* b : box->buttons())
                if (b->text() == QLatin1String("Results"))
                    b->click();
        });
        poll.start(50);
        view.model().run(ImportCardRun::zephane, path);
        ASSERT_TRUE(test::waitUntil([&] { return pictured; }, 20000));
        // The flag is set before "Results" is pressed, so it doesn't show that the import has
        // finished; this gives the import time to land.
        test::settle(300);
        // The presenter goes back before `dialogs`, a local of this pass, is destroyed.
        ownedStore.setPresenter(&presenter);
        ASSERT_TRUE(pictured);
        // Sorted so that the check doesn't depend on the order in which the box lists its buttons.
        // The doubled ampersand in the expected label is Qt's escape for a single visible one.
        buttons.sort();
        EXPECT_EQ(buttons, (QStringList{"Cancel", "Events only", "Results", "Roster && entries"}));
        ASSERT_TRUE(view.model().report());
        EXPECT_EQ(view.model().report()->kind, QStringLiteral("Zephane (Results)"));
        EXPECT_EQ(store.db().results.size(), 1);
        // Takes the imported result out again, so that the dark pass also starts without it and
        // counts one.
        store.undo();
    }
}

} // namespace
} // namespace qvl
