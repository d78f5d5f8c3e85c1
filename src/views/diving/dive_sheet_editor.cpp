/*
 * Shows one diver's sheet for an event as three cards: the sheet fields, the dive list and the
 * check of that list. The constructor builds the lasting widgets, and refresh() fills them from
 * m_model, adjusts the dive rows and renews the keyboard flow. Toggles, menus and the picker
 * change the model and then call refresh(), whereas typed fields only write to the model, and
 * refresh() leaves a field alone while it has the focus. Clicks on toggles and choices also move
 * the flow cursor, so mouse and keyboard share one current cell.
 */
#include "views/diving/dive_sheet_editor.h"

#include "analysis/diving/dive_list_validator.h"
#include "model/localization.h"
#include "store/store_face.h"
#include "ui/brand_palette.h"
#include "ui/flow_context.h"
#include "ui/flow_field_tracker.h"
#include "ui/flow_scope.h"
#include "ui/form_card.h"
#include "ui/keyboard_flow_monitor.h"
#include "ui/kit_style.h"
#include "ui/select_all_fields.h"
#include "ui/zoom_environment.h"
#include "views/common/flow_cursor_ring.h"
#include "views/diving/dive_table_picker.h"
#include "views/common/elided_label.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvl {

namespace dive_sheet_editor {
namespace {

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    return plainTextLabel(parent, text);
}

// Doubles "&" so that a name in a menu item shows as typed.
QString menuText(const QString& text)
{
    // Qt reads a single "&" in a menu text as the mark of a shortcut letter and hides it: "Dual &
    // Relay" has to be passed as "Dual && Relay".
    QString out = text;
    return out.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QColor toneColor(DiveTone tone, const QPalette& palette)
{
    switch (tone) {
    case DiveTone::secondary:
        return kit::secondaryText(palette);
    case DiveTone::amber:
        return brandWarning().resolved(palette);
    // Leaves the switch for the plain window text colour below.
    case DiveTone::primary:
        break;
    }
    return palette.color(QPalette::WindowText);
}

// Widths before zoom, in the order round, code, browse, position, voluntary, name, group, DD. The
// header and makeRow() both read them by index, which keeps titles and cells aligned; -1 marks the
// one column that stretches.
constexpr int kColumnWidths[] = {24, 84, 22, 112, 36, -1, 34, 40};

// The order of the rules in the picker. Each item stores its enum value, so reordering this list
// doesn't change what a choice means.
const DiveListFormat kFormats[] = {DiveListFormat::nfhs11, DiveListFormat::nfhs6, DiveListFormat::ncaa6,
                                   DiveListFormat::ncaa11, DiveListFormat::fina6, DiveListFormat::fina5,
                                   DiveListFormat::open};

} // namespace
} // namespace dive_sheet_editor

