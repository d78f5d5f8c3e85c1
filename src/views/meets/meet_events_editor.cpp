/*
 * Builds the Events tab as a set of Qt widgets and keeps them in step with two models: one for the
 * page's state and actions, one for the table's rows and columns. Clicks, menu choices and table
 * selections call the page model; its change signal runs refresh at once, while a store change
 * queues a refresh for the next event loop turn. A reset of the table model drops the cell
 * widgets, so the widths, cells and heights are set up again after it. Selection passes both ways
 * between the page model and the view, with a flag that stops the echo. Reading a file is split in
 * two: the click starts it, and a later signal opens the sheet.
 */
#include "views/meets/meet_events_editor.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "ui/kit_style.h"
#include "ui/list_commands.h"
#include "views/meets/event_cells.h"
#include "views/meets/event_choices.h"
#include "views/meets/event_templates_menu.h"
#include "views/meets/events_file_reading_row.h"
#include "views/meets/meet_editor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvl {

namespace meet_events_editor {
namespace {

int px(double points, double zoom)
{
    return kit::zoomedPixels(points, zoom);
}

// A plain horizontal line frame is drawn in the palette's WindowText colour, so the separator
// colour is put in that role.
QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, kit::separator(palette));
    line->setPalette(palette);
    return line;
}

// A row of segments that asks for its design width and gives it up, down to
// its segments' words, when the editor beside the meets list is narrow:
// a fixed width made the whole page wider than the window at 1280.
class SegmentRow : public QWidget {
public:
    SegmentRow(int width, QWidget* parent) : QWidget(parent), m_width(width) {}
    // The hint is the larger of the design width and what the layout needs: with a design width of
    // 260, words needing 300 give 300, and words needing 180 give 260. The minimum size is left to
    // the layout, so the row can still shrink to 180.
    QSize sizeHint() const override { return {std::max(m_width, minimumSizeHint().width()), QWidget::sizeHint().height()}; }

private:
    int m_width;
};

// Two checkable buttons side by side, one of them on: a segmented control.
QWidget* segmented(QWidget* parent, const QStringList& titles, std::vector<QPushButton*>& buttons, double width,
                   double zoom)
{
    auto* box = new SegmentRow(px(width, zoom), parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* group = new QButtonGroup(box);
    // In an exclusive group a click on the segment that is already on leaves it on, so a click
    // can't leave the control with no choice.
    group->setExclusive(true);
    for (const QString& title : titles) {
        // "&" is shown as itself, not as a keyboard mnemonic.
        auto* button = new QPushButton(QString(localized(title)).replace(QLatin1Char('&'), QStringLiteral("&&")), box);
        button->setCheckable(true);
        button->setFont(kit::font(kit::smallControlSize, zoom));
        group->addButton(button);
        row->addWidget(button, 1);
        // The buttons are appended in the order of the titles; callers pick them out by position,
        // so both orders must stay the same.
        buttons.push_back(button);
    }
    // Preferred lets the row go below its hint when space is short; a Fixed width policy would
    // hold it at the hint.
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return box;
}

// The chosen segment in the accent colour, the others as plain buttons.
void showSegment(QPushButton* button, bool chosen)
{
    // The exclusive group ignores unchecking its checked button, so going from the first segment
    // to the second takes effect in the second call, which checks one and thereby unchecks the
    // other. setChecked doesn't emit clicked, so showing a state doesn't set it in the model
    // again.
    button->setChecked(chosen);
    // Starts from the parent's palette rather than the button's own, which may still hold the
    // accent colours from when it was chosen; this also picks up a changed theme.
    QPalette palette = button->parentWidget()->palette();
    if (chosen) {
        palette.setColor(QPalette::Button, kit::accent(palette));
        palette.setColor(QPalette::ButtonText, Qt::white);
    }
    button->setPalette(palette);
}

QLabel* caption(QWidget* parent, double zoom)
{
    auto* label = new QLabel(parent);
    label->setFont(kit::font(kit::captionSize, zoom));
    kit::setTextColor(label, kit::secondaryText(label->palette()));
    return label;
}

} // namespace
} // namespace meet_events_editor

