/*
 * Shows a record set as a header line over a table and hands what is typed to
 * RecordSetEditorModel. A table edit goes from the delegate's editor to RecordRowsModel::setData,
 * on to the editor model and into the store; the store's databaseChanged signal then leads back to
 * RecordSetEditor::refresh, which fills the header, the rows and the selection again.
 * RecordRowsModel keeps only the ids of the visible rows and looks up the values whenever a cell
 * is drawn. Replacing those ids is a model reset, which closes open editors and drops the view's
 * selection, so the code puts off such a refresh while a cell is being edited and selects the rows
 * again afterwards.
 */
#include "views/performance/record_set_editor.h"

#include "model/dates.h"
#include "model/localization.h"
#include "model/meet_event.h"
#include "store/store_face.h"
#include "ui/brand_palette.h"
#include "ui/field_commit.h"
#include "ui/field_problem.h"
#include "ui/kit_style.h"
#include "ui/list_commands.h"
#include "ui/optional_date_picker.h"
#include "ui/time_field_model.h"
#include "ui/zoom_environment.h"
#include "ui/zoomed_modifiers.h"
#include "views/performance/performance_widgets.h"
#include "views/performance/records_page_model.h"
#include "views/performance/standard_set_editor.h"
#include "views/performance/typed_values.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QBoxLayout>
#include <QHeaderView>
#include <QResizeEvent>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QLabel>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace qvl {

namespace {

// The typed cells: the record commits when the cell closes (Return, focus
// leaving); holder, team and meet write on every keystroke; the date is an
// optional date picker that writes on every change.
class RecordDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        if (index.column() == RecordRowsModel::date) {
            auto* picker = new OptionalDatePicker(QString(), parent);
            // An editor lies over the painted cell; filling its background keeps the cell's own
            // date text from showing through.
            picker->setAutoFillBackground(true);
            connect(picker, &OptionalDatePicker::dateEdited, this, [this, picker] {
                // commitData makes the view call setModelData while the picker stays open. The
                // signal is not const but createEditor is, hence the cast.
                Q_EMIT const_cast<RecordDelegate*>(this)->commitData(picker);
            });
            return picker;
        }
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        // The record cell gets no commit per keystroke: each commit is parsed as a time or score,
        // so a half-typed value would be reported as a problem and replaced by the stored one.
        if (index.column() == RecordRowsModel::record) {
            edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        } else {
            // textEdited reports typing only, not setText, so filling the editor in setEditorData
            // does not write the value straight back.
            connect(edit, &QLineEdit::textEdited, this,
                    [this, edit] { Q_EMIT const_cast<RecordDelegate*>(this)->commitData(edit); });
        }
        Q_UNUSED(option);
        return edit;
    }
    // The view calls this when an editor opens and again when the model reports dataChanged for
    // its cell. That second call is how a refused time or score gives way to the stored one in an
    // editor that is still open.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* picker = qobject_cast<OptionalDatePicker*>(editor)) {
            picker->setDate(index.data(Qt::EditRole).isNull()
                                ? std::nullopt
                                : std::optional<QDateTime>(index.data(Qt::EditRole).toDateTime()));
            return;
        }
        static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* picker = qobject_cast<OptionalDatePicker*>(editor)) {
            // A picker without a date hands over an invalid QVariant, which
            // RecordRowsModel::setData reads as "no date".
            model->setData(index, picker->date() ? QVariant(*picker->date()) : QVariant(), Qt::EditRole);
            return;
        }
        model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
    }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override
    {
        // The date picker may need more room than its column gives. With a cell of 104 pixels and
        // a size hint of 130 it reaches 26 pixels past the cell's right edge, over the next
        // column; a wider cell is filled as it is.
        QRect r = option.rect;
        if (index.column() == RecordRowsModel::date)
            r.setWidth(std::max(r.width(), editor->sizeHint().width()));
        editor->setGeometry(r);
    }
};

} // namespace

// ----- the rows -----------------------------------------------------------------------

RecordRowsModel::RecordRowsModel(RecordSetEditorModel& editor, QObject* parent)
    : QAbstractTableModel(parent), m_editor(editor)
{
    refresh();
}

