/*
 * Checks that importing a parsed meet program picks the right meet, says beforehand what it will
 * change, and lands as one undo step. Programs and stored meets are built in memory, and a request
 * carries the program to a sheet model. A run goes through prepare(), which settles on a new or an
 * existing meet, then the options, then runImport(), whose callback answers the removal question.
 * The outcome is read from the store and the navigation state that model and fixture share.
 */
#include "import_fixture.h"

#include "views/database/import_meet_events_sheet.h"
#include "views/database/import_meet_events_sheet_model.h"
#include "views/database/import_page_model.h"

#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace qvl {
namespace {

// Events are matched by number, gender and age group. With the last two fixed here, two events
// built from the same number match and two from different numbers don't.
MeetEvent event(qint64 number, Gender gender = Gender::female)
{
    MeetEvent e;
    e.number = number;
    e.gender = gender;
    e.lowAge = 0;
    e.highAge = 109;
    return e;
}

const QDateTime kStart(QDate(2024, 3, 1), QTime(9, 0));

class MeetEventsSheetTest : public test::ImportFixture {
protected:
    // No file is written at this path, since the parsed program travels inside the QVariant. The
    // removal question and the report show its last part, program.ev3.
    MeetEventsImportRequest request(const MeetEventsFile& file, std::optional<QUuid> target = std::nullopt)
    {
        return MeetEventsImportRequest{dir.filePath(QStringLiteral("program.ev3")), target, QVariant::fromValue(file)};
    }

    MeetEventsFile fileWithEvents(std::initializer_list<qint64> numbers)
    {
        MeetEventsFile file;
        file.source = QStringLiteral("Hy-Tek EV3/HYV");
        file.name = QStringLiteral("Spring Open");
        file.startDate = kStart;
        for (qint64 n : numbers)
            file.events.push_back(event(n));
        return file;
    }

    Meet meetWithEvents(const QString& name, std::initializer_list<qint64> numbers)
    {
        Meet meet;
        meet.name = name;
        // 12:00 against the file's 9:00, so a duplicate search that compared exact times would
        // find nothing.
        meet.startDate = kStart.addSecs(3 * 3600); // another hour of the same day
        for (qint64 n : numbers)
            meet.events.push_back(event(n));
        return meet;
    }