// Builds the widgets from top to bottom, then connects the change signals, gives the table its
// face and fills everything with a first refresh. The widgets are children of this editor, while
// the two models are held by unique pointers, which is why the destructor has to order their end
// by hand.
MeetEventsEditor::MeetEventsEditor(StoreFace& store, UserDefaults& defaults, const QUuid& meetID, double zoom,
                                   QWidget* parent)
    : QWidget(parent), m_model(std::make_unique<MeetEventsEditorModel>(store, defaults, meetID)),
      m_table(std::make_unique<EventsTableModel>(store, meetID)), m_zoom(zoom)
{
    setObjectName(QStringLiteral("meetEventsEditor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const int margin = meet_events_editor::px(8, zoom);
    const QColor ink = palette().color(QPalette::ButtonText);

    // ----- header: kind, count, template, face -----
    auto* header = new QHBoxLayout;
    header->setContentsMargins(margin, margin, margin, 0);
    header->setSpacing(meet_events_editor::px(8, zoom));
    std::vector<QPushButton*> kinds;
    QStringList kindTitles;
    for (const auto& choice : eventKindChoices())
        kindTitles.append(choice.label);
    header->addWidget(meet_events_editor::segmented(this, kindTitles, kinds, 260, zoom), 0, Qt::AlignVCenter);
    // The positions follow eventKindChoices, so its first choice must be the entry kind and its
    // second the result kind, to match the click handlers below.
    m_entryKind = kinds[0];
    m_resultKind = kinds[1];
    m_entryKind->setObjectName(QStringLiteral("entryKindButton"));
    m_resultKind->setObjectName(QStringLiteral("resultKindButton"));
    m_count = meet_events_editor::caption(this, zoom);
    m_count->setObjectName(QStringLiteral("eventsCount"));
    header->addWidget(m_count);
    m_template = meet_events_editor::caption(this, zoom);
    m_template->setObjectName(QStringLiteral("eventsTemplate"));
    header->addWidget(m_template);
    header->addStretch(1);
    std::vector<QPushButton*> faces;
    QWidget* facePicker = meet_events_editor::segmented(
        this, {MeetEventsEditorModel::Texts::eventsFace(), MeetEventsEditorModel::Texts::timesAndFeesFace()}, faces,
        220, zoom);
    facePicker->setToolTip(localized(MeetEventsEditorModel::Texts::faceHelp()));
    facePicker->setAccessibleName(localized(MeetEventsEditorModel::Texts::faceTitle()));
    m_eventsFace = faces[0];
    m_timesFace = faces[1];
    m_eventsFace->setObjectName(QStringLiteral("eventsFaceButton"));
    m_timesFace->setObjectName(QStringLiteral("timesFaceButton"));
    header->addWidget(facePicker);
    column->addLayout(header);
    connect(m_entryKind, &QPushButton::clicked, this, [this] { m_model->setKind(EventKind::entry); });
    connect(m_resultKind, &QPushButton::clicked, this, [this] { m_model->setKind(EventKind::result); });
    connect(m_eventsFace, &QPushButton::clicked, this, [this] { m_model->setShowsTimesAndFees(false); });
    connect(m_timesFace, &QPushButton::clicked, this, [this] { m_model->setShowsTimesAndFees(true); });

    // ----- toolbar -----
    using Texts = MeetEventsEditorModel::Texts;
    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(margin, margin, margin, margin);
    toolbar->setSpacing(meet_events_editor::px(6, zoom));
    m_add = new QPushButton(kit::symbol(QStringLiteral("plus"), ink), localized(Texts::add()), this);
    m_add->setObjectName(QStringLiteral("addEventButton"));
    toolbar->addWidget(m_add);
    connect(m_add, &QPushButton::clicked, this, [this] { m_model->addEvent(); });
    // Without this offer the button and its reading row stay null, and so do the accessors that
    // return them.
    if (m_model->offersEventsFromFile()) {
        m_fromFile = new QPushButton(kit::symbol(QStringLiteral("square.and.arrow.down"), ink),
                                     localized(Texts::fromFile()), this);
        m_fromFile->setObjectName(QStringLiteral("eventsFromFileButton"));
        m_fromFile->setToolTip(localized(Texts::fromFileHelp()));
        m_fromFileReading = new EventsFileReadingRow(m_model->eventsFileReading(), m_fromFile, this);
        toolbar->addWidget(m_fromFile);
        toolbar->addWidget(m_fromFileReading);
        connect(m_fromFile, &QPushButton::clicked, this, &MeetEventsEditor::runEventsFromFile);
        connect(m_model.get(), &MeetEventsEditorModel::eventsRequestReady, this,
                &MeetEventsEditor::presentEventsSheet);
    }
    // An empty layout that takes no room until a widget is added. It sits before the stretch, so
    // whatever is added lands on the left, beside the other buttons there.
    m_toolbarSlot = new QHBoxLayout;
    m_toolbarSlot->setContentsMargins(0, 0, 0, 0);
    m_toolbarSlot->setSpacing(meet_events_editor::px(6, zoom));
    toolbar->addLayout(m_toolbarSlot);
    toolbar->addStretch(1);
    m_duplicate = new QPushButton(kit::symbol(QStringLiteral("plus.square.on.square"), ink),
                                  localized(Texts::duplicate()), this);
    m_duplicate->setObjectName(QStringLiteral("duplicateEventsButton"));
    m_duplicate->setToolTip(localized(Texts::duplicateHelp()));
    toolbar->addWidget(m_duplicate);
    connect(m_duplicate, &QPushButton::clicked, this, [this] { m_model->duplicateEvents(m_model->selection()); });
    m_delete = new QPushButton(kit::symbol(QStringLiteral("trash"), QColor(0xd7, 0x3a, 0x3a)),
                               localized(Texts::remove()), this);
    m_delete->setObjectName(QStringLiteral("deleteEventsButton"));
    toolbar->addWidget(m_delete);
    connect(m_delete, &QPushButton::clicked, this, [this] { m_model->deleteEvents(m_model->selection()); });
    column->addLayout(toolbar);
    column->addWidget(meet_events_editor::divider(this));

    // ----- the table -----
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("eventsTable"));
    m_view->setFont(kit::font(kit::smallControlSize, zoom));
    // The model must be set before the connections below: setModel gives the view its selection
    // model and connects the view's own reset handling, which has to run before this editor's
    // handler for modelReset.
    m_view->setModel(m_table.get());
    // The delegate keeps a reference to the table model and is a child of the view, so it is
    // destroyed together with the view.
    m_delegate = new EventsCellDelegate(*m_table, zoom, m_view);
    m_view->setItemDelegate(m_delegate);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // No click or key opens an editor; the cells with controls are opened as persistent editors in
    // openCellEditors, which doesn't depend on the triggers.
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSortingEnabled(false);
    // The keys move between the cells' fields as in a form.
    m_view->setTabKeyNavigation(false);
    m_view->setShowGrid(false);
    m_view->setAlternatingRowColors(true);
    m_view->setWordWrap(false);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->verticalHeader()->hide();
    // Fixed stops the user from dragging row heights, while resizeSection, as used in
    // applyRowHeights, still works.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(m_delegate->oneLineRowHeight());
    m_view->horizontalHeader()->setSectionsClickable(false);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_view->horizontalHeader()->setStretchLastSection(false);
    m_view->horizontalHeader()->setMinimumSectionSize(meet_events_editor::px(20, zoom));
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    column->addWidget(m_view, 1);
    m_view->viewport()->installEventFilter(this);
    connect(m_view, &QTableView::customContextMenuRequested, this, &MeetEventsEditor::showRowMenu);
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MeetEventsEditor::takeTableSelection);
    // The view has already dropped its cell widgets when this runs, so they are opened anew. Its
    // selection is cleared without a selectionChanged signal, so the page model's selection isn't
    // overwritten and showSelection can put it back.
    connect(m_table.get(), &QAbstractItemModel::modelReset, this, [this] {
        applyColumnWidths();
        openCellEditors();
        applyRowHeights();
    });
    // Holds a dragged column at its own least width. The inner resizeSection emits this signal
    // again, now with the size equal to the least, so the second call does nothing. Columns
    // without a least width pass through.
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        const auto& columns = m_table->columns();
        if (section < 0 || size_t(section) >= columns.size() || !columns[size_t(section)].minWidth)
            return;
        const int least = meet_events_editor::px(*columns[size_t(section)].minWidth, m_zoom);
        if (size < least)
            m_view->horizontalHeader()->resizeSection(section, least);
    });
    connect(m_delegate, &EventsCellDelegate::cellPressed, this, &MeetEventsEditor::cellPressed);
    ListKeyCommands::install(m_view, [this] { m_model->deleteEvents(m_model->selection()); });

    column->addWidget(meet_events_editor::divider(this));
    auto* noteRow = new QHBoxLayout;
    noteRow->setContentsMargins(margin, margin, margin, margin);
    m_note = meet_events_editor::caption(this, zoom);
    m_note->setObjectName(QStringLiteral("eventsKindNote"));
    m_note->setWordWrap(true);
    noteRow->addWidget(m_note, 1);
    column->addLayout(noteRow);

    // Later, not during the edit: a commit inside a cell may reorder the rows,
    // which replaces the cell it came from.
    const auto queueRefresh = [this] {
        // Several store changes before the event loop turns end in one refresh. The flag is
        // cleared before refresh runs, so a change made during it can queue another.
        if (m_refreshQueued)
            return;
        m_refreshQueued = true;
        // Having this editor as the context object drops the pending call if the editor is
        // destroyed first.
        QTimer::singleShot(0, this, [this] {
            m_refreshQueued = false;
            refresh();
        });
    };
    connect(&store, &StoreFace::databaseChanged, this, queueRefresh);
    connect(m_model.get(), &MeetEventsEditorModel::changed, this, &MeetEventsEditor::refresh);
    // The face comes before the widths, because applyColumnWidths reads the table model's present
    // columns.
    m_table->setFace(m_model->showsTimesAndFees() ? EventsTableModel::Face::timesAndFees
                                                  : EventsTableModel::Face::events);
    applyColumnWidths();
    refresh();
}

