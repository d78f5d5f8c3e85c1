/*
 * Shows one diving result as an editable sheet and sends the user's edits to ScoreSheetModel. The
 * constructor builds the fixed cards, and refresh() then copies the model's state into them, fits
 * the dive rows, and renews the grid and keyboard flow. Rows belong to positions, not to dives: a
 * row's handlers carry its index, and updateRow() refills it with whatever dive now stands there.
 * Clicks on pickers, boxes and buttons write and then refresh, while typed values are written
 * without a refresh from their handler. The dialog at the end wraps the editor with a button that
 * closes it.
 */
#include "views/diving/score_sheet_editor.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "ui/flow_context.h"
#include "ui/flow_field_tracker.h"
#include "ui/flow_scope.h"
#include "ui/form_card.h"
#include "ui/keyboard_flow_monitor.h"
#include "ui/kit_style.h"
#include "ui/select_all_fields.h"
#include "ui/zoom_environment.h"
#include "views/common/flow_cursor_ring.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvl {

namespace score_sheet_editor {
namespace {

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    return plainTextLabel(parent, text);
}

// A picker index is an index into this array: the constructor adds the items in this order, the
// activated handler reads the status back by index, and refresh() searches for it.
// ScoreSheetModel::act() steps through a list of its own in the same order, so a change here
// belongs there too; otherwise the keyboard would step in a different order from the one the
// picker shows.
const ResultStatus kStatuses[] = {ResultStatus::ok,      ResultStatus::dq,  ResultStatus::ns,
                                  ResultStatus::scratch, ResultStatus::dnf, ResultStatus::dfs};

// Column widths of a dive row: number, code, V, DD, then each award, failed,
// net, points.
constexpr int kNumberWidth = 22, kCodeWidth = 72, kVWidth = 22, kDDWidth = 46, kAwardWidth = 42, kFailedWidth = 48,
              kNetWidth = 50, kPointsWidth = 58;

} // namespace
} // namespace score_sheet_editor

