/*
 * Shows the merge model as one page in a stack and replaces the whole page whenever something
 * changes. rebuild() asks whether the model holds a summary and builds either the comparison page
 * or the summary page. A click on a header, a value or "Merge" changes the model first and then
 * rebuilds, so the picks live in the model and outlast the widgets. cancel() acts before the merge
 * and done() after it, each passing control to the owner through its callback.
 */
#include "views/roster/athlete_merge_pane.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "ui/brand_palette.h"
#include "ui/zoom_environment.h"
#include "ui/zoomed_modifiers.h"
#include "views/roster/merge_comparison_grid.h"
#include "views/roster/merge_grid_cells.h"
#include "views/roster/merge_summary_view.h"
#include "views/roster/merge_view_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace qvl {

namespace athlete_merge_pane {
namespace {

// The header row and the choice rows are given the same minimum, so that neither asks for a wider
// column than the other.
constexpr double kColumnMinWidth = 150;

} // namespace
} // namespace athlete_merge_pane

AthleteMergePane::AthleteMergePane(StoreFace& store, QList<QUuid> athleteIDs, std::function<void()> onCancel,
                                   std::function<void(const std::optional<QUuid>&)> onFinish, QWidget* parent)
    : QWidget(parent), m_store(store), m_model(store, std::move(athleteIDs)), m_onCancel(std::move(onCancel)),
      m_onFinish(std::move(onFinish))
{
    setObjectName(QStringLiteral("athleteMergePane"));
    m_stack = mergekit::pageStack(this);
    // prepare() picks the kept record and the default choices that the page reads, so it has to
    // run before the first rebuild(). The stack must exist by then too, as the pages are its
    // children.
    m_model.prepare();
    rebuild();
    // Records deleted or changed meanwhile show at once; the rebuild waits
    // for the event loop so that a click's own button is not deleted under it.
    mergekit::rebuildAfterChanges(store, this, m_rebuildQueued, [] { return false; }, [this] { rebuild(); });
}

bool AthleteMergePane::isShowingSummary() const
{
    return m_model.summary().has_value();
}

// Does nothing once a merge has been done, since there is no longer anything to call off. The
// callback is tested because calling an empty std::function throws.
void AthleteMergePane::cancel()
{
    if (isShowingSummary())
        return;
    if (m_onCancel)
        m_onCancel();
}

// Tests canMerge() itself because it can be called without the button. The model then holds a
// summary, so the rebuild moves on to the summary page.
void AthleteMergePane::merge()
{
    if (!m_model.canMerge())
        return;
    m_model.merge();
    rebuild();
}

// The counterpart of cancel(): it acts on the summary page alone and tells the owner which record
// was kept, so that the owner can go on with that athlete.
void AthleteMergePane::done()
{
    if (!isShowingSummary())
        return;
    if (m_onFinish)
        m_onFinish(m_model.survivorID());
}

// Looks the field up with find(), so asking for an absent row does not add one. A column out of
// range gives nullptr through QList::value().
MergeChoiceCell* AthleteMergePane::choiceCell(AthleteMergeField field, int column) const
{
    const auto it = m_cells.find(field);
    return it == m_cells.end() ? nullptr : it->second.value(column);
}

// The pane may have been hidden while the data changed, so the activity counts are taken again
// before the page is built. A record already picked to be kept, and its choices, survive this
// second prepare().
void AthleteMergePane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_model.prepare();
    rebuild();
}

// The base class handles the event first, so the page is built with the new look already in force.
// Colours such as the warning's are resolved while building, so a change of look needs new
// widgets. The result returned is the base class's.
bool AthleteMergePane::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (mergekit::changesLook(event))
        rebuild();
    return handled;
}