MeetEventsEditor::~MeetEventsEditor()
{
    // The view and its cells go before the models they read.
    m_view->viewport()->removeEventFilter(this);
    // Left to the QWidget base class, the view would be deleted after the members, so its cells
    // and delegate would outlive the two models.
    delete m_view;
    // refresh and eventFilter test this pointer and leave the view alone once it is null.
    m_view = nullptr;
}

void MeetEventsEditor::changeEvent(QEvent* event)
{
    // The refresh below sets palettes on the segment buttons only; that sends no palette change to
    // this editor, so it doesn't call itself.
    QWidget::changeEvent(event);
    // The chosen segments take their colours from the palette.
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

QPushButton* MeetEventsEditor::kindButton(EventKind kind) const
{
    return kind == EventKind::entry ? m_entryKind : m_resultKind;
}

QPushButton* MeetEventsEditor::faceButton(bool timesAndFees) const
{
    return timesAndFees ? m_timesFace : m_eventsFace;
}

// Finds the persistent editor at this place; null where the column has no controls and so no
// editor was opened.
EventCell* MeetEventsEditor::cell(int row, int column) const
{
    return qobject_cast<EventCell*>(m_view->indexWidget(m_table->index(row, column)));
}

// Brings every part in line with the page model. The order matters: the focused field is noted
// before the rows change, the face is set before the rows, and heights, selection and focus follow
// once the rows are in place.
void MeetEventsEditor::refresh()
{
    if (!m_view)
        return;
    const EventKind kind = m_model->kind();
    meet_events_editor::showSegment(m_entryKind, kind == EventKind::entry);
    meet_events_editor::showSegment(m_resultKind, kind == EventKind::result);
    const bool timesAndFees = m_model->showsTimesAndFees();
    meet_events_editor::showSegment(m_eventsFace, !timesAndFees);
    meet_events_editor::showSegment(m_timesFace, timesAndFees);
    m_count->setText(m_model->countText());
    const std::optional<QString> templateLine = m_model->templateLine();
    m_template->setVisible(templateLine.has_value());
    m_template->setText(templateLine.value_or(QString()));
    m_template->setToolTip(templateLine.value_or(QString()));
    m_note->setText(m_model->kindNote());
    const bool any = m_model->canActOnSelection();
    m_duplicate->setEnabled(any);
    m_delete->setEnabled(any);

    // A new row order replaces every cell; the field the user is in comes
    // back in the event's new row, so Tab after a number edit goes on there.
    struct FocusedField {
        QUuid id;
        int column;
        QString name;
    };
    std::optional<FocusedField> focused;
    // Walks up from the focused widget to the cell around it. The event's ID and the column are
    // kept rather than the row, since the row is what may change; comparing with the cell at that
    // place makes sure it belongs to this table.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (auto* cell = qobject_cast<EventCell*>(w)) {
            const std::optional<int> row = m_table->rowOf(cell->eventID());
            const QModelIndex index = row ? m_table->index(*row, 0) : QModelIndex();
            for (int column = 0; index.isValid() && column < m_table->columnCount(); ++column) {
                if (m_view->indexWidget(m_table->index(*row, column)) == cell)
                    focused = FocusedField{cell->eventID(), column, QApplication::focusWidget()->objectName()};
            }
            break;
        }
    }
    const auto face = timesAndFees ? EventsTableModel::Face::timesAndFees : EventsTableModel::Face::events;
    const bool sameFace = face == m_table->face();
    // Kept to tell afterwards whether the rows changed; with the same rows the cells stay, and the
    // focus needs no help.
    const std::vector<QUuid> before = m_table->rowIDs();
    m_table->setFace(face);
    m_table->setRows(m_model->rowIDs());
    // An event turned to diving, or back, without a new row order.
    applyRowHeights();
    showSelection();
    // The column number means the same field only while the face is unchanged, and a field without
    // an object name can't be found again. For example, an event that moves from row 2 to row 5
    // gets the focus in row 5, same column, same field name.
    if (focused && sameFace && before != m_table->rowIDs() && !focused->name.isEmpty()) {
        // No row is found when the event has left the table, and then the focus isn't restored.
        if (const std::optional<int> row = m_table->rowOf(focused->id)) {
            if (EventCell* cell = this->cell(*row, focused->column)) {
                if (auto* field = cell->findChild<QWidget*>(focused->name))
                    field->setFocus(Qt::OtherFocusReason);
            }
        }
    }
}

