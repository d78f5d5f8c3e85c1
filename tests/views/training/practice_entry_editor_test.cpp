// The practice entry editor: its draft, Save and Cancel, the live total and
// typing tools, photographed text, leave-time blocks, copying, and the sheet
// as the page opens it.

#include "views/training/practice/practice_entry_editor_model.h"
#include "views/training/practice/practice_entry_editor_sheet.h"
#include "views/training/practice/practice_day_panel.h"
#include "views/training/practice/practice_manager_view.h"

#include "analysis/practice/practice_text.h"
#include "common/gui_test_support.h"
#include "model/dates.h"
#include "platform/user_defaults.h"
#include "common/test_store.h"
#include "ui/data_window_store.h"
#include "ui/appearance.h"
#include "ui/form_card.h"
#include "ui/symbol_icon.h"
#include "views/training/common/practice_pickers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace qvl {
namespace practice_entry_editor_test {
namespace {

// A date without a time gives local midnight, the form in which the saved entries are compared.
QDateTime local(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}

// Each test starts from a store with the team Alpha and two entries, on 4 and 9 March. The models
// made here write to that store when saved, and put copied text into a list instead of the system
// clipboard.
class PracticeEntryEditorTest : public ::testing::Test {
protected:
    qvl::test::OwnedStore ownedStore;
    // Refers into ownedStore, so it has to be declared after it.
    qvl::StoreFace& store = ownedStore.face();
    Team alpha;
    // The fixture's own copy of the first seeded entry. It has the same id as the one in the
    // store, so a draft made from it edits that entry.
    PracticeCalendarEntry stored;
    QStringList clipboard;

    void SetUp() override
    {
        // The default locale is shared by the whole process, so it is fixed here for the expected
        // texts and reset in TearDown.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        alpha.code = QStringLiteral("A");
        alpha.name = QStringLiteral("Alpha");
        stored.date = local(2026, 3, 4);
        stored.title = QStringLiteral("Stored");
        stored.body = QStringLiteral("4x100");
        stored.createdAt = local(2026, 3, 1, 8);
        PracticeCalendarEntry later;
        later.date = local(2026, 3, 9);
        TeamDatabase db;
        db.teams = {alpha};
        // The five days between the two entries leave room to check that an added entry lands in
        // date order and not at the end.
        db.practiceEntries = {stored, later};
        ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& d) { d = db; }));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // The isNew flag decides between adding and editing, which shows in the sheet title and the
    // undo name. The clipboard callback captures the fixture, so a model must not outlive its
    // test.
    std::unique_ptr<PracticeEntryEditorModel> make(const PracticeCalendarEntry& draft, bool isNew)
    {
        auto m = std::make_unique<PracticeEntryEditorModel>(store, draft, isNew);
        m->setClipboard([this](const QString& text) { clipboard << text; });
        return m;
    }
};

TEST_F(PracticeEntryEditorTest, SaveAddsOrReplacesAsOneEdit)
{
    PracticeCalendarEntry fresh;
    // The time of day is there to be dropped: the saved entry is expected at midnight of 6 March.
    fresh.date = local(2026, 3, 6, 14, 30);
    fresh.teamID = alpha.id;
    auto added = make(fresh, true);
    EXPECT_EQ(added->sheetTitle(), QStringLiteral("New Practice"));
    added->setTitle(QStringLiteral("Tempo"));
    ASSERT_TRUE(added->save());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Practice"));
    ASSERT_EQ(store.db().practiceEntries.size(), 3);
    // 6 March falls between the seeded 4 and 9 March, so the new entry takes index 1.
    const PracticeCalendarEntry& saved = store.db().practiceEntries[1]; // in date order
    EXPECT_EQ(saved.id, fresh.id);
    EXPECT_EQ(saved.title, QStringLiteral("Tempo"));
    EXPECT_EQ(saved.date, local(2026, 3, 6));
    // The team's name is stored beside its id at save time. The draft never set it.
    EXPECT_EQ(saved.teamNameSnapshot, QStringLiteral("Alpha"));

    auto edited = make(stored, false);
    EXPECT_EQ(edited->sheetTitle(), QStringLiteral("Edit Practice"));
    edited->setTitle(QStringLiteral("Renamed"));
    edited->setTeamID(QUuid::createUuid()); // a team that is gone: no name
    ASSERT_TRUE(edited->save());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Practice"));
    // The size stays at 3 because the entry with the same id is replaced.
    ASSERT_EQ(store.db().practiceEntries.size(), 3);
    EXPECT_EQ(store.db().practiceEntries[0].title, QStringLiteral("Renamed"));
    // An edit keeps the original creation time.
    EXPECT_EQ(store.db().practiceEntries[0].createdAt, stored.createdAt);
    EXPECT_TRUE(store.db().practiceEntries[0].teamNameSnapshot.isEmpty());

    // Unassigned: no team and no name.
    auto unassigned = make(stored, false);
    unassigned->setTeamID(std::nullopt);
    ASSERT_TRUE(unassigned->save());
    EXPECT_FALSE(store.db().practiceEntries[0].teamID.has_value());
    EXPECT_TRUE(store.db().practiceEntries[0].teamNameSnapshot.isEmpty());
}

