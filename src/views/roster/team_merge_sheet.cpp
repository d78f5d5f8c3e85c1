/*
 * Drives the team merge as three steps whose current one is the model's phase: choosing, summary
 * and duplicates. User actions check that phase, change the model and call rebuild(), which throws
 * the current page away and builds the one for the new phase. Choices therefore live in the model,
 * not in the widgets. Database, zoom and palette changes also lead to a rebuild, except in the
 * duplicates step. The dialog around the pane supplies the callbacks that report the kept team and
 * close the sheet.
 */
#include "views/roster/team_merge_sheet.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "ui/brand_palette.h"
#include "ui/zoom_environment.h"
#include "ui/zoomed_modifiers.h"
#include "views/roster/duplicate_athletes_pane.h"
#include "views/roster/merge_comparison_grid.h"
#include "views/roster/merge_grid_cells.h"
#include "views/roster/merge_summary_view.h"
#include "views/roster/merge_view_kit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace qvl {

namespace team_merge_sheet {
namespace {

// Shared by the header row and the choice rows, so both ask for the same column width.
constexpr double kColumnMinWidth = 170;

} // namespace
} // namespace team_merge_sheet

TeamMergeSheetPane::TeamMergeSheetPane(StoreFace& store, QList<QUuid> teamIDs, std::function<void()> onCancel,
                                       std::function<void(const std::optional<QUuid>&)> onFinish,
                                       DuplicateAthletesPaneModel::Confirm confirm, QWidget* parent)
    : QWidget(parent), m_store(store), m_model(store, std::move(teamIDs)), m_onCancel(std::move(onCancel)),
      m_onFinish(std::move(onFinish)), m_confirm(std::move(confirm))
{
    setObjectName(QStringLiteral("teamMergeSheetPane"));
    m_stack = mergekit::pageStack(this);
    // The pages are built from the model, so it is prepared before the first rebuild.
    m_model.prepare();
    rebuild();
    // Paused in the duplicates step, where a rebuild would replace the duplicates pane with a new
    // one and lose what the user had done in it.
    mergekit::rebuildAfterChanges(
        store, this, m_rebuildQueued, [this] { return m_model.phase() == TeamMergeSheetModel::Phase::duplicates; },
        [this] { rebuild(); });
}

// Does nothing once the merge has run: from then on the sheet is left through finish(), which
// reports the kept team.
void TeamMergeSheetPane::cancel()
{
    if (m_model.phase() != TeamMergeSheetModel::Phase::choose)
        return;
    if (m_onCancel)
        m_onCancel();
}

// The check is repeated here because the method can be called without the button, which is merely
// disabled. Which page follows depends on the phase the model is in afterwards.
void TeamMergeSheetPane::merge()
{
    if (!m_model.canMerge())
        return;
    m_model.merge();
    rebuild();
}

// Reached from "Done", from Escape in the summary and from the duplicates pane's callback. The
// model's finish() gives the ID to report, or none, in which case the sheet closes without calling
// `onMerged`.
void TeamMergeSheetPane::finish()
{
    if (m_model.phase() == TeamMergeSheetModel::Phase::choose)
        return;
    if (m_onFinish)
        m_onFinish(m_model.finish());
}

void TeamMergeSheetPane::showDuplicates()
{
    if (!m_model.offersDuplicateMerge() || m_model.phase() != TeamMergeSheetModel::Phase::summary)
        return;
    m_model.showDuplicates();
    rebuild();
}

void TeamMergeSheetPane::escape()
{
    switch (m_model.phase()) {
    case TeamMergeSheetModel::Phase::choose:
        cancel();
        break;
    case TeamMergeSheetModel::Phase::summary:
        finish();
        break;
    case TeamMergeSheetModel::Phase::duplicates:
        if (m_duplicatesPane)
            m_duplicatesPane->cancel();
        break;
    }
}

// Null for a field without cells and for a column out of range. A cell lasts only until the next
// rebuild, so callers should fetch it again after each choice.
MergeChoiceCell* TeamMergeSheetPane::choiceCell(TeamMergeField field, int column) const
{
    const auto it = m_cells.find(field);
    return it == m_cells.end() ? nullptr : it->second.value(column);
}

void TeamMergeSheetPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The constructor has already called this and each show calls it again, so prepare() has to
    // tolerate repeated calls.
    m_model.prepare();
}

bool TeamMergeSheetPane::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // The base class handles the event first, so the new page is built after the change has been
    // applied. A pane created without a parent is rebuilt when it gets one, and so picks up the
    // inherited zoom.
    if (mergekit::changesLook(event) && m_model.phase() != TeamMergeSheetModel::Phase::duplicates)
        rebuild();
    return handled;
}

