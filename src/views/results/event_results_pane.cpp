#include "views/results/event_results_pane.h"

#include "analysis/personal_bests.h"
#include "analysis/relay_lead_offs.h"
#include "model/database_index.h"
#include "model/localization.h"
#include "model/team_database.h"
#include "store/database_store.h"
#include "ui/athlete_picker.h"
#include "ui/brand_palette.h"
#include "ui/empty_state.h"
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
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace qvl {

namespace {

QString menuText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QFrame* horizontalDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    kit::setTextColor(line, kit::separator(parent->palette()));
    return line;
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
// names from files never render as markup.
class SwimRowDelegate : public QStyledItemDelegate {
public:
    explicit SwimRowDelegate(QWidget* view) : QStyledItemDelegate(view), m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const double zoom = ZoomEnvironment::zoom(m_view);
        const QFontMetrics metrics(option.font);
        int height = metrics.height() + kit::zoomedPixels(8, zoom);
        if (!index.data(SwimListModel::legsRole).toString().isEmpty())
            height += QFontMetrics(kit::font(10, zoom)).height();
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), height);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text.clear();
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

        const double zoom = ZoomEnvironment::zoom(m_view);
        const bool selected = opt.state & QStyle::State_Selected;
        const QPalette& pal = opt.palette;
        const QColor text = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
        const QColor secondary = selected ? pal.color(QPalette::HighlightedText) : kit::secondaryText(pal);
        const int gap = kit::zoomedPixels(8, zoom);
        QRect rect = opt.rect.adjusted(kit::zoomedPixels(4, zoom), 0, -gap, 0);

        painter->save();
        painter->setFont(opt.font);
        const QRect placeBox(rect.left(), rect.top(), kit::zoomedPixels(26, zoom), rect.height());
        painter->setPen(secondary);
        painter->drawText(placeBox, Qt::AlignRight | Qt::AlignVCenter, index.data(SwimListModel::placeRole).toString());
        rect.setLeft(placeBox.right() + gap);

        QFont mono = opt.font;
        mono.setStyleHint(QFont::Monospace);
        mono.setFamily(QStringLiteral("monospace"));
        const QRect markBox(rect.right() - kit::zoomedPixels(84, zoom) + 1, rect.top(), kit::zoomedPixels(84, zoom),
                            rect.height());
        painter->setFont(mono);
        painter->setPen(text);
        painter->drawText(markBox, Qt::AlignRight | Qt::AlignVCenter, index.data(SwimListModel::markRole).toString());
        painter->setFont(opt.font);
        rect.setRight(markBox.left() - gap);

        if (index.data(SwimListModel::exhibitionRole).toBool()) {
            const int width = QFontMetrics(opt.font).horizontalAdvance(QStringLiteral("X"));
            painter->setPen(secondary);
            painter->drawText(QRect(rect.right() - width + 1, rect.top(), width, rect.height()),
                              Qt::AlignCenter, QStringLiteral("X"));
            rect.setRight(rect.right() - width - gap);
        }
        if (index.data(SwimListModel::bestRole).toBool()) {
            const double radius = kit::zoomed(5.5, zoom);
            drawStar(painter, QPointF(rect.right() - radius, rect.center().y()), radius,
                     selected ? pal.color(QPalette::HighlightedText) : brandCoral().resolved(pal));
            rect.setRight(rect.right() - int(2 * radius) - gap);
        }

        QFont medium = opt.font;
        medium.setWeight(QFont::Medium);
        const QString legs = index.data(SwimListModel::legsRole).toString();
        const QFont caption = kit::font(10, zoom);
        QRect nameBox = rect;
        if (!legs.isEmpty())
            nameBox.setBottom(rect.center().y() + QFontMetrics(medium).height() / 2 - QFontMetrics(caption).height() / 2);
        painter->setFont(medium);
        painter->setPen(text);
        painter->drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(medium).elidedText(index.data(SwimListModel::nameRole).toString(),
                                                          Qt::ElideRight, nameBox.width()));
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

private:
    QWidget* m_view;
};

} // namespace

// ----- SwimListModel ------------------------------------------------------------

