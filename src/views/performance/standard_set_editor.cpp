/*
 * Shows one time-standard set as a form over a table of cuts and sends what is typed to a
 * StandardSetEditorModel. The widget writes through that model and draws itself when the store's
 * databaseChanged signal comes back; a change of course or gender arrives through the page's
 * optionsChanged. CutGridModel keeps the IDs and positions of the rows it last drew, while cuts,
 * codes and event names are read live. A typed cut goes from the delegate to setData, setCutText
 * and the store, then to showWrittenCut, which redraws one row. Other changes go through refresh.
 */
#include "views/performance/standard_set_editor.h"

#include "model/dates.h"
#include "model/localization.h"
#include "model/meet_event.h"
#include "store/store_face.h"
#include "ui/field_commit.h"
#include "ui/field_problem.h"
#include "ui/kit_style.h"
#include "ui/time_field_model.h"
#include "ui/zoom_environment.h"
#include "ui/zoomed_modifiers.h"
#include "views/performance/performance_widgets.h"
#include "views/performance/standards_page_model.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qvl {

namespace {

// Cut cells are typed into a plain line edit, right-aligned, that starts
// with the shown time; the cell commits on Return and when it loses focus.
class CutDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* edit = new QLineEdit(parent);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->setFrame(false);
        return edit;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // The cast holds because createEditor makes nothing but a QLineEdit; setModelData relies
        // on the same.
        static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
    }
};

} // namespace

// A focused field is left alone even when the store holds something else. A designator code typed
// as "abcde" is stored as "ABCD", for example, and the field goes on showing "abcde" until a
// redraw finds it without focus.
void showUnlessFocused(QLineEdit* field, const QString& text)
{
    // Equal text returns early too, since setText would drop the selection and the field's undo
    // history.
    if (field->hasFocus() || field->text() == text)
        return;
    const QSignalBlocker block(field);
    field->setText(text);
    // The start of a long name, not its end.
    field->setCursorPosition(0);
}

// ----- the grid -----------------------------------------------------------------------

CutGridModel::CutGridModel(StandardSetEditorModel& editor, QObject* parent)
    : QAbstractTableModel(parent), m_editor(editor)
{
    refresh();
}

// Makes the same test as refresh without changing anything. The two must stay in step: if this
// missed a case, refresh would reset the grid under an open cell editor.
bool CutGridModel::replacesRows() const
{
    const std::vector<qsizetype> positions = m_editor.visibleRowPositions();
    const StandardRows& all = m_editor.set().rows;
    // Comparing the sizes first also keeps m_rowIDs[i] below within bounds.
    if (positions.size() != m_rowIDs.size() || int(m_editor.set().designators.size()) != m_designators)
        return true;
    for (size_t i = 0; i < positions.size(); ++i) {
        if (all[positions[i]].id != m_rowIDs[i])
            return true;
    }
    return false;
}

// Rows are compared by ID and order, columns by number only. A renamed designator therefore takes
// the light path, while an added row or a removed designator resets the table.
void CutGridModel::refresh()
{
    std::vector<QUuid> ids;
    std::vector<qsizetype> positions = m_editor.visibleRowPositions();
    const StandardRows& all = m_editor.set().rows;
    ids.reserve(positions.size());
    for (const qsizetype position : positions)
        ids.push_back(all[position].id);
    m_shownRevision = m_editor.store().revision();
    const int designators = int(m_editor.set().designators.size());
    if (ids != m_rowIDs || designators != m_designators) {
        beginResetModel();
        m_rowIDs = std::move(ids);
        m_rowPositions = std::move(positions);
        m_designators = designators;
        endResetModel();
        return;
    }
    // The same rows in the same order can still stand elsewhere in the set: removing a row of the
    // other gender stored ahead of them moves positions 3 and 5 to 2 and 4.
    m_rowPositions = std::move(positions);
    // Without rows there is no valid last index to report. The header is redrawn all the same, as
    // a code may have changed.
    if (!m_rowIDs.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

// Tells the editor's own cut from other changes by revision numbers. With the grid drawn at 7 and
// a write from 7 to 8, a store at 8 needs one row redrawn; a store at 9 has changed again, so the
// answer is false and the caller refreshes.
bool CutGridModel::showWrittenCut()
{
    const std::optional<StandardSetEditorModel::CutWrite>& write = m_editor.lastCutWrite();
    if (!write || !m_shownRevision || write->before != *m_shownRevision
        || write->after != m_editor.store().revision())
        return false;
    const auto shown = std::find(m_rowIDs.cbegin(), m_rowIDs.cend(), write->rowID);
    if (shown == m_rowIDs.cend())
        return false;
    // Moves the mark on, so the next typed cut, written from this revision, matches again instead
    // of needing a full refresh.
    m_shownRevision = write->after;
    const int row = int(shown - m_rowIDs.cbegin());
    Q_EMIT dataChanged(index(row, 2), index(row, removeColumn() - 1));
    return true;
}

int CutGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rowIDs.size());
}

