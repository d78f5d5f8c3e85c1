/*
 * Builds the standards page from Qt widgets and keeps them in step with the model it owns. User
 * input goes one way: a click or pick calls a model setter, and the model's changed signal brings
 * control back to refresh(), which rewrites the controls and both tables from the model. The
 * widgets therefore hold no state of their own that matters, apart from layout. The constructor
 * must create each widget before its closing refresh(), since that call touches nearly all of
 * them. The default division is applied later, on showing, and the destructor removes the child
 * widgets while the model is still alive.
 */
#include "views/tools/ncaa/ncaa_standards_view.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "ui/empty_state.h"
#include "ui/kit_style.h"
#include "ui/page_environment.h"
#include "ui/picker_rows.h"
#include "ui/symbol_icon.h"
#include "ui/ui_scale.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvl {

namespace ncaa_standards_view {
namespace {

// Makes a row of joined toggle buttons and hands their group back through the reference argument.
// Button ids are the title indexes, so callers can turn a clicked id straight into a list position
// and back. The group is exclusive by Qt's default, so checking one button unchecks the others. It
// is a child of the row and dies with it.
QWidget* segments(const QStringList& titles, QButtonGroup*& group, int width, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    group = new QButtonGroup(row);
    for (int i = 0; i < titles.size(); ++i) {
        // Tool buttons: the header holds five controls at the smallest
        // window, and push buttons' margins would crowd the codes out.
        auto* b = new QToolButton(row);
        b->setText(titles[i]);
        b->setCheckable(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        group->addButton(b, i);
        layout->addWidget(b);
    }
    // At least the page's width; the buttons' own texts may ask for more.
    row->setMinimumWidth(width);
    return row;
}

// Both tables on the page are display only: cells can't be edited or selected, and the row count
// starts at zero until a refresh sets it.
QTableWidget* plainTable(int columns, QWidget* parent)
{
    auto* table = new QTableWidget(0, columns, parent);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFrameShape(QFrame::NoFrame);
    return table;
}

} // namespace
} // namespace ncaa_standards_view

// Takes just the store and the content zoom from the environment; the other constructor does all
// the building.
NCAAStandardsView::NCAAStandardsView(const PageEnvironment& environment, QWidget* parent)
    : NCAAStandardsView(environment.store, environment.scale.contentFactor(), parent)
{
}

// Lays out the header, the splitter with the two tables, and the notice, then wires the signals
// and fills everything once. Pixel sizes go through kit::zoomedPixels with the zoom given here, so
// they are fixed for the life of the page.
NCAAStandardsView::NCAAStandardsView(StoreFace& store, double zoom, QWidget* parent)
    : QWidget(parent), m_model(store), m_zoom(zoom)
{
    using namespace ncaa_standards_view;
    setObjectName(QStringLiteral("ncaaStandardsView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    const int pad = kit::zoomedPixels(8, zoom);
    row->setContentsMargins(pad, pad, pad, pad);
    row->setSpacing(kit::zoomedPixels(10, zoom));
    row->addWidget(new QLabel(localized(QStringLiteral("Season")), header));
    row->addWidget(segments(NCAAStandardsModel::seasons(), m_seasons, kit::zoomedPixels(160, zoom), header));
    QStringList divisions;
    for (const NCAADivision d : NCAAStandardsModel::divisions())
        divisions << rawValue(d);
    row->addWidget(segments(divisions, m_divisions, kit::zoomedPixels(150, zoom), header));
    m_star = new QToolButton(header);
    m_star->setAutoRaise(true);
    row->addWidget(m_star);
    // The two titles are left blank here because refresh() sets them from the model's gender rows;
    // index 0 is male and 1 is female.
    row->addWidget(segments({QString(), QString()}, m_genders, kit::zoomedPixels(160, zoom), header));
    auto* courseLabel = new QLabel(localized(QStringLiteral("Course")), header);
    row->addWidget(courseLabel);
    m_course = new QComboBox(header);
    // The click handler below reads a row's item data as the integer value of a Course, so the
    // picker rows must carry that value as their tag.
    fillPicker(m_course, coursePickerRows());
    m_course->setFixedWidth(kit::zoomedPixels(80, zoom));
    m_course->setToolTip(localized(
        QStringLiteral("NCAA standards are yards. SCM/LCM shows them converted with the database's conversion set.")));
    courseLabel->setBuddy(m_course);
    row->addWidget(m_course);
    row->addStretch(1);
    auto* copy = new QToolButton(header);
    copy->setText(localized(copyButtonLabel().text));
    copy->setIcon(symbolIcon(copyButtonLabel().systemImage, palette(), QPalette::ButtonText));
    copy->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    row->addWidget(copy);
    column->addWidget(header);
    column->addWidget(kit::divider(Qt::Horizontal, this));

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    m_table = plainTable(4, split);
    m_table->setMinimumWidth(kit::zoomedPixels(280, zoom));
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    split->addWidget(m_table);

    auto* pane = new QWidget(split);
    pane->setMinimumWidth(kit::zoomedPixels(260, zoom));
    auto* paneColumn = new QVBoxLayout(pane);
    paneColumn->setContentsMargins(0, 0, 0, 0);
    paneColumn->setSpacing(0);
    auto* title = new QLabel(localized(QStringLiteral("Athletes who have made cuts")), pane);
    title->setFont(kit::font(kit::headlineSize, zoom, QFont::Bold));
    title->setContentsMargins(pad, pad, pad, pad);
    paneColumn->addWidget(title);
    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(pad, 0, pad, pad);
    auto* teamLabel = new QLabel(localized(QStringLiteral("Team")), pane);
    controls->addWidget(teamLabel);
    m_team = new QComboBox(pane);
    m_team->setMaximumWidth(kit::zoomedPixels(260, zoom));
    teamLabel->setBuddy(m_team);
    controls->addWidget(m_team, 1);
    paneColumn->addLayout(controls);
    auto* boxes = new QHBoxLayout;
    boxes->setContentsMargins(pad, 0, pad, pad);
    m_converted = new QCheckBox(localized(QStringLiteral("Include converted times")), pane);
    boxes->addWidget(m_converted);
    m_inactive = new QCheckBox(localized(QStringLiteral("Include inactive")), pane);
    m_inactive->setToolTip(localized(QStringLiteral("Also list inactive athletes")));
    boxes->addWidget(m_inactive);
    boxes->addStretch(1);
    paneColumn->addLayout(boxes);
    paneColumn->addWidget(kit::divider(Qt::Horizontal, pane));
    m_qualifierStack = new QStackedWidget(pane);
    paneColumn->addWidget(m_qualifierStack, 1);
    m_qualifierTable = plainTable(4, m_qualifierStack);
    m_qualifierTable->setHorizontalHeaderLabels({localized(QStringLiteral("Athlete")), localized(QStringLiteral("Event")),
                                                 localized(QStringLiteral("Best")), localized(QStringLiteral("Cut"))});
    m_qualifierTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_qualifierTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_qualifierTable->setColumnWidth(2, kit::zoomedPixels(80, zoom));
    m_qualifierTable->setColumnWidth(3, kit::zoomedPixels(70, zoom));
    m_qualifierStack->addWidget(m_qualifierTable);
    split->addWidget(pane);
    // Extra window width goes to the standards table; the athletes pane keeps its width unless the
    // user drags the handle.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    split->setSizes({kit::zoomedPixels(460, zoom), kit::zoomedPixels(360, zoom)});
    column->addWidget(split, 1);
    column->addWidget(kit::divider(Qt::Horizontal, this));
    auto* notice = new QLabel(NCAAStandardsModel::trademarkNotice(), this);
    notice->setWordWrap(true);
    notice->setFont(kit::font(kit::captionSize, zoom, QFont::Medium));
    kit::setTextColor(notice, kit::secondaryText(palette()));
    notice->setContentsMargins(pad, pad, pad, pad);
    column->addWidget(notice);

    // The handlers listen to idClicked, activated and clicked, which Qt emits for user actions and
    // not for setChecked() or setCurrentIndex(). That lets refresh() set the controls without
    // calling the setters again and looping.
    connect(m_seasons, &QButtonGroup::idClicked, this,
            [this](int id) { m_model.setSeason(NCAAStandardsModel::seasons().value(id)); });
    connect(m_divisions, &QButtonGroup::idClicked, this,
            [this](int id) { m_model.setDivision(NCAAStandardsModel::divisions().value(id)); });
    connect(m_genders, &QButtonGroup::idClicked, this,
            [this](int id) { m_model.setGender(id == 0 ? Gender::male : Gender::female); });
    connect(m_course, &QComboBox::activated, this,
            [this](int i) { m_model.setCourse(Course(m_course->itemData(i).toInt())); });
    connect(m_star, &QToolButton::clicked, this, [this] { m_model.setDefaultDivision(); });
    connect(copy, &QToolButton::clicked, this, [this] { m_model.copyStandards(); });
    // The rows are read again at the time of the pick and matched by position, so the picker must
    // list them in teamRows() order. The bounds check drops an index beyond the current rows.
    connect(m_team, &QComboBox::activated, this, [this](int i) {
        const auto rows = m_model.teamRows();
        if (i >= 0 && i < rows.size())
            m_model.setTeamID(rows[i].first);
    });
    connect(m_converted, &QCheckBox::clicked, this, [this](bool on) { m_model.setIncludeConverted(on); });
    connect(m_inactive, &QCheckBox::clicked, this, [this](bool on) { m_model.setIncludeInactive(on); });
    // Connected before the first refresh(), which comes last because it dereferences the groups,
    // pickers and tables made above.
    connect(&m_model, &NCAAStandardsModel::changed, this, &NCAAStandardsView::refresh);
    refresh();
}

// The model's guard makes the move to the default division happen on the first showing only, while
// the redraw runs on every showing, whether or not the division moved.
void NCAAStandardsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_model.applyDefaultDivisionOnce();
    refresh();
}

// Rewrites the header controls and the standards table from the model, then the athletes pane. It
// is safe to repeat, since it replaces contents and adds no connections.
void NCAAStandardsView::refresh()
{
    // The model's season must be one of seasons(): for another text indexOf() gives -1, for which
    // the group has no button to check.
    m_seasons->button(int(NCAAStandardsModel::seasons().indexOf(m_model.season())))->setChecked(true);
    // Here the enum's number is used as the button id, while the click handler uses the id as an
    // index into divisions(). The two agree only if divisions() lists the values in enum order,
    // starting from 0.
    m_divisions->button(int(m_model.division()))->setChecked(true);
    const auto genders = m_model.genderRows();
    for (int i = 0; i < 2; ++i)
        m_genders->button(i)->setText(genders[i].second);
    m_genders->button(m_model.gender() == Gender::male ? 0 : 1)->setChecked(true);
    m_star->setIcon(symbolIcon(m_model.defaultDivisionSymbol(), kit::accent(palette())));
    // The star can be pressed only when the shown division differs from the stored default, so
    // pressing it has something to change.
    m_star->setEnabled(!m_model.isDefaultDivision());
    m_star->setToolTip(m_model.defaultDivisionHelp());
    showPickerTag(m_course, pickerTag(m_model.course()));

    m_table->setHorizontalHeaderLabels(m_model.columnTitles());
    const QList<NCAAStandardRowTexts> rows = m_model.rows();
    m_table->setRowCount(int(rows.size()));
    // Joins tag and time with two spaces, so tag "A" and time "43.21" show as "A  43.21". Without
    // a tag the time stands alone, and an empty cell stays blank.
    const auto cut = [](const NCAACutCell& cell) {
        return cell.tag.isEmpty() ? cell.time : cell.tag + QStringLiteral("  ") + cell.time;
    };
    // setItem() takes ownership of the new item and deletes the one it replaces, so repeated
    // refreshes don't pile up items; rows beyond the new count were already dropped by
    // setRowCount().
    for (int r = 0; r < rows.size(); ++r) {
        const QString cells[] = {rows[r].event, cut(rows[r].first), cut(rows[r].second), rows[r].invite};
        for (int c = 0; c < 4; ++c)
            m_table->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    refreshQualifiers();
}

// Refills the team picker and check boxes, then picks which of three pages the stack shows: choose
// a team, no cuts, or the table.
void NCAAStandardsView::refreshQualifiers()
{
    {
        // Clearing and refilling moves the current index several times; the blocker keeps those
        // steps from being signalled as changes.
        const QSignalBlocker block(m_team);
        m_team->clear();
        // Row 0 is the "none" entry, so it is also what shows when the model's team is not among
        // the rows.
        int current = 0;
        const auto rows = m_model.teamRows();
        for (int i = 0; i < rows.size(); ++i) {
            m_team->addItem(rows[i].second);
            // Both sides are optionals, and two empty ones compare equal, so having no team chosen
            // matches the "none" row.
            if (rows[i].first == m_model.teamID())
                current = i;
        }
        m_team->setCurrentIndex(current);
    }
    {
        const QSignalBlocker a(m_converted), b(m_inactive);
        m_converted->setChecked(m_model.includeConverted());
        m_inactive->setChecked(m_model.includeInactive());
    }
    m_converted->setToolTip(m_model.convertedHelp());

    // The empty states name the page's course, division and season, so they
    // are made afresh.
    for (QWidget* old : {m_chooseTeam, m_noCuts})
        if (old) {
            // removeWidget() only takes the page out of the stack and leaves it alive, so it needs
            // its own deletion, which is deferred to the event loop. On the first pass there are
            // no old pages to remove.
            m_qualifierStack->removeWidget(old);
            old->deleteLater();
        }
    m_chooseTeam = new EmptyState(QStringLiteral("person.3"), QStringLiteral("Choose a team"),
                                  m_model.chooseTeamMessage(), m_qualifierStack);
    m_noCuts = new EmptyState(QStringLiteral("flag.checkered"), QStringLiteral("No cuts made yet"),
                              m_model.noCutsMessage(), m_qualifierStack);
    static_cast<EmptyState*>(m_chooseTeam)->setZoom(m_zoom);
    static_cast<EmptyState*>(m_noCuts)->setZoom(m_zoom);
    m_qualifierStack->addWidget(m_chooseTeam);
    m_qualifierStack->addWidget(m_noCuts);

    // Without a team the qualifiers are not asked for at all. The hidden table may keep rows from
    // an earlier team, which are overwritten before it is shown again.
    if (!m_model.teamID()) {
        m_qualifierStack->setCurrentWidget(m_chooseTeam);
        return;
    }
    const QList<NCAAQualifier> list = m_model.qualifiers();
    if (list.isEmpty()) {
        m_qualifierStack->setCurrentWidget(m_noCuts);
        return;
    }
    m_qualifierTable->setRowCount(int(list.size()));
    QFont bold = m_qualifierTable->font();
    bold.setWeight(QFont::DemiBold);
    for (int r = 0; r < list.size(); ++r) {
        const QString cells[] = {list[r].athleteName, list[r].event, NCAAStandardsModel::bestText(list[r]), list[r].cut};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Column 3 is the cut, the one column set in the heavier font.
            if (c == 3)
                item->setFont(bold);
            m_qualifierTable->setItem(r, c, item);
        }
    }
    m_qualifierStack->setCurrentWidget(m_qualifierTable);
}

// The model is a member, so it would be gone before the QWidget base deletes its children;
// deleting them in this body reverses that order.
NCAAStandardsView::~NCAAStandardsView()
{
    // The fields commit typed text, and the clock reports losing the focus,
    // while they are taken down: the model must still be there to take it,
    // and must not ask the half-removed page to redraw.
    m_model.blockSignals(true);
    // Direct children only, because each one deletes its own descendants; a recursive list would
    // hold pointers already freed by their parents.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

} // namespace qvl