// Makes the same comparison as refresh without changing anything, so the two must stay in step.
// Order counts as well as content: the ids A, B against B, A mean a replacement.
bool RecordRowsModel::replacesRows() const
{
    std::vector<QUuid> ids;
    for (const RecordRow* row : m_editor.visibleRows())
        ids.push_back(row->id);
    return ids != m_rowIDs;
}

// Picks the mildest update that is correct. With the same ids in the same order only the values
// are announced, which keeps open editors and the selection; any other list needs a reset, and
// whoever calls this has to restore the selection.
void RecordRowsModel::refresh()
{
    std::vector<QUuid> ids;
    for (const RecordRow* row : m_editor.visibleRows())
        ids.push_back(row->id);
    if (ids != m_rowIDs) {
        beginResetModel();
        // The ids change between the begin and end calls because rowCount reads them: views must
        // not see the new count before the reset is announced.
        m_rowIDs = std::move(ids);
        endResetModel();
        return;
    }
    // Without rows there is no last row to name: rowCount() - 1 would be -1 and the range invalid.
    if (!m_rowIDs.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// Returns -1 for an id that is not among the visible rows, which happens for a selected row of
// another gender.
int RecordRowsModel::rowOf(const QUuid& id) const
{
    const auto it = std::find(m_rowIDs.cbegin(), m_rowIDs.cend(), id);
    return it == m_rowIDs.cend() ? -1 : int(it - m_rowIDs.cbegin());
}

int RecordRowsModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_rowIDs.size());
}

int RecordRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant RecordRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_rowIDs.size())
        return {};
    // The row is looked up by id each time, so a cell shows what the set holds now. If the row has
    // left the set and the ids are not refreshed yet, the lookup gives a default row instead of
    // failing.
    const RecordRow row = m_editor.row(m_rowIDs[size_t(index.row())]);
    // A diving row keeps its points in the same field as a swim's time, so the stroke decides how
    // the number is read and shown.
    const bool diving = row.stroke == Stroke::diving;
    switch (index.column()) {
    case age:
        if (role == Qt::DisplayRole)
            return ageRangeLabel(row.lowAge, row.highAge);
        if (role == Qt::ForegroundRole && m_secondaryColor.isValid())
            return m_secondaryColor;
        break;
    case event:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return row.eventName();
        break;
    case record:
        // The editor starts from the very text the cell shows, so closing it untouched hands that
        // same text back to setData.
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            if (diving)
                return scoreText(row.time);
            return TimeFieldModel::displayText(row.time);
        }
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (role == Qt::ToolTipRole)
            return localized(diving ? QStringLiteral("Score") : QStringLiteral("Time"));
        break;
    case holder:
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return row.holder;
        if (role == Qt::ToolTipRole)
            return row.holder.isEmpty() ? localized(QStringLiteral("Holder")) : row.holder;
        break;
    case team:
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return row.team;
        break;
    case date:
        if (role == Qt::DisplayRole)
            // The screen's one date style, as every other page shows dates.
            return row.date ? screenDateText(*row.date) : QString();
        // The editor gets the date itself, not the shown text; a null value tells setEditorData to
        // leave the picker without a date.
        if (role == Qt::EditRole)
            return row.date ? QVariant(*row.date) : QVariant();
        break;
    case meet:
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return row.meetName;
        if (role == Qt::ToolTipRole && !row.meetName.isEmpty())
            return row.meetName;
        break;
    case tie:
        if (role == Qt::DisplayRole)
            return row.isTie ? localized(QStringLiteral("TIE")) : QString();
        if (role == Qt::ForegroundRole)
            return m_tieColor;
        if (role == Qt::FontRole) {
            QFont f;
            // The mark is scaled from the application's default font: 13 points become 10.
            f.setPointSizeF(f.pointSizeF() * 10.0 / 13.0);
            f.setWeight(QFont::DemiBold);
            return f;
        }
        break;
    case remove:
        if (role == Qt::DecorationRole)
            return m_removeIcon;
        if (role == Qt::ToolTipRole)
            return localized(QStringLiteral("Remove Record Row"));
        break;
    default:
        break;
    }
    return {};
}