TEST_F(PracticeEntryEditorTest, LiveTotalAndTypingTools)
{
    PracticeCalendarEntry draft;
    auto m = make(draft, true);
    // A single swim counts as written; the tool only spells out its count.
    m->setBody(QStringLiteral("4\u00D7100\n8x50\n600 swim"));
    // 4×100 is 400, 8x50 is 400 and the bare 600 counts once: 1400. Both the × sign and the letter
    // x work as the multiplier.
    EXPECT_EQ(m->liveTotalText(), QStringLiteral("1400 yd"));
    EXPECT_EQ(m->liveTotalSourceText(), QStringLiteral("counted from the sets"));
    // A stated total: shown as stated, with the sets' sum where it differs.
    for (const auto& [body, source] :
         {std::pair{"Total: 1800\n7x250", "yardage from Total line; the sets add up to 1750 yd"},
          std::pair{"Total: 1750\n7x250", "yardage from Total line"},
          std::pair{"Total: 1800\nEasy swim", "yardage from Total line"}}) {
        // Names the body in a failure message, since all three cases share the same assertion.
        SCOPED_TRACE(body);
        m->setBody(QString::fromUtf8(body));
        // 7x250 adds up to 1750, so the source line mentions the sets when 1800 is stated and
        // stays short when 1750 is. "Easy swim" has no sets to add up, so there is nothing to
        // compare with the stated total.
        EXPECT_EQ(m->liveTotalSourceText(), QString::fromUtf8(source));
    }
    m->setBody(QStringLiteral("4\u00D7100\n8x50\n600 swim"));
    m->countBareYardage();
    // Only the bare line is rewritten; lines that already have a multiplier keep their own
    // spelling.
    EXPECT_EQ(m->draft().body, QStringLiteral("4\u00D7100\n8x50\n1\u00D7600 swim"));
    // 1×600 is still 600, so spelling out the count must leave the total alone.
    EXPECT_EQ(m->liveTotal(), 1400);

    m->setBody(QStringLiteral("600 swim\n\t400 kick\n8 x 50\n20 easy\n24 kick\n25 kick"));
    m->countBareYardage();
    // Bare numbers of 20 and 24 are left as they are and 25 is rewritten, which puts the threshold
    // at 25. The leading tab stays in front of the added count, and "8 x 50" counts as a set in
    // spite of its spaces.
    EXPECT_EQ(m->draft().body, QStringLiteral("1\u00D7600 swim\n\t1\u00D7400 kick\n8 x 50\n20 easy\n24 kick\n1\u00D725 kick"));

    m->setBody(QString());
    m->appendHeadingLine();
    // The heading begins with a line break even in an empty body.
    EXPECT_EQ(m->draft().body, QStringLiteral("\n\u2014 Main Set \u2014\n"));
    // Pieces are joined as given, with no space or line break added, so three presses build one
    // "4× @".
    m->appendToBody(QStringLiteral("4"));
    m->appendToBody(QStringLiteral("\u00D7"));
    m->appendToBody(QStringLiteral(" @"));
    EXPECT_TRUE(m->draft().body.endsWith(QStringLiteral("4\u00D7 @")));
}

