/*
 * Builds the lane and bonus tab of a meet as two cards stacked in one column. Each card owns a
 * model for the meet and draws it in refresh(), which retires the old content and builds it anew
 * from the model's present answers. A control hands its change to the model, and the card redraws
 * when the store emits databaseChanged. Because both cards listen to the same store, an edit made
 * elsewhere shows up here too. Building the controls must not itself trigger an edit, or each
 * redraw could cause the next.
 */
#include "views/meets/lane_bonus_tab.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "ui/alerts.h"
#include "ui/brand_palette.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "views/meets/check_cuts_sheet.h"
#include "views/meets/meet_editor_model.h"
#include "views/meets/meet_form_controls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvl {

namespace lane_bonus_tab {
namespace {

int px(double points, double zoom)
{
    return kit::zoomedPixels(points, zoom);
}

QLabel* caption(const QString& text, double zoom, QWidget* parent)
{
    auto* label = new QLabel(localized(text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(kit::font(kit::captionSize, zoom));
    kit::setTextColor(label, kit::secondaryText(label->palette()));
    return label;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    // A plain HLine frame is drawn in the WindowText colour, so that role is what has to change to
    // tint the line.
    QPalette pal = line->palette();
    pal.setColor(QPalette::WindowText, kit::separator(pal));
    line->setPalette(pal);
    return line;
}

// Swaps a card's content for a fresh one; the old one goes once the event
// that caused the change (perhaps a click on one of its buttons) is over.
QWidget* freshContent(FormCard* card, QPointer<QWidget>& content)
{
    // Deletion waits for the event loop, and until then the old content would still be laid out
    // beside the new, so it is hidden at once. On the first call the pointer is null and there is
    // nothing to retire.
    if (content) {
        content->hide();
        content->deleteLater();
    }
    content = new QWidget(card);
    // Both refresh() methods cast this layout to QVBoxLayout without a check, so its type must not
    // change here alone.
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    card->contentLayout()->addWidget(content);
    return content;
}

} // namespace
} // namespace lane_bonus_tab

// ----- lanes ------------------------------------------------------------------------------------

LaneConfigCard::LaneConfigCard(StoreFace& store, const QUuid& meetID, double zoom, QWidget* parent)
    : QWidget(parent), m_model(store, meetID), m_zoom(zoom), m_confirm(&runConfirmAlert)
{
    setObjectName(QStringLiteral("laneConfigCard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_card = new FormCard(QStringLiteral("Lane setup"),
        QStringLiteral("Dual meets: your team fills the odd or even lanes, nearest the centre "
                       "first. New entries get a heat and lane automatically."),
        this);
    m_card->setZoom(zoom);
    layout->addWidget(m_card);
    // refresh() needs m_card, so both the connection and the first call come after it is made. The
    // direct call fills the card at the start; later calls come from the signal, which is
    // disconnected when the card is destroyed.
    connect(&store, &StoreFace::databaseChanged, this, &LaneConfigCard::refresh);
    refresh();
}

void LaneConfigCard::reassign()
{
    // The button's enabled state dates from the last refresh, so the condition is asked again
    // here. The question comes next, and declining it leaves the entries as they are.
    if (!m_model.canReassign())
        return;
    if (!m_confirm(m_model.confirmMessage(), m_model.confirmText(), m_model.confirmButton()))
        return;
    m_model.reassign();
}

// Draws the card from top to bottom: mode picker, steppers, explanation, fill order with the
// buttons, footnote. The widgets hang from the fresh content, so they go with it at the next
// refresh, and their connections with them.
void LaneConfigCard::refresh()
{
    const double zoom = m_zoom;
    QWidget* content = lane_bonus_tab::freshContent(m_card, m_content);
    auto* column = static_cast<QVBoxLayout*>(content->layout());
    column->setSpacing(lane_bonus_tab::px(8, zoom));

    auto* top = new QHBoxLayout;
    top->setSpacing(lane_bonus_tab::px(16, zoom));
    auto* segments = new QWidget(content);
    segments->setObjectName(QStringLiteral("laneModePicker"));
    segments->setFixedWidth(lane_bonus_tab::px(340, zoom));
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    auto* group = new QButtonGroup(segments);
    const QColor ink = palette().color(QPalette::ButtonText);
    for (LaneAssignmentMode mode : LaneConfigModel::modes()) {
        auto* button = new QPushButton(
            kit::symbol(LaneConfigModel::modeSymbol(mode), ink), localized(LaneConfigModel::modeTitle(mode)), segments);
        button->setObjectName(QStringLiteral("laneMode_") + rawValue(mode));
        button->setCheckable(true);
        button->setChecked(m_model.mode() == mode);
        group->addButton(button);
        segmentRow->addWidget(button, 1);
        // clicked follows a press, not setChecked, so drawing the present mode does not write it
        // back. It also fires for the segment that is already chosen, so setMode can be called
        // with the current mode.
        connect(button, &QPushButton::clicked, this, [this, mode] { m_model.setMode(mode); });
    }
    top->addWidget(segments);
    top->addStretch(1);
    column->addLayout(top);
    // The steppers get a row of their own: beside the picker they would make
    // the card wider than the editor is with the meets list shown.
    auto* steppers = new QHBoxLayout;
    steppers->setSpacing(lane_bonus_tab::px(16, zoom));
    auto* lanes = new StepperControl(content);
    lanes->setObjectName(QStringLiteral("lanesStepper"));
    // The stepper reports just a direction; the model works out the new count, and the redraw
    // shows it. The state is set before the connection is made, so filling in the value cannot
    // reach the model.
    lanes->setState(m_model.lanesLabel(), m_model.laneCount(), LaneConfigModel::lanesRange);
    connect(lanes, &StepperControl::stepped, this, [this](bool up) { m_model.stepLanes(up); });
    steppers->addWidget(lanes);
    auto* entries = new StepperControl(content);
    entries->setObjectName(QStringLiteral("entriesStepper"));
    entries->setState(m_model.entriesLabel(), m_model.entriesPerEvent(), LaneConfigModel::entriesRange);
    connect(entries, &StepperControl::stepped, this, [this](bool up) { m_model.stepEntries(up); });
    steppers->addWidget(entries);
    steppers->addStretch(1);
    column->addLayout(steppers);
    column->addWidget(lane_bonus_tab::caption(m_model.explanation(), zoom, content));

    auto* fill = new QHBoxLayout;
    fill->setSpacing(lane_bonus_tab::px(8, zoom));
    auto* fillTitle = new QLabel(localized(QStringLiteral("Fill order:")), content);
    fillTitle->setFont(kit::font(kit::smallControlSize, zoom));
    kit::setTextColor(fillTitle, kit::secondaryText(palette()));
    fill->addWidget(fillTitle);
    auto* order = new QLabel(localized(m_model.fillOrderText()), content);
    order->setObjectName(QStringLiteral("fillOrder"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(lane_bonus_tab::px(kit::bodySize, zoom));
    order->setFont(mono);
    kit::setTextColor(
        order, m_model.fillOrder().empty() ? kit::secondaryText(palette()) : brandAccent().resolved(this));
    fill->addWidget(order);
    fill->addStretch(1);
    if (m_model.hasConfig()) {
        auto* clear = new QPushButton(localized(QStringLiteral("Clear lane setup")), content);
        clear->setObjectName(QStringLiteral("clearLaneSetup"));
        clear->setFont(kit::font(kit::smallControlSize, zoom));
        connect(clear, &QPushButton::clicked, this, [this] { m_model.clear(); });
        fill->addWidget(clear);
    }
    // A single & in button text marks a shortcut key and is not shown; doubled, it appears as one
    // &. The doubling follows localization so that it also covers translated text.
    auto* reassignButton = new QPushButton(localized(QStringLiteral("Re-assign heats & lanes for all entries"))
                                               .replace(QLatin1Char('&'), QStringLiteral("&&")),
        content);
    reassignButton->setObjectName(QStringLiteral("reassignLanes"));
    reassignButton->setFont(kit::font(kit::smallControlSize, zoom));
    reassignButton->setEnabled(m_model.canReassign());
    connect(reassignButton, &QPushButton::clicked, this, &LaneConfigCard::reassign);
    fill->addWidget(reassignButton);
    column->addLayout(fill);
    column->addWidget(lane_bonus_tab::caption(
        QStringLiteral("Entries per event is a per-team guide; it is not enforced."), zoom, content));
}

// ----- bonus rule ---------------------------------------------------------------------------------

BonusRuleCard::BonusRuleCard(StoreFace& store, const QUuid& meetID, double zoom, QWidget* parent)
    : QWidget(parent), m_model(store, meetID), m_store(store), m_zoom(zoom)
{
    setObjectName(QStringLiteral("bonusRuleCard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_card = new FormCard(QStringLiteral("Bonus entries"),
        QStringLiteral("A bonus entry is a swim slower than the meet's cut that the host lets in "
                       "because the swimmer made the cut in other events."),
        this);
    m_card->setZoom(zoom);
    layout->addWidget(m_card);
    connect(&store, &StoreFace::databaseChanged, this, &BonusRuleCard::refresh);
    refresh();
}

// Draws the switch alone while the details are hidden; otherwise the cut picker, tiers, scoring
// switches, summary and actions follow below it. The early return leaves a complete card, since
// each widget joins the column as soon as it is made.
void BonusRuleCard::refresh()
{
    const double zoom = m_zoom;
    QWidget* content = lane_bonus_tab::freshContent(m_card, m_content);
    auto* column = static_cast<QVBoxLayout*>(content->layout());
    column->setSpacing(lane_bonus_tab::px(8, zoom));
    const BonusEntryRule rule = m_model.rule();

    auto* on = new QCheckBox(localized(QStringLiteral("Bonus entries")), content);
    on->setObjectName(QStringLiteral("bonusOn"));
    // toggled also fires on setChecked, so the state is set before connecting. The other way
    // round, drawing a rule that is on would call setOn, and if that changed the database,
    // refresh() would run again from inside itself.
    on->setChecked(rule.isOn);
    connect(on, &QCheckBox::toggled, this, [this](bool value) { m_model.setOn(value); });
    column->addWidget(on);
    if (!m_model.showsDetails())
        return;

    auto* cutRow = new QHBoxLayout;
    cutRow->addWidget(new QLabel(localized(QStringLiteral("Cut times")), content));
    auto* cut = new QComboBox(content);
    cut->setObjectName(QStringLiteral("cutPicker"));
    cut->setMaximumWidth(lane_bonus_tab::px(520, zoom));
    const std::vector<BonusRuleModel::CutChoice> choices = m_model.cutChoices();
    const QString selected = m_model.selectedCut();
    for (const BonusRuleModel::CutChoice& choice : choices) {
        // The tag travels as item data and is what setCut receives, so the shown label can be
        // translated without changing what is stored. When no tag equals the selected one, the box
        // stays on its first item.
        cut->addItem(localized(choice.label), choice.tag);
        if (choice.tag == selected)
            cut->setCurrentIndex(cut->count() - 1);
    }
    // activated reports a user's pick, not setCurrentIndex, so selecting the current cut above
    // writes nothing.
    connect(
        cut, &QComboBox::activated, this, [this, cut](int index) { m_model.setCut(cut->itemData(index).toString()); });
    cutRow->addWidget(cut, 1);
    cutRow->addStretch(0);
    column->addLayout(cutRow);
    column->addWidget(lane_bonus_tab::caption(m_model.cutNote(), zoom, content));
    column->addWidget(lane_bonus_tab::divider(content));

    auto* tiers = new QVBoxLayout;
    tiers->setSpacing(lane_bonus_tab::px(4, zoom));
    auto* heading = new QLabel(localized(QStringLiteral("Tiers")), content);
    heading->setFont(kit::font(kit::smallControlSize, zoom, QFont::DemiBold));
    tiers->addWidget(heading);
    const std::vector<BonusRuleModel::TierRow> rows = m_model.tierRows();
    if (rows.empty())
        tiers->addWidget(lane_bonus_tab::caption(QStringLiteral("No tiers → no bonus swims."), zoom, content));
    for (const BonusRuleModel::TierRow& tier : rows) {
        auto* row = new QHBoxLayout;
        row->setSpacing(lane_bonus_tab::px(12, zoom));
        auto* least = new StepperControl(content);
        least->setFixedWidth(lane_bonus_tab::px(230, zoom));
        least->setState(
            BonusRuleModel::minQualifiedLabel(tier.minQualified), tier.minQualified, BonusRuleModel::tierRange);
        // The ID is copied out because `tier` refers into a local vector that is gone by the time
        // a button is pressed. Acting by ID rather than by position also keeps each control on its
        // tier when the order changes.
        const QUuid id = tier.id;
        connect(least, &StepperControl::stepped, this, [this, id](bool up) { m_model.stepTierMinQualified(id, up); });
        auto* allowed = new StepperControl(content);
        allowed->setFixedWidth(lane_bonus_tab::px(230, zoom));
        allowed->setState(
            BonusRuleModel::bonusAllowedLabel(tier.bonusAllowed), tier.bonusAllowed, BonusRuleModel::tierRange);
        connect(allowed, &StepperControl::stepped, this, [this, id](bool up) { m_model.stepTierBonusAllowed(id, up); });
        auto* remove = new QToolButton(content);
        remove->setAutoRaise(true);
        remove->setIcon(kit::symbol(QStringLiteral("minus.circle"), palette().color(QPalette::WindowText)));
        remove->setToolTip(localized(QStringLiteral("Remove tier")));
        // The button shows an icon without text, so the accessible name gives screen readers
        // something to say.
        remove->setAccessibleName(localized(QStringLiteral("Remove tier")));
        connect(remove, &QToolButton::clicked, this, [this, id] { m_model.removeTier(id); });
        row->addWidget(least);
        row->addWidget(allowed);
        row->addWidget(remove);
        row->addStretch(1);
        tiers->addLayout(row);
    }
    auto* add = new QPushButton(kit::symbol(QStringLiteral("plus.circle"), palette().color(QPalette::ButtonText)),
        localized(QStringLiteral("Add tier")), content);
    add->setObjectName(QStringLiteral("addTier"));
    add->setFont(kit::font(kit::smallControlSize, zoom));
    connect(add, &QPushButton::clicked, this, [this] { m_model.addTier(); });
    tiers->addWidget(add, 0, Qt::AlignLeft);
    // By the rule stated here, with tiers of 2 cuts for 1 bonus swim and 4 cuts for 3, a swimmer
    // with three cuts may have 1 bonus swim, one with five may have 3, and one with a single cut
    // none.
    tiers->addWidget(
        lane_bonus_tab::caption(QStringLiteral("Made at least M cuts → up to N bonus swims. The row with the largest M "
                                               "that fits wins."),
                                zoom, content));
    column->addLayout(tiers);
    column->addWidget(lane_bonus_tab::divider(content));

    // Filled before connecting, like the main switch, since toggled would otherwise report the
    // stored value as a change.
    auto* canScore = new QCheckBox(localized(QStringLiteral("Bonus swims can score")), content);
    canScore->setChecked(rule.bonusCanScore);
    connect(canScore, &QCheckBox::toggled, this, [this](bool value) { m_model.setBonusCanScore(value); });
    auto* counts = new QCheckBox(localized(QStringLiteral("Count toward max events")), content);
    counts->setChecked(rule.countsTowardMax);
    connect(counts, &QCheckBox::toggled, this, [this](bool value) { m_model.setCountsTowardMax(value); });
    auto* switches = new QHBoxLayout;
    switches->addWidget(canScore);
    switches->addWidget(counts);
    switches->addStretch(1);
    column->addLayout(switches);
    column->addWidget(
        lane_bonus_tab::caption(QStringLiteral("Off: bonus swims are placed but earn no points, like exhibition. Count "
                                               "toward max: bonus swims use up the athlete's individual entry limit."),
                                zoom, content));
    column->addWidget(lane_bonus_tab::divider(content));

    auto* summary = new QHBoxLayout;
    summary->setSpacing(lane_bonus_tab::px(8, zoom));
    auto* icon = new QLabel(content);
    icon->setPixmap(
        kit::symbol(QStringLiteral("text.badge.checkmark"), kit::secondaryText(palette()), lane_bonus_tab::px(14, zoom))
            .pixmap(lane_bonus_tab::px(14, zoom)));
    summary->addWidget(icon);
    // The summary does not wrap; the cut source beside it has the stretch and wraps, so a long
    // source name makes the row taller instead of wider. Both are plain text, so names are not
    // read as markup.
    auto* tiersText = new QLabel(m_model.summary(), content);
    tiersText->setObjectName(QStringLiteral("bonusSummary"));
    tiersText->setTextFormat(Qt::PlainText);
    tiersText->setFont(kit::font(kit::calloutSize, zoom));
    summary->addWidget(tiersText);
    auto* source = new QLabel(QStringLiteral("· Cut: ") + m_model.cutSourceName(), content);
    source->setTextFormat(Qt::PlainText);
    source->setFont(kit::font(kit::captionSize, zoom));
    kit::setTextColor(source, kit::secondaryText(palette()));
    source->setWordWrap(true);
    summary->addWidget(source, 1);
    column->addLayout(summary);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(lane_bonus_tab::px(8, zoom));
    actions->addStretch(1);
    auto* check = new QPushButton(localized(QStringLiteral("Check Cuts…")), content);
    check->setObjectName(QStringLiteral("checkCuts"));
    check->setFont(kit::font(kit::smallControlSize, zoom));
    // window() is asked at the click, so the sheet is given whichever top-level window holds the
    // card then. The sheet takes the store itself, which is why the card keeps the store beside
    // its model.
    connect(check, &QPushButton::clicked, this,
        [this] { openCheckCutsSheet(m_store, m_model.meetID(), m_zoom, window()); });
    actions->addWidget(check);
    auto* mark = new QPushButton(localized(QStringLiteral("Mark bonus automatically")), content);
    mark->setObjectName(QStringLiteral("markBonus"));
    mark->setFont(kit::font(kit::smallControlSize, zoom));
    mark->setToolTip(localized(QStringLiteral("Flag entries that miss the cut as bonus and clear the flag on entries "
                                              "that make it")));
    // This runs straight from the click, without a question first, unlike the lane card's
    // reassign.
    connect(mark, &QPushButton::clicked, this, [this] { m_model.markAutomatically(); });
    actions->addWidget(mark);
    column->addLayout(actions);
}

// ----- tab --------------------------------------------------------------------------------------

LaneBonusTab::LaneBonusTab(StoreFace& store, const QUuid& meetID, double zoom, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("laneBonusTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(lane_bonus_tab::px(12, zoom));
    // The cards do not know each other: each gets the store and builds its own model, and a
    // database change made through one reaches the other through databaseChanged.
    m_lanes = new LaneConfigCard(store, meetID, zoom, this);
    m_bonus = new BonusRuleCard(store, meetID, zoom, this);
    column->addWidget(m_lanes);
    column->addWidget(m_bonus);
    column->addStretch(1);
}

// Just the store and the meet ID are taken from the editor, so the tab stays with this meet for
// its whole life, and another meet needs a new tab. The store must outlive it.
QWidget* makeLaneBonusTab(MeetEditorModel& editor, double zoom, QWidget* parent)
{
    return new LaneBonusTab(editor.store(), editor.meetID(), zoom, parent);
}

} // namespace qvl
