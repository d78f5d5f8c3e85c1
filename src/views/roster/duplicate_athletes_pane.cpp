/*
 * Lists groups of likely duplicate athletes and lets the user merge one group, merge them all or
 * hide a group. The model holds the groups and the state of a merge; the widget shows one page at
 * a time in a stack, either the list of cards or, while the model's `merging()` is set, the merge
 * pane of that group. An action changes the model first and then calls `rebuild()`, which makes a
 * new page from it instead of updating widgets in place. Card buttons name their group by its
 * position in `visibleGroups()`, so the page has to be rebuilt whenever that list changes.
 */
#include "views/roster/duplicate_athletes_pane.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "ui/alerts.h"
#include "ui/brand_palette.h"
#include "ui/empty_state.h"
#include "ui/kit_style.h"
#include "ui/zoom_environment.h"
#include "ui/zoomed_modifiers.h"
#include "views/roster/athlete_merge_pane.h"
#include "views/roster/merge_summary_view.h"
#include "views/roster/merge_view_kit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace qvl {

// An empty `confirm` falls back to `runConfirmAlert`, so a caller that passes its own function can
// answer the question without the alert. `onClose` may be empty too; `close()` tests it.
DuplicateAthletesPane::DuplicateAthletesPane(StoreFace& store, std::optional<QUuid> scopeTeamID,
                                             std::function<void()> onClose, std::function<void(const QUuid&)> onMerged,
                                             DuplicateAthletesPaneModel::Confirm confirm, QWidget* parent)
    : QWidget(parent), m_store(store),
      m_model(store, std::move(scopeTeamID), confirm ? std::move(confirm) : DuplicateAthletesPaneModel::Confirm(runConfirmAlert),
              std::move(onMerged)),
      m_onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("duplicateAthletesPane"));
    // The stack comes first because `rebuild()` parents its pages to it, and the groups are loaded
    // before the first page is built because a page shows only what the model held at that moment.
    m_stack = mergekit::pageStack(this);
    m_model.loadOnce();
    rebuild();
    // The list itself is not searched again, but its rows show the athletes'
    // current fields.
    mergekit::rebuildAfterChanges(
        store, this, m_rebuildQueued, [this] { return m_groupPane != nullptr; }, [this] { rebuild(); });
}

// Goes back one level at a time: with a group's merge pane open the request is passed to that
// pane, whose cancel callback brings the list back, and only from the list does it close the whole
// pane.
void DuplicateAthletesPane::cancel()
{
    if (m_groupPane) {
        m_groupPane->cancel();
        return;
    }
    close();
}

void DuplicateAthletesPane::close()
{
    if (m_onClose)
        m_onClose();
}

void DuplicateAthletesPane::mergeAll()
{
    // The button is disabled by the same test when the page is built; testing again here covers a
    // call that does not come from the button.
    if (!m_model.canMergeAll())
        return;
    m_model.mergeAll();
    rebuild();
}

// The index counts the groups visible now, not all groups found. One outside the list is ignored:
// with three visible groups 0 to 2 are accepted, while -1 and 3 do nothing.
void DuplicateAthletesPane::markNotDuplicates(int visibleIndex)
{
    const QList<DuplicateAthleteGroup> visible = m_model.visibleGroups();
    if (visibleIndex < 0 || visibleIndex >= visible.size())
        return;
    m_model.markNotDuplicates(visible.at(visibleIndex));
    rebuild();
}

void DuplicateAthletesPane::startMerge(int visibleIndex)
{
    const QList<DuplicateAthleteGroup> visible = m_model.visibleGroups();
    if (visibleIndex < 0 || visibleIndex >= visible.size())
        return;
    // This only records the group in the model; the merge pane appears because `rebuild()` then
    // finds `merging()` set.
    m_model.startMerge(visible.at(visibleIndex));
    rebuild();
}

void DuplicateAthletesPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_model.loadOnce();
}

bool DuplicateAthletesPane::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // Colours and fonts are read while a page is built, so a change of look needs a new list page.
    // An open merge pane is left alone, since rebuilding would replace it with a new one in the
    // middle of the user's work.
    if (mergekit::changesLook(event) && !m_groupPane)
        rebuild();
    return handled;
}