void TeamMergeSheetPane::rebuild()
{
    // The old page is deleted later, from the event loop, so the pointers into it are cleared now.
    // After a rebuild an accessor returns null for anything the current page does not have, such
    // as the "Done" button while choosing.
    QWidget* old = m_page;
    m_heading = m_duplicates = nullptr;
    m_lookForDuplicates = nullptr;
    m_cancel = m_merge = m_done = m_mergeDuplicates = nullptr;
    m_summaryView = nullptr;
    m_duplicatesPane = nullptr;
    m_headers.clear();
    m_cells.clear();
    m_counts.clear();
    switch (m_model.phase()) {
    case TeamMergeSheetModel::Phase::choose:
        m_page = buildChoosePage();
        break;
    case TeamMergeSheetModel::Phase::summary:
        m_page = buildSummaryPage();
        break;
    case TeamMergeSheetModel::Phase::duplicates:
        // Limited to the kept team's athletes. Ending this step runs finish(), which reports the
        // kept team; the callback that receives an ID has nothing to do here. `m_confirm` is
        // copied rather than moved, so the member stays usable.
        m_duplicatesPane = new DuplicateAthletesPane(
            m_store, m_model.survivorID(), [this] { finish(); }, [](const QUuid&) {}, m_confirm, m_stack);
        m_page = m_duplicatesPane;
        break;
    }
    mergekit::showPage(m_stack, old, m_page);
}

QWidget* TeamMergeSheetPane::buildChoosePage()
{
    auto* page = new QWidget(m_stack);
    QVBoxLayout* column = mergekit::pageColumn(page);
    m_heading = mergekit::addPageHeading(
        column, m_model.heading(), QStringLiteral("heading"),
        localized(QStringLiteral("Choose the team to keep, then the value to keep for each field. The other teams' "
                                 "athletes, coaches, entries, relays, swims, relay best times, attendance and practice "
                                 "data move to the kept team, and the other teams are deleted.")),
        page);

    const QList<Team> teams = m_model.teams();
    // Can become true while the sheet is open, when a database change removes the teams. The
    // notes, the checkbox and the buttons are still added below, with "Merge" following
    // canMerge().
    if (!m_model.hasSomethingToMerge()) {
        column->addWidget(mergekit::nothingToMerge(QStringLiteral("person.3"),
                                                   QStringLiteral("These teams are no longer in the database."), page,
                                                   m_stack),
                          1);
    } else {
        // The builder captures `teams` by reference, so comparisonPanel() has to run it before
        // this method returns.
        QWidget* panel
            = mergekit::comparisonPanel(page, [&](QScrollArea* scroll) { return buildGrid(teams, scroll); });
        column->addWidget(panel, 1);
    }

    column->addWidget(mergekit::note(
        localized(QStringLiteral("Relays of the other teams whose letter the kept team already uses in that event get "
                                 "the next free letter; the same relay entered or swum under both codes is kept once. "
                                 "Team codes written on records and meets are updated.")),
        page));

    m_lookForDuplicates
        = new QCheckBox(localized(QStringLiteral("Then look for duplicate athletes on the merged team")), page);
    // Set from the model before the signal is connected, so restoring the state does not write it
    // back. Each choice in the grid makes a new checkbox, and the model carries the tick over.
    m_lookForDuplicates->setChecked(m_model.lookForDuplicates());
    m_lookForDuplicates->setToolTip(localized(QStringLiteral(
        "Swimmers who were on both teams usually exist twice; Find Duplicates lists them so they can be merged too.")));
    connect(m_lookForDuplicates, &QCheckBox::toggled, this, [this](bool on) { m_model.setLookForDuplicates(on); });
    column->addWidget(m_lookForDuplicates);

    const mergekit::CancelAndMerge buttons = mergekit::addCancelAndMerge(column, m_model.canMerge(), page);
    m_cancel = buttons.cancel;
    m_merge = buttons.merge;
    connect(m_cancel, &QPushButton::clicked, this, &TeamMergeSheetPane::cancel);
    connect(m_merge, &QPushButton::clicked, this, &TeamMergeSheetPane::merge);
    return page;
}