int CutGridModel::columnCount(const QModelIndex& parent) const
{
    // Age, Event and the remove button make the fixed 3; two designators give 5 columns, with the
    // button in column 4.
    return parent.isValid() ? 0 : 3 + m_designators;
}

// Takes the row's identity from the last refresh and its values from the stored set. A row that
// has gone since then yields a cut of 0 and no Age or Event text.
QVariant CutGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_rowIDs.size())
        return {};
    const QUuid id = m_rowIDs[size_t(index.row())];
    const qsizetype hint = m_rowPositions[size_t(index.row())];
    const int column = index.column();
    if (column == removeColumn()) {
        if (role == Qt::ToolTipRole)
            return localized(QStringLiteral("Remove Event Row"));
        if (role == Qt::DecorationRole)
            return m_removeIcon;
        return {};
    }
    if (column >= 2) {
        const double cut = m_editor.cut(id, column - 2, hint);
        // Both roles give the same text, so a cell opened and committed untouched hands back what
        // it showed.
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return TimeFieldModel::displayText(cut);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const StandardRow* row = m_editor.row(id, hint);
    if (!row)
        return {};
    if (column == 0)
        return ageRangeLabel(row->lowAge, row->highAge);
    return localizeSwimTerms(eventDisplayName(row->stroke, row->distance, row->isRelay));
}

QVariant CutGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(section >= 2 ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
    if (role != Qt::DisplayRole)
        return {};
    if (section == 0)
        return localized(QStringLiteral("Age"));
    if (section == 1)
        return localized(QStringLiteral("Event"));
    const std::vector<Designator>& designators = m_editor.set().designators;
    // The codes are read live but the column count dates from the last refresh, so a section can
    // lie past the end of the list. The remove column ends here too: with 2 designators it is
    // section 4, and 4 - 2 is not below 2.
    if (section - 2 < int(designators.size()))
        return designators[size_t(section - 2)].code;
    return {};
}

// Cuts alone can be selected and edited. The other cells are merely enabled, so the grid's edit
// triggers open no editor in them.
Qt::ItemFlags CutGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() >= 2 && index.column() < removeColumn())
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    return Qt::ItemIsEnabled;
}

bool CutGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Repeats the column rule of flags for callers that did not ask for the flags: column - 2 must
    // be the index of a designator.
    if (role != Qt::EditRole || !index.isValid() || index.column() < 2 || index.column() >= removeColumn())
        return false;
    // Unreadable text writes nothing; the cell shows the stored cut again.
    const bool written = m_editor.setCutText(m_rowIDs[size_t(index.row())], index.column() - 2, value.toString(),
                                             m_rowPositions[size_t(index.row())]);
    // Needed after a readable time as well: one equal to the stored cut is not written, so no
    // store signal would redraw the cell.
    Q_EMIT dataChanged(index, index);
    Q_EMIT typedProblem(m_editor.cutProblem());
    return written;
}

// ----- the editor -------------------------------------------------------------------------

