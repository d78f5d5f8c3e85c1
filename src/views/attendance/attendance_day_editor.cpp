/*
 * Shows one attendance session as a page of header controls, a table with a row of live widgets
 * per athlete, and a yardage bar, or a notice when the session is gone. Data flows in a loop: the
 * controls pass user edits to m_model, the store's signals schedule a refresh, and refresh()
 * copies the model back into the widgets. m_rows runs parallel to the table's rows and holds
 * pointers into them, so both must be emptied and filled together. Rows are updated in place while
 * the athletes stay the same, which keeps focus and typing; a new list, palette or zoom builds
 * them anew. Sizes are fixed when widgets are built, so a zoom change replaces the whole editor
 * page.
 */
#include "views/attendance/attendance_day_editor.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "ui/alerts.h"
#include "ui/brand_palette.h"
#include "ui/coalesced_call.h"
#include "ui/empty_state.h"
#include "ui/field_text.h"
#include "ui/kit_style.h"
#include "ui/search_field.h"
#include "ui/select_all_fields.h"
#include "ui/symbol_icon.h"
#include "ui/zoom_environment.h"
#include "views/common/elided_label.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qvl {

namespace attendance_day_editor {
namespace {

// Positions in the table model, which buildEditor() creates with exactly four columns.
// layoutColumns() and rebuildRows() must use the same numbers, or widths and cell widgets land in
// different columns.
constexpr int kAthleteColumn = 0;
constexpr int kBadgeColumn = 1;
constexpr int kPickerColumn = 2;
constexpr int kFieldsColumn = 3;

// Menus and buttons read a single ampersand as the mark of a shortcut letter and hide it. Doubling
// keeps the user's text whole: "Swim & Dive" becomes "Swim && Dive" and is drawn as "Swim & Dive".
QString menuText(const QString& text)
{
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// A QLabel guesses by default whether its text is rich text. Forcing plain text shows a name or
// title containing something like "<b>" literally.
QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Tooltips render anything that looks like markup; a code's label is the
// user's text, so it is escaped inside an explicit rich-text wrapper.
QString plainToolTip(const QString& text)
{
    return text.isEmpty() ? QString() : QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>");
}

// Needed because QColor::name() gives only #rrggbb. The colour's own alpha is ignored in favour of
// the opacity: red 10, green 20, blue 30 at 0.15 gives "rgba(10,20,30,0.15)". The number is
// written with a point whatever the system's language, as a style sheet requires.
QString rgba(const QColor& c, double opacity)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(opacity);
}

// Each tone has its own case and there is no default, so a compiler can warn when a new tone is
// added without a colour. The widget decides between the light and dark variants; the tone none
// falls through to the secondary text colour.
QColor badgeColour(AttendanceBadgeTone tone, const QWidget* widget)
{
    switch (tone) {
    case AttendanceBadgeTone::present: return brandGreen().resolved(widget);
    case AttendanceBadgeTone::absent: return kit::isDark(widget->palette()) ? QColor(255, 69, 58) : QColor(255, 59, 48);
    case AttendanceBadgeTone::unknown: return brandWarning().resolved(widget);
    case AttendanceBadgeTone::none: break;
    }
    return kit::secondaryText(widget->palette());
}

} // namespace
} // namespace attendance_day_editor

using namespace attendance_day_editor;

// The parts of one table row that updateRow() rewrites. The pointers own nothing: the table owns
// the cell widgets and deletes them with their row, so an entry must not outlive its row. The
// athlete ID is what refresh() compares to decide whether the row can be kept.
struct AttendanceDayEditor::RowWidgets {
    QUuid athleteID;
    ElidedLabel* name = nullptr; // a long name ends in "…", whole in its tooltip
    QLabel* caption = nullptr;
    QLabel* badge = nullptr;
    QComboBox* picker = nullptr;
    QStackedWidget* fields = nullptr;
    QLineEdit* note = nullptr;
    SelectAllOptionalIntField* yards = nullptr;
};