DiveSheetEditor::DiveSheetEditor(StoreFace& store, const QUuid& entryID, const QUuid& meetID,
                                 const QUuid& eventID, QWidget* parent)
    : DivingSheetFrame(parent), m_store(store), m_model(store, entryID, meetID, eventID)
{
    setObjectName(QStringLiteral("diveSheetEditor"));
    // Has to come before refresh(), which selects the model's format in the rules picker.
    m_model.suggestFormat();
    const double zoom = ZoomEnvironment::zoom(this);
    QWidget* content = this->content();
    QVBoxLayout* column = this->column();
    FlowContext* ctx = flowContext();

    // The diver and the sheet fields.
    m_diverCard = new FormCard(QString(), QString(), content);
    auto* fields = new QHBoxLayout;
    fields->setSpacing(10);
    m_heat = new SelectAllIntField(QString(), m_diverCard);
    m_heat->setFixedWidth(40);
    // Heat, lane, notes and the two check boxes share one row ID and differ by column, so the
    // keyboard flow sees them as a single row.
    m_heat->setFlow(FlowFieldFocus{ctx, {DiveSheetModel::sheetFieldsRowID(), DiveSheetColumn::heat}});
    m_lane = new SelectAllIntField(QString(), m_diverCard);
    m_lane->setFixedWidth(40);
    m_lane->setFlow(FlowFieldFocus{ctx, {DiveSheetModel::sheetFieldsRowID(), DiveSheetColumn::lane}});
    m_exhibition = new QCheckBox(QStringLiteral("Exhibition"), m_diverCard);
    m_alternate = new QCheckBox(QStringLiteral("Alternate"), m_diverCard);
    // A plain line edit has no setFlow() of its own, so a tracker attached to it carries its flow
    // cell.
    m_notes = new QLineEdit(m_diverCard);
    m_notes->setPlaceholderText(QStringLiteral("Notes"));
    (new FlowFieldTracker(m_notes))
        ->setFlow(FlowFieldFocus{ctx, {DiveSheetModel::sheetFieldsRowID(), DiveSheetColumn::notes}});
    fields->addWidget(dive_sheet_editor::plainLabel(QStringLiteral("Heat"), m_diverCard));
    fields->addWidget(m_heat);
    fields->addWidget(dive_sheet_editor::plainLabel(QStringLiteral("Lane / order"), m_diverCard));
    fields->addWidget(m_lane);
    fields->addWidget(m_exhibition);
    fields->addWidget(m_alternate);
    fields->addWidget(m_notes, 1);
    m_diverCard->contentLayout()->addLayout(fields);
    // The check boxes carry no flow focus themselves; the ring is told which widget stands for
    // each of their cells.
    ring()->setCellWidget({DiveSheetModel::sheetFieldsRowID(), DiveSheetColumn::exhibition}, m_exhibition);
    ring()->setCellWidget({DiveSheetModel::sheetFieldsRowID(), DiveSheetColumn::alternate}, m_alternate);
    column->addWidget(m_diverCard);

    // The dive list.
    auto* listCard = new FormCard(QStringLiteral("Dive list"),
                                  QStringLiteral("Type the code (number + position: A straight, B pike, C tuck, D "
                                                 "free) or browse the table. V marks a voluntary dive."),
                                  content);
    auto* controls = new QHBoxLayout;
    controls->addWidget(dive_sheet_editor::plainLabel(QStringLiteral("Rules"), listCard));
    m_rules = new QComboBox(listCard);
    m_rules->setMaximumWidth(320);
    // The picker gives up width before the sheet does: at its narrowest it
    // shows the start of the rules' name.
    m_rules->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_rules->setMinimumContentsLength(12);
    m_rules->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (DiveListFormat format : dive_sheet_editor::kFormats)
        m_rules->addItem(localized(diveListRules(format).name), static_cast<int>(format));
    controls->addWidget(m_rules, 3);
    controls->addStretch(1);
    m_copy = new QToolButton(listCard);
    m_copy->setText(QStringLiteral("Copy sheet from another meet"));
    m_copy->setIcon(kit::symbol(QStringLiteral("doc.on.doc"), palette().color(QPalette::ButtonText)));
    m_copy->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_copy->setPopupMode(QToolButton::InstantPopup);
    m_copy->setMaximumWidth(260);
    // The menu is created once and stays with the button; rebuildCopyMenu() only replaces its
    // entries.
    m_copy->setMenu(new QMenu(m_copy));
    controls->addWidget(m_copy);
    m_clear = new QPushButton(QStringLiteral("Clear"), listCard);
    m_clear->setIcon(kit::symbol(QStringLiteral("eraser"), palette().color(QPalette::ButtonText)));
    controls->addWidget(m_clear);
    listCard->contentLayout()->addLayout(controls);
    auto* line = new QFrame(listCard);
    line->setFrameShape(QFrame::HLine);
    listCard->contentLayout()->addWidget(line);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    // One title for each entry of kColumnWidths. The blank one stands over the browse button.
    const char* titles[] = {"Rd", "Code", "", "Position", "Vol", "Dive", "Grp", "DD"};
    for (int i = 0; i < 8; ++i) {
        auto* title = dive_sheet_editor::plainLabel(QString::fromLatin1(titles[i]), listCard);
        title->setFont(kit::font(10, zoom));
        kit::setTextColor(title, kit::secondaryText(palette()));
        // Only positive widths are fixed. The "Dive" title keeps its natural width and gets the
        // stretch, as the name cell does in makeRow().
        if (dive_sheet_editor::kColumnWidths[i] > 0)
            title->setFixedWidth(kit::zoomedPixels(dive_sheet_editor::kColumnWidths[i], zoom));
        // Round and DD go right, browse and group go to the centre, the rest left, to match the
        // cells below.
        title->setAlignment(i == 0 || i == 7 ? Qt::AlignRight : (i == 2 || i == 6 ? Qt::AlignHCenter : Qt::AlignLeft));
        header->addWidget(title, dive_sheet_editor::kColumnWidths[i] > 0 ? 0 : 1);
    }
    listCard->contentLayout()->addLayout(header);
    m_rowsHost = new QWidget(listCard);
    m_rowsLayout = new QVBoxLayout(m_rowsHost);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(2);
    listCard->contentLayout()->addWidget(m_rowsHost);

    // These two callbacks change the model without calling refresh() themselves, unlike the Clear
    // button.
    const DiveListFooter totals =
        addDiveListFooter(listCard, [this] { m_model.addDive(); }, [this] { m_model.removeLast(); });
    m_add = totals.add;
    m_remove = totals.remove;
    m_total = totals.total;
    m_total->setFont(kit::font(13, zoom, QFont::Bold));
    column->addWidget(listCard);

    // The list check.
    m_checkCard = new FormCard(QStringLiteral("List check"), QString(), content);
    m_voluntary = dive_sheet_editor::plainLabel(QString(), m_checkCard);
    m_voluntary->setFont(kit::font(10, zoom));
    m_checkCard->contentLayout()->addWidget(m_voluntary);
    // Holds the lines that rebuildCheck() deletes and creates anew, apart from the voluntary line,
    // which is kept and reused.
    m_problemsHost = new QWidget(m_checkCard);
    m_problemsLayout = new QVBoxLayout(m_problemsHost);
    m_problemsLayout->setContentsMargins(0, 0, 0, 0);
    m_checkCard->contentLayout()->addWidget(m_problemsHost);
    column->addWidget(m_checkCard);
    column->addStretch(1);

    connect(m_heat, &SelectAllIntField::valueEdited, this, [this](qint64 v) { m_model.setHeat(v); });
    connect(m_lane, &SelectAllIntField::valueEdited, this, [this](qint64 v) { m_model.setLane(v); });
    // clicked comes from the user and not from setChecked(), so refresh() can set the box without
    // writing the value back to the model.
    connect(m_exhibition, &QCheckBox::clicked, this, [this, ctx](bool on) {
        const FlowFocus cell{DiveSheetModel::sheetFieldsRowID(), DiveSheetColumn::exhibition};
        // Brings the flow cursor to the clicked box, so that the keyboard carries on from there.
        ctx->move(cell, FlowCellKind::toggle);
        m_model.setExhibition(on);
        refresh();
    });
    connect(m_alternate, &QCheckBox::clicked, this, [this, ctx](bool on) {
        const FlowFocus cell{DiveSheetModel::sheetFieldsRowID(), DiveSheetColumn::alternate};
        ctx->move(cell, FlowCellKind::toggle);
        m_model.setAlternate(on);
        refresh();
    });
    // textEdited is sent for typing but not for setText(), so filling the field in refresh()
    // doesn't count as an edit.
    connect(m_notes, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setNotes(text); });
    // activated is sent for a user's choice only. The format is read from the item's data, not
    // from its position in the list.
    connect(m_rules, &QComboBox::activated, this, [this](int i) {
        m_model.setFormat(static_cast<DiveListFormat>(m_rules->itemData(i).toInt()));
        rebuildCheck();
    });
    connect(m_clear, &QPushButton::clicked, this, [this] {
        m_model.clear();
        refresh();
    });
    connect(ctx, &FlowContext::currentChanged, this, &DiveSheetEditor::highlightCurrent);
    refreshOnDatabaseChanges(store);
    // Comes last because it touches the widgets of all three cards and takes the first m_grid,
    // which start() needs.
    refresh();
}

