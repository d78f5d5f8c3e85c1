/*
 * Builds the record match dialog and keeps its widgets in step with a RecordMatchSheetModel.
 * Clicks go to the model, and its signals lead back to showSearch(), showMatches() or
 * showChecked(), which read the state afresh. A new set of matches gets a whole new item model, so
 * the tick handler has to be bound again after each swap. The m_filling flag keeps ticks set by
 * the code from being taken for ticks made by the user.
 */
#include "views/performance/record_match_sheet.h"

#include "model/localization.h"
#include "ui/kit_style.h"
#include "ui/zoom_environment.h"
#include "ui/zoomed_font.h"
#include "ui/zoomed_modifiers.h"
#include "views/performance/performance_widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace qvl {

namespace {

// Holds a row's place among all matches found. It can differ from the row number, since matches
// that could not be made in full are left out of the list.
constexpr int kMatchIndexRole = Qt::UserRole + 1;

} // namespace

RecordMatchSheet::RecordMatchSheet(StoreFace& store, const QUuid& setID, QWidget* parent)
    : QDialog(parent), m_model(store, setID)
{
    setObjectName(QStringLiteral("recordMatchSheet"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(localized(QStringLiteral("Record Match")));
    ZoomedSheetFrame::apply(this, 760, 430);

    auto* stack = new QVBoxLayout(this);
    stack->setSpacing(10);
    auto* title = new QLabel(localized(QStringLiteral("Record Match")), this);
    ZFont headline = ZFont::textStyle(TextStyle::headline);
    headline.size = 13;
    headline.base.setPointSizeF(13);
    headline.weight = QFont::Bold;
    headline.base.setWeight(QFont::Bold);
    ZoomedFont::apply(title, headline);
    stack->addWidget(title);

    auto* pickerRow = new QHBoxLayout;
    pickerRow->addWidget(new QLabel(localized(QStringLiteral("Meet")), this));
    m_meet = new QComboBox(this);
    m_meet->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // "All meets" gets an empty QVariant, which the picker's handler turns back into no meet ID.
    for (const MeetChoice& choice : m_model.meetChoices())
        m_meet->addItem(choice.name, choice.id ? QVariant(*choice.id) : QVariant());
    pickerRow->addWidget(m_meet);
    m_search = new QPushButton(localized(QStringLiteral("Search")), this);
    // Push buttons in a dialog are auto-default unless told otherwise, and would then take Enter
    // from the update button.
    m_search->setAutoDefault(false);
    pickerRow->addWidget(m_search);
    pickerRow->addStretch(1);
    stack->addLayout(pickerRow);

    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("matchList"));
    // An empty model to start with, so that m_items is valid for bindItems() and for the first
    // showMatches(), which deletes and replaces it.
    m_items = new QStandardItemModel(0, 6, m_list);
    m_list->setModel(m_items);
    m_list->horizontalHeader()->hide();
    m_list->verticalHeader()->hide();
    m_list->setShowGrid(false);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setMinimumHeight(kit::zoomedPixels(280, ZoomEnvironment::zoom(parent ? parent : this)));
    m_list->horizontalHeader()->setStretchLastSection(true);
    stack->addWidget(m_list, 1);

    // While a search runs: how far it got, and Cancel.
    m_searching = new QWidget(this);
    auto* searchingRow = new QHBoxLayout(m_searching);
    searchingRow->setContentsMargins(0, 0, 0, 0);
    auto* searchingLabel = new QLabel(localized(QStringLiteral("Searching\u2026")), m_searching);
    m_progress = new QProgressBar(m_searching);
    // The bar counts in thousandths, because QProgressBar takes whole numbers: a progress of 0.25
    // is shown as 250.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_cancel = new QPushButton(localized(QStringLiteral("Cancel")), m_searching);
    m_cancel->setAutoDefault(false);
    searchingRow->addWidget(searchingLabel);
    searchingRow->addWidget(m_progress, 1);
    searchingRow->addWidget(m_cancel);
    m_searching->hide();
    stack->addWidget(m_searching);

    auto* footerRow = new QHBoxLayout;
    m_footer = new QLabel(this);
    kit::setTextColor(m_footer, kit::secondaryText(palette()));
    footerRow->addWidget(m_footer);
    footerRow->addStretch(1);
    auto* close = new QPushButton(localized(QStringLiteral("Close")), this);
    close->setAutoDefault(false);
    m_update = new QPushButton(localized(QStringLiteral("Update checked records")), this);
    m_update->setDefault(true);
    footerRow->addWidget(close);
    footerRow->addWidget(m_update);
    stack->addLayout(footerRow);

    // The activated signal comes from a choice by the user, not from changes made in code. The
    // handler just stores the meet; the list keeps its old matches until Search is pressed.
    connect(m_meet, &QComboBox::activated, this, [this](int i) {
        const QVariant id = m_meet->itemData(i);
        m_model.setMeetID(id.isNull() ? std::nullopt : std::optional<QUuid>(id.toUuid()));
    });
    connect(m_search, &QPushButton::clicked, this, [this] { m_model.search(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_model.cancelSearch(); });
    // Connected before the first search below, because starting a search emits this signal at
    // once.
    connect(&m_model, &RecordMatchSheetModel::searchChanged, this, [this] { showSearch(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_update, &QPushButton::clicked, this, [this] {
        if (m_model.canUpdate())
            m_model.updateCheckedRecords();
    });
    connect(&m_model, &RecordMatchSheetModel::finished, this, &QDialog::accept);
    connect(&m_model, &RecordMatchSheetModel::matchesChanged, this, [this] { showMatches(); });
    connect(&m_model, &RecordMatchSheetModel::checkedChanged, this, [this] { showChecked(); });
    bindItems();
    // The answer arrives later through the event loop, so the two calls after this one show an
    // empty list and the running search. If the record set does not exist, no search starts and
    // they show the idle state.
    m_model.search();
    showMatches();
    showSearch();
}

void RecordMatchSheet::showSearch()
{
    const bool searching = m_model.isSearching();
    m_searching->setVisible(searching);
    m_progress->setValue(int(m_model.searchProgress() * 1000));
    m_search->setEnabled(!searching);
    // Updating is blocked while a search runs, even with rows ticked, because canUpdate() asks for
    // both.
    m_update->setEnabled(m_model.canUpdate());
}

void RecordMatchSheet::bindItems()
{
    // The connection belongs to the present m_items and goes away when that model is deleted.
    connect(m_items, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        // Column 0 is the one with the check box. Changes made while m_filling is set come from
        // the model and must not be written back to it.
        if (m_filling || item->column() != 0)
            return;
        // The model answers with checkedChanged, which runs showChecked() before this call
        // returns; m_filling stops that from coming back here.
        m_model.setChecked(item->data(kMatchIndexRole).toLongLong(), item->checkState() == Qt::Checked);
    });
}

void RecordMatchSheet::showMatches()
{
    m_filling = true;
    // The rows are made in a model no view watches yet, then shown in one
    // step: filled row by row under the list, every row would relayout and
    // repaint it, holding up the window.
    auto* items = new QStandardItemModel(0, 6, m_list);
    const QColor secondary = kit::secondaryText(palette());
    QFont mono = font();
    mono.setWeight(QFont::DemiBold);
    QFont small = font();
    // Scales the dialog's font by 10/13, so a 13 point font gives 10 points for the meet column.
    small.setPointSizeF(font().pointSizeF() * 10.0 / 13.0);
    for (const ListedMatch& listed : m_model.listedMatches()) {
        const RecordMatchRowTexts t = m_model.rowTexts(listed.match);
        auto* event = new QStandardItem(t.event);
        event->setCheckable(true);
        // Stored as qlonglong, and read back with toLongLong() in the tick handler and in
        // showChecked().
        event->setData(qlonglong(listed.index), kMatchIndexRole);
        auto* swim = new QStandardItem(t.swim);
        swim->setFont(mono);
        swim->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* verdict = new QStandardItem(t.verdict);
        verdict->setForeground(secondary);
        auto* record = new QStandardItem(t.record);
        record->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* swimmer = new QStandardItem(t.swimmer);
        auto* meet = new QStandardItem(t.meet);
        meet->setForeground(secondary);
        meet->setFont(small);
        meet->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        event->setCheckState(m_model.isChecked(listed.index) ? Qt::Checked : Qt::Unchecked);
        items->appendRow({event, swim, verdict, record, swimmer, meet});
    }
    // setModel() gives the view a new selection model and does not delete the old one, so the old
    // one is fetched first and deleted afterwards. The old item model goes last, when the view no
    // longer uses it.
    QItemSelectionModel* oldSelection = m_list->selectionModel();
    m_list->setModel(items);
    delete oldSelection;
    delete m_items;
    m_items = items;
    bindItems();
    const double zoom = ZoomEnvironment::zoom(parentWidget() ? parentWidget() : this);
    // The widths are set for five of the six columns; the last one takes the remaining space
    // because the header stretches it.
    m_list->setColumnWidth(0, kit::zoomedPixels(190, zoom));
    m_list->setColumnWidth(1, kit::zoomedPixels(72, zoom));
    m_list->setColumnWidth(2, kit::zoomedPixels(48, zoom));
    m_list->setColumnWidth(3, kit::zoomedPixels(72, zoom));
    m_list->setColumnWidth(4, kit::zoomedPixels(160, zoom));
    m_footer->setText(m_model.footerText());
    m_filling = false;
    // Also brings the update button in line with the new ticks.
    showChecked();
}

void RecordMatchSheet::showChecked()
{
    m_filling = true;
    for (int row = 0; row < m_items->rowCount(); ++row) {
        QStandardItem* item = m_items->item(row, 0);
        const Qt::CheckState state =
            m_model.isChecked(item->data(kMatchIndexRole).toLongLong()) ? Qt::Checked : Qt::Unchecked;
        // Writing just the states that differ spares the view a change signal and a repaint for
        // the other rows.
        if (item->checkState() != state)
            item->setCheckState(state);
    }
    m_update->setEnabled(m_model.canUpdate());
    m_filling = false;
}

} // namespace qvl