// The zoom is read before buildEditor(), which sizes everything by it. The editor must be page 0
// and the notice page 1, since refresh() and showsSession() go by those indexes. Store signals go
// through m_refresh instead of straight to refresh(), while the call at the end fills the page at
// once.
AttendanceDayEditor::AttendanceDayEditor(StoreFace& store, const QUuid& entryID, QWidget* parent)
    : QWidget(parent), m_store(store), m_model(store, entryID),
      m_confirm([](const AttendanceDeleteQuestion& q) {
          return runConfirmAlert(q.message, q.informativeText, QStringLiteral("Delete"));
      })
{
    setObjectName(QStringLiteral("attendanceDayEditor"));
    installKitSymbols();
    m_zoom = ZoomEnvironment::zoom(this);
    m_refresh = new CoalescedCall(this, [this] { refresh(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    m_stack->addWidget(buildEditor());
    auto* missing = new EmptyState(QStringLiteral("calendar"), localized(QStringLiteral("Session not found")), QString(),
                                   m_stack);
    missing->setObjectName(QStringLiteral("sessionNotFound"));
    m_stack->addWidget(missing);
    connect(&store, &StoreFace::databaseChanged, this, [this] { m_refresh->schedule(); });
    connect(&store, &StoreFace::databaseSwitched, this, [this] { m_refresh->schedule(); });
    refresh();
}

// The scheduled call runs refresh(), which uses the members and child widgets. Deleting it here,
// before either are torn down, leaves no callback that could reach them half destroyed.
AttendanceDayEditor::~AttendanceDayEditor()
{
    delete m_refresh;
}

// Builds page 0 and points the member pointers at its widgets; it fills in no session data, which
// is refresh()'s work. It runs again on a zoom change while the old page still exists, so it must
// not rely on the members' earlier values.
QWidget* AttendanceDayEditor::buildEditor()
{
    const double zoom = m_zoom;
    const auto px = [zoom](double points) { return kit::zoomedPixels(points, zoom); };
    auto* editor = new QWidget(m_stack);
    auto* column = new QVBoxLayout(editor);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(editor);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(px(10), px(10), px(10), px(10));
    headerColumn->setSpacing(px(6));
    const QFont small = kit::font(kit::smallControlSize, zoom);

    auto* summary = new QHBoxLayout;
    summary->setSpacing(px(8));
    m_slot = plainLabel(QString(), header);
    m_slot->setObjectName(QStringLiteral("slotBadge"));
    m_slot->setFont(kit::font(kit::captionSize, zoom, QFont::Bold));
    m_totals = plainLabel(QString(), header);
    m_totals->setObjectName(QStringLiteral("sessionTotals"));
    m_totals->setFont(kit::font(kit::headlineSize, zoom, QFont::Bold));
    m_markAll = new QToolButton(header);
    m_markAll->setObjectName(QStringLiteral("markAllButton"));
    m_markAll->setText(localized(QStringLiteral("Mark All")));
    m_markAll->setIcon(symbolIcon(QStringLiteral("checkmark.circle"), palette()));
    m_markAll->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_markAll->setPopupMode(QToolButton::InstantPopup);
    m_markAll->setFont(small);
    m_markAll->setMinimumWidth(px(120));
    m_markAllMenu = new QMenu(m_markAll);
    m_markAll->setMenu(m_markAllMenu);
    // The menu is filled each time it opens, so it offers the codes as they are then and refresh()
    // need not maintain it.
    connect(m_markAllMenu, &QMenu::aboutToShow, this, &AttendanceDayEditor::fillMarkAllMenu);
    m_delete = kit::destructiveButton(localized(QStringLiteral("Delete Session")), header);
    m_delete->setObjectName(QStringLiteral("deleteSessionButton"));
    m_delete->setIcon(symbolIcon(QStringLiteral("trash"), palette()));
    m_delete->setFont(small);
    connect(m_delete, &QPushButton::clicked, this, [this] { m_model.confirmDeleteSession(m_confirm); });
    summary->addWidget(m_slot);
    summary->addWidget(m_totals);
    summary->addStretch(1);
    headerColumn->addLayout(summary);
    // The session's actions and the search on a line of their own: beside
    // the totals they made the pane wider than the smallest window leaves it.
    auto* actions = new QHBoxLayout;
    actions->setSpacing(px(8));
    actions->addWidget(m_markAll);
    actions->addWidget(m_delete);
    actions->addStretch(1);
    headerColumn->addLayout(actions);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(px(8));
    m_title = new QLineEdit(header);
    m_title->setObjectName(QStringLiteral("sessionTitle"));
    m_title->setPlaceholderText(localized(QStringLiteral("Session title (optional)")));
    m_title->setFont(small);
    m_title->setMaximumWidth(px(260));
    m_title->setMinimumWidth(px(120));
    // textEdited comes only from the user's typing, not from setText(). With textChanged, a
    // refresh would write the title it has just read back into the model.
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setTitle(text); });
    auto* workoutLabel = new QLabel(localized(QStringLiteral("Workout")), header);
    workoutLabel->setFont(small);
    m_workout = new QComboBox(header);
    m_workout->setObjectName(QStringLiteral("workoutPicker"));
    m_workout->setFont(small);
    m_workout->setMaximumWidth(px(260));
    // The width follows a minimum of eight characters instead of the longest entry, so a long
    // workout name cannot widen the pane.
    m_workout->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_workout->setMinimumContentsLength(8);
    workoutLabel->setBuddy(m_workout);
    // activated is sent only for a user's choice, so refresh() can set the index without changing
    // the link. The entry for no workout carries an invalid QVariant, which becomes nullopt here
    // and removes the link.
    connect(m_workout, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_workout->itemData(index);
        m_model.setWorkout(id.isValid() ? std::optional<QUuid>(id.toUuid()) : std::nullopt);
    });
    m_search = new SearchField(localized(QStringLiteral("Find athlete")), header);
    m_search->setObjectName(QStringLiteral("athleteSearch"));
    m_search->setZoom(zoom);
    // The search is a state of the view and not an edit that the store would report, so the table
    // has to be refreshed directly.
    connect(m_search, &SearchField::textChanged, this, [this](const QString& text) {
        m_model.setSearch(text);
        refresh();
    });
    controls->addWidget(m_title, 1);
    controls->addWidget(workoutLabel);
    controls->addWidget(m_workout, 1);
    headerColumn->addLayout(controls);
    actions->addWidget(m_search);
    column->addWidget(header);
    column->addWidget(kit::divider(Qt::Horizontal, editor));

    m_table = new QTableView(editor);
    m_table->setObjectName(QStringLiteral("attendanceRows"));
    m_tableModel = new QStandardItemModel(0, 4, m_table);
    m_table->setModel(m_tableModel);
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->setShowGrid(false);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The rows' fields are widgets of their own: Tab goes from field to
    // field, where the table would only move its current row and leave the
    // focus (and the typing) in the field.
    m_table->setTabKeyNavigation(false);
    m_table->setAlternatingRowColors(true);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    m_table->verticalHeader()->setDefaultSectionSize(px(40));
    m_table->horizontalHeader()->setMinimumSectionSize(px(40));
    // Users cannot drag the columns: layoutColumns() computes every width, and would overwrite a
    // dragged one at the next resize.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Two filters, because key presses are caught on the table itself, while the resize that
    // matters is that of the viewport, whose width layoutColumns() divides.
    m_table->installEventFilter(this);
    m_table->viewport()->installEventFilter(this);
    layoutColumns();
    connect(m_table, &QTableView::customContextMenuRequested, this, &AttendanceDayEditor::openContextMenu);
    column->addWidget(m_table, 1);
    column->addWidget(kit::divider(Qt::Horizontal, editor));

    auto* bar = new QWidget(editor);
    bar->setObjectName(QStringLiteral("yardageBar"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(px(8), px(8), px(8), px(8));
    barRow->setSpacing(px(8));
    auto* barLabel = new QLabel(localized(QStringLiteral("Yardage for everyone present")), bar);
    barLabel->setFont(kit::font(kit::captionSize, zoom));
    m_bulk = new SelectAllOptionalIntField(QStringLiteral("0"), bar);
    m_bulk->setObjectName(QStringLiteral("bulkYardage"));
    m_bulk->setFont(small);
    m_bulk->setFixedWidth(px(70));
    m_bulk->setAlignment(Qt::AlignRight);
    barLabel->setBuddy(m_bulk);
    connect(m_bulk, &SelectAllOptionalIntField::valueEdited, this,
            [this](const std::optional<qint64>& value) { m_model.setBulkYardage(value); });
    m_apply = new QPushButton(localized(QStringLiteral("Apply")), bar);
    m_apply->setObjectName(QStringLiteral("applyYardage"));
    m_apply->setFont(small);
    // Inside a dialog, Enter in a field would otherwise press an auto-default button and apply
    // yardage to everyone unasked.
    m_apply->setAutoDefault(false);
    connect(m_apply, &QPushButton::clicked, this, [this] {
        // A value still being typed counts, as the field shows it.
        m_bulk->clearFocus();
        m_model.applyBulkYardage();
    });
    m_workoutTotal = new QPushButton(bar);
    m_workoutTotal->setObjectName(QStringLiteral("useWorkoutTotal"));
    m_workoutTotal->setFont(small);
    m_workoutTotal->setAutoDefault(false);
    connect(m_workoutTotal, &QPushButton::clicked, this, [this] { m_model.applyWorkoutTotal(); });
    m_updated = plainLabel(QString(), bar);
    m_updated->setObjectName(QStringLiteral("sessionUpdated"));
    m_updated->setFont(kit::font(kit::captionSize, zoom, QFont::Medium));
    kit::setTextColor(m_updated, kit::secondaryText(palette()));
    barRow->addWidget(barLabel);
    barRow->addWidget(m_bulk);
    barRow->addWidget(m_apply);
    barRow->addWidget(m_workoutTotal);
    barRow->addStretch(1);
    barRow->addWidget(m_updated);
    column->addWidget(bar);
    return editor;
}

void AttendanceDayEditor::setEntryID(const QUuid& entryID)
{
    m_model.setEntryID(entryID);
    refresh();
}

// Reports the page chosen by the last refresh. After a store change it can lag behind the model
// until the scheduled refresh has run; refreshNow() brings it up to date.
bool AttendanceDayEditor::showsSession() const
{
    return m_stack->currentIndex() == 0;
}

void AttendanceDayEditor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it comes back into view, but the model's appear() must
    // run only at the first one. The refresh then shows whatever it changed.
    if (!m_appeared) {
        m_appeared = true;
        m_model.appear();
        refresh();
    }
}

bool AttendanceDayEditor::event(QEvent* event)
{
    // A plain refresh would recolour the badges, but the captions and the "Not marked" labels get
    // their colours only when a row is built, hence the forced rebuild.
    if (event->type() == QEvent::PaletteChange && m_refresh) {
        // The badges take their colours from the scheme.
        m_forceRebuild = true;
        m_refresh->schedule();
    }
    // The event may also arrive when the zoom that applies to this widget is unchanged; the
    // comparison avoids rebuilding the page for nothing.
    if (event->type() == ZoomEnvironment::changeEventType() && ZoomEnvironment::zoom(this) != m_zoom) {
        // Rebuilt at the new size on the next turn, with what it shows.
        m_zoom = ZoomEnvironment::zoom(this);
        QWidget* old = m_stack->widget(0);
        // The entries point into the page about to be deleted. Dropping them first keeps
        // layoutColumns(), which buildEditor() calls, and the row accessors away from those
        // widgets until the next refresh fills the list.
        m_rows.clear();
        // Inserting at 0 and then removing the old page leaves the new editor at 0 and the notice
        // at 1, the order the rest of the class relies on.
        m_stack->insertWidget(0, buildEditor());
        m_stack->removeWidget(old);
        old->hide();
        old->deleteLater();
        // The new fields start empty. refresh() refills the title, the workout and the bulk
        // yardage but never writes the search field, so its text must be restored here.
        m_search->setText(m_model.search());
        m_forceRebuild = true;
        m_refresh->schedule();
    }
    return QWidget::event(event);
}

void AttendanceDayEditor::refreshNow()
{
    refresh();
}

// Copies the model into the widgets and may run at any time, even while the user types. Fields in
// use are therefore overwritten sparingly, and signals are blocked where a control is set, so that
// showing a value does not count as editing it. Without a session only the page is switched and
// the hidden editor keeps its old contents.
void AttendanceDayEditor::refresh()
{
    const AttendanceSessionEntry* session = m_model.session();
    m_stack->setCurrentIndex(session ? 0 : 1);
    if (!session)
        return;
    m_slot->setText(m_model.slotBadge());
    {
        // Teal on a light wash of it; the brighter teal in the dark scheme.
        const QColor teal = brandAqua();
        const QColor text = kit::isDark(palette()) ? teal : brandTealDeep();
        m_slot->setStyleSheet(
            QStringLiteral("QLabel { color: %1; background: %2; border-radius: %3px; padding: %4px %5px; }")
                .arg(text.name(), rgba(teal, 0.15))
                .arg(kit::zoomedPixels(8, m_zoom))
                .arg(kit::zoomedPixels(2, m_zoom))
                .arg(kit::zoomedPixels(6, m_zoom)));
    }
    m_totals->setText(m_model.totalsLine());
    // A focused field that already shows the title is left alone. Each keystroke can come back as
    // a refresh, and setting the same text again would disturb the cursor. A title that differs,
    // for instance after an undo, replaces the text even with focus.
    if (m_title->text() != m_model.title() || !m_title->hasFocus()) {
        const QSignalBlocker block(m_title);
        setFieldText(m_title, m_model.title());
    }

    {
        const QSignalBlocker block(m_workout);
        const QList<AttendanceWorkoutOption> options = m_model.workoutOptions();
        // Refilled only if a text or an ID differs, so a renamed workout is noticed but an
        // unrelated change does not clear a list the user may have open.
        bool same = m_workout->count() == options.size();
        for (int i = 0; same && i < options.size(); ++i)
            same = m_workout->itemText(i) == options[i].text
                && m_workout->itemData(i) == (options[i].workoutID ? QVariant(*options[i].workoutID) : QVariant());
        if (!same) {
            m_workout->clear();
            for (const AttendanceWorkoutOption& option : options)
                m_workout->addItem(option.text,
                                   option.workoutID ? QVariant(*option.workoutID) : QVariant());
        }
        // No link selects index 0, which relies on the model listing the option without a workout
        // first. For a link with no matching option findData() returns -1, which leaves the box
        // blank.
        const std::optional<QUuid> linked = m_model.workoutID();
        // A link to a workout that is gone matches no option: none is shown.
        m_workout->setCurrentIndex(linked ? m_workout->findData(QVariant(*linked)) : 0);
    }

    const QList<AttendanceEditorRow> rows = m_model.rows();
    // Rows can be kept only if the same athletes stand in the same order. A changed note on one of
    // 20 athletes updates the 20 rows in place, whereas a search that narrows them to 3 rebuilds
    // the table.
    bool sameRows = !m_forceRebuild && int(m_rows.size()) == rows.size();
    for (int i = 0; sameRows && i < rows.size(); ++i)
        sameRows = m_rows[size_t(i)]->athleteID == rows[i].athlete.id;
    m_forceRebuild = false;
    if (sameRows) {
        for (int i = 0; i < rows.size(); ++i)
            updateRow(*m_rows[size_t(i)], rows[i]);
    } else {
        rebuildRows(rows);
    }

    const QString total = m_model.workoutTotalTitle();
    m_workoutTotal->setVisible(!total.isEmpty());
    m_workoutTotal->setText(menuText(total));
    // A focused field may hold digits it has not reported yet, so the model's value waits until
    // the focus has left.
    if (m_bulk->value() != m_model.bulkYardage() && !m_bulk->hasFocus())
        m_bulk->setValue(m_model.bulkYardage());
    m_updated->setText(m_model.updatedText());
}

// Replaces every row, which loses the focus and any unreported typing in them; refresh() therefore
// comes here only when the rows cannot be reused.
void AttendanceDayEditor::rebuildRows(const QList<AttendanceEditorRow>& rows)
{
    const double zoom = m_zoom;
    const auto px = [zoom](double points) { return kit::zoomedPixels(points, zoom); };
    // The pointers go before the widgets they refer to. Shrinking the table to nothing before
    // growing it makes the view discard the old cell widgets, so none stays on a row that now
    // belongs to another athlete.
    m_rows.clear();
    m_tableModel->removeRows(0, m_tableModel->rowCount());
    m_tableModel->setRowCount(int(rows.size()));
    const QFont small = kit::font(kit::smallControlSize, zoom);
    const QFont caption = kit::font(kit::captionSize, zoom);
    for (int i = 0; i < rows.size(); ++i) {
        auto widgets = std::make_unique<RowWidgets>();
        widgets->athleteID = rows[i].athlete.id;
        // The handlers below capture this copy of the ID instead of the row number, so an edit
        // reaches the right athlete whatever position the row has.
        const QUuid athleteID = widgets->athleteID;

        // Created without a parent, because setIndexWidget() below hands each cell widget to the
        // table, which then owns it.
        auto* athlete = new QWidget;
        auto* athleteColumn = new QVBoxLayout(athlete);
        athleteColumn->setContentsMargins(px(6), 0, px(4), 0);
        athleteColumn->setSpacing(px(1));
        widgets->name = new ElidedLabel(athlete);
        widgets->name->setFont(kit::font(kit::bodySize, zoom));
        widgets->caption = plainLabel(QString(), athlete);
        widgets->caption->setFont(caption);
        kit::setTextColor(widgets->caption, kit::secondaryText(palette()));
        athleteColumn->addStretch(1);
        athleteColumn->addWidget(widgets->name);
        athleteColumn->addWidget(widgets->caption);
        athleteColumn->addStretch(1);
        athlete->setMinimumWidth(px(130));

        auto* badgeCell = new QWidget;
        auto* badgeRow = new QHBoxLayout(badgeCell);
        badgeRow->setContentsMargins(0, 0, 0, 0);
        widgets->badge = plainLabel(QString(), badgeCell);
        widgets->badge->setAlignment(Qt::AlignCenter);
        widgets->badge->setMinimumWidth(px(34));
        badgeRow->addWidget(widgets->badge, 0, Qt::AlignCenter);

        auto* pickerCell = new QWidget;
        auto* pickerRow = new QHBoxLayout(pickerCell);
        pickerRow->setContentsMargins(px(4), 0, px(4), 0);
        widgets->picker = new QComboBox(pickerCell);
        widgets->picker->setFont(small);
        // Narrow enough that the note and the yards still fit beside it in
        // the smallest window.
        widgets->picker->setFixedWidth(px(130));
        widgets->picker->setAccessibleName(localized(QStringLiteral("Code")));
        pickerRow->addWidget(widgets->picker, 0, Qt::AlignCenter);
        QComboBox* picker = widgets->picker;
        // As with the workout box, only a user's choice arrives here; updateRow() can set the
        // index without recording a mark. The code is taken from the item's data, since its text
        // is only for display.
        connect(picker, &QComboBox::activated, this, [this, picker, athleteID](int index) {
            m_model.selectCode(picker->itemData(index).toString(), athleteID);
        });

        widgets->fields = new QStackedWidget;
        auto* unmarked = new QWidget(widgets->fields);
        auto* unmarkedRow = new QHBoxLayout(unmarked);
        unmarkedRow->setContentsMargins(px(4), 0, px(4), 0);
        auto* notMarked = new QLabel(localized(QStringLiteral("Not marked")), unmarked);
        notMarked->setFont(caption);
        kit::setTextColor(notMarked, kit::secondaryText(palette()));
        unmarkedRow->addWidget(notMarked);
        unmarkedRow->addStretch(1);
        auto* marked = new QWidget(widgets->fields);
        auto* markedRow = new QHBoxLayout(marked);
        markedRow->setContentsMargins(px(4), 0, px(6), 0);
        markedRow->setSpacing(px(8));
        widgets->note = new QLineEdit(marked);
        widgets->note->setPlaceholderText(localized(QStringLiteral("Note")));
        widgets->note->setAccessibleName(localized(QStringLiteral("Note")));
        widgets->note->setFont(small);
        widgets->note->setMinimumWidth(px(64));
        connect(widgets->note, &QLineEdit::textEdited, this,
                [this, athleteID](const QString& text) { m_model.setNote(athleteID, text); });
        widgets->yards = new SelectAllOptionalIntField(localized(QStringLiteral("Yards")), marked);
        widgets->yards->setAccessibleName(localized(QStringLiteral("Yards")));
        widgets->yards->setFont(small);
        widgets->yards->setFixedWidth(px(64));
        widgets->yards->setAlignment(Qt::AlignRight);
        connect(widgets->yards, &SelectAllOptionalIntField::valueEdited, this,
                [this, athleteID](const std::optional<qint64>& value) { m_model.setYardage(athleteID, value); });
        markedRow->addWidget(widgets->note, 1);
        markedRow->addWidget(widgets->yards);
        // The order matters: updateRow() shows page 0 for an athlete without a mark and page 1 for
        // one with a mark.
        widgets->fields->addWidget(unmarked);
        widgets->fields->addWidget(marked);

        m_table->setIndexWidget(m_tableModel->index(i, kAthleteColumn), athlete);
        m_table->setIndexWidget(m_tableModel->index(i, kBadgeColumn), badgeCell);
        m_table->setIndexWidget(m_tableModel->index(i, kPickerColumn), pickerCell);
        m_table->setIndexWidget(m_tableModel->index(i, kFieldsColumn), widgets->fields);
        // A new row is filled by the same method that later updates it, so both look alike. This
        // must come before the move on the next line, which empties the local pointer.
        updateRow(*widgets, rows[i]);
        m_rows.push_back(std::move(widgets));
    }
    // The names just shown decide the athlete column's share.
    layoutColumns();
}

// Brings one row in line with the model. It serves both new and reused rows, so it has to set or
// reset everything that depends on the mark, such as the badge's font and style when a mark is
// removed.
void AttendanceDayEditor::updateRow(RowWidgets& widgets, const AttendanceEditorRow& row)
{
    widgets.name->setFullText(row.athlete.displayName());
    const QString caption = AttendanceDayEditorModel::athleteCaption(row.athlete);
    widgets.caption->setText(caption);

    // An athlete without a mark has no token, which is kept apart from an empty one; the model's
    // badge and picker functions receive nullopt for it.
    const std::optional<QString> token = row.mark ? std::optional<QString>(row.mark->codeToken) : std::nullopt;
    const AttendanceCodeBadge badge = m_model.codeBadge(token);
    widgets.badge->setText(badge.text);
    widgets.badge->setToolTip(plainToolTip(badge.help));
    const QColor colour = badgeColour(badge.tone, this);
    // Without a tone the badge is plain small text; otherwise it is bold on a faint wash of its
    // own colour. Both branches set the font and the whole style sheet, so nothing remains from
    // the previous tone.
    if (badge.tone == AttendanceBadgeTone::none) {
        widgets.badge->setFont(kit::font(kit::captionSize, m_zoom));
        widgets.badge->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(colour.name()));
    } else {
        widgets.badge->setFont(kit::font(kit::captionSize, m_zoom, QFont::Bold));
        widgets.badge->setStyleSheet(
            QStringLiteral("QLabel { color: %1; background: %2; border-radius: %3px; padding: %4px %5px; }")
                .arg(colour.name(), rgba(colour, 0.14))
                .arg(kit::zoomedPixels(8, m_zoom))
                .arg(kit::zoomedPixels(2, m_zoom))
                .arg(kit::zoomedPixels(6, m_zoom)));
    }

    {
        const QSignalBlocker block(widgets.picker);
        // The options are asked for with the row's own token, so two rows may have different
        // lists. As with the workouts, the box is refilled only if they differ from what it holds.
        const QList<AttendanceChoice> options = m_model.pickerOptions(token);
        bool same = widgets.picker->count() == options.size();
        for (int i = 0; same && i < options.size(); ++i)
            same = widgets.picker->itemText(i) == options[i].text && widgets.picker->itemData(i).toString() == options[i].value;
        if (!same) {
            widgets.picker->clear();
            for (const AttendanceChoice& option : options)
                widgets.picker->addItem(option.text, option.value);
        }
        const QString selection = AttendanceDayEditorModel::pickerSelection(token, m_model.pickerCodes(token));
        for (int i = 0; i < widgets.picker->count(); ++i)
            if (widgets.picker->itemData(i).toString() == selection) {
                widgets.picker->setCurrentIndex(i);
                break;
            }
    }

    widgets.fields->setCurrentIndex(row.mark ? 1 : 0);
    if (row.mark) {
        // The note follows the title's rule: a differing text wins even over focus. The yards
        // below are stricter and are never replaced while focused, because their field may hold a
        // number still being typed.
        if (widgets.note->text() != row.mark->note || !widgets.note->hasFocus()) {
            const QSignalBlocker block(widgets.note);
            setFieldText(widgets.note, row.mark->note);
        }
        if (widgets.yards->value() != row.mark->yardage && !widgets.yards->hasFocus()) {
            const QSignalBlocker block(widgets.yards);
            widgets.yards->setValue(row.mark->yardage);
        }
    }
}