// Builds the widgets first, connects them next and refreshes last, because refresh() touches
// nearly every member pointer set here.
ScoreSheetEditor::ScoreSheetEditor(StoreFace& store, const QUuid& resultID, QWidget* parent)
    : DivingSheetFrame(parent), m_store(store), m_model(store, resultID)
{
    setObjectName(QStringLiteral("scoreSheetEditor"));
    // Comes before the first refresh so that the header and rows are built for the panel the
    // stored awards imply. A sheet whose first scored dive has seven awards opens with seven award
    // columns.
    m_model.syncJudgesFromSheet();
    QWidget* content = this->content();
    QVBoxLayout* column = this->column();
    FlowContext* ctx = flowContext();
    const QUuid header = ScoreSheetModel::headerRowID();

    m_diverCard = new FormCard(QString(), QString(), content);
    auto* fields = new QHBoxLayout;
    fields->setSpacing(10);
    m_status = new QComboBox(m_diverCard);
    m_status->setFixedWidth(80);
    // Without keyboard focus of its own, the picker leaves the keys to the grid. The status cell
    // is still a grid cell; its handler below moves the cursor there by hand.
    m_status->setFocusPolicy(Qt::NoFocus);
    for (ResultStatus s : score_sheet_editor::kStatuses)
        m_status->addItem(localized(resultStatusCode(s)));
    m_place = new SelectAllIntField(QString(), m_diverCard);
    m_place->setFixedWidth(44);
    // A field cell is tied to the grid through its flow focus. The ID and column given here must
    // match the cell that ScoreSheetModel::grid() lists, or the cursor and the field would not
    // meet.
    m_place->setFlow(FlowFieldFocus{ctx, {header, ScoreSheetColumn::place}});
    m_points = new SelectAllDoubleField(QString(), std::nullopt, m_diverCard);
    m_points->setFixedWidth(50);
    m_points->setFlow(FlowFieldFocus{ctx, {header, ScoreSheetColumn::points}});
    m_order = new SelectAllIntField(QString(), m_diverCard);
    m_order->setFixedWidth(40);
    m_order->setFlow(FlowFieldFocus{ctx, {header, ScoreSheetColumn::order}});
    m_exhibition = new QCheckBox(QStringLiteral("Exhibition"), m_diverCard);
    m_exhibition->setFocusPolicy(Qt::NoFocus);
    fields->addWidget(m_status);
    fields->addWidget(score_sheet_editor::plainLabel(QStringLiteral("Place"), m_diverCard));
    fields->addWidget(m_place);
    fields->addWidget(score_sheet_editor::plainLabel(QStringLiteral("Points"), m_diverCard));
    fields->addWidget(m_points);
    fields->addWidget(score_sheet_editor::plainLabel(QStringLiteral("Order"), m_diverCard));
    fields->addWidget(m_order);
    fields->addWidget(m_exhibition);
    fields->addStretch(1);
    m_diverCard->contentLayout()->addLayout(fields);
    // These two cells have no text field to take the focus, so the ring is told which widget
    // stands for each.
    ring()->setCellWidget({header, ScoreSheetColumn::status}, m_status);
    ring()->setCellWidget({header, ScoreSheetColumn::exhibition}, m_exhibition);
    column->addWidget(m_diverCard);

    auto* card = new FormCard(QStringLiteral("Score sheet"),
                              QStringLiteral("Awards 0\u201310 in halves. 5 judges drop the high and low; 7 judges "
                                             "drop two high and two low. A failed dive scores 0."),
                              content);
    auto* toolbar = new QHBoxLayout;
    toolbar->addWidget(score_sheet_editor::plainLabel(QStringLiteral("Judges"), card));
    m_judges = new QComboBox(card);
    m_judges->setFixedWidth(120);
    m_load = new QPushButton(QStringLiteral("Load dive list from entry"), card);
    m_load->setIcon(kit::symbol(QStringLiteral("square.and.arrow.down"), palette().color(QPalette::ButtonText)));
    m_table = new QPushButton(QStringLiteral("DDs from table"), card);
    m_table->setIcon(kit::symbol(QStringLiteral("tablecells"), palette().color(QPalette::ButtonText)));
    toolbar->addWidget(m_judges);
    toolbar->addWidget(m_load);
    toolbar->addWidget(m_table);
    toolbar->addStretch(1);
    card->contentLayout()->addLayout(toolbar);
    auto* line = new QFrame(card);
    line->setFrameShape(QFrame::HLine);
    card->contentLayout()->addWidget(line);
    m_columnHeader = new QWidget(card);
    // The layout attaches itself to the widget given as its parent. rebuildHeaderRow() fetches it
    // from there and casts it to QHBoxLayout, so the kind of layout must stay the same.
    new QHBoxLayout(m_columnHeader);
    card->contentLayout()->addWidget(m_columnHeader);
    m_rowsHost = new QWidget(card);
    m_rowsLayout = new QVBoxLayout(m_rowsHost);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(2);
    card->contentLayout()->addWidget(m_rowsHost);
    m_empty = score_sheet_editor::plainLabel(
        QStringLiteral("No dives on the sheet. Load the diver's dive list from their entry, or add dives by hand."),
        card);
    card->contentLayout()->addWidget(m_empty);
    // The callbacks only change the model; the footer's own handlers call refresh() afterwards.
    const DiveListFooter footer =
        addDiveListFooter(card, [this] { m_model.addDive(); }, [this] { m_model.removeLast(); });
    m_add = footer.add;
    m_remove = footer.remove;
    m_total = footer.total;
    column->addWidget(card);
    column->addStretch(1);

    // QComboBox::activated reports a user's choice and not a setCurrentIndex() call, so filling
    // the picker in refresh() does not come back here as an edit.
    connect(m_status, &QComboBox::activated, this, [this, ctx, header](int i) {
        // A click on the picker gives it no focus, so the cursor is moved explicitly; keys pressed
        // next then act on the cell the user just used.
        ctx->move({header, ScoreSheetColumn::status}, FlowCellKind::choice);
        if (i >= 0 && i < static_cast<int>(std::size(score_sheet_editor::kStatuses))
            && score_sheet_editor::kStatuses[i] != m_model.result().status)
            m_model.setStatus(score_sheet_editor::kStatuses[i]);
        refresh();
    });
    connect(m_exhibition, &QCheckBox::clicked, this, [this, ctx, header](bool on) {
        ctx->move({header, ScoreSheetColumn::exhibition}, FlowCellKind::toggle);
        m_model.setExhibition(on);
        refresh();
    });
    // No refresh follows these typed values. The field already shows what was typed, and refresh()
    // would pass over it anyway while it has the focus.
    connect(m_place, &SelectAllIntField::valueEdited, this, [this](qint64 v) { m_model.setPlace(v); });
    connect(m_points, &SelectAllDoubleField::valueEdited, this, [this](double v) { m_model.setPoints(v); });
    connect(m_order, &SelectAllIntField::valueEdited, this, [this](qint64 v) { m_model.setOrder(v); });
    connect(m_judges, &QComboBox::activated, this, [this](int i) {
        // The count is read from the item's data because its index is not fixed. With a panel of 4
        // the choices are 3, 4, 5 and 7, so index 1 means 4; with a panel of 5 it means 5.
        m_model.setJudges(m_judges->itemData(i).toInt());
        refresh();
    });
    connect(m_load, &QPushButton::clicked, this, [this] {
        m_model.loadDiveListFromEntry();
        refresh();
    });
    connect(m_table, &QPushButton::clicked, this, [this] {
        m_model.applyTableDDs();
        refresh();
    });
    // A cursor move changes no data, so it renews just the row tint and not the whole sheet.
    connect(ctx, &FlowContext::currentChanged, this, &ScoreSheetEditor::highlightCurrent);
    refreshOnDatabaseChanges(store);
    refresh();
}