// Gives each cell of a column with controls a lasting widget. This has to be repeated after each
// reset of the table model.
void MeetEventsEditor::openCellEditors()
{
    for (int row = 0; row < m_table->rowCount(); ++row) {
        for (int column = 0; column < m_table->columnCount(); ++column) {
            if (m_delegate->hasControls(column))
                m_view->openPersistentEditor(m_table->index(row, column));
        }
    }
}

void MeetEventsEditor::applyRowHeights()
{
    QHeaderView* rows = m_view->verticalHeader();
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QUuid id = m_table->index(row, 0).data(Qt::UserRole).toUuid();
        const int height = m_delegate->rowHeight(m_table->currentEvent(id));
        // Rows that already have their height are left alone, which spares the view a new layout
        // on every refresh.
        if (rows->sectionSize(row) != height)
            rows->resizeSection(row, height);
    }
}

// Works out every width afresh from the ideal widths, so a width the user has dragged lasts until
// the next reset or resize of the table.
void MeetEventsEditor::applyColumnWidths()
{
    QHeaderView* header = m_view->horizontalHeader();
    const auto& columns = m_table->columns();
    // The columns take their ideal widths where the table has the room;
    // where it has less, the resizable ones give up width towards their
    // least, each in proportion to what it can give, so that the table does
    // not scroll sideways (Session hidden past its side).
    const int room = m_view->viewport()->width();
    std::vector<int> widths;
    int total = 0;
    int giving = 0;
    for (const EventsColumn& column : columns) {
        widths.push_back(meet_events_editor::px(column.width, m_zoom));
        total += widths.back();
        if (!column.isFixed())
            giving += widths.back() - meet_events_editor::px(*column.minWidth, m_zoom);
    }
    // A room of 0 leaves the ideal widths. When the table lacks more than the columns can give,
    // all resizable ones go to their least and the rest scrolls sideways.
    if (room > 0 && total > room && giving > 0) {
        const int over = std::min(total - room, giving);
        int given = 0;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].isFixed())
                continue;
            const int can = widths[i] - meet_events_editor::px(*columns[i].minWidth, m_zoom);
            // The share is rounded up so that no pixel is left over, and the next line caps it at
            // what is still needed. With three columns that can give 50 each and 100 to save, each
            // share is 5149 / 150 = 34, and 34, 34 and 32 are taken.
            const int take = std::min(can, (over * can + giving - 1) / giving);
            const int taken = std::min(take, over - given);
            widths[i] -= taken;
            given += taken;
        }
    }
    for (size_t i = 0; i < columns.size(); ++i) {
        const int section = int(i);
        header->setSectionResizeMode(section, columns[i].isFixed() ? QHeaderView::Fixed : QHeaderView::Interactive);
        if (header->sectionSize(section) != widths[i])
            header->resizeSection(section, widths[i]);
    }
}

