/*
 * Shows a diving event's results as a list beside a detail area and hands edits to
 * `DivingResultsPaneModel`. The selection lives in the model as a set of result ids:
 * `showSelection()` copies it to the list and `rowsChosen()` brings the user's choice back. After
 * an edit `refresh()` rebuilds title, rows, add menu and detail from the model, whereas a change
 * of selection rebuilds just the detail. A score sheet opens as a separate dialog held in
 * `m_sheet`, and opening another diver's sheet closes the one before.
 */
#include "views/diving/diving_results_pane.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "ui/empty_state.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "ui/list_commands.h"
#include "ui/resizable_split.h"
#include "ui/symbol_icon.h"
#include "ui/zoom_environment.h"
#include "ui/zoomed_font.h"
#include "ui/zoomed_modifiers.h"
#include "views/common/place_and_score_label.h"
#include "views/common/round_picker_row.h"
#include "views/diving/score_sheet_editor.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace qvl {

namespace diving_results_pane {
namespace {

// The tint of destructive actions, as the kit's row actions use it.
const QColor kDestructive(255, 59, 48);

// The style hint is the fallback: where no family has this name, font matching is steered to a
// fixed-width face. Size and weight come from the base font.
QFont monospaced(const QFont& base)
{
    QFont mono = base;
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily(QStringLiteral("monospace"));
    return mono;
}

// The square of a row's sheet button, at its right end.
QRect sheetButtonRect(const QRect& row, double zoom)
{
    const int side = kit::zoomedPixels(18, zoom);
    const int gap = kit::zoomedPixels(8, zoom);
    // `QRect::right()` is the last pixel inside the rect, hence the + 1. With a row 400 wide from
    // 0, a side of 18 and a gap of 8, the square starts at 399 - 8 - 18 + 1 = 374 and ends at 391,
    // which leaves 8 pixels free. Painting, tooltip and click test all use this function, so the
    // square that is drawn is the one that reacts.
    return QRect(row.right() - gap - side + 1, row.center().y() - side / 2, side, side);
}

// A diver's row: the place, the name over the team and the number of dives,
// the exhibition "X", the total and the sheet button. Drawn as text, so names
// from files never render as markup.
class DiverRowDelegate : public ResultsRowDelegate {
public:
    using ResultsRowDelegate::ResultsRowDelegate;

    // The height is one line of the name, one of the caption and some padding: lines of 16 and 13
    // pixels with 10 of padding give 39. It has to stay in step with the two lines stacked in
    // `paint`, or they get cut off.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const double zoom = this->zoom();
        const int height = QFontMetrics(option.font).height() + QFontMetrics(kit::font(10, zoom)).height()
            + kit::zoomedPixels(10, zoom);
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), height);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        RowPaint row = beginRow(painter, option, index);
        const QStyleOptionViewItem& opt = row.option;
        const QPalette& pal = opt.palette;

        painter->save();
        painter->setFont(opt.font);
        drawPlace(painter, row, index.data(DiverListModel::placeRole).toString());

        const QRect button = sheetButtonRect(opt.rect, row.zoom);
        // The device pixel ratio keeps the symbol sharp on dense screens, and the highlighted text
        // color keeps it visible on a selected row.
        painter->drawPixmap(button.topLeft(),
                            symbolPixmap(QStringLiteral("square.grid.3x3"), button.size(),
                                         row.selected ? pal.color(QPalette::HighlightedText) : kit::accent(pal),
                                         painter->device()->devicePixelRatioF()));
        // `row.rect` is the room still free in the row. Ending it a gap before the button keeps
        // the total, drawn next, from running under the symbol.
        row.rect.setRight(button.left() - row.gap);

        drawTrailingFigure(painter, row, 70, index.data(DiverListModel::totalRole).toString());
        drawExhibition(painter, row, index.data(DiverListModel::exhibitionRole).toBool());
        // Read only after the helpers have been handed the row, so that space they take is already
        // off the width the name and caption are elided to.
        const QRect rect = row.rect;
        const double zoom = row.zoom;
        const QColor text = row.text;
        const QColor secondary = row.secondary;