TEST_F(PracticeEntryEditorTest, PhotographedTextJoinsTheBody)
{
    PracticeCalendarEntry draft;
    auto m = make(draft, true);
    struct Case {
        const char* body;
        const char* text;
        const char* result;
    };
    // Blank text changes nothing, and other text is trimmed first. A body of only white space is
    // kept but gets no separator. After real text exactly one blank line is wanted, so a body that
    // already ends in a line break gets one more, not two.
    const Case cases[] = {
        {"4x100", "  \n\t ", "4x100"},
        {"", "  8x50\n", "8x50"},
        {"  \n", "8x50", "  \n8x50"},
        {"4x100", "8x50", "4x100\n\n8x50"},
        {"4x100\n", "8x50", "4x100\n\n8x50"},
    };
    for (const Case& c : cases) {
        m->setBody(QString::fromUtf8(c.body));
        m->appendImportedText(QString::fromUtf8(c.text));
        EXPECT_EQ(m->draft().body, QString::fromUtf8(c.result)) << c.body << " + " << c.text;
    }
}

TEST_F(PracticeEntryEditorTest, LeaveTimeBlocksAndCopyText)
{
    PracticeCalendarEntry draft;
    draft.title = QStringLiteral("Thursday");
    draft.body = QStringLiteral("4x100");
    draft.notes = QStringLiteral("private note");
    auto m = make(draft, true);
    for (const char* text : {"first", "second", "third"}) {
        m->addLeaveTimeBlock();
        // A new block goes to the end, so its index is the size less one.
        m->setLeaveTimeBlockText(QString::fromUtf8(text), m->draft().leaveTimeBlocks.size() - 1);
    }
    // The blocks after the removed one move up: "third" goes from index 2 to 1.
    m->removeLeaveTimeBlock(1);
    EXPECT_EQ(m->draft().leaveTimeBlocks, (QStringList{"first", "third"}));
    // Titles count from one, indexes from zero.
    EXPECT_EQ(PracticeEntryEditorModel::leaveTimeBlockTitle(1), QStringLiteral("Set 2"));
    // Two blocks remain, so 2 is the first index past the end. Outside the range, removing and
    // setting do nothing and reading gives an empty string.
    for (const qsizetype outside : {qsizetype(-1), qsizetype(2), qsizetype(99)}) {
        m->removeLeaveTimeBlock(outside);
        m->setLeaveTimeBlockText(QStringLiteral("x"), outside);
        EXPECT_EQ(m->leaveTimeBlockText(outside), QString());
    }
    EXPECT_EQ(m->draft().leaveTimeBlocks, (QStringList{"first", "third"}));

    m->copyText();
    ASSERT_EQ(clipboard.size(), 1);
    // The copied text comes from the same function that builds the entry's full text. It includes
    // the leave-time blocks and leaves out the notes.
    EXPECT_EQ(clipboard.first(), practiceCalendarEntryFullText(m->draft()));
    EXPECT_TRUE(clipboard.first().contains(QStringLiteral("third")));
    EXPECT_FALSE(clipboard.first().contains(QStringLiteral("private note")));
    EXPECT_EQ(store.db().practiceEntries.size(), 2); // nothing saved
}

TEST_F(PracticeEntryEditorTest, TrainingLevelForGeneratedSets)
{
    PracticeCalendarEntry draft;
    auto m = make(draft, true);
    // With no stored preference and no structured practice the level falls back to college.
    EXPECT_EQ(m->trainingLevel(), TrainingLevel::college);
    // The stored name must match exactly: "masters" in lower case is not recognised and gives the
    // default.
    for (const auto& [stored, level] : std::vector<std::pair<const char*, TrainingLevel>>{
             {"Masters", TrainingLevel::masters}, {"masters", TrainingLevel::college}}) {
        ASSERT_TRUE(store.mutateWithoutUndo(
            [&](TeamDatabase& d) { d.preferences.practiceTrainingLevel = QString::fromUtf8(stored); }));
        // The model was made before the preference changed, so it has to look the preference up on
        // each call and not keep an early copy.
        EXPECT_EQ(m->trainingLevel(), level) << stored;
    }
    Practice practice;
    practice.level = TrainingLevel::highSchool;
    draft.structuredPractice = practice;
    // The draft's own practice outranks the preference, which at this point would give college.
    EXPECT_EQ(make(draft, true)->trainingLevel(), TrainingLevel::highSchool);
}