bool MeetEventsEditor::eventFilter(QObject* watched, QEvent* event)
{
    // The columns follow the table's width.
    if (m_view && watched == m_view->viewport() && event->type() == QEvent::Resize)
        applyColumnWidths();
    // The event is only observed: the base class returns false, so the viewport still handles its
    // own resize.
    return QWidget::eventFilter(watched, event);
}

// Copies the page model's selection into the view, a full row range for each selected ID that has
// a row. IDs without a row are passed over.
void MeetEventsEditor::showSelection()
{
    const QSet<QUuid>& wanted = m_model->selection();
    QItemSelection selection;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        if (wanted.contains(m_table->rowID(row)))
            selection.select(m_table->index(row, 0), m_table->index(row, m_table->columnCount() - 1));
    }
    if (m_view->selectionModel()->selection() == selection)
        return;
    // select emits selectionChanged before it returns; without the flag takeTableSelection would
    // write the visible rows back and lose selected IDs that have no row.
    m_showingSelection = true;
    m_view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_showingSelection = false;
}

void MeetEventsEditor::takeTableSelection()
{
    if (m_showingSelection)
        return;
    QSet<QUuid> ids;
    // selectedRows gives one index per fully selected row, so each event is taken once.
    for (const QModelIndex& index : m_view->selectionModel()->selectedRows())
        ids.insert(m_table->rowID(index.row()));
    m_model->setSelection(ids);
}

