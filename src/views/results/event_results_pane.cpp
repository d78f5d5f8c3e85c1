#include "views/results/event_results_pane.h"

#include "analysis/personal_bests.h"
#include "analysis/relay_lead_offs.h"
#include "model/database_index.h"
#include "model/localization.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "ui/athlete_picker.h"
#include "ui/brand_palette.h"
#include "ui/empty_state.h"
#include "ui/field_commit.h"
#include "ui/keyboard_flow_monitor.h"
#include "ui/kit_style.h"
#include "ui/list_commands.h"
#include "ui/resizable_split.h"
#include "ui/symbol_icon.h"
#include "ui/zoom_environment.h"
#include "ui/zoomed_font.h"
#include "ui/zoomed_modifiers.h"
#include "views/common/place_and_score_label.h"
#include "views/common/round_picker_row.h"
#include "views/results/result_editor_widget.h"
#include "views/results/results_event_list_model.h"
#include "views/results/swim_batch_menu.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTextOption>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qvl {

namespace {

QString menuText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void drawStar(QPainter* painter, const QPointF& centre, double radius, const QColor& colour)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double r = (i % 2 == 0) ? radius : radius * 0.45;
        const QPointF point(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
        i == 0 ? path.moveTo(point) : path.lineTo(point);
    }
    path.closeSubpath();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    painter->drawPath(path);
    painter->restore();
}

// A swim's row: the place, the name (with a relay's legs under it), the
// lifetime-best star, the exhibition "X" and the mark. Drawn as text, so
// names from files never render as markup. A name the row has no room for
// on one line takes more lines, at the list's width, rather than be cut.
class SwimRowDelegate : public ResultsRowDelegate {
public:
    using ResultsRowDelegate::ResultsRowDelegate;

    // The marks' column is as wide as the widest mark of the list (points),
    // so that the names keep the rest of a narrow list.
    void setMarkWidth(int points) { m_markWidth = points; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const double zoom = this->zoom();
        const QFontMetrics metrics(option.font);
        const auto* list = static_cast<const QAbstractItemView*>(view());
        const QRect row(0, 0, std::max(list->viewport()->width(), kit::zoomedPixels(120, zoom)), metrics.height());
        const int nameHeight = nameLinesHeight(nameRoom(row, index, option.font, zoom).width(), index, option.font);
        int height = std::max(metrics.height(), nameHeight) + kit::zoomedPixels(8, zoom);
        if (!index.data(SwimListModel::legsRole).toString().isEmpty())
            height += QFontMetrics(kit::font(10, zoom)).height();
        // As wide as the list lets it be: the name takes lines, not width.
        return QSize(std::min(QStyledItemDelegate::sizeHint(option, index).width(), kit::zoomedPixels(120, zoom)),
                     height);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        RowPaint row = beginRow(painter, option, index);
        const QStyleOptionViewItem& opt = row.option;
        const double zoom = row.zoom;
        const bool selected = row.selected;
        const QPalette& pal = opt.palette;
        const QColor text = row.text;
        const QColor secondary = row.secondary;
        const int gap = row.gap;

        painter->save();
        painter->setFont(opt.font);
        drawPlace(painter, row, index.data(SwimListModel::placeRole).toString());
        drawTrailingFigure(painter, row, m_markWidth, index.data(SwimListModel::markRole).toString());
        drawExhibition(painter, row, index.data(SwimListModel::exhibitionRole).toBool());
        QRect rect = row.rect;
        if (index.data(SwimListModel::bestRole).toBool()) {
            const double radius = kit::zoomed(5.5, zoom);
            drawStar(painter, QPointF(rect.right() - radius, rect.center().y()), radius,
                     selected ? pal.color(QPalette::HighlightedText) : brandCoral().resolved(pal));
            rect.setRight(rect.right() - int(2 * radius) - gap);
        }

        const QFont medium = nameFont(opt.font);
        const QString name = index.data(SwimListModel::nameRole).toString();
        const QString legs = index.data(SwimListModel::legsRole).toString();
        const QFont caption = kit::font(10, zoom);
        // The name's lines and the legs' line stand together in the middle
        // of the row.
        const int nameHeight = std::max(QFontMetrics(medium).height(), nameLinesHeight(rect.width(), index, opt.font));
        const int block = nameHeight + (legs.isEmpty() ? 0 : QFontMetrics(caption).height());
        const QRect nameBox(rect.left(), rect.center().y() - block / 2, rect.width(), nameHeight);
        painter->setFont(medium);
        painter->setPen(text);
        painter->drawText(QRectF(nameBox), name, nameLines(Qt::AlignLeft | Qt::AlignVCenter));
        if (!legs.isEmpty()) {
            QRect legsBox = rect;
            legsBox.setTop(nameBox.bottom());
            painter->setFont(caption);
            painter->setPen(secondary);
            painter->drawText(legsBox, Qt::AlignLeft | Qt::AlignTop,
                              QFontMetrics(caption).elidedText(legs, Qt::ElideRight, legsBox.width()));
        }
        painter->restore();
    }

