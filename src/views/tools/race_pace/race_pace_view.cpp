/*
 * Builds the controls for all three modes once, in the constructor, and afterwards only shows or
 * hides them. An edit goes to a model setter, the model emits changed(), and refresh() writes the
 * model back into the controls and replaces the result card. For this loop to end, writing a
 * control from refresh() must not count as a new edit, so the handlers listen to signals of user
 * action or the write is made under a signal blocker. The destructor removes the child widgets
 * while the model still exists.
 */
#include "views/tools/race_pace/race_pace_view.h"

#include "model/localization.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "ui/page_environment.h"
#include "ui/picker_rows.h"
#include "ui/symbol_icon.h"
#include "ui/time_field.h"
#include "ui/tool_page_frame.h"
#include "ui/ui_scale.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvl {

namespace race_pace_view {
namespace {

// Returns the widget and hands its layout back through the reference, overwriting whatever the
// pointer held. The parent owns the widget, but the caller still has to place it in a layout.
QWidget* rowWidget(QWidget* parent, QHBoxLayout*& layout, int spacing)
{
    auto* widget = new QWidget(parent);
    layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return widget;
}

} // namespace
} // namespace race_pace_view

// Only the content factor is taken from the environment; the other constructor does the building.
RacePaceCalculatorView::RacePaceCalculatorView(const PageEnvironment& environment, QWidget* parent)
    : RacePaceCalculatorView(environment.scale.contentFactor(), parent)
{
}

