/*
 * Checks the texts shown once a merge is over. Each sample summary goes through mergeSummaryTexts
 * and through a MergeSummaryView, and both must give the same headline and count lines. The undo
 * note is checked per sync backend by passing the backend in, and once more through the view,
 * which asks a replaceable source instead. That source outlives the test, so the former one is put
 * back.
 */
#include "ui/sync_backend_in_use.h"
#include "views/roster/merge_summary_texts.h"
#include "views/roster/merge_summary_view.h"

#include <QKeySequence>
#include <QLabel>

#include <gtest/gtest.h>

namespace qvl {
namespace {

// The title is fixed because the undo note quotes it: "Undo Merge Athletes" in the notes expected
// below comes from here.
MergeSummary summaryOf(const QString& headline, const QList<MergeSummary::Count>& counts)
{
    MergeSummary summary;
    summary.title = QStringLiteral("Merge Athletes");
    summary.headline = headline;
    summary.counts = counts;
    return summary;
}

TEST(MergeSummaryTexts, CountLinesHeadlineAndUndoNote)
{
    // Each count carries its singular, its plural and the number that picks between them: 3 gives
    // "3 relay swims re-pointed", 1 gives "1 entry moved", and 0 gives no line.
    const MergeSummary::Count relays{QStringLiteral("relay swim re-pointed"), QStringLiteral("relay swims re-pointed"), 3};
    const MergeSummary::Count one{QStringLiteral("entry moved"), QStringLiteral("entries moved"), 1};
    const MergeSummary::Count none{QStringLiteral("swim moved"), QStringLiteral("swims moved"), 0};
    const QString nothingMoved = QStringLiteral("No swims, entries or other records needed moving.");
    const struct {
        const char* what;
        QString headline;
        QList<MergeSummary::Count> counts;
        QString shownHeadline;
        QStringList lines;
        // Left empty where count lines are expected; it then also says that the view must not have
        // a noLines label.
        QString noLines;
    } cases[] = {
        {"a zero hides its line, one is singular, three plural", QStringLiteral("Merged 2 records into Lee, Ann."),
         {none, one, relays}, QStringLiteral("Merged 2 records into Lee, Ann."),
         {QStringLiteral("1 entry moved"), QStringLiteral("3 relay swims re-pointed")}, QString()},
        {"only zeros", QStringLiteral("Merged."), {none}, QStringLiteral("Merged."), {}, nothingMoved},
        {"no counts and no headline", QString(), {}, QStringLiteral("Nothing was merged."), {}, nothingMoved},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const MergeSummaryTexts texts = mergeSummaryTexts(summaryOf(c.headline, c.counts), std::nullopt);
        EXPECT_EQ(texts.headline, c.shownHeadline);
        EXPECT_EQ(texts.countLines, c.lines);
        EXPECT_EQ(texts.noLinesText, c.noLines);

        // The view shows the same, the sentence only without lines.
        MergeSummaryView view(summaryOf(c.headline, c.counts));
        EXPECT_EQ(view.headlineLabel()->text(), c.shownHeadline);
        EXPECT_EQ(view.lineTexts(), c.lines);
        const auto* noLines = view.findChild<QLabel*>(QStringLiteral("noLines"));
        EXPECT_EQ(noLines != nullptr, !c.noLines.isEmpty());
    }
    const QString undo = QKeySequence(QKeySequence::Undo).toString(QKeySequence::NativeText);
    // The note names the sync the database is on, or none while sync is off.
    const QString back = QStringLiteral("Edit \u25B8 Undo Merge Athletes (") + undo + QStringLiteral(") puts everything back.");
    const struct {
        std::optional<QString> backend;
        QString note;
    } notes[] = {
        {std::nullopt, back},
        {QStringLiteral("folder"),
         back + QStringLiteral(" With Folder Sync on, your other computers see the kept record updated and the others "
                               "removed.")},
        {QString(), back + QStringLiteral(" With Folder Sync on, your other computers see the kept record updated and "
                                          "the others removed.")},
        {QStringLiteral("cloudkit"),
         back + QStringLiteral(" With iCloud Sync on, your other devices see the kept record updated and the others "
                               "removed.")},
    };
    // No backend at all means sync is off and the note stops after the undo sentence. A backend
    // that is present but has no name still counts as sync on and reads as Folder Sync.
    for (const auto& n : notes) {
        SCOPED_TRACE(n.backend.value_or(QStringLiteral("off")).toStdString());
        EXPECT_EQ(mergeSummaryTexts(summaryOf(QString(), {}), n.backend).undoNote, n.note);
    }
    // The view asks the application whether sync is on.
    const SyncInUseSource previous = setSyncInUseSource([] { return false; });
    // The view is given no backend, so the source answering false is what keeps the sync sentence
    // out.
    EXPECT_EQ(MergeSummaryView(summaryOf(QString(), {})).undoNoteLabel()->text(), back);
    // Without this, later tests in the same process would go on seeing sync as off.
    setSyncInUseSource(previous);
    // The expected notes take the shortcut from Qt, so they would match whatever it returned. This
    // line pins the real text and ties the test to platforms where Undo is Ctrl+Z.
    EXPECT_EQ(undo, QStringLiteral("Ctrl+Z"));
}

} // namespace
} // namespace qvl