        QFont medium = opt.font;
        medium.setWeight(QFont::Medium);
        const QFont caption = kit::font(10, zoom);
        const int nameHeight = QFontMetrics(medium).height();
        const int captionHeight = QFontMetrics(caption).height();
        // Centers the two lines as one block: with the middle at 20 and heights of 16 and 13, the
        // name starts at 20 - 14 = 6 and the caption at 22.
        const int top = rect.center().y() - (nameHeight + captionHeight) / 2;
        painter->setFont(medium);
        painter->setPen(text);
        painter->drawText(QRect(rect.left(), top, rect.width(), nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(medium).elidedText(index.data(DiverListModel::nameRole).toString(),
                                                          Qt::ElideRight, rect.width()));
        painter->setFont(caption);
        painter->setPen(secondary);
        painter->drawText(QRect(rect.left(), top + nameHeight, rect.width(), captionHeight),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(caption).elidedText(index.data(DiverListModel::captionRole).toString(),
                                                           Qt::ElideRight, rect.width()));
        painter->restore();
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        // The event position and `option.rect` are both in viewport coordinates, so they compare
        // directly. Off the button the usual tooltip handling applies.
        if (sheetButtonRect(option.rect, zoom()).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), localized(QStringLiteral("Open the score sheet")), view);
            return true;
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
};

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    return plainTextLabel(parent, text);
}

} // namespace
} // namespace diving_results_pane

// ----- DiverListModel -----

QVariant DiverListModel::rowData(const Row& row, int role) const
{
    // The name also answers `Qt::DisplayRole`, which is what a Qt item view searches when the user
    // types letters to jump to a row. A role not listed gives an invalid value, meaning no data.
    switch (role) {
    case Qt::DisplayRole:
    case nameRole: return row.name;
    case idRole: return row.id;
    case placeRole: return row.place;
    case captionRole: return row.caption;
    case exhibitionRole: return row.exhibition;
    case totalRole: return row.total;
    default: return {};
    }
}

// ----- DivingResultsPane -----

DivingResultsPane::DivingResultsPane(StoreFace& store, const QUuid& meetID, const QUuid& eventID,
                                     QWidget* parent)
    : DivingResultsHostPane(parent), m_store(store),
      m_model(std::make_unique<DivingResultsPaneModel>(store, meetID, eventID))
{
    setObjectName(QStringLiteral("divingResultsPane"));
    ResultsHeaderSpec spec;
    spec.objectName = QStringLiteral("divingResultsHeader");
    spec.roundPickerName = QStringLiteral("divingRoundPicker");
    spec.rounds = DivingResultsPaneModel::rounds();
    spec.round = m_model->round();
    spec.roundPickerWidth = 110;
    spec.addButtonName = QStringLiteral("addDiversButton");
    spec.addButtonText = localized(QStringLiteral("Add divers"));
    spec.placeButtonName = QStringLiteral("placeDiversButton");
    spec.placeButtonHelp =
        localized(QStringLiteral("Rank by total points, assign places (ties share a place) and apply place points"));
    // Comes before the wiring below, which needs the header's menu and the list to exist.
    QVBoxLayout* layout = buildHeaderAndList(spec, QStringLiteral("diversList"));
    // Filled again each time it is about to open, so the offered entries are those of that moment.
    connect(m_addMenu, &QMenu::aboutToShow, this, &DivingResultsPane::rebuildAddMenu);

    m_list->setMouseTracking(true);
    m_rows = new DiverListModel(m_list);
    setRows(m_rows, new diving_results_pane::DiverRowDelegate(m_list), DiverListModel::idRole);
    // Mouse events of an item view arrive at its viewport and not at the view itself, so the
    // filter for the sheet button has to sit there.
    m_list->viewport()->installEventFilter(this);
    ListKeyCommands::install(m_list, [this] { deleteSelection(); }, [this] { openSelected(); });
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (const std::optional<QUuid> target = DivingResultsPaneModel::sheetTarget(idsForClick(index)))
            openSheet(*target);
    });

    // The list is 420 points wide at first, 320 to 900, and leaves the detail
    // at least 320.
    const SelectionHost detail = placeListBeside(layout, QStringLiteral("diverDetail"),
                                                 {QStringLiteral("results.divers"), 420, std::nullopt, 320, 900, 320});
    // `rebuildDetail()` puts its widget into this host and layout, so both must be set before the
    // first `refresh()`.
    m_detailHost = detail.widget;
    m_detailLayout = detail.layout;
    refreshOnDatabaseChanges(store);
    refresh();
}