RacePaceCalculatorView::RacePaceCalculatorView(double zoom, QWidget* parent) : QWidget(parent), m_zoom(zoom)
{
    using namespace race_pace_view;
    setObjectName(QStringLiteral("racePaceCalculatorView"));
    const auto [scroll, content, column] = fillWithToolColumn(this, zoom);

    std::vector<std::pair<QString, int>> modeChoices;
    // The integer value of the mode serves as the button's id: refresh() finds the button by it,
    // and the click handler casts it back to a mode.
    for (const RacePaceMode mode : RacePaceModel::modes())
        modeChoices.emplace_back(RacePaceModel::modeTitle(mode), int(mode));
    QWidget* modeRow = segmentButtons(modeChoices, m_modes, content);
    modeRow->setMaximumWidth(kit::zoomedPixels(560, zoom));
    column->addWidget(modeRow);

    auto* race = new FormCard(QStringLiteral("Race"), RacePaceModel::raceSubtitle(), content);
    race->setZoom(zoom);
    const int spacing = kit::zoomedPixels(14, zoom);
    QHBoxLayout* first = nullptr;
    race->contentLayout()->addWidget(rowWidget(race, first, spacing));
    m_distance = pickerLabelledBeside(QStringLiteral("Distance"), kit::zoomedPixels(100, zoom), first, race);
    fillPicker(m_distance, intListPickerRows(RacePaceModel::distanceChoices()));
    m_course = pickerLabelledBeside(QStringLiteral("Course"), kit::zoomedPixels(80, zoom), first, race);
    fillPicker(m_course, coursePickerRows());
    QHBoxLayout* splitEvery = nullptr;
    // Label and picker share a widget of their own, so a single setVisible() call hides both when
    // a mode does not use the split length.
    m_splitEvery = rowWidget(race, splitEvery, kit::zoomedPixels(6, zoom));
    m_splitLength =
        pickerLabelledBeside(QStringLiteral("Split every"), kit::zoomedPixels(80, zoom), splitEvery, m_splitEvery);
    fillPicker(m_splitLength, intListPickerRows(RacePaceModel::splitLengthChoices()));
    first->addWidget(m_splitEvery);
    first->addStretch(1);

    QHBoxLayout* goalRow = nullptr;
    m_goalRow = rowWidget(race, goalRow, spacing);
    m_goal = new TimeField(localized(QStringLiteral("Goal time")), 100, m_goalRow);
    m_goal->setZoom(zoom);
    goalRow->addWidget(m_goal);
    m_strategy = pickerLabelledBeside(QStringLiteral("Strategy"), kit::zoomedPixels(180, zoom), goalRow, m_goalRow);
    // Each item carries its enum value as data, and both the handler and refresh() go by that
    // data, so the order shown here is independent of the enum's numbering.
    for (const RacePaceStrategy s : {RacePaceStrategy::even, RacePaceStrategy::negative, RacePaceStrategy::positive})
        m_strategy->addItem(localized(racePaceStrategyTitle(s)), int(s));
    QHBoxLayout* percentRow = nullptr;
    // The box is a child of the goal row, so it disappears with that row whatever showsPercent()
    // says.
    m_percentBox = rowWidget(m_goalRow, percentRow, kit::zoomedPixels(6, zoom));
    m_percentLabel = new QLabel(m_percentBox);
    percentRow->addWidget(m_percentLabel);
    m_percent = new QDoubleSpinBox(m_percentBox);
    // Range and step match what setPercent() keeps, so the arrows move between values the model
    // accepts unchanged. One decimal also allows 2.3 to be typed; starting from 2.0, the model
    // turns that into 2.5 and refresh() puts 2.5 back in the box.
    m_percent->setRange(0.5, 10);
    m_percent->setSingleStep(0.5);
    m_percent->setDecimals(1);
    m_percent->setSuffix(QStringLiteral("%"));
    m_percent->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // Twice the width of "10.0", measured in the box's own font, plus a zoomed margin leaves room
    // for the suffix and the arrows beside the longest number.
    m_percent->setFixedWidth(kit::zoomedPixels(24, zoom) + QFontMetrics(m_percent->font()).horizontalAdvance(QStringLiteral("10.0")) * 2);
    m_percentLabel->setBuddy(m_percent);
    percentRow->addWidget(m_percent);
    goalRow->addWidget(m_percentBox);
    goalRow->addStretch(1);
    race->contentLayout()->addWidget(m_goalRow);

    QHBoxLayout* splitRow = nullptr;
    m_splitRow = rowWidget(race, splitRow, spacing);
    m_split = new TimeField(localized(QStringLiteral("Split time")), 100, m_splitRow);
    m_split->setZoom(zoom);
    splitRow->addWidget(m_split);
    splitRow->addStretch(1);
    race->contentLayout()->addWidget(m_splitRow);

    QHBoxLayout* requiredRow = nullptr;
    m_requiredRow = rowWidget(race, requiredRow, spacing);
    m_requiredGoal = new TimeField(localized(QStringLiteral("Goal time")), 100, m_requiredRow);
    m_requiredGoal->setZoom(zoom);
    requiredRow->addWidget(m_requiredGoal);
    m_per100 = new TimeField(localized(QStringLiteral("or pace per 100")), 100, m_requiredRow);
    m_per100->setZoom(zoom);
    requiredRow->addWidget(m_per100);
    requiredRow->addStretch(1);
    race->contentLayout()->addWidget(m_requiredRow);
    column->addWidget(race);

    auto* result = new QWidget(content);
    // The layout is kept as a member because rebuildResult() empties and refills it, while the
    // widget around it stays in place on the page.
    m_resultHost = new QVBoxLayout(result);
    m_resultHost->setContentsMargins(0, 0, 0, 0);
    column->addWidget(result);
    column->addStretch(1);
    // From here on the scroll area owns the content widget.
    scroll->setWidget(content);

    // idClicked comes from clicks and not from setChecked(), so refresh() can check the current
    // button without setting the mode again. The pickers use activated for the same reason: it
    // reports a choice by the user, not a change of index made in code.
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int id) { m_model.setMode(RacePaceMode(id)); });
    connect(m_distance, &QComboBox::activated, this,
            [this](int i) { m_model.setDistance(m_distance->itemData(i).toLongLong()); });
    connect(m_course, &QComboBox::activated, this,
            [this](int i) { m_model.setCourse(Course(m_course->itemData(i).toInt())); });
    connect(m_splitLength, &QComboBox::activated, this,
            [this](int i) { m_model.setSplitLength(m_splitLength->itemData(i).toLongLong()); });
    connect(m_strategy, &QComboBox::activated, this,
            [this](int i) { m_model.setStrategy(RacePaceStrategy(m_strategy->itemData(i).toInt())); });
    // Unlike activated, valueChanged also fires when setValue() is called in code, which is why
    // refresh() blocks the box during its write.
    connect(m_percent, &QDoubleSpinBox::valueChanged, this, [this](double v) { m_model.setPercent(v); });
    // The goal is one value, typed in either mode's field.
    connect(m_goal, &TimeField::secondsEdited, this, [this](double s) { m_model.setGoal(s); });
    connect(m_requiredGoal, &TimeField::secondsEdited, this, [this](double s) { m_model.setGoal(s); });
    connect(m_split, &TimeField::secondsEdited, this, [this](double s) { m_model.setSplitTime(s); });
    connect(m_per100, &TimeField::secondsEdited, this, [this](double s) { m_model.setPer100(s); });
    // Connected once the controls exist, since refresh() uses nearly all of them without a null
    // check.
    connect(&m_model, &RacePaceModel::changed, this, &RacePaceCalculatorView::refresh);
    // No changed() has been emitted yet, so this call shows the model's starting values and
    // creates the first result card.
    refresh();
}

