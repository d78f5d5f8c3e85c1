/*
 * Drives the dive sheet model against a store and checks what it writes to an entry's dive list,
 * heat, lane, notes and flags, and what it shows for them. Tests get their model from sheet(),
 * which appends a new entry and remembers its id; list() then reads that entry back from the
 * store. Setup edits go through mutateWithoutUndo, so the undo and redo checks see the model's own
 * edits. Questions go to a scripted callback that records the message and returns the current
 * answer.
 */
#include "views/diving/dive_sheet_model.h"

#include "diving_fixture.h"
#include "common/test_store.h"

#include <gtest/gtest.h>

using namespace qvl;

namespace {

class DiveSheetModelTest : public ::testing::Test {
protected:
    void SetUp() override { load(); }
    void load()
    {
        EXPECT_TRUE(store.mutateWithoutUndo([this](TeamDatabase& db) { db = f.db; }));
    }

    // An entry of Smith in the event with the given list; the model of its
    // sheet.
    DiveSheetModel sheet(const MeetEvent& event, std::optional<QStringList> list)
    {
        // Built with an empty list first and then overwritten, so that an absent list (nullopt)
        // stays distinct from an empty one.
        MeetEntry e = test::makeDiveEntry(f.meet, event, f.smith, {});
        e.diveList = std::move(list);
        // Each call moves this on, so after a second sheet() call list() no longer reads the first
        // model's entry.
        entryID = e.id;
        EXPECT_TRUE(store.mutateWithoutUndo([e](TeamDatabase& db) { db.entries.append(e); }));
        DiveSheetModel m(store, e.id, f.meet.id, event.id);
        // Captures the fixture rather than a value, so a test can change the answer after the
        // model is built. The fixture outlives the returned model, which keeps the pointer valid.
        m.setConfirm([this](const QString& message, const QString&, const QString&) {
            asked << message;
            return answer;
        });
        return m;
    }
    // The two markers can't be mistaken for dive codes: "<absent>" means the entry has no list,
    // "<gone>" that the store no longer has the entry.
    QStringList list() const
    {
        for (const MeetEntry& e : store.db().entries) {
            if (e.id == entryID)
                return e.diveList.value_or(QStringList{"<absent>"});
        }
        return {"<gone>"};
    }
    qsizetype undoDepth() const { return store.undoStack().size(); }

