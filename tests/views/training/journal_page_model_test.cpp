// The Journal page and its entry editor apart from their widgets: the
// search and the order of the list, the detail shown for a selection, add,
// duplicate and delete with their questions and undo steps, and an editor
// that keeps writing its own entry when others move under it.

#include "views/training/journal/journal_page_model.h"

#include "common/test_store.h"

#include <gtest/gtest.h>

namespace qvl {
namespace journal_page_model_test {
namespace {

// Noon is the default hour. The test of setDay() relies on it: the expected value is built with
// the same hour and so shows that only the day was changed.
QDateTime local(int y, int m, int d, int h = 12)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0), Qt::LocalTime);
}

// The ID and the athlete link are left to the defaults of JournalEntry; the tests read the ID from
// the returned object.
JournalEntry entry(const QString& title, const QDateTime& date, const QString& text = {},
                   const QString& category = {})
{
    JournalEntry e;
    e.title = title;
    e.date = date;
    e.text = text;
    e.category = category;
    return e;
}

class JournalPageModelTest : public ::testing::Test {
protected:
    qvl::test::OwnedStore ownedStore;
    // Refers into ownedStore, and the page is built from it in turn, so these three members have
    // to stay in this order.
    qvl::StoreFace& store = ownedStore.face();
    JournalPageModel page{store};
    QStringList asked;

    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Records message and detail, two strings per question, and agrees. The test of a
        // cancelled delete puts its own callback in place of this one.
        page.setConfirm([this](const QString& message, const QString& detail) {
            asked << message << detail;
            return true;
        });
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
    // Replaces the whole journal without an undo step, so the steps the tests name or count come
    // from the page and the editor.
    void load(const QList<JournalEntry>& entries)
    {
        ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.journal = entries; }));
    }
    QStringList shownTitles() const
    {
        QStringList titles;
        for (const JournalEntry& e : page.shownEntries())
            titles << e.title;
        return titles;
    }
};

TEST_F(JournalPageModelTest, EmptyJournalShowsThePlaceholder)
{
    EXPECT_TRUE(page.shownEntries().isEmpty());
    EXPECT_EQ(page.detail(), JournalPageModel::Detail::empty);
    EXPECT_EQ(JournalPageModel::emptyTitle(), QStringLiteral("Journal"));
    EXPECT_TRUE(JournalPageModel::emptyMessage().startsWith(QStringLiteral("The coach's diary from TEAM MANAGER")));
}

TEST_F(JournalPageModelTest, SearchIsCaseBlindUntrimmedAndTheListNewestFirst)
{
    // Stored out of order. Sorted by date with the newest first, the days run 9, 7, 7, 5, 1; the
    // two entries that share a date keep the order in which they are stored.
    load({entry("spring taper", local(2025, 3, 1)), entry("Meet recap", local(2025, 3, 9), "two  blanks"),
          entry("Dryland", local(2025, 3, 5), "one blank", "cat  two"), entry("Same A", local(2025, 3, 7)),
          entry("Same B", local(2025, 3, 7))});
    EXPECT_EQ(shownTitles(), QStringList({"Meet recap", "Same A", "Same B", "Dryland", "spring taper"}));
    // Blanks in the term are matched literally. Two blanks find "two  blanks" in one entry's text
    // and "cat  two" in another's category, but not "spring taper" with its single blank. " blank"
    // is contained in both texts, "cat" only in the category.
    const struct {
        QString search;
        QStringList found;
    } cases[] = {
        {"SPRING", {"spring taper"}},
        {"  ", {"Meet recap", "Dryland"}},
        {" blank", {"Meet recap", "Dryland"}},
        {"cat", {"Dryland"}},
        {"same", {"Same A", "Same B"}},
        {"nothing", {}},
    };
    for (const auto& c : cases) {
        page.setSearch(c.search);
        EXPECT_EQ(shownTitles(), c.found) << c.search.toStdString();
    }
}

TEST_F(JournalPageModelTest, RowsShowTheTitleOrUntitledAndTheDateWithTheCategory)
{
    const JournalEntry taper = entry("", local(2025, 3, 7), "", "Taper");
    EXPECT_EQ(JournalPageModel::rowTitle(taper), QStringLiteral("Untitled"));
    // The date comes first, in the format of the US locale set by the fixture. The category
    // follows after a middle dot; the entry without one shows the date alone, with no dot.
    EXPECT_EQ(JournalPageModel::rowDetail(taper), QStringLiteral("3/7/2025 \u00b7 Taper"));
    EXPECT_EQ(JournalPageModel::rowDetail(entry("x", local(2025, 3, 7))), QStringLiteral("3/7/2025"));
}