// The list and the menu are child widgets, destroyed by the base class after this class's members,
// `m_model` included, are gone. Cutting their connections first keeps a late selection or menu
// signal from reaching slots that use the model. The sheet is deleted here for the same reason,
// while the pane is still whole.
DivingResultsPane::~DivingResultsPane()
{
    m_list->selectionModel()->disconnect(this);
    m_addMenu->disconnect(this);
    delete m_sheet;
}

void DivingResultsPane::setContext(const QUuid& meetID, const QUuid& eventID)
{
    // Another meet gets a new model, so the state held in the old one is dropped. Within the same
    // meet the model stays, and `setEventID` says whether the event really changed; being given
    // the same event again leaves an open sheet alone.
    if (meetID != m_model->meetID()) {
        m_model = std::make_unique<DivingResultsPaneModel>(m_store, meetID, eventID);
        if (m_sheet)
            m_sheet->reject();
    } else if (m_model->setEventID(eventID) && m_sheet) {
        // Another event altogether: its sheet closes with the rest of the state.
        m_sheet->reject();
    }
    // The model may now be on another round than the picker shows, so the picker is set to match
    // before the rows are read.
    pickRound(m_round, m_model->round());
    refresh();
}

void DivingResultsPane::refresh()
{
    m_title->setText(m_model->title());
    rebuildRows();
    // Must follow `rebuildRows()`: before it, the count would still be that of the previous rows.
    m_placeAndScore->setEnabled(m_rows->rowCount() > 0);
    rebuildAddMenu();
    rebuildDetail();
}

void DivingResultsPane::placeAndScore()
{
    m_model->placeAndScore();
    refresh();
}

void DivingResultsPane::setRound(Round round)
{
    m_model->setRound(round);
    // Needed for calls from code, where the picker has not moved by itself.
    pickRound(m_round, round);
    refresh();
}

void DivingResultsPane::setSelection(const QSet<QUuid>& ids)
{
    m_model->setSelection(ids);
    showSelection();
    // Called directly and not left to a signal from the list: ids without a row here change
    // nothing in the list, yet the detail depends on them.
    rebuildDetail();
}

void DivingResultsPane::rebuildRows()
{
    std::vector<DiverListModel::Row> rows;
    for (const SwimResult& r : m_model->results()) {
        DiverListModel::Row row;
        row.id = r.id;
        row.place = DivingResultsPaneModel::placeText(r);
        row.name = m_model->nameText(r);
        row.caption = m_model->captionText(r);
        row.exhibition = r.isExhibition;
        row.total = DivingResultsPaneModel::totalText(r);
        rows.push_back(row);
    }
    // Unchanged rows leave the list model untouched. The sizes are compared first because
    // `std::equal` with three iterators would read past the end of a shorter second range. Each
    // field of a row is compared by hand, so a field added to `Row` has to be added here as well,
    // or a change in it alone would not reach the list.
    if (rows.size() == m_rows->rows().size()
        && std::equal(rows.begin(), rows.end(), m_rows->rows().begin(), [](const auto& a, const auto& b) {
               return a.id == b.id && a.place == b.place && a.name == b.name && a.caption == b.caption
                   && a.exhibition == b.exhibition && a.total == b.total;
           })) {
        showSelection();
        return;
    }
    // Swapping the rows can disturb the list's selection. The guard keeps that from coming back
    // through `rowsChosen()` and overwriting the model's selection, which is then marked again
    // below.
    withoutChoosing([&] { m_rows->setRows(std::move(rows)); });
    showSelection();
}

// Marks the model's selection in the list; ids of other rounds stay chosen
// without a row.
void DivingResultsPane::showSelection()
{
    markSelectedRows(m_model->selection(), false);
}