    test::DivingFixture f = test::makeDivingFixture();
    // Must stay above the reference below: members are initialised in declaration order, and the
    // reference is bound to this object's face.
    qvl::test::OwnedStore ownedStore;
    qvl::StoreFace& store = ownedStore.face();
    QUuid entryID;
    QStringList asked;
    // Questions are confirmed unless a test sets this to false.
    bool answer = true;
};

// Null strings compare equal to empty ones in Qt, so the result also matches a list padded with
// "".
QStringList blanks(int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QString();
    return out;
}

TEST_F(DiveSheetModelTest, RowsAddRemoveAndSetCodePadToTheSheetsRowCount)
{
    // "Add Dive" on an entry without a list fills the six rows and adds one.
    DiveSheetModel six = sheet(f.six, std::nullopt);
    // With no list stored, the rows come from the event's number of dives.
    EXPECT_EQ(six.rowCount(), 6);
    EXPECT_FALSE(six.canRemoveLast());
    six.addDive();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Dive"));
    EXPECT_EQ(list(), blanks(7));

    // Typing into row 9 of a two-text list pads up to it.
    EXPECT_TRUE(store.mutateWithoutUndo([this](TeamDatabase& db) { db.entries.last().diveList = QStringList{"101A", "201A"}; }));
    // Rows count from zero, so 8 is the ninth row: two texts grow to nine, with indexes 2 to 7
    // blank. The code is trimmed and put in capitals on the way in.
    six.typeCode(8, QStringLiteral(" 401b "));
    EXPECT_EQ(list().size(), 9);
    EXPECT_EQ(list().at(8), QStringLiteral("401B"));
    EXPECT_EQ(list().mid(2, 6), blanks(6));

    // Two removals from eight texts take the last two, keyed or not.
    EXPECT_TRUE(store.mutateWithoutUndo([this](TeamDatabase& db) {
        db.entries.last().diveList = QStringList{"101A", "", "", "", "", "", "301B", "401B"};
    }));
    // Eight texts are above the minimum of six, so exactly two can go: 8, 7, 6.
    EXPECT_TRUE(six.canRemoveLast());
    six.removeLast();
    six.removeLast();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Remove Dive"));
    EXPECT_EQ(list(), (QStringList{"101A", "", "", "", "", ""}));
    EXPECT_FALSE(six.canRemoveLast());
    const auto depth = undoDepth();
    // The model itself has to refuse, not only the button that canRemoveLast() governs.
    six.removeLast();
    EXPECT_EQ(undoDepth(), depth) << "no edit while disabled";

    // "Add Dive" has no upper limit.
    for (int i = 0; i < 8; ++i)
        six.addDive();
    // The list was back at six, and eight additions make 14.
    EXPECT_EQ(six.rowCount(), 14);
}

TEST_F(DiveSheetModelTest, PaddingUsesTheBoundedRowCountAndTheValidatorTheStoredNumber)
{
    DiveSheetModel huge = sheet(f.huge, std::nullopt);
    EXPECT_EQ(huge.minimumRows(), 11);
    // Typing in the first row still writes a list of minimumRows() texts, not of one.
    huge.typeCode(0, QStringLiteral("101A"));
    EXPECT_EQ(list().size(), 11);

    DiveSheetModel none = sheet(f.noNumber, QStringList{"101A"});
    // Without a number the sheet falls back to six rows, so one stored code still shows six and
    // none can be removed.
    EXPECT_EQ(none.rowCount(), 6);
    EXPECT_FALSE(none.canRemoveLast());
    none.suggestFormat();
    EXPECT_EQ(none.format(), DiveListFormat::open);
    // An event without a number of dives does not ask for six.
    EXPECT_EQ(none.problems().filter(QStringLiteral("6")).size(), 0);
}

TEST_F(DiveSheetModelTest, ClearAndCopyAskOnlyForAKeyedListAndPadToTheMinimum)
{
    DiveSheetModel six = sheet(f.six, QStringList{"101A", "201A", "", "", "", "", "301A", "401A"});
    EXPECT_TRUE(six.canClear());
    answer = false;
    six.clear();
    // The question was asked but declined, so all eight texts remain.
    EXPECT_EQ(list().size(), 8) << "Cancel changes nothing";
    answer = true;
    six.clear();
    EXPECT_EQ(asked, (QStringList{"Clear the dive list?", "Clear the dive list?"}));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Clear Dive Sheet"));
    // Clearing shrinks the list to the minimum of six instead of blanking all eight.
    EXPECT_EQ(list(), blanks(6));
    // A list of blanks counts as unkeyed, so there is nothing left to clear.
    EXPECT_FALSE(six.canClear());

    // Copying into a blank sheet asks nothing; a 6-dive source pads an
    // 11-dive sheet, an 11-dive source goes whole into a 6-dive one.
    asked.clear();
    DiveSheetModel eleven = sheet(f.eleven, std::nullopt);
    const auto sources = eleven.copySources();
    // The sheet cleared above is blank by now and not offered, which leaves the fixture's own
    // earlier sheet.
    ASSERT_EQ(sources.size(), 1u);
    eleven.copyFrom(sources.front());
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Copy Dive Sheet"));
    // Six codes plus five blanks fill the eleven rows.
    EXPECT_EQ(list(), (QStringList{"101A", "201B", "301C", "401B", "5132D", "103BV", "", "", "", "", ""}));

    const QStringList elevenCodes{"101A", "201B", "301C", "401B", "5132D", "103BV", "105B", "203B", "403B",
                                  "104B", "104C"};
    DiveSheetModel target = sheet(f.six, QStringList{"107B"});
    answer = false;
    // The random id matches no entry, so the codes must come from the source passed in, not from a
    // lookup.
    target.copyFrom({QUuid::createUuid(), QStringLiteral("x"), elevenCodes});
    EXPECT_EQ(asked, QStringList{"Replace this dive list?"});
    EXPECT_EQ(list(), QStringList{"107B"});
    answer = true;
    target.copyFrom({QUuid::createUuid(), QStringLiteral("x"), elevenCodes});
    EXPECT_EQ(list(), elevenCodes);
    // A list longer than the event's six dives raises the row count and isn't cut.
    EXPECT_EQ(target.rowCount(), 11);
}

TEST_F(DiveSheetModelTest, CopySourcesLeaveOutSelfUnkeyedAndUnknownMeetsAndSortByScalars)
{
    DiveSheetModel m = sheet(f.six, QStringList{"101A"});
    const auto first = m.copySources();
    // The model's own sheet is keyed too, but a sheet is never a source for itself.
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first.front().label,
              QStringLiteral("Meet (2/5/2024) \u2014 #4A ") + f.earlierSix.title(GenderDesignation::menWomen,
                                                                                    OpenDesignation::open) +
                  QStringLiteral(" \u00B7 6 dives"));