TEST_F(PracticeEntryEditorTest, SeedsOfGeneratedSets)
{
    EXPECT_EQ(practiceSetRandomState(1).value, 0x9E3779B97F4A7C15ULL);
    // The state is the seed times a constant in unsigned 64-bit arithmetic. For 2 the product
    // passes the top of the range and wraps, which is well defined for unsigned types.
    EXPECT_EQ(practiceSetRandomState(2).value, 0x9E3779B97F4A7C15ULL * 2);
    // Plain multiplication would turn seed 0 into state 0, so that seed needs its own nonzero
    // result.
    EXPECT_NE(practiceSetRandomState(0).value, 0u);
    // The counter wraps from its largest value to zero.
    EXPECT_EQ(advancedVariation(std::numeric_limits<quint64>::max()), 0u);
    auto m = make(PracticeCalendarEntry{}, true);
    EXPECT_GE(m->variation(), 1u); // from the clock
}

TEST_F(PracticeEntryEditorTest, EachKindAsksItsGeneratorForAtLeastItsMinimum)
{
    auto m = make(PracticeCalendarEntry{}, true);
    QStringList calls;
    // Records the generator's name and the yards it was asked for, so the test checks the request
    // and does not depend on the set that comes back.
    m->setGeneratorObserver([&](const QString& call, qint64 target) { calls << call + QString::number(target); });
    struct Case {
        const char* type;
        PracticeFocus focus;
        const char* call;
    };
    // All six ask for 100 yards. The warm-up request is raised to 300, the pre-set to 200 and the
    // main set to 500, while the warm-down is asked for 100 as it stands. The drills focus turns a
    // main set into a drills segment with a target of 400, and the drills type goes there whatever
    // its focus.
    const Case cases[] = {
        {"Warm-Up", PracticeFocus::sprint, "pickWarmUp300"},
        {"Warm-Down", PracticeFocus::auto_, "pickWarmDown100"},
        {"Pre-Set", PracticeFocus::auto_, "pickPreSet200"},
        {"Main Set", PracticeFocus::auto_, "pickMainSetTemplate500"},
        {"Main Set", PracticeFocus::drillsSkills, "drillsSegment400"},
        {"Drills / Skills", PracticeFocus::sprint, "drillsSegment400"},
    };
    for (const Case& c : cases) {
        // Only the recorded calls start afresh. The draft keeps growing, so all six segments are
        // there to examine after the loop.
        calls.clear();
        m->setSetType(QString::fromUtf8(c.type));
        m->setSetFocus(c.focus);
        m->setSetYards(100);
        ASSERT_TRUE(m->insertSet()) << c.type;
        EXPECT_EQ(calls, QStringList{QString::fromUtf8(c.call)}) << c.type;
    }
    // The auto main set is picked as mid-distance but its label names no focus.
    const std::vector<PracticeSegment>& segments = m->draft().structuredPractice->segments;
    // The reference points into the draft, so it is read before the next insertSet.
    ASSERT_EQ(segments.size(), 6u);
    // Two cases used the main set type. Leaving out the label with "Drills" finds the one made
    // with the auto focus.
    const auto main = std::find_if(segments.begin(), segments.end(), [](const PracticeSegment& s) {
        return s.label.startsWith(QStringLiteral("Main Set")) && !s.label.contains(QStringLiteral("Drills"));
    });
    ASSERT_NE(main, segments.end());
    EXPECT_FALSE(main->label.contains(QStringLiteral("Mid-Distance"))) << main->label.toStdString();
    // The warm-down stays last in the practice; later sets go before it.
    EXPECT_TRUE(segments.back().label.startsWith(QStringLiteral("Warm-Down"))) << segments.back().label.toStdString();

    // A kind the generator does not know moves only the counter.
    const quint64 before = m->variation();
    // A copy, so that it can be compared with the draft after the failed insertion.
    const PracticeCalendarEntry draft = m->draft();
    m->setSetType(QStringLiteral("Kick"));
    EXPECT_FALSE(m->insertSet());
    EXPECT_EQ(m->variation(), before + 1);
    EXPECT_EQ(m->draft(), draft);
}

