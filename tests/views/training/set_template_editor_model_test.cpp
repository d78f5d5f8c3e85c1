// The set template editor without widgets: field writes by ID, the check
// box lists, extras, lines and their undo, the figures and the preview.

#include "views/training/templates/set_template_editor_model.h"

#include "common/qstring_printer.h"
#include "common/test_store.h"

#include <gtest/gtest.h>

#include <limits>

namespace qvl {
namespace set_template_editor_model_test {
namespace {

// Checks an editor model that works on one set template, found in the store by its id. The fixture
// seeds one template with values picked to expose mistakes: unsorted focuses with one unknown
// text, a zone list, and a line field that the editor does not show. Tests change it through the
// model and compare the stored record, or use saveTemplate to put in states that the single
// setters refuse. Undo and redo go through the store, and the model must then show what the store
// holds.
class SetTemplateEditorModelTest : public ::testing::Test {
protected:
    qvl::test::OwnedStore ownedStore;
    qvl::StoreFace& store = ownedStore.face();
    SetTemplateRecord record;

    void SetUp() override
    {
        record.name = QStringLiteral("Broken 100s");
        record.focuses = {QStringLiteral("Sprint"), QStringLiteral("IM"), QStringLiteral("Custom")};
        record.requiresEquipment = {QStringLiteral("Fins")};
        record.zones = QStringList{QStringLiteral("EN-3")};
        SetLineRecord line;
        line.reps = 4;
        line.distance = 100;
        line.stroke = QStringLiteral("back");
        line.interval = QStringLiteral("1:30");
        line.descriptor = QStringLiteral("descend 1-4");
        line.intoDescriptor = QStringLiteral("kept");
        record.lines = {line};
        // With the line above this makes 3 x 4 x 100 = 1200 yards, the figure expected in the
        // preview test.
        record.rounds = 3;
        ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& d) { d.setTemplates = {record}; }));
    }
    const SetTemplateRecord& stored() const { return store.db().setTemplates.first(); }
};

TEST_F(SetTemplateEditorModelTest, CheckBoxListsStaySortedAndZonesGoAbsent)
{
    SetTemplateEditorModel m(store, record.id);
    // Ticking one box sorts the whole list, including the seeded values that were out of order.
    m.setFocus(QStringLiteral("Distance"), true);
    EXPECT_EQ(stored().focuses, (QStringList{"Custom", "Distance", "IM", "Sprint"})); // unknown texts stay
    m.setFocus(QStringLiteral("Distance"), false);
    m.setFocus(QStringLiteral("IM"), false);
    m.setFocus(QStringLiteral("Sprint"), false);
    m.setFocus(QStringLiteral("Custom"), false);
    // Focuses become an empty list when the last one goes, whereas zones, further down, become
    // absent altogether.
    EXPECT_TRUE(stored().focuses.isEmpty());

    // A doubled value goes entirely, and comes back once.
    SetTemplateRecord doubled = stored();
    doubled.requiresEquipment = {QStringLiteral("Fins"), QStringLiteral("Fins")};
    // Ticking a box twice adds its value once, so the doubled list has to be stored as a whole
    // record.
    m.saveTemplate(doubled);
    EXPECT_TRUE(m.hasEquipment(QStringLiteral("Fins")));
    m.setEquipment(QStringLiteral("Fins"), false);
    EXPECT_TRUE(stored().requiresEquipment.isEmpty());
    m.setEquipment(QStringLiteral("Fins"), true);
    m.setEquipment(QStringLiteral("Fins"), true);
    EXPECT_EQ(stored().requiresEquipment, QStringList{QStringLiteral("Fins")});

    m.setZone(QStringLiteral("EN-3"), false);
    EXPECT_FALSE(stored().zones.has_value());
    // Starts from an absent list, so the setter has to create it before adding the zone.
    m.setZone(QStringLiteral("Sprint"), true);
    EXPECT_EQ(stored().zones, std::optional<QStringList>(QStringList{QStringLiteral("Sprint")}));
}