    // Unkeyed sheets and sheets of a meet that is gone are not offered; a
    // sheet whose event is gone reads "Diving"; names sort by their scalars.
    const auto add = [this](const QString& meetName, QStringList dives, bool knownEvent = true) {
        Meet meet;
        meet.name = meetName;
        meet.startDate = QDateTime(QDate(2025, 1, 2), QTime(9, 0));
        MeetEvent event = test::makeDivingEvent(1, 6, 1);
        meet.events = {event};
        MeetEntry e = test::makeDiveEntry(meet, event, f.smith, std::move(dives));
        // The meet stays in the store and only the event can't be found, which is the case that
        // reads "Diving".
        if (!knownEvent)
            e.eventID = QUuid::createUuid();
        EXPECT_TRUE(store.mutateWithoutUndo([meet, e](TeamDatabase& db) {
            db.meets.append(meet);
            db.entries.append(e);
        }));
    };
    add(QStringLiteral("b"), {"101A"});
    add(QStringLiteral("A"), {"101A", "102A"}, false);
    add(QStringLiteral("a"), {"101A"});
    add(QStringLiteral("\uFF21"), {"101A"});
    add(QString::fromUcs4(U"\U0001F600"), {"101A"});
    // The second text is a single space: white space alone doesn't make a sheet keyed.
    add(QStringLiteral("blank"), {"", " "});
    MeetEntry orphan = test::makeDiveEntry(f.meet, f.six, f.smith, {"101A"});
    // Here the event is real and the meet id matches nothing, so the entry must be left out
    // altogether.
    orphan.meetID = QUuid::createUuid();
    EXPECT_TRUE(store.mutateWithoutUndo([orphan](TeamDatabase& db) { db.entries.append(orphan); }));

    QStringList labels;
    // Keeps the part before the first " (", which is the meet's name.
    for (const DiveCopySource& s : m.copySources())
        labels << s.label.section(QStringLiteral(" ("), 0, 0);
    // Capitals come before small letters: A (0x41), M (0x4D), a (0x61), b (0x62). The last two
    // tell scalars from UTF-16 units: U+FF21 is below U+1F600, but the emoji's first surrogate,
    // 0xD83D, is below 0xFF21, so a plain comparison by units would swap them.
    EXPECT_EQ(labels, (QStringList{"A", "Meet", "a", "b", QStringLiteral("\uFF21"),
                                   QString::fromUcs4(U"\U0001F600")}));
    EXPECT_TRUE(m.copySources().front().label.endsWith(QStringLiteral(") \u2014 Diving \u00B7 2 dives")));
}