    // The room of the name in a row drawn in `row`: what the place, the
    // mark, the "X" and the star leave, as `paint` lays them out.
    QRect nameRoom(const QRect& row, const QModelIndex& index, const QFont& font, double zoom) const
    {
        const int gap = kit::zoomedPixels(8, zoom);
        QRect rect = row.adjusted(kit::zoomedPixels(4, zoom), 0, -gap, 0);
        rect.setLeft(rect.left() + kit::zoomedPixels(26, zoom) - 1 + gap);
        rect.setRight(rect.right() - kit::zoomedPixels(m_markWidth, zoom) + 1 - gap);
        if (index.data(SwimListModel::exhibitionRole).toBool())
            rect.setRight(rect.right() - QFontMetrics(font).horizontalAdvance(QStringLiteral("X")) - gap);
        if (index.data(SwimListModel::bestRole).toBool())
            rect.setRight(rect.right() - int(2 * kit::zoomed(5.5, zoom)) - gap);
        return rect;
    }

    // The height of the name's lines at `width`: broken between words, and
    // within a word only where one word is wider than the room.
    static int nameLinesHeight(int width, const QModelIndex& index, const QFont& font)
    {
        QTextLayout layout(index.data(SwimListModel::nameRole).toString(), nameFont(font));
        layout.setTextOption(nameLines(Qt::AlignLeft));
        qreal height = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(width, 1));
            height += line.height();
        }
        layout.endLayout();
        return int(std::ceil(height));
    }

    // Whether the name of the row drawn in `row` shows whole.
    bool showsNameWhole(const QRect& row, const QModelIndex& index, const QFont& font, double zoom) const
    {
        const QRect room = nameRoom(row, index, font, zoom);
        int height = row.height() - kit::zoomedPixels(8, zoom);
        if (!index.data(SwimListModel::legsRole).toString().isEmpty())
            height -= QFontMetrics(kit::font(10, zoom)).height();
        return nameLinesHeight(room.width(), index, font) <= height;
    }

private:
    static QTextOption nameLines(Qt::Alignment alignment)
    {
        QTextOption option(alignment);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        return option;
    }

    static QFont nameFont(const QFont& font)
    {
        QFont medium = font;
        medium.setWeight(QFont::Medium);
        return medium;
    }

    int m_markWidth = 84;
};

} // namespace

// ----- SwimListModel ------------------------------------------------------------

QVariant SwimListModel::rowData(const Row& row, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case nameRole: return row.name;
    case Qt::ToolTipRole: return row.best ? localized(QStringLiteral("Lifetime best")) : QVariant();
    case idRole: return row.id;
    case placeRole: return row.place;
    case legsRole: return row.legs;
    case bestRole: return row.best;
    case exhibitionRole: return row.exhibition;
    case markRole: return row.mark;
    default: return {};
    }
}