TEST_F(PracticeEntryEditorTest, SprintBonusMinutesAndTheTextBlock)
{
    auto m = make(PracticeCalendarEntry{}, true);
    m->setBody(QStringLiteral("Warm-up by feel"));
    m->setSetType(QStringLiteral("Sprint Bonus"));
    m->setSetYards(100);
    ASSERT_TRUE(m->insertSet());
    // The request for 100 was raised to 200, which is the 8x25 line. The block follows the earlier
    // text after one blank line.
    EXPECT_EQ(m->draft().body, QStringLiteral("Warm-up by feel\n\n\u2014 Sprint Bonus \u2014 Sprint (200 yd) \u2014\n"
                                              "8x25 FAST on :40 \u2014 max effort\n1\u00D7100 easy between sets"));
    // The live total adds up the lines, 8x25 = 200 and 1×100 = 100, so it also counts the easy
    // swim that the heading leaves out.
    EXPECT_EQ(m->liveTotal(), 300); // the heading says 200
    ASSERT_TRUE(m->draft().structuredPractice.has_value());
    EXPECT_EQ(m->draft().structuredPractice->estimatedMinutes, 15);
    EXPECT_EQ(m->draft().structuredPractice->level, TrainingLevel::college);

    auto big = make(PracticeCalendarEntry{}, true);
    big->setSetType(QStringLiteral("Sprint Bonus"));
    big->setSetYards(2000);
    ASSERT_TRUE(big->insertSet());
    // The estimate grows with the set: 15 minutes for the small one above, 26 for a request of
    // 2000 yards.
    EXPECT_EQ(big->draft().structuredPractice->estimatedMinutes, 26);

    // Two presses: two states, two segments.
    const quint64 first = m->variation();
    m->setSetType(QStringLiteral("Warm-Up"));
    ASSERT_TRUE(m->insertSet());
    ASSERT_TRUE(m->insertSet());
    EXPECT_EQ(m->variation(), first + 2);
    // One sprint set and two warm-ups: a second set of the same kind is added and does not replace
    // the first.
    EXPECT_EQ(m->draft().structuredPractice->segments.size(), 3u);
}

TEST_F(PracticeEntryEditorTest, RegenerateAndRemoveRewriteTheText)
{
    auto m = make(PracticeCalendarEntry{}, true);
    m->setSetType(QStringLiteral("Warm-Up"));
    m->setSetYards(600);
    ASSERT_TRUE(m->insertSet());
    m->setSetType(QStringLiteral("Main Set"));
    m->setSetYards(1800);
    ASSERT_TRUE(m->insertSet());
    // Text that belongs to no segment, there to show what a rewrite does to it.
    m->setBody(m->draft().body + QStringLiteral("\ntyped by hand"));
    // A copy, because regenerating replaces a segment and the old ids and contents are needed
    // afterwards.
    const std::vector<PracticeSegment> before = m->draft().structuredPractice->segments;

    ASSERT_TRUE(m->regenerateSegment(before[1].id));
    // Refers into the draft, so it is used up before the removal below changes the practice.
    const Practice& after = *m->draft().structuredPractice;
    ASSERT_EQ(after.segments.size(), 2u);
    EXPECT_EQ(after.segments[0], before[0]);
    // The replacement has a new id. Whoever holds the old one must read the segments again, as the
    // second call with it shows by returning false.
    EXPECT_NE(after.segments[1].id, before[1].id);
    // The body is rebuilt from all the segments, so text typed by hand is lost.
    EXPECT_EQ(m->draft().body, practiceText(after));
    EXPECT_FALSE(m->draft().body.contains(QStringLiteral("typed by hand")));
    EXPECT_FALSE(m->regenerateSegment(before[1].id)); // gone: nothing happens

    ASSERT_TRUE(m->removeSegment(before[0].id));
    EXPECT_EQ(m->draft().structuredPractice->segments.size(), 1u);
    EXPECT_EQ(m->draft().body, practiceText(*m->draft().structuredPractice));
    const QString kept = m->draft().body;
    // Removing the last segment drops the structured practice itself. There is then nothing to
    // build text from, so the body stays as it was and is not emptied.
    ASSERT_TRUE(m->removeSegment(m->draft().structuredPractice->segments[0].id));
    EXPECT_FALSE(m->draft().structuredPractice.has_value());
    EXPECT_EQ(m->draft().body, kept);
}