TEST_F(DiveSheetModelTest, KeyboardActionsOnPositionAndVoluntaryCells)
{
    // One row without a position letter, one complete code and one blank row.
    DiveSheetModel m = sheet(f.six, QStringList{"101", "203B", ""});
    const QUuid r0 = DiveSheetModel::diveRowID(0);
    const QUuid r1 = DiveSheetModel::diveRowID(1);
    const QUuid r2 = DiveSheetModel::diveRowID(2);
    const auto pos = [](const QUuid& row) { return FlowFocus{row, DiveSheetColumn::position}; };
    const auto vol = [](const QUuid& row) { return FlowFocus{row, DiveSheetColumn::voluntary}; };

    // Steps build on each other: each acts on the code the previous one left, and expected is row
    // 0 afterwards.
    struct Step {
        FlowAction action;
        const char* expected;
    };
    // Positions run from no letter through A, B, C and D, and stepping stops at both ends: from
    // 101A a step of 5 ends at 101D, and a step of -1 drops the letter. The keys p, t and f choose
    // B, C and D. Another key, or a toggle on this cell, changes nothing.
    const Step steps[] = {
        {FlowAction::makeStep(-1), "101"}, // no letter: back changes nothing
        {FlowAction::makeStep(1), "101A"},
        {FlowAction::makeStep(5), "101D"},
        {FlowAction::makeStep(1), "101D"}, // no wrap
        {FlowAction::makeType(QStringLiteral("p")), "101B"},
        {FlowAction::makeType(QStringLiteral("t")), "101C"},
        {FlowAction::makeType(QStringLiteral("f")), "101D"},
        {FlowAction::makeType(QStringLiteral("x")), "101D"},
        {FlowAction::makeToggle(), "101D"},
        {FlowAction::makeClear(), "101"},
        {FlowAction::makeStep(1), "101A"},
        {FlowAction::makeStep(-1), "101"},
    };
    for (const Step& s : steps) {
        m.act(pos(r0), s.action);
        EXPECT_EQ(list().at(0), QString::fromLatin1(s.expected));
    }

    // The voluntary mark is a V at the end of the code, so two toggles restore the text.
    m.act(vol(r1), FlowAction::makeToggle());
    EXPECT_EQ(list().at(1), QStringLiteral("203BV"));
    m.act(vol(r1), FlowAction::makeToggle());
    EXPECT_EQ(list().at(1), QStringLiteral("203B"));
    const auto before = list();
    m.act(vol(r2), FlowAction::makeToggle());
    m.act(pos(r2), FlowAction::makeStep(1));
    // A step of zero on a keyed row must leave the code alone as well.
    m.act(pos(r1), FlowAction::makeStep(0));
    EXPECT_EQ(list(), before) << "a blank row ignores every action";

    // The sheet-fields toggles flip their flag, one "Edit Dive Sheet" step each.
    const auto depth = undoDepth();
    // These cells share one row id and are told apart by their column.
    m.act({DiveSheetModel::sheetFieldsRowID(), DiveSheetColumn::exhibition}, FlowAction::makeToggle());
    m.act({DiveSheetModel::sheetFieldsRowID(), DiveSheetColumn::alternate}, FlowAction::makeToggle());
    m.act({DiveSheetModel::sheetFieldsRowID(), DiveSheetColumn::heat}, FlowAction::makeToggle());
    EXPECT_TRUE(m.entry().isExhibition);
    EXPECT_TRUE(m.entry().isAlternate);
    EXPECT_GT(undoDepth(), depth);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Dive Sheet"));
}

TEST_F(DiveSheetModelTest, TypedCellsWriteTheirOwnFieldAsStepsAndEmptyRedo)
{
    DiveSheetModel m = sheet(f.six, QStringList{"203BV"});
    const auto depth = undoDepth();
    // Row 1 lies past the end of the one-text list, so this write pads it first.
    m.typeCode(1, QStringLiteral("401b"));
    EXPECT_EQ(list().at(1), QStringLiteral("401B"));
    m.setHeat(2);
    m.setLane(5);
    m.setNotes(QStringLiteral("<b>late</b>"));
    m.pickDive(0, QStringLiteral("105B"));
    EXPECT_EQ(list().at(0), QStringLiteral("105BV")) << "a picked dive keeps the voluntary mark";
    m.pickDive(1, QStringLiteral("105B"));
    // Row 1 held 401B without the mark, so the picked dive gets none.
    EXPECT_EQ(list().at(1), QStringLiteral("105B"));
    m.setPosition(0, QStringLiteral("C"));
    // The new letter replaces the B and stays in front of the V.
    EXPECT_EQ(list().at(0), QStringLiteral("105CV"));
    // One step per cell written.
    EXPECT_EQ(undoDepth(), depth + 7);
    EXPECT_EQ(m.entry().heat, 2);
    EXPECT_EQ(m.entry().lane, 5);
    EXPECT_EQ(m.entry().notes, QStringLiteral("<b>late</b>"));

    // Add a dive, undo it, type a code: the code stays and Redo is gone.
    m.addDive();
    store.undo();
    // The undone step has to be waiting here, or its absence after the next edit would prove
    // nothing.
    ASSERT_TRUE(store.redoActionName());
    m.typeCode(2, QStringLiteral("301c"));
    EXPECT_FALSE(store.redoActionName());
    EXPECT_EQ(list().at(2), QStringLiteral("301C"));

    // An unchanged value writes nothing, so a pending Redo survives it.
    m.addDive();
    store.undo();
    // Trimmed, this equals the stored code, and the heat is already 2. A write of either would
    // have emptied Redo, as the edit above did.
    m.typeCode(2, QStringLiteral("301C "));
    m.setHeat(2);
    EXPECT_TRUE(store.redoActionName());

    // A gone entry draws from a blank one and takes no write.
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) { db.entries.removeLast(); }));
    // The model's entry was the last one appended, so it is the one just removed. The model stays
    // usable: a dash for the name, the event's six rows, and writes that go nowhere.
    EXPECT_EQ(m.diverName(), QStringLiteral("\u2014"));
    EXPECT_EQ(m.rowCount(), 6);
    m.typeCode(0, QStringLiteral("101A"));
    m.addDive();
    EXPECT_EQ(list(), QStringList{"<gone>"});
}