QVariant RecordRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The tie and remove columns fall to the default branch and have an empty heading.
    switch (section) {
    case age:
        return localized(QStringLiteral("Age"));
    case event:
        return localized(QStringLiteral("Event"));
    case record:
        return localized(QStringLiteral("Record"));
    case holder:
        return localized(QStringLiteral("Holder"));
    case team:
        return localized(QStringLiteral("Team"));
    case date:
        return localized(QStringLiteral("Date"));
    case meet:
        return localized(QStringLiteral("Meet"));
    default:
        return {};
    }
}

// The view opens an editor only on cells with the editable flag. Columns listed here also need a
// case in setData, which refuses the others.
Qt::ItemFlags RecordRowsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    switch (index.column()) {
    case record:
    case holder:
    case team:
    case date:
    case meet:
        f |= Qt::ItemIsEditable;
        break;
    default:
        break;
    }
    return f;
}

// Takes a value from an editor and writes it only if it differs from the stored one. Typed cells
// commit on each key and once more on closing, so the last commit usually brings a value that is
// already there; it returns true without another write.
bool RecordRowsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || size_t(index.row()) >= m_rowIDs.size())
        return false;
    const QUuid id = m_rowIDs[size_t(index.row())];
    RecordRow row = m_editor.row(id);
    switch (index.column()) {
    case record: {
        // The text has to be parsed first, so this column goes through the editor model's own
        // setters, not through writeRow below. Their result tells whether the text could be read,
        // not whether the value changed.
        const bool written = row.stroke == Stroke::diving ? m_editor.setScoreText(id, value.toString())
                                                          : m_editor.setTimeText(id, value.toString());
        // Unreadable text: the stored value shows again, and the table says why.
        Q_EMIT dataChanged(index, index);
        // Sent after accepted text too: the setters clear the problem then, and the empty text
        // tells the table so.
        Q_EMIT typedProblem(m_editor.typedProblem());
        return written;
    }
    case holder:
        if (row.holder == value.toString())
            return true;
        row.holder = value.toString();
        break;
    case team:
        if (row.team == value.toString())
            return true;
        row.team = value.toString();
        break;
    case meet:
        if (row.meetName == value.toString())
            return true;
        row.meetName = value.toString();
        break;
    case date: {
        // Two empty optionals compare equal, so clearing a date that is already empty writes
        // nothing.
        const std::optional<QDateTime> d =
            value.isNull() ? std::nullopt : std::optional<QDateTime>(value.toDateTime());
        if (row.date == d)
            return true;
        row.date = d;
        break;
    }
    default:
        return false;
    }
    // Holder, team, meet and date all end here: one field was changed in a copy of the row, and
    // the whole copy replaces the stored row with that id.
    m_editor.writeRow(row);
    return true;
}

// ----- the editor ---------------------------------------------------------------------------