TEST_F(PracticeEntryEditorTest, SheetEditsTheDraftAndWritesOnlyOnSave)
{
    PracticeCalendarEntry draft = stored;
    draft.leaveTimeBlocks = {QStringLiteral("4x100 @ 1:30"), QStringLiteral("8x50 @ :50")};
    Practice practice;
    PracticeSegment warm;
    warm.label = QStringLiteral("Warm-Up");
    warm.yards = 600;
    PracticeSegment main;
    main.label = QStringLiteral("Main Set — Sprint: Broken 100s");
    main.yards = 1800;
    practice.segments = {warm, main};
    // The segments say 600 + 1800 yards while the body says 4x100. The two differ on purpose, so
    // the label shows which one the live total reads.
    draft.structuredPractice = practice;

    // Each sheet gets a model of its own. It is shown at once because isVisible is false for any
    // child of a hidden window.
    const auto open = [&](const PracticeCalendarEntry& d, bool isNew) {
        auto sheet = std::make_unique<PracticeEntryEditorSheet>(make(d, isNew), 1.0);
        sheet->show();
        return sheet;
    };

    // Cancel: nothing written.
    {
        auto sheet = open(draft, false);
        sheet->titleField()->setText(QStringLiteral("Changed"));
        // QLineEdit::setText does not emit textEdited, so the signal is sent by hand to stand for
        // typing.
        Q_EMIT sheet->titleField()->textEdited(QStringLiteral("Changed"));
        // Escape has to act like Cancel: the sheet closes and the stored title is untouched.
        QTest::keyClick(sheet.get(), Qt::Key_Escape);
        EXPECT_FALSE(sheet->isVisible());
        EXPECT_EQ(store.db().practiceEntries[0].title, QStringLiteral("Stored"));
    }

    auto sheet = open(draft, false);
    EXPECT_TRUE(sheet->generatedSetsCard()->isVisible());
    EXPECT_EQ(sheet->leaveTimeEditors().size(), 2);
    // 400 comes from the body's 4x100, not from the segments' 2400.
    EXPECT_EQ(sheet->liveTotalLabel()->text(), QStringLiteral("400 yd"));
    sheet->bodyEditor()->setPlainText(QStringLiteral("4x100\n600 swim"));
    // setPlainText emits textChanged, so the label follows without further help: 400 + 600 = 1000.
    EXPECT_EQ(sheet->liveTotalLabel()->text(), QStringLiteral("1000 yd"));
    EXPECT_EQ(sheet->liveTotalSourceLabel()->text(), QStringLiteral("counted from the sets"));
    sheet->bodyEditor()->setPlainText(QStringLiteral("Total: 1,200 yards\n4x100\n600 swim"));
    EXPECT_EQ(sheet->liveTotalLabel()->text(), QStringLiteral("1200 yd"));
    // The comma in "1,200" is read as a thousands separator. The sets still add up to 1000, so the
    // difference is mentioned.
    EXPECT_EQ(sheet->liveTotalSourceLabel()->text(), QStringLiteral("yardage from Total line; the sets add up to 1000 yd"));
    sheet->bodyEditor()->setPlainText(QStringLiteral("4x100\n600 swim"));
    // The sheet must make this change as an edit of the document. Another setPlainText would clear
    // the editor's undo history, and the undo below would have nothing to take back.
    sheet->countBareYardage();
    EXPECT_EQ(sheet->bodyEditor()->toPlainText(), QStringLiteral("4x100\n1\u00D7600 swim"));
    EXPECT_EQ(sheet->liveTotalLabel()->text(), QStringLiteral("1000 yd"));
    // The text field's own undo takes the rewrite back in one step.
    sheet->bodyEditor()->undo();
    EXPECT_EQ(sheet->bodyEditor()->toPlainText(), QStringLiteral("4x100\n600 swim"));
    // Goes on from the undone text, which shows that the draft followed the undo: the saved body
    // further down ends in "600 swim @".
    sheet->appendToBody(QStringLiteral(" @"));
    EXPECT_TRUE(sheet->bodyEditor()->toPlainText().endsWith(QStringLiteral("swim @")));

    // Sent by hand, as QComboBox emits activated only for a user's choice. Row 1 is Alpha, as the
    // saved id below confirms.
    Q_EMIT sheet->teamPicker()->comboBox()->activated(1);
    sheet->saveButton()->click();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Practice"));
    const PracticeCalendarEntry& saved = store.db().practiceEntries[0];
    EXPECT_EQ(saved.body, QStringLiteral("4x100\n600 swim @"));
    EXPECT_EQ(saved.teamID, std::optional<QUuid>(alpha.id));
    // The blocks were not touched in the sheet, and saving must not lose them.
    EXPECT_EQ(saved.leaveTimeBlocks, draft.leaveTimeBlocks);

    // A new entry without a structured practice shows no generated sets
    // until the first one is inserted; Cancel then writes nothing.
    auto fresh = open(PracticeCalendarEntry{}, true);
    EXPECT_FALSE(fresh->generatedSetsCard()->isVisible());
    // Copied before the insertion, to show that neither inserting nor cancelling reaches the
    // store.
    const auto entriesBefore = store.db().practiceEntries;
    fresh->insertSet();
    test::settle(30);
    EXPECT_TRUE(fresh->generatedSetsCard()->isVisible());
    // Inserting with the controls left alone makes a main set, and its text goes into the editor
    // as well as the draft.
    EXPECT_TRUE(fresh->bodyEditor()->toPlainText().startsWith(QStringLiteral("\u2014 Main Set")));
    fresh->cancelButton()->click();
    EXPECT_EQ(store.db().practiceEntries, entriesBefore);
}

