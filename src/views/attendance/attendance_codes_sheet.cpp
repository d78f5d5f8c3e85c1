/*
 * Builds the dialog once and then keeps it in step with its model by rebuilding the whole list.
 * User actions go to m_model, and those that change codes are followed by refresh(), which reads
 * sections, selection, button states and preferences back from it. Changes announced by the store
 * take the same path through m_refresh. The selection lives in the model as ids, since the list's
 * rows don't outlast a refresh, and m_syncing keeps the rebuild from being taken for a user's
 * selection. Editors open through showEditor(), which needs the model's adding or editing code set
 * first.
 */
#include "views/attendance/attendance_codes_sheet.h"

#include "model/localization.h"
#include "reports/builders/attendance_reports.h"
#include "store/store_face.h"
#include "store/edits/store_edits.h"
#include "ui/alerts.h"
#include "ui/coalesced_call.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "ui/list_commands.h"
#include "ui/symbol_icon.h"
#include "ui/zoom_environment.h"
#include "views/attendance/attendance_code_editor.h"
#include "views/attendance/attendance_report_opener.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace qvl {

namespace attendance_codes_sheet {
namespace {

// Set on all four cells of a code's row and on no cell of a section header, so an invalid value
// under this role means the row is not a code.
constexpr int kCodeIdRole = Qt::UserRole + 1;
// Set on the description cell alone, which is the column the delegate below serves.
constexpr int kBuiltInRole = Qt::UserRole + 2;

// The description column: the description, then a small "built-in"
// capsule for the factory codes.
class DescriptionDelegate : public QStyledItemDelegate {
public:
    DescriptionDelegate(double zoom, QObject* parent) : QStyledItemDelegate(parent), m_zoom(zoom) {}

    // The base class draws background, selection and text first; the capsule then goes on top,
    // just after the text.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        if (!index.data(kBuiltInRole).toBool())
            return;
        QStyleOptionViewItem opt = option;
        // The option passed in does not yet carry this cell's text and font. initStyleOption fills
        // them into the copy, and the text width measured below depends on both.
        initStyleOption(&opt, index);
        const QFontMetrics labelMetrics(opt.font);
        const QFont badgeFont = kit::font(kit::captionSize, m_zoom, QFont::Medium);
        const QFontMetrics metrics(badgeFont);
        const QString text = localized(QStringLiteral("built-in"));
        const int padX = kit::zoomedPixels(5, m_zoom);
        const int padY = kit::zoomedPixels(1, m_zoom);
        // Left edge, text inset, text width, gap. With a cell starting at 62, an inset of 4, a
        // text 100 wide and a gap of 8, the capsule starts at 174.
        const int x = opt.rect.left() + kit::zoomedPixels(4, m_zoom) + labelMetrics.horizontalAdvance(opt.text)
            + kit::zoomedPixels(8, m_zoom);
        // Centred on the row: with a text height of 12 and a padding of 1, the capsule is 14 high
        // and starts 7 above the centre.
        const QRect badge(x, opt.rect.center().y() - metrics.height() / 2 - padY,
                          metrics.horizontalAdvance(text) + 2 * padX, metrics.height() + 2 * padY);
        // In a column too narrow for the whole capsule it is left out rather than cut off or drawn
        // into the flags column.
        if (badge.right() > opt.rect.right())
            return;
        QColor secondary = kit::secondaryText(opt.palette);
        QColor fill = secondary;
        fill.setAlphaF(0.15f);
        // The view uses one painter for many cells, so the hint, font and pen set here have to be
        // undone before the next cell is drawn.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // A radius of half the height turns the short sides into half circles.
        path.addRoundedRect(QRectF(badge), badge.height() / 2.0, badge.height() / 2.0);
        painter->fillPath(path, fill);
        painter->setFont(badgeFont);
        painter->setPen(secondary);
        painter->drawText(badge, Qt::AlignCenter, text);
        painter->restore();
    }