bool ScoreSheetEditor::event(QEvent* event)
{
    if (event->type() == ZoomEnvironment::changeEventType()) {
        // Widths and fonts of the cells are set when a row is made, so a new zoom needs new rows.
        // No panel size is -1, which makes rebuildRows() drop the rows and rebuild the titles even
        // though the judges are the same.
        m_rowsJudges = -1;
        refresh();
    }
    return DivingSheetFrame::event(event);
}

// Copies the model into the widgets. It can run at any moment while someone types, so it must
// leave the focused field alone and must not set off the edit handlers.
void ScoreSheetEditor::refresh()
{
    const double zoom = ZoomEnvironment::zoom(this);
    // A result that is gone from the store comes back as a default SwimResult, so the lines below
    // need no check for it.
    const SwimResult result = m_model.result();
    m_diverCard->setZoom(zoom);
    m_diverCard->setRecordTitle(m_model.diverName());
    m_diverCard->setRecordSubtitle(m_model.subtitle());
    {
        // Filling the controls is not a user edit: the blockers keep their signals quiet until
        // this block ends.
        const QSignalBlocker a(m_status), b(m_exhibition), c(m_judges);
        for (int i = 0; i < static_cast<int>(std::size(score_sheet_editor::kStatuses)); ++i) {
            if (score_sheet_editor::kStatuses[i] == result.status)
                m_status->setCurrentIndex(i);
        }
        m_exhibition->setChecked(result.isExhibition);
        // The choices are built anew because an unusual panel adds an entry of its own. The
        // selection is then found by judge count rather than by position.
        m_judges->clear();
        for (int n : m_model.judgeChoices())
            m_judges->addItem(QString::number(n) + QStringLiteral(" judges"), n);
        m_judges->setCurrentIndex(m_judges->findData(m_model.judges()));
    }
    // Writing to a field in use would replace half-typed text and disturb the cursor. The field
    // takes the stored value at the first refresh after the focus has left.
    if (!m_place->hasFocus())
        m_place->setValue(result.place);
    if (!m_points->hasFocus())
        m_points->setValue(result.points);
    // The order shown here is kept in the result's lane; setOrder() writes the same member.
    if (!m_order->hasFocus())
        m_order->setValue(result.lane);
    m_load->setEnabled(m_model.diverEntry().has_value());
    m_load->setToolTip(m_model.loadToolTip());
    m_table->setEnabled(m_model.canApplyTableDDs());
    m_table->setToolTip(m_model.tableDDsToolTip());
    m_remove->setEnabled(m_model.canRemoveLast());
    m_total->setText(m_model.totalText());
    m_total->setFont(kit::font(15, zoom, QFont::DemiBold));
    m_empty->setFont(kit::font(10, zoom));
    kit::setTextColor(m_empty, kit::secondaryText(palette()));
    // The order of these four calls matters. The rows must match the sheet before the grid names
    // their cells, gridFlow() reads m_grid, and the tint needs the rows that now exist.
    rebuildRows();
    m_grid = m_model.grid();
    installFlow();
    highlightCurrent();
}