// The page is chosen from `merging()` alone, so callers must update the model before calling this.
// The part pointers are cleared first because they point into the old page; those the new page
// lacks stay null, and a null `m_groupPane` is how `cancel()` and `event()` know that the list is
// showing.
void DuplicateAthletesPane::rebuild()
{
    QWidget* old = m_page;
    m_title = m_footer = nullptr;
    m_mergeAll = m_close = nullptr;
    m_summaryView = nullptr;
    m_empty = nullptr;
    m_groupPane = nullptr;
    m_cards.clear();
    if (const auto& group = m_model.merging()) {
        m_groupPane = new AthleteMergePane(
            m_store, group->athleteIDs,
            [this] {
                // The model has to drop the group before the rebuild, or `merging()` would still
                // be set and a merge pane would open again instead of the list.
                m_model.cancelGroupMerge();
                rebuild();
            },
            [this](const std::optional<QUuid>& survivorID) {
                m_model.finishGroupMerge(survivorID);
                rebuild();
            },
            m_stack);
        m_page = m_groupPane;
    } else {
        m_page = buildListPage();
    }
    mergekit::showPage(m_stack, old, m_page);
}

QWidget* DuplicateAthletesPane::buildListPage()
{
    auto* page = new QWidget(m_stack);
    QVBoxLayout* column = mergekit::pageColumn(page);
    m_title = mergekit::addPageHeading(column, m_model.title(), QStringLiteral("title"),
                                       DuplicateAthletesPaneModel::explanation(), page);

    // Present only once the model has a summary to show; it sits above the groups so that the
    // outcome of a merge and what is left to do are seen together.
    if (const auto& summary = m_model.lastSummary()) {
        auto* card = new mergekit::RoundedPanel(kit::cardBackground(page->palette()), kit::cardBorder(page->palette()),
                                                6, page);
        card->setObjectName(QStringLiteral("summaryCard"));
        auto* cardLayout = new QVBoxLayout(card);
        ZoomedPadding::apply(card, kAllEdges, 10);
        cardLayout->setContentsMargins(0, 0, 0, 0);
        m_summaryView = new MergeSummaryView(*summary, card);
        cardLayout->addWidget(m_summaryView);
        column->addWidget(card);
    }

    const QList<DuplicateAthleteGroup> visible = m_model.visibleGroups();
    if (visible.isEmpty()) {
        auto* empty = new EmptyState(QStringLiteral("person.2"), QStringLiteral("No likely duplicates"),
                                     m_model.emptyMessage(), page);
        empty->setObjectName(QStringLiteral("noLikelyDuplicates"));
        empty->setZoom(ZoomEnvironment::zoom(m_stack));
        m_empty = empty;
        // The stretch of 1, given to the scroll area in the other branch as well, takes the spare
        // height and so keeps the footer at the bottom.
        column->addWidget(empty, 1);
    } else {
        auto* scroll = new QScrollArea(page);
        scroll->setObjectName(QStringLiteral("groups"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        auto* list = new QWidget(scroll);
        list->setAutoFillBackground(false);
        scroll->viewport()->setAutoFillBackground(false);
        auto* cards = new QVBoxLayout(list);
        cards->setContentsMargins(0, 0, 0, 0);
        cards->setSpacing(10);
        for (int i = 0; i < visible.size(); ++i) {
            QWidget* card = buildCard(visible.at(i), i, list);
            cards->addWidget(card);
            // Appended in the order of the visible groups, so a card's place in `m_cards` is also
            // the index its buttons pass on.
            m_cards.append(card);
        }
        // The list widget grows to fill the scroll area; this stretch takes the extra height, so
        // that a few cards stay at the top instead of spreading out.
        cards->addStretch(1);
        scroll->setWidget(list);
        column->addWidget(scroll, 1);
    }

    auto* footer = new QHBoxLayout;
    m_footer = mergekit::label(m_model.footerCount(), mergekit::font(TextStyle::caption, 10), page);
    m_footer->setObjectName(QStringLiteral("footerCount"));
    mergekit::setColor(m_footer, mergekit::secondary(page));
    footer->addWidget(m_footer);
    footer->addStretch(1);
    m_mergeAll = new QPushButton(localized(QStringLiteral("Merge All\u2026")), page);
    // In a dialog Qt makes push buttons auto-default, and Enter could then press one; with this
    // off, Enter does not start a merge by accident.
    m_mergeAll->setAutoDefault(false);
    m_mergeAll->setToolTip(
        localized(QStringLiteral("Merge every group listed, keeping in each the record with the most swims and entries")));
    m_mergeAll->setEnabled(m_model.canMergeAll());
    connect(m_mergeAll, &QPushButton::clicked, this, &DuplicateAthletesPane::mergeAll);
    footer->addWidget(m_mergeAll);
    m_close = new QPushButton(localized(QStringLiteral("Close")), page);
    m_close->setAutoDefault(false);
    // Goes straight to `close()`: this button exists only on the list page, where there is no
    // merge pane to cancel first.
    connect(m_close, &QPushButton::clicked, this, &DuplicateAthletesPane::close);
    footer->addWidget(m_close);
    column->addLayout(footer);
    return page;
}

QWidget* DuplicateAthletesPane::buildCard(const DuplicateAthleteGroup& group, int visibleIndex, QWidget* parent)
{
    auto* card = new mergekit::RoundedPanel(kit::cardBackground(parent->palette()), kit::cardBorder(parent->palette()),
                                            6, parent);
    card->setObjectName(QStringLiteral("groupCard"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    ZoomedPadding::apply(card, kAllEdges, 10);
    const QColor secondary = mergekit::secondary(parent);

    auto* header = new QHBoxLayout;
    auto* reasons = mergekit::label(DuplicateAthletesPaneModel::reasonsText(group),
                                    mergekit::font(TextStyle::caption, 10), card);
    reasons->setObjectName(QStringLiteral("reasons"));
    mergekit::setColor(reasons, secondary);
    header->addWidget(reasons);
    header->addStretch(1);
    auto* notDuplicates = new QPushButton(localized(QStringLiteral("Not Duplicates")), card);
    notDuplicates->setObjectName(QStringLiteral("notDuplicates"));
    notDuplicates->setAutoDefault(false);
    notDuplicates->setToolTip(localized(QStringLiteral("Hide this group for now")));
    ZoomedControlSize::apply(notDuplicates, ControlSize::small);
    // The index is captured by value and stays fixed for the life of the card, which holds because
    // hiding or merging a group replaces the whole page.
    connect(notDuplicates, &QPushButton::clicked, this,
            [this, visibleIndex] { markNotDuplicates(visibleIndex); });
    header->addWidget(notDuplicates);
    auto* merge = new QPushButton(localized(QStringLiteral("Merge\u2026")), card);
    merge->setObjectName(QStringLiteral("mergeGroup"));
    merge->setAutoDefault(false);
    ZoomedControlSize::apply(merge, ControlSize::small);
    connect(merge, &QPushButton::clicked, this, [this, visibleIndex] { startMerge(visibleIndex); });
    header->addWidget(merge);
    layout->addLayout(header);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(2);
    int row = 0;
    for (const DuplicateAthletesPaneModel::Row& athlete : m_model.rows(group)) {
        // Captures `row` by reference, so the cells follow the `++row` at the end of each pass: a
        // group of two athletes fills rows 0 and 1. It returns the label so that a caller can name
        // it.
        const auto cell = [&](const QString& text, bool isSecondary, int column, const ZFont& font) {
            auto* label = mergekit::label(text, font, card);
            if (isSecondary)
                mergekit::setColor(label, secondary);
            grid->addWidget(label, row, column);
            return label;
        };
        const ZFont body = ZFont::textStyle(TextStyle::body);
        cell(athlete.name, false, 0, mergekit::font(TextStyle::body, 13, QFont::Medium))
            ->setObjectName(QStringLiteral("name"));
        cell(athlete.gender, true, 1, body);
        cell(athlete.birthDate, athlete.birthDateSecondary, 2, body);
        cell(athlete.team, athlete.teamSecondary, 3, body);
        cell(athlete.registrationID, true, 4, body);
        cell(athlete.activity, true, 5, mergekit::font(TextStyle::body, std::nullopt, std::nullopt, true));
        ++row;
    }
    // Column 6 holds no cells; it takes the spare width, so that columns 0 to 5 stay together at
    // the left. Each card has its own grid, so columns line up within a group but not from card to
    // card.
    grid->setColumnStretch(6, 1);
    layout->addLayout(grid);
    return card;
}

} // namespace qvl