TEST_F(JournalPageModelTest, AddDuringASearchSelectsTheUnlistedEntry)
{
    load({entry("Sprint day", local(2025, 3, 1))});
    page.setSearch("sprint");
    page.add();
    ASSERT_EQ(store.db().journal.size(), 2);
    // A copy, because the undos further down remove the record from the journal while its ID is
    // still needed.
    const JournalEntry added = store.db().journal.last();
    EXPECT_TRUE(added.title.isEmpty() && added.text.isEmpty() && added.category.isEmpty());
    EXPECT_FALSE(added.athleteID);
    EXPECT_EQ(page.selection(), QSet<QUuid>{added.id});
    EXPECT_EQ(page.editedID(), added.id);
    // The new entry has no text that could contain "sprint", so the list leaves it out. It is
    // selected and edited all the same, which means that the editor does not depend on the
    // filtered list.
    EXPECT_EQ(shownTitles(), QStringList({"Sprint day"}));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Journal Entry"));

    // Typing into it is undone field by field, then the add; its ID stays
    // selected.
    JournalEntryEditorModel editor(store, added.id);
    // Each setter records a step of its own, even on the same entry. With the add below them,
    // three undos are needed to get back to one entry.
    editor.setTitle("T");
    editor.setText("Notes");
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Journal Entry"));
    store.undo();
    store.undo();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Journal Entry"));
    store.undo();
    EXPECT_EQ(store.db().journal.size(), 1);
    // The undo does not touch the selection: the ID stays in it although its record is gone. The
    // detail is what checks for the record and falls back to the placeholder.
    EXPECT_EQ(page.selection(), QSet<QUuid>{added.id});
    EXPECT_EQ(page.detail(), JournalPageModel::Detail::empty);
}

TEST_F(JournalPageModelTest, DuplicatesAreTitledAsCopiesInOneStep)
{
    // Carries text, a category and an athlete link, so the checks can show that a copy takes over
    // all three. The ID and the date are not taken over; the copy comes out with a later date.
    JournalEntry titled = entry("Taper plan", local(2025, 3, 1), "text", "Plans");
    titled.athleteID = QUuid::createUuid();
    const JournalEntry untitled = entry("", local(2025, 3, 2));
    const JournalEntry third = entry("Recap", local(2025, 3, 3));
    load({titled, untitled, third});
    page.duplicate({titled.id});
    const JournalEntry copy = store.db().journal.last();
    EXPECT_EQ(copy.title, QStringLiteral("Taper plan (copy)"));
    EXPECT_EQ(copy.text, titled.text);
    EXPECT_EQ(copy.category, titled.category);
    EXPECT_EQ(copy.athleteID, titled.athleteID);
    EXPECT_NE(copy.id, titled.id);
    EXPECT_GT(copy.date, titled.date);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Duplicate Journal Entry"));
    // Copying a copy adds the suffix once more, since an existing "(copy)" is treated as part of
    // the title.
    page.duplicate({copy.id});
    EXPECT_EQ(store.db().journal.last().title, QStringLiteral("Taper plan (copy) (copy)"));

    const qsizetype steps = store.undoStack().size();
    // Three of the four IDs exist. The journal held 3 entries and 2 single copies, so it grows to
    // 8, with the new copies at indexes 5 to 7 in stored order. The unknown ID is skipped, and the
    // whole call is one step.
    page.duplicate({titled.id, untitled.id, third.id, QUuid::createUuid()});
    EXPECT_EQ(store.undoStack().size(), steps + 1);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Duplicate Journal Entries"));
    const QList<JournalEntry> all = store.db().journal;
    ASSERT_EQ(all.size(), 8);
    EXPECT_EQ(all[5].title, QStringLiteral("Taper plan (copy)"));
    EXPECT_EQ(all[6].title, QStringLiteral("Copy"));
    EXPECT_EQ(all[7].title, QStringLiteral("Recap (copy)"));
    // The selection is now exactly the copies; the entry selected before is no longer part of it.
    EXPECT_EQ(page.selection(), (QSet<QUuid>{all[5].id, all[6].id, all[7].id}));
    EXPECT_EQ(page.multiSelectionTitle(), QStringLiteral("3 entries selected"));
    EXPECT_EQ(page.detail(), JournalPageModel::Detail::multiSelection);

    // Nothing found: no step.
    const qsizetype now = store.undoStack().size();
    page.duplicate({QUuid::createUuid()});
    EXPECT_EQ(store.undoStack().size(), now);
}