// Builds one title per column at the widths makeRow() uses. With five judges that is four titles,
// J1 to J5, then three more: twelve in all.
void ScoreSheetEditor::rebuildHeaderRow()
{
    const double zoom = ZoomEnvironment::zoom(this);
    auto* layout = static_cast<QHBoxLayout*>(m_columnHeader->layout());
    // takeAt() hands over the layout item but not its widget, so both are deleted. The stretch at
    // the end has no widget, and deleting null does nothing.
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Deleted at once rather than later, so columnTitles() cannot find an old title still
        // parented to the header.
        delete item->widget();
        delete item;
    }
    // The side margins and the spacing equal those in makeRow(); if one side changes alone, the
    // titles drift away from their columns.
    layout->setContentsMargins(6, 0, 6, 0);
    layout->setSpacing(6);
    const auto add = [&](const QString& text, int width, Qt::Alignment alignment) {
        auto* title = score_sheet_editor::plainLabel(text, m_columnHeader);
        title->setObjectName(QStringLiteral("columnTitle"));
        title->setFont(kit::font(10, zoom));
        kit::setTextColor(title, kit::secondaryText(palette()));
        title->setFixedWidth(kit::zoomedPixels(width, zoom));
        title->setAlignment(alignment);
        layout->addWidget(title);
    };
    add(QStringLiteral("#"), score_sheet_editor::kNumberWidth, Qt::AlignRight);
    add(QStringLiteral("Code"), score_sheet_editor::kCodeWidth, Qt::AlignLeft);
    add(QStringLiteral("V"), score_sheet_editor::kVWidth, Qt::AlignHCenter);
    add(QStringLiteral("DD"), score_sheet_editor::kDDWidth, Qt::AlignLeft);
    for (int j = 0; j < m_model.judges(); ++j)
        add(QStringLiteral("J") + QString::number(j + 1), score_sheet_editor::kAwardWidth, Qt::AlignHCenter);
    add(QStringLiteral("Failed"), score_sheet_editor::kFailedWidth, Qt::AlignHCenter);
    add(QStringLiteral("Net"), score_sheet_editor::kNetWidth, Qt::AlignRight);
    add(QStringLiteral("Score"), score_sheet_editor::kPointsWidth, Qt::AlignRight);
    layout->addStretch(1);
}

QStringList ScoreSheetEditor::columnTitles() const
{
    QStringList out;
    // The object name set in rebuildHeaderRow() picks out the titles, so a label of another kind
    // added to the header would not be listed.
    for (const QLabel* label : m_columnHeader->findChildren<QLabel*>(QStringLiteral("columnTitle")))
        out << label->text();
    return out;
}