// The way from the list to the model. The list already shows this choice, so only the detail has
// to follow.
void DivingResultsPane::rowsChosen(const QSet<QUuid>& ids)
{
    m_model->setSelection(ids);
    rebuildDetail();
}

void DivingResultsPane::rebuildDetail()
{
    const double zoom = ZoomEnvironment::zoom(this);
    if (m_detail) {
        // The detail's own "Delete" may be what asked for this: it goes once
        // its click is over.
        m_detail->hide();
        // Taken out of the layout at once, since the old widget lives on until the event loop
        // deletes it and would otherwise share the space with its successor.
        m_detailLayout->removeWidget(m_detail);
        m_detail->deleteLater();
        m_detail = nullptr;
    }
    switch (m_model->detailKind()) {
    case DivingDetailKind::one:
        // Dereferenced without a check, so this relies on `detailKind()` answering `one` only
        // while `selectedResult()` has a result.
        m_detail = makeOneDetail(*m_model->selectedResult());
        break;
    case DivingDetailKind::several:
        m_detail = new EmptyState(
            QStringLiteral("figure.pool.swim"), m_model->severalTitle(),
            QStringLiteral("Right-click for exhibition or delete on all of them; select one to see the sheet."),
            m_detailHost);
        break;
    case DivingDetailKind::none:
        m_detail = new EmptyState(QStringLiteral("figure.pool.swim"), QStringLiteral("Select a diver"),
                                  QStringLiteral("Add divers from the entries, open each score sheet to key the "
                                                 "judges' awards, then Place & score."),
                                  m_detailHost);
        break;
    }
    // Only the placeholders take their zoom here; the detail of a single diver has already applied
    // it to its parts while being built.
    if (auto* empty = qobject_cast<EmptyState*>(m_detail))
        empty->setZoom(zoom);
    m_detailLayout->addWidget(m_detail, 1);
    // In Qt a child added to a parent that is already visible stays hidden until it is shown
    // explicitly.
    m_detail->show();
}