    // Adds a fixed, zoomed allowance for the gap and the capsule; it does not measure the
    // "built-in" text.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (index.data(kBuiltInRole).toBool())
            size.rwidth() += kit::zoomedPixels(70, m_zoom);
        return size;
    }

private:
    double m_zoom;
};

} // namespace
} // namespace attendance_codes_sheet

using namespace attendance_codes_sheet;

// Lays out the dialog from top to bottom and wires each control as it is made. The model and
// m_confirm start with the same alert; m_confirm is the one handed to the editors. The first
// refresh() comes last because it touches the list, the buttons, the checkbox and both segments.
AttendanceCodesSheet::AttendanceCodesSheet(StoreFace& store, QWidget* parent)
    : QDialog(parent), m_store(store),
      m_model(store, [](const QString& message, const QString& info, const QString& confirmTitle) {
          return runConfirmAlert(message, info, confirmTitle);
      }),
      m_confirm([](const QString& message, const QString& info, const QString& confirmTitle) {
          return runConfirmAlert(message, info, confirmTitle);
      })
{
    setObjectName(QStringLiteral("attendanceCodesSheet"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(localized(QStringLiteral("Attendance Codes")));
    installKitSymbols();
    // Read once, when the dialog is made; refresh() and the delegate reuse this value, so the
    // fonts and sizes here do not follow a later zoom change.
    m_zoom = parent ? ZoomEnvironment::zoom(parent) : 1.0;
    const double zoom = m_zoom;
    const auto px = [zoom](double points) { return kit::zoomedPixels(points, zoom); };
    resize(px(600), px(620));
    m_refresh = new CoalescedCall(this, [this] { refresh(); });
    const QFont small = kit::font(kit::smallControlSize, zoom);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    column->setContentsMargins(px(16), px(16), px(16), px(16));
    auto* title = new QLabel(localized(QStringLiteral("Attendance Codes")), this);
    title->setFont(kit::font(kit::title3Size, zoom, QFont::DemiBold));
    column->addWidget(title);
    auto* explanation = new QLabel(
        localized(QStringLiteral(
            "Edit point values, add custom codes, or hide/delete the ones you don't use. A code marked as an absence "
            "counts toward Absences; everything else is a present-type code. You must keep at least one present-type "
            "and one absent-type code visible.")),
        this);
    explanation->setWordWrap(true);
    explanation->setFont(kit::font(kit::captionSize, zoom));
    kit::setTextColor(explanation, kit::secondaryText(palette()));
    column->addWidget(explanation);

    m_list = new QTreeView(this);
    m_list->setObjectName(QStringLiteral("codeList"));
    // The columns are token, description, flags and points; refresh() and the header setup below
    // rely on this order.
    m_items = new QStandardItemModel(0, 4, m_list);
    m_list->setModel(m_items);
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Makes the view emit customContextMenuRequested, which is handled below, instead of looking
    // for a menu itself.
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setMinimumHeight(px(300));
    m_list->setItemDelegateForColumn(1, new DescriptionDelegate(zoom, m_list));
    // A stretched last section would override the fixed width of the points column. The
    // description takes up the spare width instead.
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_list->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    m_list->header()->setSectionResizeMode(3, QHeaderView::Fixed);
    m_list->header()->resizeSection(0, px(62));
    m_list->header()->resizeSection(3, px(58));
    // Has to follow setModel(), which gives the view a new selection model; a connection made
    // earlier would listen to the old one.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AttendanceCodesSheet::syncSelectionFromList);
    connect(m_list, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        // The row's centre goes through targetsAt(), so a double click picks its codes by the same
        // rule as the context menu. When that yields several codes, openEditor() takes the first
        // in code order.
        const QSet<QUuid> targets = targetsAt(m_list->visualRect(index).center());
        if (targets.isEmpty())
            return;
        m_model.openEditor(targets);
        showEditor();
    });
    connect(m_list, &QTreeView::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QSet<QUuid> targets = targetsAt(pos);
        if (targets.isEmpty())
            return;
        QMenu* menu = makeContextMenu(targets, this);
        // The sheet is the menu's parent, so without this each menu opened would stay in memory
        // until the sheet goes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The position of this signal is in viewport coordinates for a scroll area, hence the
        // mapping from the viewport and not from the list.
        menu->popup(m_list->viewport()->mapToGlobal(pos));
    });
    // The first callback deletes, the second edits. With no single code selected, editSelected()
    // sets nothing and showEditor() finds nothing to open.
    ListKeyCommands::install(
        m_list, [this] { m_model.deleteSelection(); refresh(); },
        [this] {
            m_model.editSelected();
            showEditor();
        });
    column->addWidget(m_list, 1);

    auto* bar = new QHBoxLayout;
    // A local helper that captures by reference, so it may be used only while the constructor
    // runs.
    const auto barButton = [&](const QString& name, const QString& text, const QString& symbol, bool destructive) {
        QPushButton* b = destructive ? kit::destructiveButton(localized(text), this)
                                     : new QPushButton(localized(text), this);
        b->setObjectName(name);
        b->setIcon(symbolIcon(symbol, palette()));
        b->setFont(small);
        // Push buttons in a QDialog are auto-default; left so, a focused bar button would take
        // Return from "Done".
        b->setAutoDefault(false);
        return b;
    };
    m_add = barButton(QStringLiteral("addCode"), QStringLiteral("Add Code"), QStringLiteral("plus"), false);
    connect(m_add, &QPushButton::clicked, this, [this] {
        m_model.addCode();
        showEditor();
    });
    m_edit = barButton(QStringLiteral("editCode"), QStringLiteral("Edit"), QStringLiteral("pencil"), false);
    connect(m_edit, &QPushButton::clicked, this, [this] {
        m_model.editSelected();
        showEditor();
    });
    m_hide = barButton(QStringLiteral("hideCode"), QStringLiteral("Hide"), QStringLiteral("eye.slash"), false);
    connect(m_hide, &QPushButton::clicked, this, [this] {
        // The code is looked up at the moment of the click, so toggleHidden() gets its current
        // hidden state to invert.
        if (const std::optional<AttendanceCode> code = m_model.selectedCode())
            m_model.toggleHidden(*code);
        refresh();
    });
    m_delete = barButton(QStringLiteral("deleteCodes"), QStringLiteral("Delete"), QStringLiteral("trash"), true);
    connect(m_delete, &QPushButton::clicked, this, [this] {
        m_model.deleteSelection();
        refresh();
    });
    m_reset = barButton(QStringLiteral("resetCodes"), QStringLiteral("Reset to Defaults"),
                        QStringLiteral("arrow.counterclockwise"), true);
    connect(m_reset, &QPushButton::clicked, this, [this] {
        m_model.resetToDefaults();
        refresh();
    });
    bar->addWidget(m_add);
    bar->addWidget(m_edit);
    bar->addWidget(m_hide);
    bar->addWidget(m_delete);
    bar->addStretch(1);
    bar->addWidget(m_reset);
    column->addLayout(bar);
    column->addWidget(kit::divider(Qt::Horizontal, this));

    auto* preferences = new FormCard(QStringLiteral("Preferences"), QString(), this);
    preferences->setZoom(zoom);
    m_markAll = new QCheckBox(localized(QStringLiteral("New sessions start with every athlete marked present")),
                              preferences);
    m_markAll->setObjectName(QStringLiteral("markAllPresentToggle"));
    m_markAll->setFont(small);
    // toggled also fires when the program sets the box, so refresh() blocks the signal while it
    // loads the stored value.
    connect(m_markAll, &QCheckBox::toggled, this, [this](bool on) { m_model.setMarksAllPresent(on); });
    preferences->contentLayout()->addWidget(m_markAll);
    auto* sessionRow = new QHBoxLayout;
    auto* sessionLabel =
        new QLabel(localized(QStringLiteral("Default session (All Present, converted TM attendance)")), preferences);
    sessionLabel->setFont(small);
    sessionLabel->setWordWrap(true);
    auto* segments = new QButtonGroup(this);
    segments->setExclusive(true);
    for (AttendanceSession slot : {AttendanceSession::am, AttendanceSession::pm}) {
        auto* segment = new QToolButton(preferences);
        segment->setText(slot == AttendanceSession::am ? QStringLiteral("AM") : QStringLiteral("PM"));
        segment->setObjectName(segment->text() + QStringLiteral("Segment"));
        segment->setCheckable(true);
        segment->setFont(small);
        segment->setMinimumWidth(px(48));
        // The session's enum value serves as the button id, and the idClicked handler casts it
        // back.
        segments->addButton(segment, int(slot));
        (slot == AttendanceSession::am ? m_am : m_pm) = segment;
    }
    // idClicked comes from clicks and not from setChecked(), so refresh() can check a segment
    // without writing the preference again.
    connect(segments, &QButtonGroup::idClicked, this,
            [this](int id) { m_model.setDefaultSession(AttendanceSession(id)); });
    sessionRow->addWidget(sessionLabel, 1);
    sessionRow->setSpacing(0);
    sessionRow->addWidget(m_am);
    sessionRow->addWidget(m_pm);
    preferences->contentLayout()->addLayout(sessionRow);
    column->addWidget(preferences);

    auto* footer = new QHBoxLayout;
    // The button exists only if an opener is set when the sheet is built; the handler asks again
    // on each click, since the opener may have been cleared by then.
    if (attendanceReportOpener()) {
        auto* print = new QPushButton(localized(QStringLiteral("Print Codes")), this);
        print->setObjectName(QStringLiteral("printCodes"));
        print->setAutoDefault(false);
        // A window of its own; the sheet stays open.
        connect(print, &QPushButton::clicked, this, [this] {
            if (const AttendanceReportOpener& opener = attendanceReportOpener())
                opener(attendanceCodesReport(m_store.db()), m_store.db());
        });
        footer->addWidget(print);
    }
    footer->addStretch(1);
    auto* done = new QPushButton(localized(QStringLiteral("Done")), this);
    done->setObjectName(QStringLiteral("doneButton"));
    // With the other buttons here not auto-default, "Done" is what Return presses unless the
    // focused widget handles the key.
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    footer->addWidget(done);
    column->addLayout(footer);

    // Both store signals schedule a refresh instead of rebuilding the list inside the signal.
    connect(&store, &StoreFace::databaseChanged, this, [this] { m_refresh->schedule(); });
    connect(&store, &StoreFace::databaseSwitched, this, [this] { m_refresh->schedule(); });
    refresh();
}