TEST_F(SetTemplateEditorModelTest, FieldsExtrasAndLines)
{
    SetTemplateEditorModel m(store, record.id);
    // Rounds are clamped to 1 through 20, so 0 becomes 1 and 99 becomes 20.
    m.setRounds(0);
    EXPECT_EQ(stored().rounds, 1);
    m.setRounds(99);
    EXPECT_EQ(stored().rounds, 20);
    m.setRounds(3);
    // The text is split at line breaks. Lines that are empty or only spaces are dropped, but a
    // kept line is not trimmed, so " b " keeps both its spaces and reading the text back gives two
    // lines instead of four.
    m.setExtrasText(QStringLiteral("a\n\n   \n b "));
    EXPECT_EQ(stored().extras, (QStringList{"a", " b "}));
    EXPECT_EQ(m.extrasText(), QStringLiteral("a\n b "));

    SetLineRecord edited = m.line(0);
    edited.descriptor = QStringLiteral("hold pace");
    // Cleared only in the local copy. setLine has to keep the stored value of this field, or
    // editing a line would wipe text the user cannot see.
    edited.intoDescriptor.clear();
    m.setLine(0, edited);
    EXPECT_EQ(stored().lines[0].descriptor, QStringLiteral("hold pace"));
    EXPECT_EQ(stored().lines[0].intoDescriptor, QStringLiteral("kept")); // not shown, not changed
    // An index past the end gives a default line instead of failing.
    EXPECT_EQ(m.line(7).distance, 100);
    m.setLine(7, edited); // outside: nothing changes
    EXPECT_EQ(stored().lines.size(), 1u);

    m.addLine();
    m.addLine();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Line"));
    SetLineRecord second = m.line(1);
    // Marks the middle of the three lines. After it is removed, index 1 must hold the former third
    // line with its default of 1 rep; a 2 there would mean the wrong line went.
    second.reps = 2;
    m.setLine(1, second);
    m.removeLine(1);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Remove Line"));
    ASSERT_EQ(stored().lines.size(), 2u);
    EXPECT_EQ(stored().lines[1].reps, 1); // the third moved up

    EXPECT_EQ(SetTemplateEditorModel::strokeChoices(QStringLiteral("back")).size(), 11);
    // The comparison is case-sensitive: "Free" is not among the 11 choices, so it is appended as a
    // twelfth and a stored spelling stays selectable.
    const QStringList twelve = SetTemplateEditorModel::strokeChoices(QStringLiteral("Free"));
    EXPECT_EQ(twelve.size(), 12);
    EXPECT_EQ(twelve.last(), QStringLiteral("Free"));
}

TEST_F(SetTemplateEditorModelTest, FiguresAndPreview)
{
    SetTemplateEditorModel m(store, record.id);
    EXPECT_EQ(m.asWrittenText(), QStringLiteral("As written: 1200 yd"));
    // The indented line carries stroke, interval and descriptor, but not the "kept" text stored
    // beside them.
    EXPECT_EQ(m.previewText(), QStringLiteral("3 rounds of:\n  4x100 back on 1:30 \u2014 descend 1-4"));

    SetTemplateRecord none = stored();
    none.lines.clear();
    m.saveTemplate(none);
    EXPECT_EQ(m.asWrittenText(), QStringLiteral("As written: 0 yd"));
    // Without lines the heading stays, as it depends on the rounds alone.
    EXPECT_EQ(m.previewText(), QStringLiteral("3 rounds of:"));

    SetTemplateRecord huge = stored();
    SetLineRecord big;
    // 2^40 reps of 2^40 yards make 2^80, far beyond a signed 64-bit integer. The total has to stop
    // at the largest value, since signed overflow is undefined behaviour in C++.
    big.reps = qint64(1) << 40;
    big.distance = qint64(1) << 40;
    big.stroke = QStringLiteral("Free");
    huge.lines = {big};
    huge.rounds = 1;
    m.saveTemplate(huge);
    EXPECT_EQ(m.asWrittenText(),
              QStringLiteral("As written: ") + QString::number(std::numeric_limits<qint64>::max()) + " yd");
    EXPECT_TRUE(m.previewText().contains(QStringLiteral(" Free"))); // only "free" exactly is left out

    // Stored rounds of 0: the figure uses them, the preview counts one.
    huge.rounds = 0;
    // setRounds would turn 0 into 1, so the record is saved whole.
    m.saveTemplate(huge);
    EXPECT_EQ(m.asWrittenText(), QStringLiteral("As written: 0 yd"));
    EXPECT_FALSE(m.previewText().contains(QStringLiteral("rounds of")));
    EXPECT_FALSE(m.previewText().isEmpty());
}