// Choosing another team leaves the group alone, also a group of the old team
// that the new one is not offered, and Save stores the pair. An entry that a
// sync deleted while it was open comes back with Save, as one undoable edit.
TEST_F(PracticeEntryEditorTest, ATeamChangeKeepsTheGroupAndSaveAddsBackAnEntrySyncDeleted)
{
    Team beta;
    beta.code = QStringLiteral("B");
    beta.name = QStringLiteral("Beta");
    PracticeGroup sprinters;
    sprinters.name = QStringLiteral("Sprinters");
    // The group belongs to Alpha alone, so it is the wrong team's group once Beta is chosen.
    sprinters.teamID = alpha.id;
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& d) {
        // Appended after Alpha, which is why the picker has Beta in row 2.
        d.teams.push_back(beta);
        d.practiceGroups = {sprinters};
    }));
    PracticeCalendarEntry draft = stored;
    draft.teamID = alpha.id;
    draft.groupID = sprinters.id;

    auto model = make(draft, false);
    model->setTeamID(beta.id);
    EXPECT_EQ(model->draft().groupID, std::optional<QUuid>(sprinters.id));
    model->setTeamID(std::nullopt);
    EXPECT_EQ(model->draft().groupID, std::optional<QUuid>(sprinters.id));

    auto sheet = std::make_unique<PracticeEntryEditorSheet>(make(draft, false), 1.0);
    sheet->show();
    QComboBox* teams = sheet->teamPicker()->comboBox();
    ASSERT_EQ(teams->count(), 3);
    ASSERT_TRUE(teams->itemText(2).contains(QStringLiteral("Beta"))) << teams->itemText(2).toStdString();
    // setCurrentIndex does not emit activated, so both steps are needed to imitate a user's
    // choice.
    teams->setCurrentIndex(2);
    Q_EMIT teams->activated(2);
    test::settle(10);
    // Beta is offered only the whole team; the stored group is not shown,
    // and not dropped either.
    EXPECT_EQ(sheet->groupPicker()->comboBox()->findText(QStringLiteral("Sprinters")), -1);

    // A sync removes the entry while the sheet is open.
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& d) {
        // Made without an undo step, so the save below is the one edit that undo can take back.
        d.practiceEntries.removeIf([&](const PracticeCalendarEntry& e) { return e.id == stored.id; });
    }));
    ASSERT_EQ(store.db().practiceEntries.size(), 1);
    sheet->saveButton()->click();
    // The edit keeps its name although the entry has to be added again, because the sheet was
    // opened for an existing one.
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Practice"));
    ASSERT_EQ(store.db().practiceEntries.size(), 2);
    // 4 March comes before the remaining entry of 9 March, so the returned entry is first again.
    const PracticeCalendarEntry& saved = store.db().practiceEntries[0]; // in date order
    EXPECT_EQ(saved.id, stored.id);
    EXPECT_EQ(saved.title, stored.title);
    EXPECT_EQ(saved.teamID, std::optional<QUuid>(beta.id));
    EXPECT_EQ(saved.teamNameSnapshot, QStringLiteral("Beta"));
    // The picker could not show the group, yet its id is stored: saving uses the draft's value,
    // not what the picker displays.
    EXPECT_EQ(saved.groupID, std::optional<QUuid>(sprinters.id));
    store.undo();
    // Undo goes back to the state after the sync, with one entry, and not to the state before it.
    EXPECT_EQ(store.db().practiceEntries.size(), 1);
}