void RacePaceCalculatorView::refresh()
{
    m_modes->button(int(m_model.mode()))->setChecked(true);
    showPickerTag(m_distance, pickerTag(m_model.distance()));
    showPickerTag(m_course, pickerTag(m_model.course()));
    showPickerTag(m_splitLength, pickerTag(m_model.splitLength()));
    {
        // The braces limit the blocker to this one write; the picker can signal again as soon as
        // the block ends.
        const QSignalBlocker block(m_strategy);
        m_strategy->setCurrentIndex(m_strategy->findData(int(m_model.strategy())));
    }
    {
        // Without the blocker, setValue() would call setPercent() from the middle of this refresh.
        const QSignalBlocker block(m_percent);
        m_percent->setValue(m_model.percent());
    }
    m_splitEvery->setVisible(m_model.showsSplitEvery());
    // A single mode matches, so exactly one of these three rows is shown. The hidden ones keep
    // their fields and are still updated below.
    m_goalRow->setVisible(m_model.mode() == RacePaceMode::goalToSplits);
    m_splitRow->setVisible(m_model.mode() == RacePaceMode::splitToFinal);
    m_requiredRow->setVisible(m_model.mode() == RacePaceMode::requiredPace);
    m_percentBox->setVisible(m_model.showsPercent());
    const QString half = m_model.secondHalfText();
    // The spin box already shows the number, so the label drops it: "Second half faster by 2.0%"
    // is cut at the last space to "Second half faster by".
    m_percentLabel->setText(half.left(half.lastIndexOf(QLatin1Char(' '))));
    // Both goal fields receive the same value, so a goal typed in one mode is already there after
    // switching to the other.
    m_goal->setSeconds(m_model.goal());
    m_requiredGoal->setSeconds(m_model.goal());
    m_split->setSeconds(m_model.splitTime());
    m_per100->setSeconds(m_model.per100());
    // Runs on every change, whichever input caused it, because the card's subtitle and contents
    // can depend on each of them.
    rebuildResult();
}

// Lays the tiles out from the left, each with its title above its value. The row is only parented
// here; the caller adds it to a layout. An empty list gives a row with nothing but the stretch.
QWidget* RacePaceCalculatorView::tileRow(const QList<RacePaceTile>& tiles, QWidget* parent) const
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kit::zoomedPixels(18, m_zoom));
    for (const RacePaceTile& tile : tiles) {
        // Created without a parent; addLayout() below hands it to the row's layout, which then
        // owns it.
        auto* column = new QVBoxLayout;
        column->setSpacing(kit::zoomedPixels(2, m_zoom));
        auto* title = new QLabel(tile.title, row);
        title->setTextFormat(Qt::PlainText);
        title->setFont(kit::font(kit::captionSize, m_zoom));
        kit::setTextColor(title, kit::secondaryText(palette()));
        column->addWidget(title);
        auto* value = new QLabel(tile.value, row);
        value->setFont(kit::font(kit::title3Size, m_zoom, QFont::DemiBold));
        column->addWidget(value);
        layout->addLayout(column);
    }
    // The stretch pushes the tiles to the left. Whatever a caller appends afterwards, such as the
    // copy button, ends up at the right edge.
    layout->addStretch(1);
    return row;
}