TEST_F(JournalPageModelTest, DeleteAsksCountingEveryIDAndNamesItsStep)
{
    const JournalEntry a = entry("A", local(2025, 3, 1));
    const JournalEntry b = entry("B", local(2025, 3, 2));
    const JournalEntry c = entry("C", local(2025, 3, 3));
    load({a, b, c});
    // An ID that belongs to no entry. The title for several selected entries counts it too, giving
    // 3 for two existing entries.
    const QUuid vanished = QUuid::createUuid();
    page.setSelection({a.id, c.id, vanished});
    EXPECT_EQ(page.multiSelectionTitle(), QStringLiteral("3 entries selected"));
    page.remove({a.id});
    EXPECT_EQ(asked, QStringList({"Delete 1 journal entry?", "This can be undone with Ctrl+Z."}));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Journal Entry"));
    // Deleting takes the deleted ID out of the selection and leaves the rest, the unknown one
    // included.
    EXPECT_EQ(page.selection(), (QSet<QUuid>{c.id, vanished}));
    asked.clear();
    page.remove({b.id, c.id});
    EXPECT_EQ(asked.value(0), QStringLiteral("Delete 2 journal entries?"));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Journal Entries"));
    EXPECT_TRUE(store.db().journal.isEmpty());
    EXPECT_EQ(page.selection(), QSet<QUuid>{vanished});

    // Cancelled: nothing changes.
    load({a});
    // From here on each question is answered with no.
    page.setConfirm([](const QString&, const QString&) { return false; });
    page.remove({a.id});
    EXPECT_EQ(store.db().journal.size(), 1);
}

TEST_F(JournalPageModelTest, EditorKeepsWritingItsOwnEntryAfterAnUndoReinsertsAnother)
{
    // Stored in front of the other entry. Deleting it moves the open entry from index 1 to 0, and
    // the undo moves it back to 1.
    const JournalEntry first = entry("First", local(2025, 3, 1));
    const JournalEntry open = entry("Open", local(2025, 3, 2));
    load({first, open});
    page.remove({first.id});
    // Built while the open entry is at index 0. An editor that remembered a position would write
    // into "First" after the undo; one that looks up its ID does not.
    JournalEntryEditorModel editor(store, open.id);
    // The undo puts "First" back in front of the open entry.
    store.undo();
    ASSERT_EQ(store.db().journal.size(), 2);
    editor.setTitle(QStringLiteral("Open, edited"));
    editor.setDay(QDate(2025, 4, 1));
    // Compares the whole record, so a stray write to any compared field of the neighbour would
    // show.
    EXPECT_EQ(store.db().journal[0], first);
    EXPECT_EQ(store.db().journal[1].id, open.id);
    EXPECT_EQ(store.db().journal[1].title, QStringLiteral("Open, edited"));
    EXPECT_EQ(store.db().journal[1].date, local(2025, 4, 1)); // the time of day stays

    // Once its entry is gone the editor shows a blank one and writes nothing.
    page.remove({open.id});
    // The revision tells whether the store was changed at all, so an equal number shows that the
    // call on the missing entry made no edit, not just that the text is absent.
    const quint64 revision = store.revision();
    editor.setText(QStringLiteral("lost"));
    EXPECT_EQ(store.revision(), revision);
    EXPECT_FALSE(editor.exists());
    // entry() still returns something after the record is gone, with an ID of its own. Callers
    // have to ask exists() to tell this blank from the real entry.
    EXPECT_NE(editor.entry().id, open.id);
}

TEST_F(JournalPageModelTest, EditPicksTheFirstFoundOfTheIDs)
{
    const JournalEntry a = entry("A", local(2025, 3, 1));
    const JournalEntry b = entry("B", local(2025, 3, 2));
    load({a, b});
    // The unknown ID is passed over and the selection narrows to the one entry that was found.
    page.edit({b.id, QUuid::createUuid()});
    EXPECT_EQ(page.selection(), QSet<QUuid>{b.id});
    EXPECT_EQ(page.detail(), JournalPageModel::Detail::editor);
    // An entry gone since the menu opened is still selected: the pane shows
    // the placeholder rather than the entry edited before.
    const QUuid gone = QUuid::createUuid();
    // With none of the IDs found, the selection still moves to the ID given and does not stay on
    // the entry edited before.
    page.edit({gone});
    EXPECT_EQ(page.selection(), QSet<QUuid>{gone});
    EXPECT_EQ(page.detail(), JournalPageModel::Detail::empty);
}

} // namespace
} // namespace journal_page_model_test
} // namespace qvl