// ----- AddSwimSheet ---------------------------------------------------------------

AddSwimSheet::AddSwimSheet(StoreFace& store, const QString& eventTitle, const std::optional<Gender>& gender,
                           QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("addSwimSheet"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(localized(QStringLiteral("Add a swim")));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    auto* title = new QLabel(localized(QStringLiteral("Add a swim — ")) + eventTitle, this);
    title->setTextFormat(Qt::PlainText);
    QFont headline = title->font();
    headline.setPixelSize(13);
    headline.setBold(true);
    title->setFont(headline);
    layout->addWidget(title);

    m_picker = new AthletePicker(&store, this);
    m_picker->setTeamID(std::nullopt);
    m_picker->setGender(gender);
    m_picker->setMinimumHeight(240);
    layout->addWidget(m_picker, 1);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_cancel = new QPushButton(localized(QStringLiteral("Cancel")), this);
    m_cancel->setAutoDefault(false);
    m_add = new QPushButton(localized(QStringLiteral("Add")), this);
    m_add->setDefault(true);
    m_add->setEnabled(false);
    row->addWidget(m_cancel);
    row->addWidget(m_add);
    layout->addLayout(row);
    // As wide as the longest name with its age needs, at least 460, and no
    // wider than the window it opens over; the coach may make it larger.
    setSizeGripEnabled(true);
    const QWidget* over = parent ? parent->window() : nullptr;
    const QSize room = over ? over->size() - QSize(40, 40) : QSize(1200, 900);
    const QSize wanted = sizeHint().expandedTo(QSize(460, 440));
    resize(wanted.boundedTo(room.expandedTo(QSize(460, 400))));

    connect(m_picker, &AthletePicker::selectionChanged, this,
            [this](const std::optional<QUuid>& athlete) { m_add->setEnabled(athlete.has_value()); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (pickedAthlete())
            accept();
    });
}

std::optional<QUuid> AddSwimSheet::pickedAthlete() const
{
    return m_picker->selection();
}

// ----- EventResultsPane -------------------------------------------------------------

EventResultsPane::EventResultsPane(StoreFace& store, const QUuid& meetID, const MeetEvent& event,
                                   KeyByEventState& state, FlowEventList eventList, QWidget* parent)
    : ResultsListPane(parent), m_store(store), m_model(store, meetID, event, state),
      m_column(store, state, std::move(eventList), [this] { return m_model.swimIDs(); }), m_actions(store)
{
    setObjectName(QStringLiteral("eventResultsPane"));
    ResultsHeaderSpec spec;
    spec.objectName = QStringLiteral("eventResultsHeader");
    spec.roundPickerName = QStringLiteral("roundPicker");
    spec.rounds.assign(kPickerRounds.begin(), kPickerRounds.end());
    spec.round = state.round;
    spec.addButtonName = QStringLiteral("addSwimsButton");
    spec.addButtonText = localized(QStringLiteral("Add swims"));
    spec.placeButtonName = QStringLiteral("placeAndScoreButton");
    spec.placeButtonHelp = localized(QStringLiteral("Sort by time, assign places, and apply dual-meet points"));
    QVBoxLayout* layout = buildHeaderAndList(spec, QStringLiteral("swimsList"));
    connect(m_addMenu, &QMenu::aboutToShow, this, &EventResultsPane::rebuildAddMenu);

    m_rows = new SwimListModel(m_list);
    setRows(m_rows, new SwimRowDelegate(m_list), SwimListModel::idRole);
    // The rows are as tall as their names need at the list's width, worked
    // out again as it changes.
    m_list->setUniformItemSizes(false);
    m_list->setResizeMode(QListView::Adjust);
    m_list->installEventFilter(this);
    ListKeyCommands::install(m_list, [this] { deleteSelection(); });
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            editSwim({index.data(SwimListModel::idRole).toUuid()});
    });

    // The list is 440 points wide at first, 200 to 900, and leaves the
    // editor at least 380, and at least what its cards need.
    const SelectionHost column = placeListBeside(
        layout, QStringLiteral("editorColumn"),
        {QStringLiteral("results.swims"), 440, std::nullopt, 200, 900, 380, true});
    m_columnHost = column.widget;
    m_columnLayout = column.layout;

    m_monitor = new KeyboardFlowMonitor(this);
    // It only watches keys (an application event filter); it needs no place
    // on screen.
    m_monitor->hide();
    installFlow();

    refreshOnDatabaseChanges(store);
    refresh();
}