void RacePaceCalculatorView::rebuildResult()
{
    // takeAt() passes the item to the caller, and deleting an item does not delete its widget, so
    // both are deleted here. The old card goes at once with everything in it, so a handler of a
    // widget inside the card must not change the model directly. On the first call the layout is
    // empty and the loop does nothing.
    while (QLayoutItem* item = m_resultHost->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The layout was constructed on the result widget, so this is the parent every new card gets.
    QWidget* host = m_resultHost->parentWidget();
    // Each case must set the card, as it is used after the switch without a null check.
    FormCard* card = nullptr;
    switch (m_model.mode()) {
    case RacePaceMode::goalToSplits: {
        card = new FormCard(QStringLiteral("Splits"), m_model.splitsSubtitle(), host);
        // Without a goal the card consists of its subtitle alone, which then asks for one.
        if (m_model.showsSplits()) {
            // Fetched once, since every call of splitRows() works out the plan anew.
            const QList<RacePaceSplitRow> rows = m_model.splitRows();
            auto* table = new QTableWidget(int(rows.size()), 4, card);
            table->setHorizontalHeaderLabels({localized(QStringLiteral("Split")), localized(QStringLiteral("At")),
                                              localized(QStringLiteral("Split time")),
                                              localized(QStringLiteral("Cumulative"))});
            table->verticalHeader()->hide();
            table->setEditTriggers(QAbstractItemView::NoEditTriggers);
            table->setSelectionMode(QAbstractItemView::NoSelection);
            table->setColumnWidth(0, kit::zoomedPixels(50, m_zoom));
            table->setColumnWidth(1, kit::zoomedPixels(60, m_zoom));
            // The two time columns share the width left over by the fixed first two.
            table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
            table->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
            for (int r = 0; r < rows.size(); ++r) {
                // The order here must match the header labels above.
                const QString cells[] = {rows[r].number, rows[r].at, rows[r].split, rows[r].cumulative};
                for (int c = 0; c < 4; ++c)
                    table->setItem(r, c, new QTableWidgetItem(cells[c]));
            }
            table->setMinimumHeight(kit::zoomedPixels(180, m_zoom));
            table->setMaximumHeight(kit::zoomedPixels(420, m_zoom));
            card->contentLayout()->addWidget(table);
            QWidget* tiles = tileRow(m_model.splitTiles(), card);
            auto* copy = new QToolButton(tiles);
            copy->setText(localized(copyButtonLabel().text));
            copy->setIcon(symbolIcon(copyButtonLabel().systemImage, palette(), QPalette::ButtonText));
            copy->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            // The cast relies on tileRow() giving its row a QHBoxLayout; changing the layout type
            // there breaks this line.
            static_cast<QHBoxLayout*>(tiles->layout())->addWidget(copy);
            // The plan is made at the moment of the click. copyPlan() is const and emits nothing,
            // so the card holding this button is not rebuilt during its own click.
            connect(copy, &QToolButton::clicked, this, [this] { m_model.copyPlan(); });
            card->contentLayout()->addWidget(tiles);
        }
        break;
    }
    case RacePaceMode::splitToFinal: {
        card = new FormCard(QStringLiteral("Expected Final Time (Dive Advantage)"), m_model.finalTimeSubtitle(), host);
        auto* text = new QLabel(m_model.finalTimeText(), card);
        QFont big = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        big.setPixelSize(kit::zoomedPixels(26, m_zoom));
        big.setBold(true);
        text->setFont(big);
        card->contentLayout()->addWidget(text);
        break;
    }
    case RacePaceMode::requiredPace: {
        card = new FormCard(QStringLiteral("Required pace"), m_model.requiredSubtitle(), host);
        const QList<RacePaceTile> tiles = m_model.requiredTiles();
        // The list is empty while neither a goal nor a pace is entered; the subtitle then stands
        // alone.
        if (!tiles.isEmpty())
            card->contentLayout()->addWidget(tileRow(tiles, card));
        break;
    }
    }
    // Applied after the switch so that one call covers the card of every mode, with its contents
    // already added.
    card->setZoom(m_zoom);
    m_resultHost->addWidget(card);
}

RacePaceCalculatorView::~RacePaceCalculatorView()
{
    // The fields commit typed text, and the clock reports losing the focus,
    // while they are taken down: the model must still be there to take it,
    // and must not ask the half-removed page to redraw.
    m_model.blockSignals(true);
    // Left to QWidget's destructor, the children would be deleted only after the model member is
    // gone. Direct children are enough, as each takes its own descendants with it.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

} // namespace qvl