TEST_F(DiveSheetModelTest, RowDisplayNamesGroupsAndDDsOnTheEventsBoard)
{
    // Each code stands for the row of the same index in the table below; the seven texts exceed
    // the event's minimum only where its number of dives is lower.
    DiveSheetModel m = sheet(f.threeMeter, QStringList{"401b", "12a", "999A", "104A", "001A", "", "104BV"});
    const auto rows = m.rows();
    ASSERT_EQ(rows.size(), 7u);
    struct Expect {
        const char* name;
        DiveTone nameTone;
        const char* group;
        const char* dd;
        DiveTone ddTone;
        bool positionEnabled;
        bool voluntaryEnabled;
    };
    // The cases differ in how far a code gets: 12a isn't shaped like a code, 999A is but names no
    // known dive, and 104A is a known dive without a DD on this board, while 104B has one. The
    // blank row is the one whose position and voluntary cells are disabled.
    const Expect expected[] = {
        {"Inward Dive, Pike", DiveTone::primary, "4", "1.4", DiveTone::primary, true, true},
        {"Not a dive code yet", DiveTone::secondary, "", "", DiveTone::primary, true, true},
        {"Unknown dive \u2014 DD keyed by hand", DiveTone::amber, "", "", DiveTone::primary, true, true},
        {"Forward Double Somersault, Straight", DiveTone::amber, "1", "n/a", DiveTone::amber, true, true},
        {"Front Lineup (entry), straight", DiveTone::amber, "", "n/a", DiveTone::amber, true, true},
        {"", DiveTone::secondary, "", "", DiveTone::primary, false, false},
        {"Forward Double Somersault, Pike", DiveTone::primary, "1", "2.1", DiveTone::primary, true, true},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const DiveRowDisplay& r = rows[i];
        const Expect& e = expected[i];
        EXPECT_EQ(r.name, QString::fromUtf8(e.name));
        // A tone has no meaning without text, so the tone given in the table for an empty name or
        // DD isn't compared.
        if (!r.name.isEmpty()) {
            EXPECT_EQ(r.nameTone, e.nameTone);
        }
        EXPECT_EQ(r.group, QString::fromLatin1(e.group));
        EXPECT_EQ(r.dd, QString::fromLatin1(e.dd));
        if (!r.dd.isEmpty()) {
            EXPECT_EQ(r.ddTone, e.ddTone);
        }
        EXPECT_EQ(r.positionEnabled, e.positionEnabled);
        EXPECT_EQ(r.voluntaryEnabled, e.voluntaryEnabled);
    }
    // The tooltip gives the reason for the "n/a" in that row.
    EXPECT_EQ(rows[3].ddToolTip, QStringLiteral("No DD from the 3 Meter board"));
    EXPECT_TRUE(rows[6].voluntary);
    EXPECT_EQ(rows[6].position, QStringLiteral("B"));
    EXPECT_EQ(m.subtitle(), f.threeMeter.title(GenderDesignation::menWomen, OpenDesignation::open) +
                                QStringLiteral(" \u00B7 3 Meter DDs"));
    EXPECT_EQ(m.diverName(), QStringLiteral("Smith, Ann"));

    DiveSheetModel platform = sheet(f.platform, std::nullopt);
    EXPECT_TRUE(platform.subtitle().endsWith(QStringLiteral(" \u00B7 7.5 Meter Platform DDs")));
}