// Selects for a press inside a cell's widget. With Control (Command on macOS) the row is toggled;
// otherwise it becomes the sole selection, unless it already is, in which case nothing is selected
// anew.
void MeetEventsEditor::cellPressed(const QUuid& id, Qt::KeyboardModifiers modifiers)
{
    const std::optional<int> row = m_table->rowOf(id);
    if (!row)
        return;
    const QModelIndex index = m_table->index(*row, 0);
    const auto rows = QItemSelectionModel::Rows;
    if (modifiers & Qt::ControlModifier)
        m_view->selectionModel()->select(index, QItemSelectionModel::Toggle | rows);
    else if (!m_view->selectionModel()->isRowSelected(*row, {}) || m_model->selection().size() > 1)
        m_view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | rows);
    // Moves the current index to the pressed row, where keyboard movement then starts, without
    // touching the selection just made.
    m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

QMenu* MeetEventsEditor::makeRowMenu(const QSet<QUuid>& ids, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("eventsRowMenu"));
    const bool any = !ids.isEmpty();
    QAction* duplicate = menu->addAction(localized(MeetEventsEditorModel::Texts::duplicate()));
    duplicate->setEnabled(any);
    // The actions check this guarded pointer because the menu may have another parent and outlive
    // the editor. The IDs are captured by value, so a selection changed while the menu is open
    // doesn't alter what it acts on.
    QPointer<MeetEventsEditor> self(this);
    connect(duplicate, &QAction::triggered, menu, [self, ids] {
        if (self)
            self->m_model->duplicateEvents(ids);
    });
    menu->addSeparator();
    QAction* remove = menu->addAction(kit::symbol(QStringLiteral("trash"), QColor(0xd7, 0x3a, 0x3a)),
                                      localized(MeetEventsEditorModel::Texts::removeMenuItem()));
    remove->setEnabled(any);
    connect(remove, &QAction::triggered, menu, [self, ids] {
        if (self)
            self->m_model->deleteEvents(ids);
    });
    return menu;
}