TEST_F(SetTemplateEditorModelTest, AGoneTemplateReadsBlankAndWritesNothing)
{
    SetTemplateEditorModel m(store, QUuid::createUuid());
    const SetTemplateRecord blank = m.currentTemplate();
    EXPECT_TRUE(blank.name.isEmpty());
    EXPECT_EQ(blank.rounds, 1);
    EXPECT_EQ(blank.minYards, 500);
    EXPECT_EQ(blank.maxYards, 3000);
    // The preview is empty here, not a heading for the blank record's single round.
    EXPECT_EQ(m.previewText(), QString());
    const TeamDatabase before = store.db();
    m.setName(QStringLiteral("ghost"));
    m.setZone(QStringLiteral("EN-1"), true);
    EXPECT_EQ(store.db().setTemplates, before.setTemplates);
    m.addLine(); // still a named step, changing nothing
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Line"));
    EXPECT_EQ(store.db().setTemplates, before.setTemplates);
}

TEST_F(SetTemplateEditorModelTest, TypingAfterUndoEndsRedo)
{
    SetTemplateEditorModel m(store, record.id);
    m.addLine();
    store.undo();
    ASSERT_EQ(store.redoActionName(), std::optional<QString>(QStringLiteral("Add Line")));
    // A field write has to end redo. Otherwise redoing "Add Line" could bring back a state from
    // before the name was typed.
    m.setName(QStringLiteral("Typed after undo"));
    EXPECT_FALSE(store.redoActionName().has_value());
    EXPECT_EQ(stored().name, QStringLiteral("Typed after undo"));
}

// "Add Line" and "Remove Line" are steps of the whole database, and field
// edits take none: undoing the step also takes back every edit typed after
// it, and only those.
TEST_F(SetTemplateEditorModelTest, FieldEditsAfterALineStepAreUndoneBeforeIt)
{
    SetTemplateEditorModel m(store, record.id);
    // Written before the line is added, so it lies below that step and must survive the four undos
    // that follow.
    m.setNotes(QStringLiteral("before the step"));
    m.addLine();
    m.setName(QStringLiteral("Renamed"));
    m.setRounds(5);
    SetLineRecord first = m.line(0);
    first.reps = 8;
    // The third edit after the added line, each to a different field: name, rounds, line. Three
    // undos take these back and leave two lines; the fourth removes the added line.
    m.setLine(0, first);
    ASSERT_EQ(stored().lines.size(), 2u);
    // The field edits after the line step are steps of their own, undone
    // first; then the line.
    store.undo();
    store.undo();
    store.undo();
    EXPECT_EQ(stored().lines.size(), 2u);
    store.undo();
    EXPECT_EQ(stored().lines.size(), 1u);
    EXPECT_EQ(stored().name, QStringLiteral("Broken 100s"));
    EXPECT_EQ(stored().rounds, 3);
    EXPECT_EQ(stored().lines[0].reps, 4);
    EXPECT_EQ(stored().notes, QStringLiteral("before the step"));

    m.removeLine(0);
    m.setName(QStringLiteral("After removing"));
    EXPECT_TRUE(stored().lines.empty());
    // The first undo takes back the name, the second restores the removed line.
    store.undo();
    store.undo();
    ASSERT_EQ(stored().lines.size(), 1u);
    EXPECT_EQ(stored().lines[0].distance, 100);
    EXPECT_EQ(stored().name, QStringLiteral("Broken 100s"));
    // Read through the model as well as the store, to show that it keeps no copy from before the
    // undo.
    EXPECT_EQ(m.currentTemplate().name, QStringLiteral("Broken 100s"));
}

} // namespace
} // namespace set_template_editor_model_test
} // namespace qvl