void AthleteMergePane::rebuild()
{
    // The old page is remembered until its successor is ready, then both go to showPage(). The
    // part pointers are reset first because a page makes just some of the parts: on the summary
    // page mergeButton() is null, and on the comparison page doneButton() is.
    QWidget* old = m_page;
    m_heading = m_warning = m_preview = nullptr;
    m_cancel = m_merge = m_done = nullptr;
    m_summaryView = nullptr;
    m_headers.clear();
    m_cells.clear();
    m_page = isShowingSummary() ? buildSummaryPage() : buildMergePage();
    mergekit::showPage(m_stack, old, m_page);
}

QWidget* AthleteMergePane::buildMergePage()
{
    auto* page = new QWidget(m_stack);
    // The page takes the pane's zoom before its labels and symbols are made.
    page->setParent(m_stack);
    QVBoxLayout* column = mergekit::pageColumn(page);
    m_heading = mergekit::addPageHeading(
        column, m_model.heading(), QStringLiteral("heading"),
        localized(QStringLiteral("Choose the record to keep, then click the value to keep for each field. Everything "
                                 "the other records have \u2014 swims, entries, relay legs, attendance, groups, goals, "
                                 "journal and stopwatch swims \u2014 moves to the kept athlete.")),
        page);

    // One list serves the whole page, so the columns and their values come from the same lookup.
    const QList<Athlete> athletes = m_model.athletes();
    // With fewer than two records left, a message takes the grid's place. The note and the buttons
    // still follow, and canMerge() is false in this case.
    if (!m_model.hasSomethingToMerge()) {
        column->addWidget(mergekit::nothingToMerge(QStringLiteral("person.2"),
                                                   QStringLiteral("These athletes are no longer in the database."),
                                                   page, m_stack),
                          1);
    } else {
        const QString warning = m_model.mismatchWarning();
        if (!warning.isEmpty()) {
            const QColor color = brandWarning().resolved(page);
            auto* row = new QHBoxLayout;
            row->setSpacing(6);
            row->addWidget(mergekit::symbol(QStringLiteral("exclamationmark.triangle.fill"), color, 13, m_stack), 0,
                           Qt::AlignVCenter);
            m_warning = mergekit::label(warning, mergekit::font(TextStyle::callout, 12), page);
            m_warning->setObjectName(QStringLiteral("mismatchWarning"));
            m_warning->setWordWrap(true);
            mergekit::setColor(m_warning, color);
            row->addWidget(m_warning, 1);
            column->addLayout(row);
        }

        // The lambda refers to the local list of athletes, so comparisonPanel() has to call it
        // before it returns.
        QWidget* panel
            = mergekit::comparisonPanel(page, [&](QScrollArea* scroll) { return buildGrid(athletes, scroll); });
        column->addWidget(panel, 1);

        // The text is empty both when there is no kept record and when all its parts are blank, so
        // the optional, not the text, decides whether the row appears.
        const QString preview = m_model.keptAthletePreviewText();
        if (m_model.keptAthletePreview()) {
            auto* row = new QHBoxLayout;
            row->setSpacing(6);
            auto* title = mergekit::label(localized(QStringLiteral("Kept athlete:")), page);
            mergekit::setColor(title, mergekit::secondary(page));
            row->addWidget(title);
            m_preview = mergekit::label(preview, mergekit::font(TextStyle::body, 13, QFont::Medium), page);
            m_preview->setObjectName(QStringLiteral("keptAthletePreview"));
            row->addWidget(m_preview, 1);
            column->addLayout(row);
        }
    }

    column->addWidget(mergekit::note(
        localized(QStringLiteral("Contacts, medical, registration, recruiting and custom fields fill in blanks from the "
                                 "other records; goals are joined and notes added together. Where both records have "
                                 "the same swim, an entry in the same event, or an attendance mark on the same day, "
                                 "the kept athlete's copy stays.")),
        page));

    const mergekit::CancelAndMerge buttons = mergekit::addCancelAndMerge(column, m_model.canMerge(), page);
    m_cancel = buttons.cancel;
    m_merge = buttons.merge;
    // The buttons belong to this page and go with it, so they are connected anew on each build.
    connect(m_cancel, &QPushButton::clicked, this, &AthleteMergePane::cancel);
    connect(m_merge, &QPushButton::clicked, this, &AthleteMergePane::merge);
    return page;
}