DiveSheetEditor::~DiveSheetEditor()
{
    // Hides an open picker while the editor's members still exist, rather than leaving it to the
    // deletion of child widgets.
    closePicker();
}

// Null once closePicker() has run, so callers have to test it.
DiveTablePicker* DiveSheetEditor::picker() const { return m_picker; }

bool DiveSheetEditor::event(QEvent* event)
{
    // The event is still passed to the base class below, since the frame may need it too.
    if (event->type() == ZoomEnvironment::changeEventType())
        refresh();
    return DivingSheetFrame::event(event);
}

// Uses the grid stored by the latest refresh(), so a change to the rows has to be followed by one
// before the start place is worked out.
void DiveSheetEditor::start(const FlowStart& start) { flowContext()->start(start.place, m_grid); }

void DiveSheetEditor::refresh()
{
    const double zoom = ZoomEnvironment::zoom(this);
    m_diverCard->setZoom(zoom);
    m_diverCard->setRecordTitle(m_model.diverName());
    m_diverCard->setRecordSubtitle(m_model.subtitle());
    const MeetEntry entry = m_model.entry();
    // A field in use is skipped, so a refresh caused by another edit can't overwrite a number that
    // is half typed.
    if (!m_heat->hasFocus())
        m_heat->setValue(entry.heat);
    if (!m_lane->hasFocus())
        m_lane->setValue(entry.lane);
    // The text is compared too, because setText() moves the cursor and clears the undo history
    // even when nothing changes.
    if (!m_notes->hasFocus() && m_notes->text() != entry.notes)
        m_notes->setText(entry.notes);
    {
        // Setting these from the model would send toggled and currentIndexChanged; the blockers
        // keep that quiet for any listener.
        const QSignalBlocker a(m_exhibition), b(m_alternate), c(m_rules);
        m_exhibition->setChecked(entry.isExhibition);
        m_alternate->setChecked(entry.isAlternate);
        // findData() gives -1 for a format that isn't in the list, which leaves the picker without
        // a selection.
        m_rules->setCurrentIndex(m_rules->findData(static_cast<int>(m_model.format())));
    }
    m_clear->setEnabled(m_model.canClear());
    m_remove->setEnabled(m_model.canRemoveLast());
    m_total->setText(m_model.totalDDText());
    m_total->setFont(kit::font(13, zoom, QFont::Bold));
    rebuildCopyMenu();
    // Rows come before the steps below: makeRow() registers their cells with the ring, and
    // highlightCurrent() tints the widgets found in m_rows.
    rebuildRows();
    rebuildCheck();
    // Taken again at each refresh, since adding, removing or copying dives changes the rows the
    // keyboard can reach. It has to precede installFlow(), so that the flow and the grid describe
    // the same sheet.
    m_grid = m_model.grid();
    installFlow();
    highlightCurrent();
}