// Makes the cells of one position and leaves the values to updateRow(). The handlers keep the
// index, not the dive: after the second of three dives is removed, the second row shows the former
// third dive, edits from it go to index 1, and the last row is dropped.
ScoreRowView ScoreSheetEditor::makeRow(qint64 index)
{
    const double zoom = ZoomEnvironment::zoom(this);
    FlowContext* ctx = flowContext();
    const QUuid rowID = ScoreSheetModel::diveRowID(index);
    ScoreRowView v;
    v.row = new QWidget(m_rowsHost);
    // highlightCurrent() passes this same name for the tint's selector. If the two differ, the
    // style sheet matches nothing and the current row shows no fill.
    v.row->setObjectName(QStringLiteral("scoreRow"));
    v.row->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QHBoxLayout(v.row);
    layout->setContentsMargins(6, 1, 6, 1);
    layout->setSpacing(6);
    const auto fixed = [zoom](QWidget* w, int width) { w->setFixedWidth(kit::zoomedPixels(width, zoom)); };
    v.number = score_sheet_editor::plainLabel(QString::number(index + 1), v.row);
    v.number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    kit::setTextColor(v.number, kit::secondaryText(palette()));
    fixed(v.number, score_sheet_editor::kNumberWidth);
    v.code = makeCodeField(v.row, {rowID, ScoreSheetColumn::code}, zoom,
                           [this, index](const QString& text) { m_model.setCode(index, text); });
    fixed(v.code, score_sheet_editor::kCodeWidth);
    v.voluntary = new QCheckBox(v.row);
    v.voluntary->setFocusPolicy(Qt::NoFocus);
    fixed(v.voluntary, score_sheet_editor::kVWidth);
    v.dd = new SelectAllDoubleField(QString(), 1, v.row);
    v.dd->setFlow(FlowFieldFocus{ctx, {rowID, ScoreSheetColumn::dd}});
    fixed(v.dd, score_sheet_editor::kDDWidth);
    layout->addWidget(v.number);
    layout->addWidget(v.code);
    layout->addWidget(v.voluntary);
    layout->addWidget(v.dd);
    // The number of award fields is fixed here from the panel, which is why rebuildRows() starts
    // over when the panel changes. Judge j sits in column firstAward + j, as in
    // ScoreSheetModel::grid().
    for (int j = 0; j < m_model.judges(); ++j) {
        auto* award = new SelectAllDoubleField(QString(), std::nullopt, v.row);
        award->setAlignment(Qt::AlignRight);
        award->setFlow(FlowFieldFocus{ctx, {rowID, ScoreSheetColumn::firstAward + j}});
        fixed(award, score_sheet_editor::kAwardWidth);
        layout->addWidget(award);
        v.awards.push_back(award);
        connect(award, &SelectAllDoubleField::valueEdited, this,
                [this, index, j](double value) { m_model.setAward(index, j, value); });
    }
    v.failed = new QCheckBox(v.row);
    v.failed->setFocusPolicy(Qt::NoFocus);
    fixed(v.failed, score_sheet_editor::kFailedWidth);
    v.net = score_sheet_editor::plainLabel(QString(), v.row);
    v.net->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    kit::setTextColor(v.net, kit::secondaryText(palette()));
    fixed(v.net, score_sheet_editor::kNetWidth);
    v.points = score_sheet_editor::plainLabel(QString(), v.row);
    v.points->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fixed(v.points, score_sheet_editor::kPointsWidth);
    v.remove = new QToolButton(v.row);
    v.remove->setAutoRaise(true);
    v.remove->setFocusPolicy(Qt::NoFocus);
    v.remove->setIcon(kit::symbol(QStringLiteral("xmark.circle"), palette().color(QPalette::ButtonText)));
    v.remove->setToolTip(QStringLiteral("Remove this dive"));
    layout->addWidget(v.failed);
    layout->addWidget(v.net);
    layout->addWidget(v.points);
    layout->addWidget(v.remove);
    layout->addStretch(1);
    // Row IDs depend on the index alone, so a rebuilt row has the same cells as the one it
    // replaces. The ring must be given the new boxes, since the old ones are about to be deleted.
    ring()->setCellWidget({rowID, ScoreSheetColumn::voluntary}, v.voluntary);
    ring()->setCellWidget({rowID, ScoreSheetColumn::failed}, v.failed);

    // The handler uses clicked, which setChecked() does not send, so updateRow() can set the box
    // without causing a write.
    connect(v.voluntary, &QCheckBox::clicked, this, [this, index, ctx, rowID](bool on) {
        ctx->move({rowID, ScoreSheetColumn::voluntary}, FlowCellKind::toggle);
        m_model.setVoluntary(index, on);
        refresh();
    });
    connect(v.failed, &QCheckBox::clicked, this, [this, index, ctx, rowID](bool on) {
        ctx->move({rowID, ScoreSheetColumn::failed}, FlowCellKind::toggle);
        m_model.setFailed(index, on);
        refresh();
    });
    connect(v.dd, &SelectAllDoubleField::valueEdited, this, [this, index](double dd) { m_model.setDD(index, dd); });
    connect(v.remove, &QToolButton::clicked, this, [this, index] {
        m_model.removeDive(index);
        refresh();
    });
    return v;
}