    // Where no question is expected this doubles as a check: a question would be declined,
    // runImport() would return nothing, and the test's ASSERT on the report would fail.
    static bool decline(const MeetEventsImportSheetModel::Question&) { return false; }
};

TEST_F(MeetEventsSheetTest, PrepareChoosesTheTargetElseTheSameDayDuplicate)
{
    Meet target = meetWithEvents(QStringLiteral("Target"), {1});
    Meet duplicate = meetWithEvents(QStringLiteral("SPRING OPEN"), {1});
    Meet otherDay = meetWithEvents(QStringLiteral("Spring Open"), {1});
    otherDay.startDate = kStart.addDays(1);
    TeamDatabase db;
    // The meet with the right name but the wrong day comes first, so a search by name alone would
    // pick it. "Target" shares only the day with the file, so it can be chosen by its id alone.
    db.meets = {otherDay, target, duplicate};
    load(db);
    const MeetEventsFile file = fileWithEvents({1});

    struct Case {
        const char* label;
        MeetEventsFile file;
        std::optional<QUuid> target;
        bool toExisting;
        std::optional<QUuid> meetID;
    };
    MeetEventsFile undated = file;
    undated.startDate.reset();
    // A target id that isn't in the store falls back to the same-day duplicate, just as no target
    // does. Without a start date no duplicate can be told, and a new meet is chosen.
    const Case cases[] = {
        {"target", file, target.id, true, target.id},
        {"deleted target", file, QUuid::createUuid(), true, duplicate.id},
        {"no target", file, std::nullopt, true, duplicate.id},
        {"no start date", undated, std::nullopt, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MeetEventsImportSheetModel model(store, navigation, request(c.file, c.target));
        model.prepare();
        EXPECT_EQ(model.toExisting(), c.toExisting);
        EXPECT_EQ(model.meetID(), c.meetID);
    }
    MeetEventsImportSheetModel model(store, navigation, request(file));
    ASSERT_TRUE(model.duplicateWarning());
    EXPECT_EQ(*model.duplicateWarning(),
              QStringLiteral("SPRING OPEN (3/1/2024) is already in the database \u2014 choose it under \"An existing "
                             "meet\" to add to it instead of making a second copy."));
    MeetEventsImportSheetModel noDate(store, navigation, request(undated));
    EXPECT_FALSE(noDate.duplicateWarning());
}

TEST_F(MeetEventsSheetTest, PreviewCountsNewMatchedEnteredAndMissing)
{
    Meet meet = meetWithEvents(QStringLiteral("Home"), {1, 2, 3, 4, 5, 6});
    MeetEntry a;
    a.meetID = meet.id;
    a.eventID = meet.events[0].id;
    MeetEntry b = a;
    b.eventID = meet.events[1].id;
    TeamDatabase db;
    db.meets = {meet};
    // Three entries on two events: the preview counts matched events that have entries, so the
    // repeated entry for event 1 leaves the number at 2.
    db.entries = {a, b, a};
    load(db);
    // The meet's events 1 to 5 match, the file's 7, 8 and 9 are new, and the meet's 6 is missing
    // from the file.
    MeetEventsImportSheetModel model(store, navigation, request(fileWithEvents({1, 2, 3, 4, 5, 7, 8, 9}), meet.id));
    model.prepare();
    model.setRemoveMissing(true);
    EXPECT_EQ(model.previewText(),
              QStringLiteral("Matched by event number, gender and age group: 3 new \u00b7 5 already in the meet \u00b7 "
                             "2 of them with entries \u00b7 1 meet event not in the file (removed with their entries)."));
    model.setRemoveMissing(false);
    EXPECT_TRUE(model.previewText()->endsWith(QStringLiteral("1 meet event not in the file.")));

    // The file holds just event 7, so all six stored events are missing. Events 1 and 2 have
    // entries, but that part covers matched events and is left out when none matched.
    MeetEventsImportSheetModel none(store, navigation, request(fileWithEvents({7}), meet.id));
    none.prepare();
    EXPECT_EQ(none.previewText(), QStringLiteral("Matched by event number, gender and age group: 1 new \u00b7 0 already "
                                                 "in the meet \u00b7 6 meet events not in the file."));
    none.setMeetID(QUuid::createUuid());
    EXPECT_FALSE(none.previewText());
}

TEST_F(MeetEventsSheetTest, RemovalIsAskedWithTheCountAndDecliningChangesNothing)
{
    Meet meet = meetWithEvents(QStringLiteral("Home"), {1, 2, 3});
    TeamDatabase db;
    db.meets = {meet};
    load(db);
    struct Case {
        std::initializer_list<qint64> fileEvents;
        std::optional<QString> message;
    };
    // The count is the meet's 1, 2 and 3 less the file's events: {1, 2} leaves one and {1} leaves
    // two, with the noun in the plural. A file with all three gives no question.
    const Case cases[] = {
        {{1, 2}, QStringLiteral("Remove 1 event?")},
        {{1}, QStringLiteral("Remove 2 events?")},
        {{1, 2, 3}, std::nullopt},
    };
    for (const Case& c : cases) {
        MeetEventsImportSheetModel model(store, navigation, request(fileWithEvents(c.fileEvents), meet.id));
        model.prepare();
        model.setRemoveMissing(true);
        const auto question = model.removalQuestion();
        ASSERT_EQ(question.has_value(), c.message.has_value());
        if (!question)
            continue;
        EXPECT_EQ(question->message, *c.message);
        EXPECT_EQ(question->informativeText,
                  QStringLiteral("The meet's entry events that aren't in program.ev3 are deleted, with their entries."));
        EXPECT_FALSE(model.runImport(&MeetEventsSheetTest::decline));
        EXPECT_TRUE(store.undoStack().isEmpty());
        EXPECT_TRUE(store.db().importLog.isEmpty());
    }
}

TEST_F(MeetEventsSheetTest, ImportIsOneStepWithALogEntryOutsideUndoAndSelectsTheMeet)
{
    Meet meet = meetWithEvents(QStringLiteral("Home"), {1, 2, 3, 4});
    TeamDatabase db;
    db.meets = {meet};
    load(db);
    MeetEventsFile file = fileWithEvents({1, 2, 5});
    file.notes = {QStringLiteral("a note")};

    // Both passes run on the same store. The first adds 5, removes 3 and 4 and finds 1 and 2,
    // leaving 1, 2 and 5; the second matches all three and has nothing to add or remove.
    for (const bool update : {true, false}) {
        SCOPED_TRACE(update);
        MeetEventsImportSheetModel model(store, navigation, request(file, meet.id));
        model.prepare();
        model.setUpdateMatched(update);
        model.setRemoveMissing(true);
        int asked = 0;
        const std::optional<ImportReport> report = model.runImport([&](const auto&) { return ++asked > 0; });
        ASSERT_TRUE(report);
        EXPECT_EQ(asked, update ? 1 : 0); // the second run finds nothing missing
        EXPECT_EQ(store.undoStack().last().actionName, QStringLiteral("Import Meet Events"));
        EXPECT_EQ(report->kind, QStringLiteral("Meet Events (Hy-Tek EV3/HYV)"));
        EXPECT_EQ(report->fileName, QStringLiteral("program.ev3"));
        EXPECT_EQ(report->exceptions, QStringList{QStringLiteral("a note")});
        EXPECT_EQ(report->duplicatesSkipped, update ? 0 : 3);
        // The log keeps its newest entry first while the undo stack keeps its newest step last,
        // hence first() here and last() above.
        const ImportLogEntry& entry = store.db().importLog.first();
        EXPECT_EQ(entry.kind, report->kind);
        EXPECT_EQ(entry.summary, update ? QStringLiteral("1 event added \u00b7 2 already there \u00b7 2 removed")
                                        : QStringLiteral("0 events added \u00b7 3 already there"));
        EXPECT_EQ(navigation.meetID(), meet.id);
        ASSERT_TRUE(store.lastMessage());
        EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Meet events imported"));
        EXPECT_EQ(store.lastMessage()->detail, entry.summary);
    }
    EXPECT_EQ(store.undoStack().size(), 2);
    EXPECT_EQ(store.db().importLog.size(), 2);
    // The imports are undone; their log entries, kept without undo, stay.
    store.undo();
    // The first undo takes back the second pass; this one brings 3 and 4 back and drops 5.
    store.undo();
    EXPECT_EQ(store.db().meets[0].events, meet.events);
    EXPECT_EQ(store.db().importLog.size(), 2);
}

TEST_F(MeetEventsSheetTest, VanishedMeetStillFinishesWithNothingAdded)
{
    Meet meet = meetWithEvents(QStringLiteral("Home"), {1});
    TeamDatabase db;
    db.meets = {meet};
    load(db);
    MeetEventsImportSheetModel model(store, navigation, request(fileWithEvents({1, 2}), meet.id));
    model.prepare();
    // The meet goes after prepare() has chosen it, so runImport() works with an id that no longer
    // resolves. It still reports and logs, but makes no new meet and doesn't point navigation at
    // the missing one.
    EXPECT_TRUE(store.mutate(QStringLiteral("Delete Meet"), [](TeamDatabase& d) { d.meets.clear(); }));
    const auto report = model.runImport(&MeetEventsSheetTest::decline);
    ASSERT_TRUE(report);
    EXPECT_EQ(store.db().importLog.first().summary, QStringLiteral("0 events added"));
    EXPECT_FALSE(navigation.meetID());
    EXPECT_TRUE(store.db().meets.isEmpty());
}

TEST_F(MeetEventsSheetTest, NewMeetIsMadeAndImportNeedsAMeetWhenExistingIsChosen)
{
    MeetEventsImportSheetModel model(store, navigation, request(fileWithEvents({3, 1})));
    model.prepare();
    EXPECT_FALSE(model.toExisting());
    EXPECT_TRUE(model.canImport());
    // Switching to an existing meet doesn't choose one, so the import stays barred until a meet is
    // picked or the choice goes back to a new meet.
    model.setToExisting(true);
    EXPECT_FALSE(model.canImport());
    model.setToExisting(false);
    const auto report = model.runImport(&MeetEventsSheetTest::decline);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->meetsAdded, 1);
    EXPECT_EQ(report->eventsAdded, 2);
    ASSERT_EQ(store.db().meets.size(), 1);
    EXPECT_EQ(navigation.meetID(), store.db().meets[0].id);
    EXPECT_EQ(store.db().importLog.first().summary, QStringLiteral("new meet \u00b7 2 events added"));
}

TEST_F(MeetEventsSheetTest, TextsOfTheFileCard)
{
    MeetEventsFile file = fileWithEvents({1});
    file.endDate = kStart.addDays(1);
    file.courseMode = QStringLiteral("L");
    file.location = QStringLiteral("Pool");
    file.ageUpDate = kStart;
    MeetEventsImportSheetModel model(store, navigation, request(file));
    EXPECT_EQ(model.meetLine(), dateRangeText(kStart, kStart.addDays(1))
                                    + QStringLiteral(" \u00b7 LCM \u00b7 Pool \u00b7 Age-up 3/1/2024"));
    // Without a start date the whole range is dropped, though the end date is still set. The
    // course is shown even so, because an unknown code such as "zz" reads as SCY.
    file.startDate.reset();
    file.location.clear();
    file.ageUpDate.reset();
    file.courseMode = QStringLiteral("zz");
    MeetEventsImportSheetModel bare(store, navigation, request(file));
    EXPECT_EQ(bare.meetLine(), QStringLiteral("SCY"));
    // The codes are case-sensitive: "psf" isn't taken as "PSF" and gets the same label as "F".
    for (const auto& [rounds, label] : {std::pair{"PSF", "Prelims/Semis/Finals"}, std::pair{"PF", "Prelims/Finals"},
                                        std::pair{"F", "Timed final"}, std::pair{"psf", "Timed final"}})
        EXPECT_EQ(MeetEventsImportSheetModel::roundsLabel(QString::fromLatin1(rounds)), QString::fromLatin1(label));
    EXPECT_EQ(MeetEventsImportSheetModel::sessionLabel(2), QStringLiteral("Session 2"));
    EXPECT_EQ(MeetEventsImportSheetModel::sessionLabel(0), QString());
}

TEST_F(MeetEventsSheetTest, SheetWidgetImportsAndHandsTheReportBack)
{
    Meet meet = meetWithEvents(QStringLiteral("Home"), {1});
    TeamDatabase db;
    db.meets = {meet};
    load(db);
    MeetEventsImportSheet sheet(store, navigation, dataWindow.get(), request(fileWithEvents({1, 2}), meet.id));
    EXPECT_TRUE(sheet.existingChoice()->isChecked());
    EXPECT_TRUE(sheet.importButton()->isEnabled());
    EXPECT_TRUE(sheet.importButton()->isDefault());
    std::optional<ImportReport> handed;
    QObject::connect(&sheet, &MeetEventsImportSheet::imported, &sheet, [&](const ImportReport& r) { handed = r; });
    // The click runs the import and emits the report before it returns, so handed can be read next
    // without running the event loop.
    sheet.importButton()->click();
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed->eventsAdded, 1);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

} // namespace
} // namespace qvl