void MeetEventsEditor::showRowMenu(const QPoint& position)
{
    // The selection when the menu opens on one of its rows, else that row.
    QSet<QUuid> ids;
    // The position is in the viewport's coordinates, here and for mapToGlobal below. Over empty
    // space the index is invalid, so the set stays empty and the menu opens with both actions
    // disabled.
    const QModelIndex index = m_view->indexAt(position);
    if (index.isValid()) {
        const QUuid id = m_table->rowID(index.row());
        ids = m_model->selection().contains(id) ? m_model->selection() : QSet<QUuid>{id};
    }
    QMenu* menu = makeRowMenu(ids, this);
    // popup returns while the menu is still open, so the menu deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_view->viewport()->mapToGlobal(position));
}

void MeetEventsEditor::runEventsFromFile()
{
    // The sheet opens once the file is read (`presentEventsSheet`).
    m_model->importEventsFromFile();
}

void MeetEventsEditor::presentEventsSheet()
{
    // The signal alone isn't proof of a request, and the optional is dereferenced below.
    if (!m_model->eventsRequest())
        return;
    // The sheet's callbacks may run after this editor has gone, for instance when the tab was
    // changed; they then do nothing.
    QPointer<MeetEventsEditor> self(this);
    meetEventsImportHooks().presentSheet(
        this, *m_model->eventsRequest(),
        [self] {
            if (self)
                self->m_model->eventsImportDone();
        },
        [self] {
            if (self)
                self->m_model->eventsSheetDismissed();
        });
}

void installMeetEventsEditorTab()
{
    // Tag 1 is the Events tab in the meet editor's list of tabs. The factory makes a new editor on
    // each call, owned by the given parent.
    setMeetEditorTabFactory(1, [](MeetEditorModel& editor, double zoom, QWidget* parent) -> QWidget* {
        auto* events = new MeetEventsEditor(editor.store(), editor.defaults(), editor.meetID(), zoom, parent);
        // Without a data window store no templates menu is made and the slot stays empty. Adding
        // the menu's widget to the slot also makes it a child of the editor.
        if (DataWindowStore* dataWindow = eventTemplatesDataWindow())
            events->toolbarSlot()->addWidget(makeEventTemplatesMenu(events->model(), *events, *dataWindow, zoom));
        return events;
    });
}

} // namespace qvl