EventResultsPane::~EventResultsPane()
{
    // The children go after the model and the column: none of their last
    // signals may reach them.
    m_list->selectionModel()->disconnect(this);
    m_addMenu->disconnect(this);
    delete m_sheet;
}

void EventResultsPane::installFlow()
{
    // A flow without cells: Tab from the event list or the swims list starts
    // keying the first swim; the editor does the rest.
    KeyboardFlow flow;
    flow.current = [] { return std::optional<FlowFocus>(); };
    flow.go = [](const FlowFocus&) {};
    flow.act = [](const FlowFocus&, const FlowAction&) {};
    flow.tab = [](const FlowFocus&, bool) { return false; };
    flow.leave = [](bool) {};
    flow.leaveVertically = [](int, qint64) {};
    flow.escape = [] {};
    flow.release = [] {};
    flow.canEnter = [this] {
        m_column.setSwimsListFocused(m_list->hasFocus());
        return m_column.canStartKeying();
    };
    flow.enter = [this] {
        m_column.startKeying(m_model.swimIDs());
        selectionWritten();
    };
    m_monitor->setFlow(flow);
}

void EventResultsPane::setEvent(const MeetEvent& event)
{
    const bool changed = event.id != m_model.event().id;
    m_model.setEvent(event);
    if (changed) {
        m_column.eventOrRoundChanged();
        if (m_sheet)
            m_sheet->reject();
    }
    refresh();
}

void EventResultsPane::setEventList(FlowEventList eventList)
{
    m_column.setEventList(std::move(eventList));
}

void EventResultsPane::placeAndScore()
{
    m_model.placeAndScore();
    refresh();
}

void EventResultsPane::setRound(Round round)
{
    pickRound(m_round, round);
    if (round == m_model.round())
        return;
    m_model.setRound(round);
    m_column.eventOrRoundChanged();
    refresh();
}

void EventResultsPane::refresh()
{
    m_title->setText(m_model.title());
    m_title->setToolTip(m_model.title());
    pickRound(m_round, m_model.round());
    rebuildRows();
    rebuildColumn();
}

void EventResultsPane::rebuildRows()
{
    const DatabaseIndex& index = m_store.index();
    std::vector<SwimListModel::Row> rows;
    for (const SwimResult& swim : m_model.swims()) {
        SwimListModel::Row row;
        row.id = swim.id;
        row.place = swimPlaceText(swim);
        row.name = swimNameText(swim, index);
        if (swim.isRelay)
            row.legs = relayLegsText(swim, index);
        row.best = isAthleteBest(swim, index);
        row.exhibition = swim.isExhibition;
        row.mark = swimMarkText(swim);
        rows.push_back(std::move(row));
    }
    if (auto* delegate = dynamic_cast<SwimRowDelegate*>(m_list->itemDelegate())) {
        // The figures are drawn in the fixed-width face, as the delegate
        // draws them.
        QFont mono = m_list->font();
        mono.setStyleHint(QFont::Monospace);
        mono.setFamily(QStringLiteral("monospace"));
        const QFontMetrics metrics(mono);
        int widest = metrics.horizontalAdvance(QStringLiteral("00.00"));
        for (const SwimListModel::Row& row : rows)
            widest = std::max(widest, metrics.horizontalAdvance(row.mark));
        const double zoom = ZoomEnvironment::zoom(m_list);
        delegate->setMarkWidth(int(std::ceil(widest / zoom)) + 2);
    }
    m_rows->setRows(std::move(rows));
    showSelection();
}