void SwimListModel::setRows(std::vector<Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int SwimListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SwimListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row& row = m_rows[size_t(index.row())];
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

AddSwimSheet::AddSwimSheet(DatabaseStore& store, const QString& eventTitle, const std::optional<Gender>& gender,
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
    m_picker->setFixedHeight(320);
    layout->addWidget(m_picker);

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
    setFixedWidth(460);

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

EventResultsPane::EventResultsPane(DatabaseStore& store, const QUuid& meetID, const MeetEvent& event,
                                   KeyByEventState& state, FlowEventList eventList, QWidget* parent)
    : QWidget(parent), m_store(store), m_model(store, meetID, event, state),
      m_column(store, state, std::move(eventList), [this] { return m_model.swimIDs(); }), m_actions(store)
{
    setObjectName(QStringLiteral("eventResultsPane"));
    installKitSymbols();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("eventResultsHeader"));
    auto* row = new QHBoxLayout(header);
    ZoomedPadding::apply(header, kAllEdges, 8);
    m_title = new QLabel(header);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ZFont bold = ZFont::textStyle(TextStyle::body);
    bold.size = 13;
    bold.base.setPixelSize(13);
    bold.weight = QFont::Bold;
    bold.base.setBold(true);
    ZoomedFont::apply(m_title, bold);

    m_round = new QComboBox(header);
    m_round->setObjectName(QStringLiteral("roundPicker"));
    for (Round round : kPickerRounds)
        addRoundPickerRow(m_round, round);
    pickRound(m_round, state.round);
    ZoomedFrame::apply(m_round, 130, std::nullopt);

    m_addButton = new QToolButton(header);
    m_addButton->setObjectName(QStringLiteral("addSwimsButton"));
    m_addButton->setText(localized(QStringLiteral("Add swims")));
    m_addButton->setIcon(symbolIcon(QStringLiteral("plus"), palette()));
    m_addButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_addButton->setPopupMode(QToolButton::InstantPopup);
    m_addMenu = new QMenu(m_addButton);
    m_addButton->setMenu(m_addMenu);
    ZoomedFrame::apply(m_addButton, 130, std::nullopt);
    connect(m_addMenu, &QMenu::aboutToShow, this, &EventResultsPane::rebuildAddMenu);

    m_placeAndScore = new QPushButton(header);
    m_placeAndScore->setObjectName(QStringLiteral("placeAndScoreButton"));
    applyPlaceAndScoreLabel(m_placeAndScore);
    m_placeAndScore->setToolTip(localized(QStringLiteral("Sort by time, assign places, and apply dual-meet points")));
    for (QWidget* control : std::initializer_list<QWidget*>{m_round, m_addButton, m_placeAndScore})
        ZoomedControlSize::apply(control, ControlSize::small);

    row->addWidget(m_title, 1);
    row->addWidget(m_round);
    row->addWidget(m_addButton);
    row->addWidget(m_placeAndScore);
    layout->addWidget(header);
    layout->addWidget(horizontalDivider(this));

    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("swimsList"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_rows = new SwimListModel(m_list);
    m_list->setModel(m_rows);
    m_list->setItemDelegate(new SwimRowDelegate(m_list));
    m_list->installEventFilter(this);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &EventResultsPane::listSelectionChanged);
    connect(m_list, &QWidget::customContextMenuRequested, this, &EventResultsPane::showContextMenu);
    ListKeyCommands::install(m_list, [this] { deleteSelection(); });
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            editSwim({index.data(SwimListModel::idRole).toUuid()});
    });

    m_columnHost = new QWidget(this);
    m_columnHost->setObjectName(QStringLiteral("editorColumn"));
    m_columnLayout = new QVBoxLayout(m_columnHost);
    m_columnLayout->setContentsMargins(0, 0, 0, 0);

    SplitGeometry geometry;
    geometry.key = QStringLiteral("results.swims");
    geometry.defaultWidth = 440;
    geometry.minWidth = 200;
    geometry.maxWidth = 900;
    geometry.trailingMin = 380;
    m_split = new ResizableSplit(geometry, m_list, m_columnHost, this);
    layout->addWidget(m_split, 1);

    m_monitor = new KeyboardFlowMonitor(this);
    // It only watches keys (an application event filter); it needs no place
    // on screen.
    m_monitor->hide();
    installFlow();

    connect(m_round, qOverload<int>(&QComboBox::activated), this, [this] { setRound(pickedRound(m_round)); });
    connect(m_placeAndScore, &QPushButton::clicked, this, [this] {
        m_model.placeAndScore();
        refresh();
    });
    connect(&store, &DatabaseStore::databaseChanged, this, &EventResultsPane::scheduleRefresh);
    connect(&store, &DatabaseStore::databaseSwitched, this, &EventResultsPane::scheduleRefresh);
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

void EventResultsPane::setRound(Round round)
{
    pickRound(m_round, round);
    if (round == m_model.round())
        return;
    m_model.setRound(round);
    m_column.eventOrRoundChanged();
    refresh();
}

void EventResultsPane::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshPending = false;
        refresh();
    });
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
    m_rows->setRows(std::move(rows));
    showSelection();
}

void EventResultsPane::showSelection()
{
    m_showingSelection = true;
    QItemSelection selection;
    QModelIndex single;
    for (int i = 0; i < m_rows->rowCount(); ++i) {
        const QModelIndex index = m_rows->index(i);
        if (m_model.selection().contains(index.data(SwimListModel::idRole).toUuid())) {
            selection.select(index, index);
            single = index;
        }
    }
    m_list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (m_model.selection().size() == 1 && single.isValid()) {
        m_list->selectionModel()->setCurrentIndex(single, QItemSelectionModel::NoUpdate);
        m_list->scrollTo(single);
    }
    m_showingSelection = false;
}

void EventResultsPane::listSelectionChanged()
{
    if (m_showingSelection)
        return;
    // The list shows only listed swims; selected swims it does not show (of
    // another round) were pruned when the round changed.
    QSet<QUuid> selected;
    for (const QModelIndex& index : m_list->selectionModel()->selectedIndexes())
        selected.insert(index.data(SwimListModel::idRole).toUuid());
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
    // its way out, before the new one reads the database.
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
    const QModelIndex index = m_list->indexAt(position);
    QSet<QUuid> ids;
    if (index.isValid()) {
        const QUuid clicked = index.data(SwimListModel::idRole).toUuid();
        ids = m_model.selection().contains(clicked) ? m_model.selection() : QSet<QUuid>{clicked};
    }
    QMenu* menu = makeContextMenu(ids, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_list->viewport()->mapToGlobal(position));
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
        m_split->setZoom(ZoomEnvironment::zoom(this));
        if (auto* empty = qobject_cast<EmptyState*>(m_columnWidget))
            empty->setZoom(ZoomEnvironment::zoom(this));
        scheduleRefresh();
    } else if (event->type() == QEvent::Show) {
        m_split->setZoom(ZoomEnvironment::zoom(this));
    }
    return QWidget::event(event);
}

} // namespace qvl