QWidget* TeamMergeSheetPane::buildGrid(const QList<Team>& teams, QWidget* parent)
{
    // `grid` is a local helper for filling rows; the widget it returns at the end outlives it.
    MergeComparisonGrid grid(int(teams.size()), this, parent);
    const int columns = grid.columns();
    m_headers = grid.addHeaderRow(
        teams, m_model, localized(QStringLiteral("Keep this team")),
        [](const Team& team) { return team.code + QStringLiteral(" \u2014 ") + team.name; },
        team_merge_sheet::kColumnMinWidth, this,
        [this](const Team& team) {
            // The rebuild replaces the very header that was clicked. That works because showPage()
            // defers deleting the old page until the click has been handled.
            m_model.keepTeam(team);
            rebuild();
        });
    grid.addChoiceRows(allTeamMergeFields(), teams, m_model, team_merge_sheet::kColumnMinWidth, m_cells, this,
                       [this](TeamMergeField field, const Team& team) {
                           m_model.chooseValue(field, team);
                           rebuild();
                       });

    // The index of a title is the position passed to the model's count(), so the order must match
    // on both sides: "Swims" is at 2 and shows count(id, 2). A new title needs a matching position
    // in the model.
    const QStringList titles{QStringLiteral("Athletes"), QStringLiteral("Coaches"), QStringLiteral("Swims"),
                             QStringLiteral("Entries")};
    for (int position = 0; position < titles.size(); ++position) {
        grid.addRowTitle(localized(titles.at(position)));
        QList<QLabel*> labels;
        for (int i = 0; i < columns; ++i)
            labels.append(grid.addNumber(i, m_model.count(teams.at(i).id, position)));
        m_counts.append(labels);
        grid.nextRow();
    }
    return grid.widget();
}

QWidget* TeamMergeSheetPane::buildSummaryPage()
{
    auto* page = new QWidget(m_stack);
    QVBoxLayout* column = mergekit::pageColumn(page);
    if (const auto& summary = m_model.summary()) {
        m_summaryView = new MergeSummaryView(*summary, page);
        column->addWidget(m_summaryView);
    }
    // Three cases: no line when the search was not asked for, a highlighted line with a symbol
    // when there are duplicates to merge, and a line in the secondary colour otherwise.
    if (m_model.lookForDuplicates()) {
        if (m_model.offersDuplicateMerge()) {
            const QColor warning = brandWarning().resolved(page);
            auto* row = new QHBoxLayout;
            row->setSpacing(6);
            // Created under the stack, which supplies the zoom for its size; it moves to the page
            // when the row is added to the column.
            row->addWidget(mergekit::symbol(QStringLiteral("person.2.fill"), warning, 14, m_stack), 0,
                           Qt::AlignVCenter);
            m_duplicates = mergekit::label(m_model.duplicatesText(), page);
            mergekit::setColor(m_duplicates, warning);
            row->addWidget(m_duplicates, 1);
            column->addLayout(row);
        } else {
            m_duplicates = mergekit::label(m_model.duplicatesText(), page);
            mergekit::setColor(m_duplicates, mergekit::secondary(page));
            column->addWidget(m_duplicates);
        }
        m_duplicates->setObjectName(QStringLiteral("duplicatesLine"));
    }
    column->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_done = new QPushButton(localized(QStringLiteral("Done")), page);
    m_done->setAutoDefault(false);
    connect(m_done, &QPushButton::clicked, this, &TeamMergeSheetPane::finish);
    buttons->addWidget(m_done);
    // Return goes on to the duplicates when they are offered and otherwise finishes. One button is
    // made the default in either case.
    if (m_model.offersDuplicateMerge()) {
        m_mergeDuplicates = new QPushButton(localized(QStringLiteral("Merge Duplicate Athletes\u2026")), page);
        m_mergeDuplicates->setAutoDefault(false);
        m_mergeDuplicates->setDefault(true);
        connect(m_mergeDuplicates, &QPushButton::clicked, this, &TeamMergeSheetPane::showDuplicates);
        buttons->addWidget(m_mergeDuplicates);
    } else {
        m_done->setDefault(true);
    }
    column->addLayout(buttons);
    return page;
}

// The base class, and with it the pane, is constructed before `m_onMerged`. The callbacks only
// capture `this` and read the member when they run, so they must not be called while the pane is
// being constructed.
TeamMergeSheet::TeamMergeSheet(StoreFace& store, QList<QUuid> teamIDs, std::function<void(const QUuid&)> onMerged,
                               UIScale* scale, QWidget* parent, DuplicateAthletesPaneModel::Confirm confirm)
    : MergeSheetDialog(new TeamMergeSheetPane(
                           store, std::move(teamIDs), [this] { dismiss(); },
                           [this](const std::optional<QUuid>& survivorID) {
                               // The ID is handed over before the dialog is dismissed, since a
                               // sheet opened to delete itself on closing should not be used after
                               // that.
                               if (survivorID && m_onMerged)
                                   m_onMerged(*survivorID);
                               dismiss();
                           },
                           std::move(confirm)),
                       900, 620, scale, parent),
      m_onMerged(std::move(onMerged))
{
    setObjectName(QStringLiteral("teamMergeSheet"));
    setWindowTitle(localized(QStringLiteral("Merge Teams")));
    // The cast holds because the content is the pane created in the initializer list above.
    m_pane = static_cast<TeamMergeSheetPane*>(content());
    setEscapeAction([this] { m_pane->escape(); });
}

} // namespace qvl