QStringList EventResultsPane::cutSwimNames() const
{
    QStringList cut;
    const double zoom = ZoomEnvironment::zoom(m_list);
    const auto* delegate = dynamic_cast<const SwimRowDelegate*>(m_list->itemDelegate());
    for (int i = 0; delegate && i < m_rows->rowCount(); ++i) {
        const QModelIndex index = m_rows->index(i, 0);
        if (!delegate->showsNameWhole(m_list->visualRect(index), index, m_list->font(), zoom))
            cut << index.data(SwimListModel::nameRole).toString();
    }
    return cut;
}

void EventResultsPane::showSelection()
{
    markSelectedRows(m_model.selection(), true);
}

void EventResultsPane::rowsChosen(const QSet<QUuid>& selected)
{
    // The list shows only listed swims; selected swims it does not show (of
    // another round) were pruned when the round changed.
    if (selected == m_model.selection())
        return;
    m_model.setSelection(selected);
    m_column.selectionChanged();
    rebuildColumn();
}

void EventResultsPane::selectionWritten()
{
    // The actions change the database and the selection together: the rows
    // are redrawn at once so that the new selection can be shown.
    m_column.selectionChanged();
    rebuildRows();
    rebuildColumn();
}

void EventResultsPane::rebuildColumn()
{
    const EditorColumnContent content = m_column.content();
    const std::optional<QUuid> swim = m_column.editedSwim();
    const QString title = m_column.emptyTitle();
    const bool requested = m_column.editorStart().has_value();
    if (m_columnWidget && content == m_columnContent && swim == m_columnSwim && title == m_columnTitle && !requested)
        return;
    if (content == EditorColumnContent::editor && m_columnContent == content && swim == m_columnSwim && requested) {
        // Keying started again on the swim already shown: the same editor
        // enters its grid.
        if (auto* editor = qobject_cast<ResultEditorWidget*>(m_columnWidget)) {
            editor->enterRequestedStart();
            return;
        }
    }
    // The old editor stores what its rows still hold into its own swim on
    // its way out, before the new one reads the database; the field being
    // edited in it hands in its value first, while it and this pane are
    // whole.
    commitFieldBeingEditedIn(m_columnWidget);
    delete m_columnWidget;
    m_columnWidget = nullptr;
    m_columnContent = content;
    m_columnSwim = swim;
    m_columnTitle = title;
    if (content == EditorColumnContent::editor) {
        auto* editor = new ResultEditorWidget(m_store, *swim, editorHandOff(), m_columnHost, m_confirm);
        m_columnWidget = editor;
        m_columnLayout->addWidget(editor);
        editor->show();
    } else {
        auto* empty = new EmptyState(QStringLiteral("square.and.pencil"), title, m_column.emptyMessage(), m_columnHost);
        empty->setZoom(ZoomEnvironment::zoom(this));
        m_columnWidget = empty;
        m_columnLayout->addWidget(empty);
        empty->show();
    }
    m_columnWidget->setObjectName(QStringLiteral("editorColumnContent"));
}

void EventResultsPane::rebuildAddMenu()
{
    m_addMenu->clear();
    if (m_model.event().isRelay) {
        for (const EventResultsModel::RelayMenuItem& item : m_model.relayMenuItems()) {
            const QUuid team = item.teamID;
            m_addMenu->addAction(menuText(item.label), this, [this, team] {
                m_model.addRelaySwim(team);
                selectionWritten();
            });
        }
        return;
    }
    QAction* fromEntries = m_addMenu->addAction(menuText(m_model.fromEntriesLabel()), this, [this] {
        m_model.addSwimsFromEntries();
        selectionWritten();
    });
    fromEntries->setObjectName(QStringLiteral("fromEntries"));
    fromEntries->setEnabled(!m_model.offeredEntries().empty());
    m_addMenu->addSeparator();
    m_addMenu->addAction(localized(QStringLiteral("Choose athlete…")), this, [this] { openAddSwimSheet(); });
}