RecordSetEditor::RecordSetEditor(RecordSetEditorModel* model, QWidget* parent) : QWidget(parent), m_model(model)
{
    // The model passed in belongs to this widget from here on: m_model is a unique_ptr and deletes
    // it.
    setObjectName(QStringLiteral("recordSetEditor"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    // One line when there is room; in a narrow window the buttons move below
    // the fields instead of making the page wider than the window.
    auto* header = new QWidget(this);
    m_headerLine = new QBoxLayout(QBoxLayout::LeftToRight, header);
    ZoomedPadding::apply(header, kAllEdges, 8);
    ZoomedControlSize::apply(header, ControlSize::small);
    m_fieldsPart = new QWidget(header);
    auto* fields = new QHBoxLayout(m_fieldsPart);
    fields->setContentsMargins(0, 0, 0, 0);
    m_buttonsPart = new QWidget(header);
    auto* buttons = new QHBoxLayout(m_buttonsPart);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_name = new QLineEdit(m_fieldsPart);
    m_name->setPlaceholderText(localized(QStringLiteral("Set name")));
    ZoomedFlexibleFrame::Bounds nameBounds;
    nameBounds.minWidth = 110.0;
    nameBounds.maxWidth = 190.0;
    ZoomedFlexibleFrame::apply(m_name, nameBounds, Qt::AlignLeft | Qt::AlignVCenter);
    m_name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_course = new QComboBox(m_fieldsPart);
    // These items carry no data: the position itself is cast to Course when the user picks one,
    // and refresh casts back. The order must therefore follow the Course enum; the second item is
    // Course(1).
    for (const char* c : {"SCY", "SCM", "LCM"})
        m_course->addItem(localized(QString::fromLatin1(c)));
    ZoomedFrame::apply(m_course, 90.0, std::nullopt);
    m_year = new QLineEdit(m_fieldsPart);
    m_year->setPlaceholderText(localized(QStringLiteral("Year")));
    ZoomedFrame::apply(m_year, 64.0, std::nullopt);
    m_gender = new QComboBox(m_fieldsPart);
    // The gender travels as item data, so unlike the courses these entries do not depend on their
    // order.
    m_gender->addItem(localized(QStringLiteral("Women")), int(Gender::female));
    m_gender->addItem(localized(QStringLiteral("Men")), int(Gender::male));
    m_gender->addItem(localized(QStringLiteral("Mixed")), int(Gender::mixed));
    ZoomedFrame::apply(m_gender, 110.0, std::nullopt);
    m_addRows = new QPushButton(localized(QStringLiteral("Add standard events")), m_buttonsPart);
    m_find = new QPushButton(performanceIcon(QStringLiteral("sparkle.magnifyingglass"), palette()),
                             localized(QStringLiteral("Find Record")), m_buttonsPart);
    m_find->setToolTip(localized(QStringLiteral("Fill each row with the fastest matching result in the database")));
    m_match = new QPushButton(performanceIcon(QStringLiteral("checkmark.seal"), palette()),
                              localized(QStringLiteral("Record Match")), m_buttonsPart);
    fields->addWidget(m_name);
    fields->addWidget(m_course);
    fields->addWidget(m_year);
    fields->addWidget(m_gender);
    buttons->addStretch(1);
    buttons->addWidget(m_addRows);
    buttons->addWidget(m_find);
    buttons->addWidget(m_match);
    m_headerLine->addWidget(m_fieldsPart, 1);
    m_headerLine->addWidget(m_buttonsPart, 0);
    m_header = header;
    stack->addWidget(header);

    // While Find Record runs: how far it got, and Cancel.
    m_finding = new QWidget(this);
    auto* findingRow = new QHBoxLayout(m_finding);
    findingRow->setContentsMargins(12, 0, 12, 0);
    findingRow->addWidget(new QLabel(localized(QStringLiteral("Finding records\u2026")), m_finding));
    m_findProgress = new QProgressBar(m_finding);
    // The run reports its progress as a fraction, shown in thousandths: 0.437 sets the bar to 437.
    m_findProgress->setRange(0, 1000);
    m_findProgress->setTextVisible(false);
    findingRow->addWidget(m_findProgress, 1);
    m_cancelFind = new QPushButton(localized(QStringLiteral("Cancel")), m_finding);
    findingRow->addWidget(m_cancelFind);
    m_finding->hide();
    stack->addWidget(m_finding);

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);
    kit::setTextColor(rule, kit::separator(palette()));
    stack->addWidget(rule);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("recordTable"));
    m_rows = new RecordRowsModel(*m_model, m_table);
    m_rows->setIcons(performanceIcon(QStringLiteral("minus.circle"), palette()), brandCoral().resolved(this),
                     kit::secondaryText(palette()));
    // The model has to be set before the column widths and the selection connection below: the
    // header has no sections to resize until then, and setModel creates the selection model.
    m_table->setModel(m_rows);
    connect(m_rows, &RecordRowsModel::typedProblem, m_table, [this](const QString& why) {
        showFieldProblem(m_table, why);
        // The tip at the cell goes with the next click or the next cell's
        // editor: the window says it too.
        announceFieldProblem(why);
    });
    m_table->setItemDelegate(new RecordDelegate(m_table));
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setShowGrid(false);
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // AnyKeyPressed lets the user start typing on the current cell without opening it first.
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                             QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    m_table->horizontalHeader()->setHighlightSections(false);
    const double zoom = ZoomEnvironment::zoom(this);
    m_table->verticalHeader()->setDefaultSectionSize(kit::zoomedPixels(24, zoom));
    const std::pair<int, double> widths[] = {
        {RecordRowsModel::age, 56},   {RecordRowsModel::event, 150}, {RecordRowsModel::record, 80},
        {RecordRowsModel::holder, 150},
        {RecordRowsModel::team, 64},  {RecordRowsModel::date, 96},   {RecordRowsModel::meet, 130},
        {RecordRowsModel::tie, 34},   {RecordRowsModel::remove, 28},
    };
    // Each width gets 8 added before zooming, so the age column asks for 64 units and the
    // narrowest, remove, for 36. That stays above the minimum section size of 24 set below.
    for (const auto& [column, width] : widths)
        m_table->horizontalHeader()->resizeSection(column, kit::zoomedPixels(width + 8, zoom));
    m_table->horizontalHeader()->setMinimumSectionSize(kit::zoomedPixels(24, zoom));
    stack->addWidget(m_table, 1);

    RecordsPageModel& page = m_model->page();
    // Like the cells, the header fields listen to textEdited, so text that refresh puts in is not
    // taken for typing.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& t) { m_model->setName(t); });
    connect(m_year, &QLineEdit::textEdited, this, [this](const QString& t) { m_model->setYear(t); });
    // activated fires on the user's choice only, not when refresh sets the current index.
    connect(m_course, &QComboBox::activated, this, [this](int i) { m_model->setCourse(Course(i)); });
    // The gender is an option of the page, not a value of the set. It decides which rows are
    // visible, and the page's optionsChanged signal brings the refresh.
    connect(m_gender, &QComboBox::activated, this,
            [this, &page](int i) { page.setGender(Gender(m_gender->itemData(i).toInt())); });
    connect(m_addRows, &QPushButton::clicked, this, [this] { m_model->addStandardEvents(); });
    connect(m_find, &QPushButton::clicked, this, [this] { m_model->findRecords(); });
    connect(m_cancelFind, &QPushButton::clicked, this, [this] { m_model->finding().cancel(); });
    // Serves both signals of the run, so it reads the whole state each time and does not depend on
    // which one comes first.
    const auto showFinding = [this] {
        const RecordMatchRun& finding = m_model->finding();
        m_finding->setVisible(finding.isRunning());
        m_findProgress->setValue(int(finding.progress() * 1000));
        m_find->setEnabled(!finding.isRunning());
    };
    connect(&m_model->finding(), &RecordMatchRun::runningChanged, this, showFinding);
    connect(&m_model->finding(), &RecordMatchRun::progressChanged, this, showFinding);
    connect(m_match, &QPushButton::clicked, this, [this] { m_model->openRecordMatch(); });
    connect(&page, &RecordsPageModel::optionsChanged, this, [this] { refresh(); });
    connect(&m_model->store(), &StoreFace::databaseChanged, this, [this] {
        // A reset closes a cell's editor without its value: a change that
        // replaces the rows while a cell is being edited waits until it has
        // been told everywhere, then the cell hands in its value and the
        // rows are drawn from a database that holds it. A cell typed key by
        // key keeps its editor through the changes it makes itself.
        if (holdsFieldBeingEdited(m_table) && m_rows->replacesRows()) {
            m_refreshAfterCommit.schedule();
            return;
        }
        refresh();
    });
    // A click on the remove icon takes out that one row at once, whatever is selected; the context
    // menu's delete action asks first.
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == RecordRowsModel::remove)
            m_model->removeRows({m_rows->rowID(index.row())});
    });
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { selectionFromView(); });
    connect(m_table, &QTableView::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex index = m_table->indexAt(pos);
        // A click below the last row has no index. The menu then gets no targets and both its
        // actions are disabled.
        QMenu* menu = makeContextMenu(index.isValid() ? std::optional<QUuid>(m_rows->rowID(index.row())) : std::nullopt);
        // popup returns at once, so the menu cannot be deleted here; it frees itself when it
        // closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_table->viewport()->mapToGlobal(pos));
    });
    ListKeyCommands::install(m_table, [this] { m_model->deleteSelectedRows(); });
    refresh();
    placeHeader();
}