// Builds the whole view of one diver from the result passed in: a card with name, subtitle and
// dives, then the buttons. No label is updated later; a change is shown by `rebuildDetail()`
// making a new one.
QWidget* DivingResultsPane::makeOneDetail(const SwimResult& result)
{
    const double zoom = ZoomEnvironment::zoom(this);
    auto* scroll = new QScrollArea(m_detailHost);
    scroll->setObjectName(QStringLiteral("diverDetailScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content is as wide as the viewport, so long awards wrap in their label and need no
    // sideways scrolling.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    const int margin = kit::zoomedPixels(16, zoom);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(kit::zoomedPixels(10, zoom));

    auto* card = new FormCard(QString(), QString(), content);
    card->setObjectName(QStringLiteral("diverCard"));
    card->setZoom(zoom);
    card->setRecordTitle(m_model->nameText(result));
    const QColor secondary = kit::secondaryText(palette());
    auto* subtitle = diving_results_pane::plainLabel(m_model->detailSubtitle(result), card);
    subtitle->setObjectName(QStringLiteral("diverSubtitle"));
    kit::setTextColor(subtitle, secondary);
    card->contentLayout()->addWidget(subtitle);
    const std::vector<DivingDetailLine> lines = DivingResultsPaneModel::detailLines(result);
    const QFont callout = kit::font(12, zoom);
    if (lines.empty()) {
        auto* none = diving_results_pane::plainLabel(DivingResultsPaneModel::noDivesText(), card);
        none->setObjectName(QStringLiteral("noDivesLabel"));
        none->setFont(kit::font(10, zoom));
        kit::setTextColor(none, secondary);
        card->contentLayout()->addWidget(none);
    } else {
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(kit::zoomedPixels(8, zoom));
        grid->setVerticalSpacing(kit::zoomedPixels(4, zoom));
        int r = 0;
        for (const DivingDetailLine& line : lines) {
            auto* number = diving_results_pane::plainLabel(line.number, card);
            number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            number->setMinimumWidth(kit::zoomedPixels(20, zoom));
            kit::setTextColor(number, secondary);
            auto* code = diving_results_pane::plainLabel(line.code, card);
            code->setMinimumWidth(kit::zoomedPixels(64, zoom));
            auto* dd = diving_results_pane::plainLabel(line.dd, card);
            dd->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            dd->setMinimumWidth(kit::zoomedPixels(30, zoom));
            auto* awards = diving_results_pane::plainLabel(line.awards, card);
            awards->setWordWrap(true);
            if (line.failed)
                kit::setTextColor(awards, secondary);
            auto* points = diving_results_pane::plainLabel(line.points, card);
            points->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            points->setMinimumWidth(kit::zoomedPixels(56, zoom));
            // The common font goes on first, because `setFont` replaces the whole font and would
            // undo the monospaced one that code and points get next.
            for (QLabel* label : {number, code, dd, awards, points})
                label->setFont(callout);
            code->setFont(diving_results_pane::monospaced(callout));
            points->setFont(diving_results_pane::monospaced(callout));
            grid->addWidget(number, r, 0);
            grid->addWidget(code, r, 1);
            grid->addWidget(dd, r, 2);
            grid->addWidget(awards, r, 3);
            grid->addWidget(points, r, 4);
            ++r;
        }
        // Spare width goes to the awards column, the one that wraps; the others keep to their
        // contents and minimum widths.
        grid->setColumnStretch(3, 1);
        card->contentLayout()->addLayout(grid);
    }
    column->addWidget(card);

    auto* buttons = new QHBoxLayout;
    auto* open = new QPushButton(symbolIcon(QStringLiteral("square.grid.3x3"), palette()),
                                 localized(QStringLiteral("Open score sheet")), content);
    open->setObjectName(QStringLiteral("openSheetButton"));
    auto* remove = new QPushButton(kit::symbol(QStringLiteral("trash"), diving_results_pane::kDestructive, 16),
                                   localized(QStringLiteral("Delete")), content);
    remove->setObjectName(QStringLiteral("deleteDiverButton"));
    for (QPushButton* button : {open, remove}) {
        button->setAutoDefault(false);
        ZoomedControlSize::apply(button, ControlSize::small);
    }
    // Copied because the buttons are clicked long after this call, when the `result` reference may
    // no longer be valid.
    const QUuid id = result.id;
    connect(open, &QPushButton::clicked, this, [this, id] { openSheet(id); });
    connect(remove, &QPushButton::clicked, this, [this, id] {
        if (m_model->confirmAndDelete({id}))
            refresh();
    });
    buttons->addWidget(open);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    // Set only once the content has its layout and widgets: a `QScrollArea` expects the layout to
    // be there before `setWidget`, which also takes ownership of the content.
    scroll->setWidget(content);
    return scroll;
}

void DivingResultsPane::rebuildAddMenu()
{
    // `clear()` also deletes the actions the menu owns, and their connections with them, so
    // filling it repeatedly does not make one click add a diver twice.
    m_addMenu->clear();
    const std::vector<MeetEntry> offered = m_model->offeredEntries();
    QAction* all = m_addMenu->addAction(m_model->fromEntriesLabel());
    all->setEnabled(!offered.empty());
    connect(all, &QAction::triggered, this, [this] {
        if (m_model->addDiversFromEntries())
            refresh();
    });
    // With nothing to offer, the menu is just the first item, disabled, without a separator under
    // it.
    if (offered.empty())
        return;
    m_addMenu->addSeparator();
    for (const MeetEntry& entry : offered) {
        QAction* item = m_addMenu->addAction(m_model->entryMenuTitle(entry));
        // The entry is captured by value, as `offered` is gone by the time an item is triggered.
        connect(item, &QAction::triggered, this, [this, entry] {
            m_model->addDiver(entry);
            refresh();
        });
    }
}

QSet<QUuid> DivingResultsPane::idsForClick(const QModelIndex& index) const
{
    return rowsForClick(index, DiverListModel::idRole, m_model->selection());
}

// Each action keeps its own copy of `ids`, so it acts on the divers the menu was opened for even
// if the selection changes meanwhile. With an empty set the items are there but disabled.
QMenu* DivingResultsPane::makeContextMenu(const QSet<QUuid>& ids, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const bool any = !ids.isEmpty();
    QAction* sheet = menu->addAction(localized(QStringLiteral("Score sheet…")));
    menu->addSeparator();
    QAction* mark = menu->addAction(localized(QStringLiteral("Mark Exhibition")));
    QAction* clear = menu->addAction(localized(QStringLiteral("Clear Exhibition")));
    menu->addSeparator();
    QAction* remove = menu->addAction(kit::symbol(QStringLiteral("trash"), diving_results_pane::kDestructive, 16),
                                      localized(QStringLiteral("Delete…")));
    for (QAction* action : {sheet, mark, clear, remove})
        action->setEnabled(any);
    connect(sheet, &QAction::triggered, this, [this, ids] {
        if (const std::optional<QUuid> target = DivingResultsPaneModel::sheetTarget(ids))
            openSheet(*target);
    });
    // Neither exhibition action calls `refresh()` itself: the rows follow through the database
    // subscription made in the constructor.
    connect(mark, &QAction::triggered, this, [this, ids] { m_model->markExhibition(ids); });
    connect(clear, &QAction::triggered, this, [this, ids] { m_model->clearExhibition(ids); });
    connect(remove, &QAction::triggered, this, [this, ids] {
        if (m_model->confirmAndDelete(ids))
            refresh();
    });
    return menu;
}

void DivingResultsPane::showContextMenu(const QPoint& position)
{
    // If the click yields no divers, no menu opens at all, rather than one with every item
    // disabled.
    const QSet<QUuid> ids = idsForClick(m_list->indexAt(position));
    if (ids.isEmpty())
        return;
    popUpListMenu(makeContextMenu(ids, this), m_list, position);
}

void DivingResultsPane::deleteSelection()
{
    // Works on the model's selection and not on the rows marked in the list. The pane is redrawn
    // only when the model reports a deletion.
    if (m_model->confirmAndDelete(m_model->selection()))
        refresh();
}

void DivingResultsPane::openSelected()
{
    if (const std::optional<QUuid> target = m_model->returnTarget())
        openSheet(*target);
}

ScoreSheetDialog* DivingResultsPane::sheet() const { return m_sheet; }

void DivingResultsPane::openSheet(const QUuid& resultID)
{
    // Asking for the diver whose sheet is already open leaves that dialog as it is, with whatever
    // is being keyed in it. For any other diver the open sheet is rejected first, so two sheets
    // are not left open side by side.
    if (m_sheet) {
        if (m_sheet->editor()->model().resultID() == resultID)
            return;
        m_sheet->reject();
    }
    auto* dialog = new ScoreSheetDialog(m_store, resultID, ZoomEnvironment::zoom(this), this);
    // The dialog deletes itself when it closes, so nobody has to free it after an ordinary close.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = dialog;
    // `open()` returns at once, unlike `exec()`, so the pane goes on running while the sheet is
    // up. `m_sheet` is therefore set before this call.
    dialog->open();
}

bool DivingResultsPane::eventFilter(QObject* watched, QEvent* event)
{
    // The row's sheet button: a click on its square opens the diver's sheet.
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // Acts on the release, so the press has already gone to the list in the usual way.
        // Returning true stops the release there; other buttons, other places and other events go
        // on to the base class.
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = m_list->indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && index.isValid()
            && diving_results_pane::sheetButtonRect(m_list->visualRect(index), ZoomEnvironment::zoom(this))
                   .contains(mouse->position().toPoint())) {
            // Opens the sheet of the row under the mouse, whatever else is selected.
            openSheet(index.data(DiverListModel::idRole).toUuid());
            return true;
        }
    }
    return DivingResultsHostPane::eventFilter(watched, event);
}

// Registers a factory and creates nothing yet. Each pane made through it is given to the parent
// passed in, which owns it in the usual Qt way.
void installDivingResultsPane()
{
    setDivingResultsPaneMaker(
        [](StoreFace& store, const QUuid& meetID, const QUuid& eventID, QWidget* parent) -> DivingResultsHostPane* {
            return new DivingResultsPane(store, meetID, eventID, parent);
        });
}

} // namespace qvl