void DiveSheetEditor::rebuildCopyMenu()
{
    QMenu* menu = m_copy->menu();
    // Also deletes the actions the menu owns, together with the sources captured in their
    // handlers.
    menu->clear();
    const std::vector<DiveCopySource> sources = m_model.copySources();
    m_copy->setEnabled(!sources.empty());
    if (sources.empty()) {
        // The button is disabled in this case as well; the entry keeps the menu from being empty.
        menu->addAction(QStringLiteral("No other dive sheets for this diver"))->setEnabled(false);
        return;
    }
    for (const DiveCopySource& source : sources) {
        // The source is captured by value, because the vector it comes from is gone when the menu
        // is used.
        menu->addAction(dive_sheet_editor::menuText(source.label), this, [this, source] {
            m_model.copyFrom(source);
            refresh();
        });
    }
}

// Builds the fixed parts of a row, and updateRow() fills them. The handlers capture the index, so
// a row stands for a place in the list and not for a certain dive: once the list changes, row 2
// edits whatever dive is third.
DiveRowView DiveSheetEditor::makeRow(qint64 index)
{
    const double zoom = ZoomEnvironment::zoom(this);
    FlowContext* ctx = flowContext();
    const QUuid rowID = DiveSheetModel::diveRowID(index);
    DiveRowView v;
    v.row = new QWidget(m_rowsHost);
    // Allows a style sheet background on a plain widget. The object name set next is the one
    // highlightCurrent() passes on for tinting.
    v.row->setAttribute(Qt::WA_StyledBackground);
    v.row->setObjectName(QStringLiteral("diveRow"));
    auto* layout = new QHBoxLayout(v.row);
    layout->setContentsMargins(6, 1, 6, 1);
    layout->setSpacing(8);
    // Indexes start at 0 and rounds at 1, so index 0 is shown as round 1.
    v.round = dive_sheet_editor::plainLabel(QString::number(index + 1), v.row);
    kit::setTextColor(v.round, kit::secondaryText(palette()));
    v.round->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Typing goes to the model without a call to refresh() here.
    v.code = makeCodeField(v.row, {rowID, DiveSheetColumn::code}, zoom,
                           [this, index](const QString& text) { m_model.typeCode(index, text); });
    v.browse = new QToolButton(v.row);
    v.browse->setAutoRaise(true);
    v.browse->setIcon(kit::symbol(QStringLiteral("list.bullet.rectangle"), palette().color(QPalette::ButtonText)));
    v.browse->setToolTip(QStringLiteral("Browse the dive table"));
    // The browse button, position and voluntary box don't take the keyboard focus when clicked;
    // their place in the keyboard order comes from the flow alone.
    v.browse->setFocusPolicy(Qt::NoFocus);
    v.position = new QComboBox(v.row);
    v.position->addItems(DiveSheetModel::positionLabels());
    v.position->setFocusPolicy(Qt::NoFocus);
    v.voluntary = new QCheckBox(QStringLiteral("V"), v.row);
    v.voluntary->setToolTip(QStringLiteral("Voluntary dive"));
    v.voluntary->setFocusPolicy(Qt::NoFocus);
    // The name gives up width first, so the group and DD columns always show.
    v.name = new ElidedLabel(v.row);
    v.group = dive_sheet_editor::plainLabel(QString(), v.row);
    v.group->setAlignment(Qt::AlignCenter);
    kit::setTextColor(v.group, kit::secondaryText(palette()));
    v.dd = dive_sheet_editor::plainLabel(QString(), v.row);
    v.dd->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Must keep the order of kColumnWidths, which is read with the same index: cell 5, the name,
    // meets the -1 and gets the stretch.
    QWidget* cells[] = {v.round, v.code, v.browse, v.position, v.voluntary, v.name, v.group, v.dd};
    for (int i = 0; i < 8; ++i) {
        if (dive_sheet_editor::kColumnWidths[i] > 0)
            cells[i]->setFixedWidth(kit::zoomedPixels(dive_sheet_editor::kColumnWidths[i], zoom));
        layout->addWidget(cells[i], dive_sheet_editor::kColumnWidths[i] > 0 ? 0 : 1);
    }
    // The code field was given its cell when it was made; these two are reached through the ring.
    ring()->setCellWidget({rowID, DiveSheetColumn::position}, v.position);
    ring()->setCellWidget({rowID, DiveSheetColumn::voluntary}, v.voluntary);

    connect(v.browse, &QToolButton::clicked, this, [this, index] { openPicker(index); });
    connect(v.position, &QComboBox::activated, this, [this, index, ctx, rowID](int option) {
        ctx->move({rowID, DiveSheetColumn::position}, FlowCellKind::choice);
        // The labels shown and the letters stored are parallel lists, joined by the option's
        // index. value() gives an empty entry instead of failing when the index is out of range.
        m_model.setPosition(index, DiveSheetModel::positionLetters().value(option));
        refresh();
    });
    connect(v.voluntary, &QCheckBox::clicked, this, [this, index, ctx, rowID](bool on) {
        ctx->move({rowID, DiveSheetColumn::voluntary}, FlowCellKind::toggle);
        m_model.setVoluntary(index, on);
        refresh();
    });
    return v;
}