// clear() deletes the actions the menu owns along with their connections, so repeated openings do
// not pile up handlers.
void AttendanceDayEditor::fillMarkAllMenu()
{
    m_markAllMenu->clear();
    const QList<AttendanceChoice> items = m_model.markAllItems();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString token = items[i].value;
        QAction* action = m_markAllMenu->addAction(menuText(items[i].text));
        // The first item is special: it calls markAllPresent() and its token is not used, so the
        // model must list it first. With three items the menu shows that one, a separator, then
        // two that each mark everyone with their own token.
        if (i == 0) {
            connect(action, &QAction::triggered, this, [this] { m_model.markAllPresent(); });
            m_markAllMenu->addSeparator();
        } else {
            connect(action, &QAction::triggered, this, [this, token] { m_model.markAll(token); });
        }
    }
}

// The row accessors return nullptr for a row out of range, which includes every row between a zoom
// change and the refresh that follows. The pointer is good only until the rows are next rebuilt,
// so it should not be kept.
QLabel* AttendanceDayEditor::badge(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)]->badge : nullptr;
}

QComboBox* AttendanceDayEditor::codePicker(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)]->picker : nullptr;
}

QLineEdit* AttendanceDayEditor::noteField(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)]->note : nullptr;
}

SelectAllOptionalIntField* AttendanceDayEditor::yardsField(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)]->yards : nullptr;
}