StandardSetEditor::StandardSetEditor(StandardSetEditorModel* model, QWidget* parent)
    : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("standardSetEditor"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto* header = new QWidget(this);
    auto* lines = new QVBoxLayout(header);
    lines->setSpacing(6);
    ZoomedPadding::apply(header, kAllEdges, 8);

    auto* line1 = new QHBoxLayout;
    m_name = new QLineEdit(header);
    m_name->setPlaceholderText(localized(QStringLiteral("Set name")));
    ZoomedFlexibleFrame::Bounds nameBounds;
    nameBounds.minWidth = 120.0;
    nameBounds.maxWidth = 200.0;
    ZoomedFlexibleFrame::apply(m_name, nameBounds);
    m_year = new QLineEdit(header);
    m_year->setPlaceholderText(localized(QStringLiteral("Year")));
    ZoomedFrame::apply(m_year, 70.0, std::nullopt);
    m_description = new QLineEdit(header);
    m_description->setPlaceholderText(localized(QStringLiteral("Description")));
    line1->addWidget(m_name);
    line1->addWidget(m_year);
    line1->addWidget(m_description, 1);
    lines->addLayout(line1);

    auto* line2Widget = new QWidget(header);
    auto* line2 = new QHBoxLayout(line2Widget);
    line2->setContentsMargins(0, 0, 0, 0);
    ZoomedControlSize::apply(line2Widget, ControlSize::small);
    line2->addWidget(captionLabel(localized(QStringLiteral("Designators:")), 11, line2Widget));
    // Sets read from STD files can have dozens of designators: their codes
    // scroll sideways instead of widening the page.
    m_codeScroll = new QScrollArea(line2Widget);
    m_codeScroll->setObjectName(QStringLiteral("designatorCodes"));
    m_codeScroll->setFrameShape(QFrame::NoFrame);
    m_codeScroll->setWidgetResizable(true);
    m_codeScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_codeScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_codeScroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_codeScroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_codeScroll->setMinimumWidth(kit::zoomedPixels(64, ZoomEnvironment::zoom(parent ? parent : this)));
    auto* codes = new QWidget(m_codeScroll);
    codes->setAutoFillBackground(false);
    m_codeScroll->viewport()->setAutoFillBackground(false);
    m_codeRow = new QHBoxLayout(codes);
    m_codeRow->setContentsMargins(0, 0, 0, 0);
    m_codeRow->setSpacing(4);
    m_codeScroll->setWidget(codes);
    line2->addWidget(m_codeScroll, 1);
    m_addDesignator = symbolButton(QStringLiteral("plus.circle"), QStringLiteral("Add Designator"), line2Widget);
    m_removeDesignator =
        symbolButton(QStringLiteral("minus.circle"), QStringLiteral("Remove Designator"), line2Widget);
    line2->addWidget(m_addDesignator);
    line2->addWidget(m_removeDesignator);
    line2->addStretch(0);
    m_course = new QComboBox(line2Widget);
    // The order of the items is a rule: a chosen index is cast to Course, and refresh sets the
    // index from int(course()), so the list must follow the numeric values of Course.
    for (const char* c : {"SCY", "SCM", "LCM"})
        m_course->addItem(localized(QString::fromLatin1(c)));
    ZoomedFlexibleFrame::Bounds courseBounds;
    courseBounds.minWidth = 80.0;
    courseBounds.maxWidth = 150.0;
    ZoomedFlexibleFrame::apply(m_course, courseBounds);
    m_gender = new QComboBox(line2Widget);
    // Each item carries its Gender as data, so the lookup depends neither on the order nor on the
    // words, which refresh may replace.
    m_gender->addItem(localized(QStringLiteral("Women")), int(Gender::female));
    m_gender->addItem(localized(QStringLiteral("Men")), int(Gender::male));
    ZoomedFlexibleFrame::Bounds genderBounds;
    genderBounds.minWidth = 90.0;
    genderBounds.maxWidth = 130.0;
    ZoomedFlexibleFrame::apply(m_gender, genderBounds);
    m_addRows = new QPushButton(localized(QStringLiteral("Add event row")), line2Widget);
    line2->addWidget(m_course);
    line2->addWidget(m_gender);
    line2->addWidget(m_addRows);
    lines->addWidget(line2Widget);

    auto* note = captionLabel(localized(QStringLiteral("Times are FASTER-THAN cuts (athlete qualifies at or under the "
                                                       "time). Ordering fastest designator first matches Hy-Tek's "
                                                       "convention.")),
                              10, header);
    note->setWordWrap(true);
    lines->addWidget(note);
    stack->addWidget(header);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    kit::setTextColor(line, kit::separator(palette()));
    stack->addWidget(line);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("cutGrid"));
    m_gridModel = new CutGridModel(*m_model, m_grid);
    m_gridModel->setRemoveIcon(performanceIcon(QStringLiteral("minus.circle"), palette()));
    m_grid->setModel(m_gridModel);
    // A typo leaves the stored cut in its cell; the grid says why at once.
    connect(m_gridModel, &CutGridModel::typedProblem, m_grid, [this](const QString& why) {
        showFieldProblem(m_grid, why);
        // The tip at the cell goes with the next click or the next cell's
        // editor: the window says it too.
        announceFieldProblem(why);
    });
    // setItemDelegate takes no ownership, so the grid is made the delegate's parent.
    m_grid->setItemDelegate(new CutDelegate(m_grid));
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setShowGrid(false);
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->horizontalHeader()->setStretchLastSection(false);
    const double zoom = ZoomEnvironment::zoom(this);
    // The vertical header is hidden but still sets the row height.
    m_grid->verticalHeader()->setDefaultSectionSize(kit::zoomedPixels(24, zoom));
    stack->addWidget(m_grid, 1);

    // textEdited fires for typing and not for setText, so a redraw from the store is not written
    // back as a new edit. The other fields and the designator codes rely on this too.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& t) { m_model->setName(t); });
    connect(m_year, &QLineEdit::textEdited, this, [this](const QString& t) { m_model->setYear(t); });
    connect(m_description, &QLineEdit::textEdited, this, [this](const QString& t) { m_model->setDescription(t); });
    connect(m_addDesignator, &QToolButton::clicked, this, [this] { m_model->addDesignator(); });
    connect(m_removeDesignator, &QToolButton::clicked, this, [this] { m_model->removeDesignator(); });
    connect(m_addRows, &QPushButton::clicked, this, [this] { m_model->addEventRows(); });
    StandardsPageModel& page = m_model->page();
    // activated comes from the user's choice and not from setCurrentIndex, so refresh does not
    // call back into the page.
    connect(m_course, &QComboBox::activated, this, [&page](int i) { page.setCourse(Course(i)); });
    connect(m_gender, &QComboBox::activated, this,
            [this, &page](int i) { page.setGender(Gender(m_gender->itemData(i).toInt())); });
    connect(&page, &StandardsPageModel::optionsChanged, this, [this] { refresh(); });
    // The remove button is an icon in a cell, not a widget, so its click is caught here. The row
    // number becomes an ID first, as removeRow works on the stored set and not on grid rows.
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == m_gridModel->removeColumn())
            m_model->removeRow(m_gridModel->rowID(index.row()));
    });
    // A typed cut changes its own row only: the rest of the editor (the
    // fields, the designators, the column widths) stays as it is.
    connect(&m_model->store(), &StoreFace::databaseChanged, this, [this] {
        // Asked before anything else: a refresh would move the shown revision on and hide that a
        // single row had changed.
        if (m_gridModel->showWrittenCut())
            return;
        // A reset closes a cell's editor without its value: it waits until
        // the change has been told everywhere, then the cell hands in its
        // value and the grid is drawn from a database that holds it.
        if (holdsFieldBeingEdited(m_grid) && m_gridModel->replacesRows()) {
            m_refreshAfterCommit.schedule();
            return;
        }
        refresh();
    });
    refresh();
}

