/*
 * Lays out the Teams page and hands each click to the page model, then shows what the model
 * answers. refreshPage() rewrites the rows, button states, detail pane and window command from the
 * model, so none of these keeps a state of its own to go stale. Merging takes a longer way round:
 * a button asks the model, the model emits mergeRequested, openMergeSheet() shows the sheet, and
 * the sheet's callback tells the model which team was kept.
 */
#include "views/roster/teams_view.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "ui/empty_state.h"
#include "ui/kit_style.h"
#include "ui/roster_merge_actions.h"
#include "ui/zoom_environment.h"
#include "views/roster/roster_merge_sheets.h"
#include "views/roster/teams_editor.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvl {

namespace {

// The font and icon size are left to buildBottomBar(), because they depend on the page's zoom,
// which a free function cannot read.
QToolButton* barButton(const QString& title, const QString& symbol, const QColor& tint, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(localized(title));
    button->setIcon(kit::symbol(symbol, tint));
    // The title under its symbol: four titled buttons side by side would not
    // fit the list column's width.
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    return button;
}

} // namespace

TeamsView::TeamsView(const PageEnvironment& environment, QWidget* parent)
    : ListInspectorPage({QStringLiteral("teamsView"), QStringLiteral("teamsListColumn"), QStringLiteral("teamsList"),
                         QStringLiteral("teamsBottomBar"), 4},
                        parent),
      m_environment(environment), m_model(environment.store)
{
    connect(&m_model, &TeamsPageModel::changed, this, &TeamsView::refresh);
    connect(&m_model, &TeamsPageModel::mergeRequested, this, &TeamsView::openMergeSheet);
    // An edit in the store can change row texts without touching the selection, so the model's
    // changed() alone would leave the page stale.
    connect(&environment.store, &StoreFace::databaseChanged, this, &TeamsView::refresh);
    connect(&environment.store, &StoreFace::databaseSwitched, this, &TeamsView::refresh);
    // Started here and not in the base constructor: there m_model does not exist yet, and virtual
    // calls would not reach this class's overrides.
    rebuild();
}

void TeamsView::buildBottomBar(QWidget* bar, QHBoxLayout* row)
{
    const QColor ink = palette().color(QPalette::ButtonText);
    m_add = barButton(QStringLiteral("Add Team"), QStringLiteral("plus"), ink, bar);
    m_add->setObjectName(QStringLiteral("addTeamButton"));
    connect(m_add, &QToolButton::clicked, this, [this] { m_model.newTeam(); });
    m_duplicate = barButton(QStringLiteral("Duplicate"), QStringLiteral("plus.square.on.square"), ink, bar);
    m_duplicate->setObjectName(QStringLiteral("duplicateTeamsButton"));
    // The selection is read at the click, so the connection made once here serves every later
    // selection.
    connect(m_duplicate, &QToolButton::clicked, this, [this] { m_model.duplicateTeams(m_model.selection()); });
    m_merge = barButton(QStringLiteral("Merge…"), QStringLiteral("arrow.triangle.merge"), ink, bar);
    m_merge->setObjectName(QStringLiteral("mergeTeamsButton"));
    m_merge->setToolTip(localized(QStringLiteral("Merge the selected teams into one (the same club under two codes)")));
    connect(m_merge, &QToolButton::clicked, this, [this] { m_model.mergeTeams(m_model.selection()); });
    m_delete = barButton(QStringLiteral("Delete"), QStringLiteral("trash"), QColor(0xd7, 0x3a, 0x3a), bar);
    m_delete->setObjectName(QStringLiteral("deleteTeamsButton"));
    connect(m_delete, &QToolButton::clicked, this, [this] { m_model.deleteTeams(m_model.selection()); });
    for (QToolButton* button : {m_add, m_duplicate, m_merge, m_delete}) {
        button->setFont(kit::font(kit::smallControlSize, zoom()));
        button->setIconSize(QSize(px(14), px(14)));
        row->addWidget(button);
    }
    row->addStretch(1);
}

void TeamsView::refreshPage()
{
    QList<Row> rows;
    const QList<Team> teams = m_model.listedTeams();
    rows.reserve(teams.size());
    for (const Team& team : teams)
        rows.append({team.id, TeamsPageModel::rowTitle(team), m_model.rowDetail(team)});
    showRows(rows, m_model.selection());
    // With one team selected Duplicate and Delete are enabled and Merge is not; with two, all
    // three are; with none, only Add Team stays usable.
    m_duplicate->setEnabled(m_model.canDuplicate());
    m_merge->setEnabled(m_model.canMerge());
    m_delete->setEnabled(m_model.canDelete());
    refreshDetail();
    publishMergeActions();
}