// Works from the model's current rows instead of the widgets and returns nullptr if the row is not
// among them. The caller disposes of the menu. Its actions hold the athlete's ID, so a list that
// changes while the menu is open does not redirect the choice to someone else.
QMenu* AttendanceDayEditor::makeContextMenu(int row, QWidget* parent)
{
    const QList<AttendanceEditorRow> rows = m_model.rows();
    if (row < 0 || row >= rows.size())
        return nullptr;
    const AttendanceEditorRow current = rows[row];
    const QUuid athleteID = current.athlete.id;
    auto* menu = new QMenu(parent);
    for (const AttendanceChoice& item : m_model.contextMenuItems(current)) {
        const QString token = item.value;
        connect(menu->addAction(menuText(item.text)), &QAction::triggered, this,
                [this, token, athleteID] { m_model.setCode(token, athleteID); });
    }
    if (current.mark) {
        menu->addSeparator();
        connect(menu->addAction(localized(QStringLiteral("Clear Mark"))), &QAction::triggered, this,
                [this, athleteID] { m_model.removeMark(athleteID); });
    }
    return menu;
}

void AttendanceDayEditor::openContextMenu(const QPoint& pos)
{
    // The position is in the viewport's coordinates, which is why it is mapped from the viewport
    // below. Under the last row rowAt() gives -1 and no menu opens.
    const int row = m_table->rowAt(pos.y());
    if (row < 0)
        return;
    // Selecting the row shows whom the menu acts on, and a later Delete key then applies to the
    // same athlete.
    m_table->selectRow(row);
    QMenu* menu = makeContextMenu(row, this);
    if (!menu)
        return;
    // popup() returns at once, so the menu must live on after this method and delete itself when
    // it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_table->viewport()->mapToGlobal(pos));
}