void DiveSheetEditor::updateRow(DiveRowView& v, const DiveRowDisplay& d)
{
    // A field being typed into keeps its text and cursor; it shows the stored
    // text again once the focus leaves.
    if (!v.code->hasFocus() && v.code->text() != d.code)
        v.code->setText(d.code);
    {
        const QSignalBlocker a(v.position), b(v.voluntary);
        // A position that isn't among the letters gives -1, which is raised to 0 so that the first
        // label shows. The blockers above keep this from looking like a choice.
        const qsizetype option = DiveSheetModel::positionLetters().indexOf(d.position);
        v.position->setCurrentIndex(static_cast<int>(std::max<qsizetype>(0, option)));
        v.position->setEnabled(d.positionEnabled);
        v.voluntary->setChecked(d.voluntary);
        v.voluntary->setEnabled(d.voluntaryEnabled);
    }
    v.name->setFullText(d.name);
    kit::setTextColor(v.name, dive_sheet_editor::toneColor(d.nameTone, palette()));
    v.group->setText(d.group);
    v.dd->setText(d.dd);
    v.dd->setToolTip(d.ddToolTip);
    kit::setTextColor(v.dd, dive_sheet_editor::toneColor(d.ddTone, palette()));
}

void DiveSheetEditor::rebuildRows()
{
    const std::vector<DiveRowDisplay> rows = m_model.rows();
    // Making rows is kept apart from filling them, so a row that stays can hold its focus and
    // cursor. Afterwards m_rows needs a view for each entry of `rows`, as the loop indexes both
    // together.
    fitRows(m_rows, rows.size(), m_rowsLayout, [this](qint64 index) { return makeRow(index); });
    for (size_t i = 0; i < rows.size(); ++i)
        updateRow(m_rows[i], rows[i]);
}