StandardSetEditor::~StandardSetEditor() = default;

// The commit must come first. It reaches setData while the grid still lists the rows the cell was
// opened on, so the row number leads to the right ID even when the set's rows have changed since.
void StandardSetEditor::refreshAfterCommit()
{
    commitFieldBeingEditedIn(m_grid);
    refresh();
}

// Keeps one line edit per designator, in the set's order. The fields are remade only when the list
// of IDs differs, so typing a code, which changes no ID, leaves the field and its focus in place.
void StandardSetEditor::rebuildCodeFields()
{
    const std::vector<Designator>& designators = m_model->set().designators;
    std::vector<QUuid> ids;
    for (const Designator& d : designators)
        ids.push_back(d.id);
    if (ids != m_codeIDs) {
        // deleteLater keeps a field alive until control is back in the event loop, in case this
        // call came out of one of its own signals.
        for (QLineEdit* field : m_codes)
            field->deleteLater();
        m_codes.clear();
        m_codeIDs = ids;
        for (const QUuid& id : ids) {
            auto* field = new QLineEdit(m_codeScroll->widget());
            field->setObjectName(QStringLiteral("designatorCode"));
            ZoomedFrame::apply(field, 58.0, std::nullopt);
            // Bound to the ID and not to the index, so the field writes to its own designator even
            // if its place in the list changes.
            connect(field, &QLineEdit::textEdited, this,
                    [this, id](const QString& text) { m_model->setDesignatorCode(id, text); });
            m_codeRow->addWidget(field);
            m_codes.push_back(field);
        }
    }
    for (size_t i = 0; i < designators.size(); ++i)
        showUnlessFocused(m_codes[i], designators[i].code);
    // Room for the fields and, when they do not fit, the scroll bar below.
    const int fieldHeight = m_codes.empty() ? 0 : m_codes.front()->sizeHint().height();
    m_codeScroll->setFixedHeight(fieldHeight + m_codeScroll->horizontalScrollBar()->sizeHint().height());
    m_codeScroll->widget()->adjustSize();
    m_codeScroll->setMaximumWidth(m_codeScroll->widget()->sizeHint().width() + 2);
    m_codeScroll->updateGeometry();
    m_codeScroll->setVisible(!m_codes.empty());
}