// As a child, m_refresh would otherwise be deleted by the QObject base destructor, after m_model
// and the other members are gone. Deleting it here ends it while everything its callback uses
// still exists.
AttendanceCodesSheet::~AttendanceCodesSheet()
{
    delete m_refresh;
}

void AttendanceCodesSheet::setConfirm(AttendanceCodesSheetModel::Confirm confirm)
{
    // The model gets a copy before the original is moved from; in the other order it would receive
    // a moved-from function. An editor already open keeps the function it was given.
    m_model.setConfirm(confirm);
    m_confirm = std::move(confirm);
}

// Searches the dialog's push buttons by object name, so "printCodes" and "doneButton" are found as
// well. Returns null when no button has the name.
QPushButton* AttendanceCodesSheet::barButton(const QString& objectName) const
{
    return findChild<QPushButton*>(objectName);
}

QToolButton* AttendanceCodesSheet::sessionSegment(AttendanceSession slot) const
{
    return slot == AttendanceSession::am ? m_am : m_pm;
}

void AttendanceCodesSheet::refreshNow()
{
    refresh();
}

// Rebuilds the rows from the model, restores the selection by id, then updates the buttons and
// preferences. The model's selection is the source here; the list only shows it.
void AttendanceCodesSheet::refresh()
{
    // Removing selected rows emits selectionChanged. Without this flag the slot would store the
    // shrinking selection in the model before the loop below can read it.
    m_syncing = true;
    m_items->removeRows(0, m_items->rowCount());
    const QFont bold = kit::font(kit::bodySize, m_zoom, QFont::DemiBold);
    const QFont caption = kit::font(kit::captionSize, m_zoom);
    const QFont body = kit::font(kit::bodySize, m_zoom);
    const QColor secondary = kit::secondaryText(palette());
    QItemSelection selected;
    for (const AttendanceCodeSection& section : m_model.sections()) {
        auto* header = new QStandardItem(localized(section.title));
        // Enabled but not selectable, so a click or "select all" never puts a header in the
        // selection.
        header->setFlags(Qt::ItemIsEnabled);
        header->setFont(kit::font(kit::captionSize, m_zoom, QFont::Bold));
        header->setForeground(secondary);
        QList<QStandardItem*> headerRow{header};
        // Columns 1 to 3 need items too: a cell without an item gets the model's default flags,
        // which make it selectable.
        for (int c = 1; c < 4; ++c) {
            auto* filler = new QStandardItem;
            filler->setFlags(Qt::ItemIsEnabled);
            headerRow.append(filler);
        }
        m_items->appendRow(headerRow);
        // The row must already be in the model, as the call names it by its number.
        m_list->setFirstColumnSpanned(m_items->rowCount() - 1, QModelIndex(), true);
        for (const AttendanceCode& code : section.codes) {
            auto* token = new QStandardItem(code.code);
            token->setFont(bold);
            auto* label = new QStandardItem(localized(code.label));
            label->setFont(body);
            label->setData(code.isBuiltIn, kBuiltInRole);
            auto* flags = new QStandardItem(AttendanceCodesSheetModel::flagsText(code));
            flags->setFont(caption);
            flags->setForeground(secondary);
            auto* points = new QStandardItem(AttendanceCodesSheetModel::pointsLabel(code));
            points->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            points->setFont(body);
            QList<QStandardItem*> row{token, label, flags, points};
            for (QStandardItem* item : row) {
                item->setData(code.id, kCodeIdRole);
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            }
            m_items->appendRow(row);
            // Rows are collected first and selected in one call after the loop, each across its
            // four columns.
            if (m_model.selection().contains(code.id))
                selected.select(m_items->index(m_items->rowCount() - 1, 0), m_items->index(m_items->rowCount() - 1, 3));
        }
    }
    // Runs while m_syncing is still set, so the model's selection is not written back to itself.
    m_list->selectionModel()->select(selected, QItemSelectionModel::ClearAndSelect);
    m_syncing = false;

    m_edit->setEnabled(m_model.canEditOrHide());
    m_hide->setEnabled(m_model.canEditOrHide());
    m_hide->setText(localized(m_model.hideButtonTitle()));
    m_delete->setEnabled(m_model.canDelete());
    // deleteButtonTitle() returns localized text already, unlike hideButtonTitle() above.
    m_delete->setText(m_model.deleteButtonTitle());
    {
        // Otherwise setChecked() would emit toggled and store the value just read as if the user
        // had chosen it.
        const QSignalBlocker block(m_markAll);
        m_markAll->setChecked(m_model.marksAllPresent());
    }
    (m_model.defaultSession() == AttendanceSession::pm ? m_pm : m_am)->setChecked(true);
}