void TeamsView::refreshDetail()
{
    // Each branch passes showDetail() a key naming the content and a function that builds it. The
    // editor's key holds the team's ID, so choosing another team changes the key, while editing
    // the same team's name or code does not.
    const TeamsPageModel::Detail kind = m_model.detail();
    if (kind == TeamsPageModel::Detail::editor) {
        // Dereferenced without a test, so the model must answer `editor` only while editedTeamID()
        // has a value.
        const QUuid edited = *m_model.editedTeamID();
        showDetail(QStringLiteral("editor ") + edited.toString(), [this, edited](QWidget* holder) {
            // Kept in a QPointer, so editor() turns null by itself once the widget is destroyed;
            // nothing here has to reset it.
            m_editor = new TeamEditor(m_model.store(), edited, zoom(), holder);
            return m_editor.data();
        });
        return;
    }
    if (kind == TeamsPageModel::Detail::multiSelection) {
        // The key changes with the title, as when a third team joins two. Two different pairs
        // share one key, which is enough because the panel shows only this title and fixed texts,
        // and its button reads the selection when clicked.
        showDetail(QStringLiteral("multiple ") + m_model.multiSelectionTitle(),
                   [this](QWidget* holder) { return makeMultiSelectionPanel(holder); });
        return;
    }
    showDetail(QStringLiteral("empty ") + TeamsPageModel::emptyTitle(), [this](QWidget* holder) {
        auto* empty = new EmptyState(QStringLiteral("person.3"), TeamsPageModel::emptyTitle(),
                                     TeamsPageModel::emptyMessage(), holder);
        empty->setZoom(zoom());
        return empty;
    });
}

QWidget* TeamsView::makeMultiSelectionPanel(QWidget* holder)
{
    auto* panel = new QWidget(holder);
    panel->setObjectName(QStringLiteral("teamsMultiSelectionPanel"));
    auto* stack = new QVBoxLayout(panel);
    stack->setSpacing(px(12));
    stack->addStretch(1);
    auto* state = new EmptyState(QStringLiteral("person.3"), m_model.multiSelectionTitle(),
                                 TeamsPageModel::multiSelectionMessage(), panel);
    state->setZoom(zoom());
    // Maximum keeps the state from growing past its size hint, so the button stays right beneath
    // it and the two stretches centre both.
    state->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    stack->addWidget(state);
    m_panelMerge = new QPushButton(localized(QStringLiteral("Merge Teams…")), panel);
    m_panelMerge->setObjectName(QStringLiteral("panelMergeButton"));
    connect(m_panelMerge, &QPushButton::clicked, this, [this] { m_model.mergeTeams(m_model.selection()); });
    stack->addWidget(m_panelMerge, 0, Qt::AlignHCenter);
    stack->addStretch(1);
    return panel;
}

void TeamsView::publishMergeActions()
{
    // The action reads the selection when it runs, so it is published again
    // only when it comes or goes (not at every keystroke in the editor).
    const bool offered = m_model.canMerge();
    // m_mergeOffered starts without a value, so the first call publishes even when nothing is
    // offered. After that, going from one selected team to two publishes, two to three does not,
    // and three back to one publishes again.
    if (m_mergeOffered == offered)
        return;
    m_mergeOffered = offered;
    RosterMergeActionsKey::publish(this, m_model.mergeActions());
}

void TeamsView::fillContextMenu(QMenu& menu, const QSet<QUuid>& ids)
{
    // The actions hold their own copy of `ids`, so they act on the teams the menu was opened for,
    // even if the selection changes meanwhile.
    menu.addAction(localized(QStringLiteral("Edit")), this, [this, ids] { m_model.editFirst(ids); })
        ->setEnabled(ids.size() == 1);
    menu.addAction(localized(QStringLiteral("Duplicate")), this, [this, ids] { m_model.duplicateTeams(ids); });
    menu.addAction(localized(QStringLiteral("Merge Teams…")), this, [this, ids] { m_model.mergeTeams(ids); })
        ->setEnabled(ids.size() >= 2);
}

void TeamsView::openMergeSheet()
{
    // A copy, so the IDs stay valid if the model's request is cleared or replaced while the sheets
    // close and open.
    const std::optional<TeamsPageModel::MergeRequest> request = m_model.mergeRequest();
    if (!request)
        return;
    if (m_sheet)
        m_sheet->close();
    // The callback may run after the page is gone; the QPointer is null by then and the call is
    // dropped.
    QPointer<TeamsView> self(this);
    m_sheet = openTeamMergeSheet(m_environment, request->ids, this, [self](const QUuid& survivor) {
        if (self)
            self->m_model.mergeFinished(survivor);
    });
    const QUuid requestID = request->id;
    // Say request 1's sheet is open when request 2 arrives: the model already holds 2, so when the
    // first sheet is destroyed the IDs differ and request 2 survives. With `this` as context, the
    // connection ends with the page.
    connect(m_sheet, &QObject::destroyed, this, [this, requestID] {
        // Only this request's sheet clears the request; a newer one stays.
        if (m_model.mergeRequest() && m_model.mergeRequest()->id == requestID)
            m_model.clearMergeRequest();
    });
}

} // namespace qvl