TEST_F(PracticeEntryEditorTest, ThePageOpensTheRegisteredEditorAndRedrawsAfterSave)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The settings live in a temporary folder, so the test neither reads nor changes the user's
    // own.
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.ini")));
    DataWindowStore window(defaults);
    // Registers the maker through which the page opens its editor. The registration outlasts the
    // page, so an empty maker is set at the end of the test.
    PracticeEntryEditorSheet::install();
    {
        PracticeManagerView page(store, window, nullptr, {});
        page.resize(1000, 700);
        page.show();
        // The day of the one stored entry, so the panel starts with a single row.
        page.model().selectDay(local(2026, 3, 4));
        page.refresh();
        ASSERT_EQ(page.dayPanel()->rows()->rowCount(), 1);
        ASSERT_TRUE(page.dayPanel()->newButton()->isEnabled());
        page.dayPanel()->newButton()->click();
        PracticeEntryEditorSheet* sheet = nullptr;
        // The sheet may appear after click has returned, so the test polls for it. The condition
        // also assigns the pointer used below.
        ASSERT_TRUE(test::waitUntil([&] { return (sheet = page.findChild<PracticeEntryEditorSheet*>()) != nullptr; }, 2000));
        EXPECT_EQ(sheet->windowTitle(), QStringLiteral("New Practice"));
        sheet->titleField()->setText(QStringLiteral("From the page"));
        Q_EMIT sheet->titleField()->textEdited(QStringLiteral("From the page"));
        sheet->saveButton()->click();
        // The new entry takes the selected day, so the panel goes from one row to two once the
        // page has redrawn.
        ASSERT_TRUE(test::waitUntil([&] { return page.dayPanel()->rows()->rowCount() == 2; }, 2000));
        EXPECT_FALSE(page.model().editingEntry().has_value()); // the sheet closed and said so
        EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Practice"));
    }
    setPracticeSheetMaker(PracticeSheet::editor, {});
}

TEST_F(PracticeEntryEditorTest, PicturesInBothAppearances)
{
    installKitSymbols();
    PracticeCalendarEntry draft = stored;
    draft.title = QStringLiteral("AM — Distance");
    // The headings agree with the segments below: 400 + 4x50 is 600 for the warm-up, and 6x300 is
    // 1800 for the main set.
    draft.body = QStringLiteral("— Warm-Up (600 yd) —\n1×400 swim\n4x50 kick\n\n— Main Set — Distance (1800 yd) —\n"
                                "6x300 on 4:00");
    draft.notes = QStringLiteral("Bring fins");
    draft.leaveTimeBlocks = {QStringLiteral("Lane 1: 0:00 0:05 0:10"), QStringLiteral("Lane 2: 0:00 0:06")};
    Practice practice;
    PracticeSegment warm;
    warm.label = QStringLiteral("Warm-Up");
    warm.yards = 600;
    PracticeSegment main;
    main.label = QStringLiteral("Main Set — Distance: Steady 300s");
    main.yards = 1800;
    practice.segments = {warm, main};
    draft.structuredPractice = practice;
    for (const bool dark : {false, true}) {
        applyAppearanceScheme(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        const QPalette scheme = dark ? darkPalette() : lightPalette();
        // A new sheet and model for each scheme, built after the scheme is applied, so nothing
        // carries over from the light picture to the dark one.
        PracticeEntryEditorSheet sheet(make(draft, false), 1.0);
        sheet.setPalette(scheme);
        sheet.show();
        // Wrapped labels take their height over a few layout passes.
        test::waitUntil([&] { return test::pictureProblems(sheet, &scheme).isEmpty(); }, 3000);
        // The result of the wait is not tested, so this check runs even when the three seconds
        // pass without a settled picture.
        test::checkScreenshot(sheet, QStringLiteral("practice/editor-") + (dark ? "dark" : "light"), &scheme);
    }
    // Puts the application-wide scheme and palette back to light, since the loop ends on dark.
    applyAppearanceScheme(QStringLiteral("light"));
    QApplication::setPalette(lightPalette());
}

} // namespace
} // namespace practice_entry_editor_test
} // namespace qvl