// Carries the user's selection from the list to the model and updates only the buttons that depend
// on it. The rows stay, since rebuilding them would disturb the selection being handled.
void AttendanceCodesSheet::syncSelectionFromList()
{
    if (m_syncing)
        return;
    QSet<QUuid> ids;
    // selectedRows() gives one index per fully selected row, in column 0, where the id is stored
    // too.
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows())
        if (const QVariant id = index.data(kCodeIdRole); id.isValid())
            ids.insert(id.toUuid());
    m_model.setSelection(ids);
    m_edit->setEnabled(m_model.canEditOrHide());
    m_hide->setEnabled(m_model.canEditOrHide());
    m_hide->setText(localized(m_model.hideButtonTitle()));
    m_delete->setEnabled(m_model.canDelete());
    m_delete->setText(m_model.deleteButtonTitle());
}

// The model must be set first, because refresh() takes the list's selection from it.
void AttendanceCodesSheet::selectCodes(const QSet<QUuid>& ids)
{
    m_model.setSelection(ids);
    refresh();
}

QSet<QUuid> AttendanceCodesSheet::targetsAt(const QPoint& pos) const
{
    // Over empty space indexAt() gives an invalid index, whose data is invalid as well; a header
    // has no id. Both end in an empty set, for which the callers do nothing.
    const QVariant id = m_list->indexAt(pos).data(kCodeIdRole);
    if (!id.isValid())
        return {};
    // A row of the selection acts for the whole selection; another row for
    // itself alone, leaving the selection as it is.
    if (m_model.selection().contains(id.toUuid()))
        return m_model.selection();
    return {id.toUuid()};
}