void AttendanceDayEditor::layoutColumns()
{
    // The athlete and the note share what the viewport has beyond every
    // cell's minimum, the names first: the note beside a cut name is worth
    // less than the name. A narrower viewport scrolls sideways instead of
    // cutting the fields off.
    const auto px = [this](double points) { return kit::zoomedPixels(points, m_zoom); };
    const int athleteMinimum = px(130);
    const int fieldsMinimum = px(150);
    const int fixed = px(40) + px(140);
    int names = athleteMinimum;
    for (const std::unique_ptr<RowWidgets>& row : m_rows) {
        if (row->name)
            names = std::max(names, row->name->sizeHint().width() + px(12));
    }
    // With unzoomed sizes, a viewport of 600 leaves 600 - 130 - 150 - 180 = 140 to share, so the
    // columns start at 200 and 220. If the longest name needs 250, 50 moves over, giving 250 and
    // 170. At 400 the extra is held at 0 and the columns keep their minimums, 460 in all.
    const int extra = std::max(0, m_table->viewport()->width() - athleteMinimum - fieldsMinimum - fixed);
    int athlete = athleteMinimum + extra / 2;
    // The fields get the rest after the halving, so an odd pixel is not lost: an extra of 141 is
    // split into 70 and 71.
    int fields = fieldsMinimum + extra - extra / 2;
    if (athlete < names) {
        // The second limit keeps the fields at their minimum however long a name is; what still
        // does not fit is elided by the name label.
        const int moved = std::min(names - athlete, fields - fieldsMinimum);
        athlete += moved;
        fields -= moved;
    }
    m_table->setColumnWidth(kAthleteColumn, athlete);
    m_table->setColumnWidth(kBadgeColumn, px(40));
    m_table->setColumnWidth(kPickerColumn, px(140));
    m_table->setColumnWidth(kFieldsColumn, fields);
}

bool AttendanceDayEditor::eventFilter(QObject* watched, QEvent* event)
{
    // Comparing with the current m_table ignores the old table that lives on briefly after a zoom
    // change. The event is not consumed, so the view still handles its own resize.
    if (m_table && watched == m_table->viewport() && event->type() == QEvent::Resize)
        layoutColumns();
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
            // Delete clears the mark of the chosen row, as the context menu's
            // "Clear Mark" does.
            const int row = m_table->currentIndex().row();
            const QList<AttendanceEditorRow> rows = m_model.rows();
            // The row is -1 when nothing is chosen, and the model's list may have become shorter
            // since the last refresh, so both ends are checked. The key is consumed even if there
            // was no mark to clear.
            if (row >= 0 && row < rows.size() && rows[row].mark)
                m_model.removeMark(rows[row].athlete.id);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qvl