TEST_F(DiveSheetModelTest, ListCheckFollowsTheChosenFormat)
{
    // High-school column DDs: 105B 2.6, 403B 2.4, 104B 2.3, 101B 1.3.
    DiveSheetModel m = sheet(f.eleven, QStringList{"105BV", "403BV", "104BV", "101BV", "401B"});
    m.suggestFormat();
    EXPECT_EQ(m.format(), DiveListFormat::nfhs11);
    EXPECT_EQ(m.voluntaryLine(), QStringLiteral("Voluntary DD 8.6 of 9.0 max"));
    EXPECT_EQ(m.totalDDText(), QStringLiteral("Total DD 10.1"));
    EXPECT_FALSE(m.problems().isEmpty());
    m.setFormat(DiveListFormat::open);
    // The open format sets no voluntary limit, so there is no line at all rather than an empty
    // one.
    EXPECT_FALSE(m.voluntaryLine());

    struct Case {
        const MeetEvent* event;
        TeamType type;
        DiveListFormat expected;
    };
    // The number of dives and the team type decide together: an age group gets fina6 for six dives
    // but nfhs11 for eleven.
    const Case cases[] = {
        {&f.six, TeamType::highSchool, DiveListFormat::nfhs6}, {&f.six, TeamType::college, DiveListFormat::ncaa6},
        {&f.six, TeamType::ageGroup, DiveListFormat::fina6},   {&f.eleven, TeamType::college, DiveListFormat::ncaa11},
        {&f.eleven, TeamType::ageGroup, DiveListFormat::nfhs11},
    };
    for (const Case& c : cases) {
        // The type must be in the store before suggestFormat() is called, since the suggestion
        // depends on it.
        EXPECT_TRUE(store.mutateWithoutUndo([&c](TeamDatabase& db) { db.teams[0].teamType = c.type; }));
        // An absent list shows that the format follows from event and team, not from keyed dives.
        DiveSheetModel s = sheet(*c.event, std::nullopt);
        s.suggestFormat();
        EXPECT_EQ(s.format(), c.expected);
    }
}

TEST_F(DiveSheetModelTest, GridRowIdsAreFixedPerRound)
{
    // The sheet-fields row takes number 0 and each dive its round index plus one, written in
    // hexadecimal: index 15 becomes 16, which reads 10.
    EXPECT_EQ(DiveSheetModel::sheetFieldsRowID(), QUuid(QStringLiteral("F10F0000-0000-0000-0000-000000000000")));
    EXPECT_EQ(DiveSheetModel::diveRowID(0), QUuid(QStringLiteral("F10F0000-0000-0000-0000-000000000001")));
    EXPECT_EQ(DiveSheetModel::diveRowID(15), QUuid(QStringLiteral("F10F0000-0000-0000-0000-000000000010")));
    DiveSheetModel m = sheet(f.six, std::nullopt);
    const FlowGrid grid = m.grid();
    // One sheet-fields row plus six dive rows.
    ASSERT_EQ(grid.rows.size(), 7u);
    // Column numbers are relative to the kind of row: the same index can be a toggle here and
    // something else in a dive row.
    EXPECT_EQ(grid.cellKind({DiveSheetModel::sheetFieldsRowID(), 2}), FlowCellKind::toggle);
    EXPECT_EQ(grid.cellKind({DiveSheetModel::diveRowID(5), 1}), FlowCellKind::choice);
    EXPECT_EQ(m.indexOfRow(DiveSheetModel::diveRowID(5)), 5);
    // The id is well formed, but a sheet of six ends at index 5, so it yields no index.
    EXPECT_FALSE(m.indexOfRow(DiveSheetModel::diveRowID(6)));
}

} // namespace