// Brings one row in line with its dive. The labels, boxes and tool tip are set each time, while
// the fields wait until they lose the focus.
void ScoreSheetEditor::updateRow(ScoreRowView& v, const DiveScore& dive)
{
    // An unchanged text is not set again. Since the model trims codes, blanks typed around "401B"
    // vanish here once the field has lost the focus.
    if (!v.code->hasFocus() && v.code->text() != dive.code)
        v.code->setText(dive.code);
    v.code->setToolTip(ScoreSheetModel::diveName(dive.code));
    {
        const QSignalBlocker a(v.voluntary), b(v.failed);
        v.voluntary->setChecked(dive.isVoluntary);
        v.failed->setChecked(dive.isFailed);
    }
    if (!v.dd->hasFocus())
        v.dd->setValue(dive.dd);
    for (size_t j = 0; j < v.awards.size(); ++j) {
        // The stored awards may be fewer than the fields: a dive with five awards on a panel of
        // seven shows 0 for the last two. This only displays the zeros; setAward() pads the stored
        // list when one of them is typed. The rounding shows late too: 7.3 is stored as 7.5, and
        // the field changes to that after the focus leaves.
        if (!v.awards[j]->hasFocus())
            v.awards[j]->setValue(j < dive.awards.size() ? dive.awards[j] : 0.0);
    }
    v.net->setText(ScoreSheetModel::netText(dive));
    v.points->setText(ScoreSheetModel::pointsText(dive));
}

void ScoreSheetEditor::rebuildRows()
{
    const std::vector<DiveScore> sheet = m_model.sheet();
    const auto make = [this](qint64 index) { return makeRow(index); };
    // Going from 5 to 7 judges empties the list here, and the fitRows() call below makes the rows
    // again with seven award fields. With the same panel, existing rows are kept, and so is the
    // focus in them.
    if (m_rowsJudges != m_model.judges()) {
        // A new panel changes the cells of every row.
        fitRows(m_rows, 0, m_rowsLayout, make);
        m_rowsJudges = m_model.judges();
        rebuildHeaderRow();
    }
    fitRows(m_rows, sheet.size(), m_rowsLayout, make);
    // fitRows() has just made both lists equally long, so the index is valid in each.
    for (size_t i = 0; i < sheet.size(); ++i)
        updateRow(m_rows[i], sheet[i]);
    m_empty->setVisible(sheet.empty());
}

// Runs after m_grid is set in refresh(), because the flow takes the grid from there.
void ScoreSheetEditor::installFlow()
{
    FlowContext* ctx = flowContext();
    KeyboardFlow flow = gridFlow([this](const FlowFocus& cell, const FlowAction& action) { m_model.act(cell, action); });
    // Tab past either end goes round the sheet.
    flow.leave = [this, ctx](bool backward) {
        // The target is worked out when Tab leaves the grid, from the sheet as it is then. With no
        // target the cursor stays where it is.
        if (const std::optional<FlowFocus> target = m_model.wrapTarget(backward))
            ctx->move(*target, m_grid.cellKind(*target));
    };
    monitor()->setFlow(flow);
}

void ScoreSheetEditor::highlightCurrent()
{
    // The header row's ID belongs to no dive, so while the cursor is on status, place, points,
    // order or exhibition no dive row is tinted.
    tintCurrentRow(m_rows, QStringLiteral("scoreRow"), ScoreSheetModel::diveRowID);
}

// Edits reach the store as they are made in the editor, so "Done" has nothing to save and only
// closes the dialog.
ScoreSheetDialog::ScoreSheetDialog(StoreFace& store, const QUuid& resultID, double zoom, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("scoreSheetDialog"));
    setWindowModality(Qt::WindowModal);
    // Worked out once from the zoom given by the caller; the editor inside follows later zoom
    // changes on its own, but this minimum does not.
    setMinimumSize(kit::zoomedPixels(900, zoom), kit::zoomedPixels(620, zoom));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_editor = new ScoreSheetEditor(store, resultID, this);
    layout->addWidget(m_editor, 1);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(10, 10, 10, 10);
    buttons->addStretch(1);
    m_done = new QPushButton(QStringLiteral("Done"), this);
    m_done->setDefault(true);
    buttons->addWidget(m_done);
    layout->addLayout(buttons);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace qvl