// Builds the menu without showing it. The handlers hold copies of the code and the ids, so a
// refresh or a new selection while the menu is open does not change what it acts on.
QMenu* AttendanceCodesSheet::makeContextMenu(const QSet<QUuid>& ids, QWidget* parent)
{
    const AttendanceCodeMenuState state = m_model.menuState(ids);
    auto* menu = new QMenu(parent);
    QAction* edit = menu->addAction(localized(QStringLiteral("Edit\u2026")));
    edit->setEnabled(state.editEnabled);
    QAction* hide = menu->addAction(localized(state.hideTitle));
    hide->setEnabled(state.hideEnabled);
    menu->addSeparator();
    QAction* remove = menu->addAction(localized(QStringLiteral("Delete\u2026")));
    remove->setEnabled(state.deleteEnabled);
    // Without a single code, edit and hide are disabled and stay unconnected; delete is connected
    // for any set of ids.
    if (state.single) {
        const AttendanceCode code = *state.single;
        connect(edit, &QAction::triggered, this, [this, code] {
            m_model.edit(code);
            showEditor();
        });
        connect(hide, &QAction::triggered, this, [this, code] {
            m_model.toggleHidden(code);
            refresh();
        });
    }
    connect(remove, &QAction::triggered, this, [this, ids] {
        m_model.deleteCodes(ids);
        refresh();
    });
    return menu;
}