QWidget* AthleteMergePane::buildGrid(const QList<Athlete>& athletes, QWidget* parent)
{
    MergeComparisonGrid grid(int(athletes.size()), this, parent);
    const int columns = grid.columns();
    // The grid is filled from the top down: headers, choice rows, counts, status. The order of
    // these calls is the order of the rows on screen.
    m_headers = grid.addHeaderRow(
        athletes, m_model, localized(QStringLiteral("Keep this record")),
        [](const Athlete& athlete) { return athlete.displayName(); }, athlete_merge_pane::kColumnMinWidth, this,
        [this](const Athlete& athlete) {
            // Keeping another record also sets the choices back to that record's defaults, so
            // single values picked earlier have to be picked again.
            m_model.keepAthlete(athlete);
            rebuild();
        });
    // The tooltip depends on which column is kept at build time; the rebuild after a header click
    // renews it.
    for (MergeColumnHeader* header : std::as_const(m_headers))
        header->setToolTip(localized(header->isSelectedColumn()
                                         ? QStringLiteral("This record (and its id) is kept; the others are folded "
                                                          "into it")
                                         : QStringLiteral("Keep this record instead")));
    // The cells go into m_cells, where choiceCell() looks them up; rebuild() has emptied it
    // beforehand.
    grid.addChoiceRows(allAthleteMergeFields(), athletes, m_model, athlete_merge_pane::kColumnMinWidth, m_cells, this,
                       [this](AthleteMergeField field, const Athlete& athlete) {
                           m_model.chooseValue(field, athlete);
                           rebuild();
                       });

    // One row of numbers: title first, then one count per record, then nextRow() so that the
    // following row does not land on top of it. The counts are those gathered by the latest
    // prepare().
    const auto countRow = [&](const QString& title, const std::function<qint64(const QUuid&)>& value) {
        grid.addRowTitle(localized(title));
        for (int i = 0; i < columns; ++i)
            grid.addNumber(i, value(athletes.at(i).id));
        grid.nextRow();
    };
    countRow(QStringLiteral("Swims"), [this](const QUuid& id) { return m_model.swims(id); });
    countRow(QStringLiteral("Entries"), [this](const QUuid& id) { return m_model.entries(id); });
    grid.addRowTitle(localized(QStringLiteral("Status")));
    for (int i = 0; i < columns; ++i) {
        const bool inactive = athletes.at(i).isInactive;
        auto* status = mergekit::label(localized(inactive ? QStringLiteral("Inactive") : QStringLiteral("Active")),
                                       grid.widget());
        if (inactive)
            mergekit::setColor(status, grid.secondary());
        // The row titles stand in column 0, so the record at index 0 goes to grid column 1. This
        // is the last row and has no nextRow() after it; a row added below needs that call first.
        grid.layout()->addWidget(status, grid.row(), i + 1);
    }
    return grid.widget();
}

QWidget* AthleteMergePane::buildSummaryPage()
{
    auto* page = new QWidget(m_stack);
    QVBoxLayout* column = mergekit::pageColumn(page);
    // The summary must be present, as reading an empty optional is undefined; rebuild() comes here
    // only after checking it.
    m_summaryView = new MergeSummaryView(*m_model.summary(), page);
    column->addWidget(m_summaryView);
    // The stretch takes the spare height, keeping the summary at the top and the button at the
    // bottom.
    column->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_done = new QPushButton(localized(QStringLiteral("Done")), page);
    m_done->setAutoDefault(false);
    // In a dialog the default button is the one that Enter presses.
    m_done->setDefault(true);
    connect(m_done, &QPushButton::clicked, this, &AthleteMergePane::done);
    buttons->addWidget(m_done);
    column->addLayout(buttons);
    return page;
}

} // namespace qvl