AddSwimSheet* EventResultsPane::openAddSwimSheet()
{
    if (m_sheet)
        return m_sheet;
    m_sheet = new AddSwimSheet(m_store, m_model.title(), m_model.pickerGender(), this);
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_sheet, &QDialog::accepted, this, [this] {
        if (m_sheet && m_sheet->pickedAthlete()) {
            m_model.addSwim(*m_sheet->pickedAthlete());
            selectionWritten();
        }
    });
    m_sheet->open();
    return m_sheet;
}

ResultEditorHandOff EventResultsPane::editorHandOff()
{
    // The editor's calls move the selection; the list and the column follow
    // once the key that made them is over, as the editor must not be
    // replaced while its own key handler runs.
    ResultEditorHandOff hooks = m_column.handOff();
    QPointer<EventResultsPane> self(this);
    auto follow = [self] {
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->selectionWritten();
        });
    };
    hooks.onLeave = [inner = hooks.onLeave, follow](bool backward) {
        inner(backward);
        follow();
    };
    hooks.onVertical = [inner = hooks.onVertical, follow](int step, qint64 column) {
        inner(step, column);
        follow();
    };
    hooks.onEscape = [inner = hooks.onEscape, follow] {
        inner();
        follow();
    };
    return hooks;
}

void EventResultsPane::setConfirm(ResultEditorModel::Confirm confirm)
{
    m_confirm = confirm;
    m_actions = SwimBatchActions(m_store, std::move(confirm));
}

void EventResultsPane::editSwim(const QSet<QUuid>& ids)
{
    QSet<QUuid> selection = m_model.selection();
    SwimBatchActions::editSwim(ids, selection);
    if (selection == m_model.selection())
        return;
    m_model.setSelection(selection);
    selectionWritten();
}

void EventResultsPane::deleteSelection()
{
    confirmAndDelete(m_model.selection());
}

void EventResultsPane::confirmAndDelete(const QSet<QUuid>& ids)
{
    QSet<QUuid> selection = m_model.selection();
    if (!m_actions.confirmAndDelete(ids, selection))
        return;
    m_model.setSelection(selection);
    selectionWritten();
}

QMenu* EventResultsPane::makeContextMenu(const QSet<QUuid>& ids, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    SwimMenuActions actions;
    actions.edit = [this, ids] { editSwim(ids); };
    actions.markExhibition = [this, ids] { m_actions.markExhibition(ids); };
    actions.clearExhibition = [this, ids] { m_actions.clearExhibition(ids); };
    actions.setStatus = [this, ids](ResultStatus status) { m_actions.setStatus(status, ids); };
    actions.confirmAndDelete = [this, ids] { confirmAndDelete(ids); };
    fillSwimsContextMenu(menu, ids, actions);
    return menu;
}

void EventResultsPane::showContextMenu(const QPoint& position)
{
    const QSet<QUuid> ids = rowsForClick(m_list->indexAt(position), SwimListModel::idRole, m_model.selection());
    popUpListMenu(makeContextMenu(ids, this), m_list, position);
}

bool EventResultsPane::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        m_column.setSwimsListFocused(event->type() == QEvent::FocusIn);
    return QWidget::eventFilter(watched, event);
}

bool EventResultsPane::event(QEvent* event)
{
    if (event->type() == ZoomEnvironment::changeEventType()) {
        if (auto* empty = qobject_cast<EmptyState*>(m_columnWidget))
            empty->setZoom(ZoomEnvironment::zoom(this));
    }
    return ResultsListPane::event(event);
}

} // namespace qvl