void StandardSetEditor::refresh()
{
    const TimeStandardSet& set = m_model->set();
    showUnlessFocused(m_name, set.name);
    showUnlessFocused(m_year, set.year);
    showUnlessFocused(m_description, set.description);
    rebuildCodeFields();
    {
        const QSignalBlocker a(m_course);
        const QSignalBlocker b(m_gender);
        // The database's own words for the genders ("Girls", "Women").
        const GenderDesignation words = m_model->store().db().preferences.genderDesignation;
        for (const Gender g : {Gender::female, Gender::male}) {
            const int item = m_gender->findData(int(g));
            const QString text = localized(genderWord(g, words));
            if (item >= 0 && m_gender->itemText(item) != text)
                m_gender->setItemText(item, text);
        }
        m_course->setCurrentIndex(int(m_model->course()));
        m_gender->setCurrentIndex(m_gender->findData(int(m_model->gender())));
    }
    // The grid model goes before the widths: removeColumn and the header's sections follow its
    // column count, and a section that does not exist yet cannot be sized.
    m_gridModel->refresh();
    const double zoom = ZoomEnvironment::zoom(this);
    QHeaderView* h = m_grid->horizontalHeader();
    h->resizeSection(0, kit::zoomedPixels(60 + 8, zoom));
    h->resizeSection(1, kit::zoomedPixels(140 + 8, zoom));
    // With three designators, columns 2 to 4 get 76 + 8 = 84 and the remove column 5 gets 28,
    // before zoom.
    for (int c = 2; c < m_gridModel->removeColumn(); ++c)
        h->resizeSection(c, kit::zoomedPixels(76 + 8, zoom));
    h->resizeSection(m_gridModel->removeColumn(), kit::zoomedPixels(28, zoom));
}

} // namespace qvl