// Opens the editor for whichever code the model has set, with adding taking precedence over
// editing. Does nothing while an editor is open or when neither is set.
void AttendanceCodesSheet::showEditor()
{
    if (m_editor)
        return;
    const bool adding = m_model.adding().has_value();
    if (!adding && !m_model.editing())
        return;
    // A copy, because closeEditors() resets the model's optionals while the callbacks may still
    // hold the code.
    const AttendanceCode code = adding ? *m_model.adding() : *m_model.editing();
    AttendanceCodesSheetModel* sheet = &m_model;
    StoreFace* store = &m_store;
    // A new code gets no hide or delete callback, so its editor offers neither. For an existing
    // code these two call the edits directly and return the result, by which the editor decides
    // whether to close; the sheet model's own versions return nothing.
    AttendanceCodeEditorModel model =
        adding ? AttendanceCodeEditorModel(m_store, code, true,
                                           [sheet](const AttendanceCode& c) { sheet->saveNewCode(c); })
               : AttendanceCodeEditorModel(
                     m_store, code, false, [sheet](const AttendanceCode& c) { sheet->saveEditedCode(c); },
                     [store, code](bool hidden) { return edits::setAttendanceCode(*store, code, hidden); },
                     [store, code] { return edits::deleteAttendanceCodes(*store, {code}); });
    m_editor = new AttendanceCodeEditor(std::move(model), this);
    m_editor->setAttribute(Qt::WA_DeleteOnClose);
    m_editor->setConfirm(m_confirm);
    // Clearing m_editor lets the next editor open and drops the pointer before the dialog is
    // deleted on close. closeEditors() has to follow too, or a leftover adding code would win over
    // the next edit.
    connect(m_editor, &QDialog::finished, this, [this] {
        m_editor = nullptr;
        m_model.closeEditors();
        m_refresh->schedule();
    });
    // exec() returns only once the editor has closed, and m_editor is null by then, so it must not
    // be used after this.
    if (m_modalEditors)
        m_editor->exec();
    else
        m_editor->show();
}

} // namespace qvl