RecordSetEditor::~RecordSetEditor() = default;

// The value is handed in before the rows are replaced, while m_rowIDs still has the old list. That
// way it reaches the row it was typed for, even if that row is about to move.
void RecordSetEditor::refreshAfterCommit()
{
    commitFieldBeingEditedIn(m_table);
    refresh();
}

void RecordSetEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeHeader();
}

void RecordSetEditor::placeHeader()
{
    const QMargins margins = m_header->contentsMargins();
    // The parts are measured rather than the header as a whole: the header's own hint changes with
    // its direction, so the choice would depend on the current layout.
    const int fields = m_fieldsPart->minimumSizeHint().width();
    const int buttons = m_buttonsPart->minimumSizeHint().width();
    // The editor asks only for the wider part, so that the page never grows
    // for its header.
    m_header->setMinimumWidth(std::max(fields, buttons) + margins.left() + margins.right());
    // With fields of 400, buttons of 380, a spacing of 6 and margins of 8 on both sides, one line
    // needs 802 pixels; at 801 the buttons go below. The header's minimum width is 416 in either
    // case.
    const bool oneLine = width() >= fields + buttons + m_headerLine->spacing() + margins.left() + margins.right();
    m_headerLine->setDirection(oneLine ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

// Builds the menu for the rows that menuTargets picks. The actions hold their own copy of those
// ids, so a selection that changes while the menu is open does not change what they act on.
QMenu* RecordSetEditor::makeContextMenu(const std::optional<QUuid>& clicked)
{
    auto* menu = new QMenu(this);
    const QSet<QUuid> targets = m_model->menuTargets(clicked);
    QAction* clear = menu->addAction(localized(QStringLiteral("Clear Record")));
    clear->setEnabled(!targets.isEmpty());
    connect(clear, &QAction::triggered, this, [this, targets] { m_model->clearRows(targets); });
    menu->addSeparator();
    QAction* remove = menu->addAction(
        localized(targets.size() == 1 ? QStringLiteral("Delete Row…") : QStringLiteral("Delete Rows…")));
    remove->setEnabled(!targets.isEmpty());
    connect(remove, &QAction::triggered, this, [this, targets] { m_model->confirmRemoveRows(targets); });
    return menu;
}

void RecordSetEditor::selectionFromView()
{
    // While refresh works, the view's selection is only being rebuilt. Passing it on would
    // overwrite the model's selection and drop ids that have no visible row at the moment.
    if (m_syncing)
        return;
    QSet<QUuid> ids;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        ids.insert(m_rows->rowID(index.row()));
    m_model->setRowSelection(ids);
}

// Brings every part of the widget in line with the set and the page. It is called again after each
// change and must not start an edit itself, which the blocked pickers and m_syncing see to.
void RecordSetEditor::refresh()
{
    const RecordSet& set = m_model->set();
    showUnlessFocused(m_name, set.name);
    showUnlessFocused(m_year, set.year);
    {
        const QSignalBlocker a(m_course);
        const QSignalBlocker b(m_gender);
        // The database's own words for the genders ("Girls", "Women").
        const GenderDesignation words = m_model->store().db().preferences.genderDesignation;
        // Only these two words follow the database's preference; the mixed entry keeps the text it
        // got in the constructor.
        for (const Gender g : {Gender::female, Gender::male}) {
            const int item = m_gender->findData(int(g));
            const QString text = localized(genderWord(g, words));
            if (item >= 0 && m_gender->itemText(item) != text)
                m_gender->setItemText(item, text);
        }
        m_course->setCurrentIndex(int(set.course));
        m_gender->setCurrentIndex(m_gender->findData(int(m_model->gender())));
    }
    // Set before the rows are refreshed and cleared after the selection is back, so that no step
    // between them reaches selectionFromView's work.
    m_syncing = true;
    m_rows->refresh();
    // A reset drops the view's selection; the rows still selected in the
    // model are selected again.
    QItemSelection selection;
    for (const QUuid& id : m_model->rowSelection()) {
        const int row = m_rows->rowOf(id);
        if (row >= 0)
            selection.select(m_rows->index(row, 0), m_rows->index(row, m_rows->columnCount() - 1));
    }
    // Replaces the view's whole selection, so the two agree even when the rows were not reset.
    // Selected ids without a visible row were skipped above and stay in the model.
    m_table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_syncing = false;
}

} // namespace qvl
