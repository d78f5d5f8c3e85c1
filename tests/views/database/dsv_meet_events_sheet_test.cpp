// The meet events sheet over a DSV club entries list: the "Entries in the
// file" card, the team it chooses, and events and entries as one edit.

#include "import_fixture.h"
#include "common/gui_test_support.h"

#include "io/dsv_entries_import.h"
#include "ui/appearance.h"
#include "views/database/import_meet_events_sheet.h"
#include "views/database/import_meet_events_sheet_model.h"
#include "views/database/import_page_model.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QStyleFactory>

#include <gtest/gtest.h>

namespace qvl {
namespace {

// Path of the club entries list, relative to the test fixtures.
const char* const kTwist = "formats/dsv/2026-05-31-Twist-SVHaren-Me.dsv7";

class DsvMeetEventsSheet : public test::ImportFixture {
protected:
    // Copies the fixture into a file of its own and builds the request from that path. ASSERT
    // macros need a function returning void, so a failure is recorded with EXPECT and an empty
    // request is returned instead of dereferencing nothing.
    MeetEventsImportRequest twistRequest()
    {
        const QString path = write(QStringLiteral("Twist-Me.dsv7"), test::readFixture(QString::fromLatin1(kTwist)));
        const std::optional<MeetEventsImportRequest> request = makeMeetEventsRequest(path, std::nullopt, store);
        EXPECT_TRUE(request);
        return request.value_or(MeetEventsImportRequest{});
    }
};

// Runs one request through three sheet models in turn: without a matching team, with one, and
// again after the import. The order matters, because the third model depends on the meet the
// second one stored.
TEST_F(DsvMeetEventsSheet, EntriesCardChoosesTheClubsTeam)
{
    TeamDatabase db;
    Team other;
    other.code = QStringLiteral("OTH");
    other.name = QStringLiteral("Other");
    db.teams = {other};
    load(db);
    const MeetEventsImportRequest request = twistRequest();
    MeetEventsImportSheetModel unmatched(store, navigation, request);
    unmatched.prepare();
    ASSERT_TRUE(unmatched.entriesDocument());
    // The only stored team has no division code, so no team is chosen and the warning is shown.
    // The first row of the team picker is then the choice to skip the entries.
    EXPECT_FALSE(unmatched.entriesTeamID());
    EXPECT_TRUE(unmatched.unmatchedClubWarning());
    EXPECT_EQ(unmatched.entriesTeamRows().front().text, u"Don't import the entries");

    // A team with the list's club number is chosen.
    const dsv::Document list = *unmatched.entriesDocument();
    ASSERT_FALSE(list.clubs.empty());
    Team club;
    club.code = QStringLiteral("SVH");
    club.name = QStringLiteral("Schwimmverein");
    // The club number is stored as text padded with zeros to four digits: 56 would become "0056",
    // while a longer number stays whole.
    club.divisionCode = QString::number(list.clubs.front().number).rightJustified(4, u'0');
    db.teams.append(club);
    load(db);
    MeetEventsImportSheetModel matched(store, navigation, request);
    matched.prepare();
    // The local team's id still identifies the stored one, since the copy appended to the database
    // keeps it.
    EXPECT_EQ(matched.entriesTeamID(), club.id);
    EXPECT_FALSE(matched.unmatchedClubWarning());

    // Events and entries come in as one undo step.
    const std::optional<ImportReport> report = matched.runImport([](const auto&) { return true; });
    ASSERT_TRUE(report);
    EXPECT_EQ(report->kind, u"Meet Events & Entries (DSV-Standard (DSV7))");
    EXPECT_GT(report->entriesAdded, 0);
    // The new team starts without athletes, so each person in the list has to be added.
    EXPECT_EQ(report->athletesAdded, qint64(list.persons.size()));
    // Two steps here would mean that one undo takes back the entries but leaves the events, or the
    // reverse.
    EXPECT_EQ(store.undoStack().size(), 1);
    EXPECT_EQ(store.undoStack().back().actionName, u"Import Meet Events");
    ASSERT_TRUE(store.lastMessage());
    EXPECT_EQ(store.lastMessage()->title, u"Meet events and entries imported");
    EXPECT_TRUE(store.lastMessage()->detail.contains(QLatin1String("Entries for SVH: ")));

    // Again into that meet with "Leave as they are": everything is there.
    MeetEventsImportSheetModel again(store, navigation, request);
    again.prepare();
    // The model finds the meet from the previous import by itself; the test chooses no target.
    ASSERT_TRUE(again.toExisting());
    // Must come before the import, as it decides what happens to rows that already match.
    again.setUpdateMatched(false);
    const std::optional<ImportReport> second = again.runImport([](const auto&) { return true; });
    ASSERT_TRUE(second);
    EXPECT_EQ(second->entriesAdded, 0);
    EXPECT_EQ(second->athletesAdded, 0);
    EXPECT_TRUE(store.lastMessage()->detail.contains(QLatin1String(" already there")));
}

TEST_F(DsvMeetEventsSheet, PictureWithTheEntriesCard)
{
    TeamDatabase db;
    Team other;
    other.code = QStringLiteral("OTH");
    other.name = QStringLiteral("Other Club");
    db.teams = {other};
    load(db);
    const MeetEventsImportRequest request = twistRequest();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Each sheet is built inside the loop, after the application palette is set, and destroyed
    // before the next one. The pairs live as long as the loop, so passing the palette's address is
    // fine.
    for (const auto& [name, palette] : {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
        QApplication::setPalette(palette);
        MeetEventsImportSheet sheet(store, navigation, dataWindow.get(), request);
        sheet.show();
        test::settle(150);
        EXPECT_TRUE(sheet.findChild<QWidget*>(QStringLiteral("entriesCard")));
        // The label is expected because the single stored team carries no club number to match the
        // list.
        EXPECT_TRUE(sheet.findChild<QLabel*>(QStringLiteral("unmatchedClub")));
        test::checkScreenshot(sheet, QStringLiteral("dsv/meet-events-sheet-entries-") + QString::fromLatin1(name),
                              &palette);
    }
    QApplication::setPalette(lightPalette());
}

} // namespace
} // namespace qvl