void DiveSheetEditor::rebuildCheck()
{
    const double zoom = ZoomEnvironment::zoom(this);
    m_checkCard->setRecordSubtitle(localized(diveListRules(m_model.format()).note));
    const std::optional<QString> voluntary = m_model.voluntaryLine();
    // Without a voluntary line the label is hidden and emptied, so it takes no room in the card.
    m_voluntary->setVisible(voluntary.has_value());
    m_voluntary->setText(voluntary.value_or(QString()));
    // takeAt() hands over only the layout item, so the widget has to be deleted as well. Deleting
    // at once, not later, means checkLines() can't find old lines next to new ones.
    while (QLayoutItem* item = m_problemsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QStringList problems = m_model.problems();
    const auto addLine = [&](const QString& text, const QString& symbol, const QColor& color) {
        auto* line = new QWidget(m_problemsHost);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* icon = new QLabel(line);
        icon->setPixmap(kit::symbol(symbol, color).pixmap(kit::zoomedPixels(14, zoom)));
        auto* label = dive_sheet_editor::plainLabel(text, line);
        // The name checkLines() searches for. The icon is a label too, and without this name it is
        // left out.
        label->setObjectName(QStringLiteral("checkLine"));
        label->setWordWrap(true);
        label->setFont(kit::font(12, zoom));
        kit::setTextColor(label, color);
        layout->addWidget(icon);
        layout->addWidget(label, 1);
        m_problemsLayout->addWidget(line);
    };
    // The card always has at least one line: this one for a clean list, otherwise one warning per
    // problem.
    if (problems.isEmpty())
        addLine(QStringLiteral("The list checks out."), QStringLiteral("checkmark.circle.fill"),
                brandGreen().resolved(palette()));
    for (const QString& problem : problems)
        addLine(problem, QStringLiteral("exclamationmark.triangle.fill"), brandWarning().resolved(palette()));
}

QStringList DiveSheetEditor::checkLines() const
{
    QStringList out;
    // The labels sit inside line widgets, which findChildren() reaches because it searches nested
    // children as well.
    for (const QLabel* label : m_problemsHost->findChildren<QLabel*>(QStringLiteral("checkLine")))
        out << label->text();
    return out;
}

void DiveSheetEditor::installFlow()
{
    FlowContext* ctx = flowContext();
    // Keyboard actions on a cell go straight to the model, past the mouse handlers of the widgets.
    KeyboardFlow flow = gridFlow([this](const FlowFocus& cell, const FlowAction& action) { m_model.act(cell, action); });
    // Tab past either end and Esc hand the keyboard back to the pane.
    flow.leave = [this, ctx](bool backwards) {
        // The cursor is given up before the callback runs, so the sheet no longer holds it when
        // the pane takes over. `backwards` tells the pane from which end the user left.
        ctx->release();
        if (m_onLeave)
            m_onLeave(backwards);
    };
    flow.escape = [this, ctx] {
        // The same order as in leave, but Esc has no direction to pass on.
        ctx->release();
        if (m_onEscape)
            m_onEscape();
    };
    monitor()->setFlow(flow);
}

void DiveSheetEditor::highlightCurrent()
{
    // diveRowID turns a row's index into its flow ID, so the current cell can be matched to a row
    // widget.
    tintCurrentRow(m_rows, QStringLiteral("diveRow"), DiveSheetModel::diveRowID);
}

void DiveSheetEditor::openPicker(qint64 index)
{
    // Keeps to one picker at a time: opening it for another row replaces the earlier one.
    closePicker();
    auto* picker = new DiveTablePicker(m_model.ddColumn(), ZoomEnvironment::zoom(this), this);
    m_picker = picker;
    // The index is fixed when the picker opens, so the code goes to that row even if the flow
    // cursor has moved since.
    connect(picker, &DiveTablePicker::picked, this, [this, index](const QString& code) {
        m_model.pickDive(index, code);
        closePicker();
        refresh();
    });
    connect(picker, &DiveTablePicker::cancelled, this, &DiveSheetEditor::closePicker);
    picker->open();
}

void DiveSheetEditor::closePicker()
{
    if (m_picker) {
        DiveTablePicker* picker = m_picker;
        // Cleared before hide(), so that a signal sent while hiding finds no picker and can't
        // close it twice. This often runs inside one of the picker's own signals, so it is deleted
        // later and not at once.
        m_picker = nullptr;
        picker->hide();
        picker->deleteLater();
    }
}

} // namespace qvl
