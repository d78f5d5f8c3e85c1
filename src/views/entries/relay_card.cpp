/*
 * Builds the widgets of a relay's card once, then keeps them in step with the store. User signals
 * go to RelayCardModel setters, the exhibition toggle and the slot pickers by way of flow bindings
 * tied to their grid cell. Nothing here updates the widgets after an edit: the new state appears
 * when refresh reads the model again. Refresh therefore has to set values without setting off the
 * edit handlers. The slot pickers share one array, legs first and alternates after, and the grid's
 * column numbers run in the same order.
 */
#include "views/entries/relay_card.h"

#include "model/swim_time.h"
#include "ui/flow_context.h"
#include "ui/kit_style.h"
#include "ui/time_field.h"
#include "views/common/flow_focusing_bindings.h"
#include "views/entries/seed_slot_field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qvl {

namespace relay_card {
namespace {

// QLabel otherwise guesses whether a text is rich text. Plain format shows team codes and letters
// literally, even when they contain characters that look like markup.
QLabel* plainLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The size hint follows a fixed minimum of 14 characters instead of the longest option, so a long
// athlete label does not widen the card. The layouts' stretch shares out the remaining width.
QComboBox* picker(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(14);
    return box;
}

// Refresh calls this repeatedly, mostly with a text that has not changed, and an equal text leaves
// the label untouched.
void setText(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

} // namespace
} // namespace relay_card

// The model is built before the body runs, so the lambdas below can use it. Child widgets belong
// to the card through Qt's parent ownership, and the connections name the card as context, so they
// end with it.
RelayCardView::RelayCardView(StoreFace& store, const QUuid& meetID, const QUuid& eventID, const QUuid& entryID,
                             FlowContext* flow, QWidget* parent)
    : QFrame(parent), m_model(store, meetID, eventID, entryID), m_flow(flow)
{
    setObjectName(QStringLiteral("relayCard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 10, 12, 10);
    outer->setSpacing(6);

    m_title = relay_card::plainLabel(this);
    m_subtitle = relay_card::plainLabel(this);
    outer->addWidget(m_title);
    outer->addWidget(m_subtitle);

    // The top row.
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    auto* letterLabel = relay_card::plainLabel(this);
    letterLabel->setText(QStringLiteral("Letter"));
    m_letter = new QComboBox(this);
    m_letter->addItems(RelayCardModel::letters());
    letterLabel->setBuddy(m_letter);
    m_seed = new OptionalTimeField(QStringLiteral("Seed"), this);
    m_exhibition = new QCheckBox(QStringLiteral("Exhibition"), this);
    // Keys reach the toggle through the grid's key monitor.
    m_exhibition->setFocusPolicy(Qt::NoFocus);
    m_heat = new SeedSlotField(QStringLiteral("H"), QStringLiteral("Heat"), this);
    m_lane = new SeedSlotField(QStringLiteral("L"), QStringLiteral("Lane"), this);
    m_trash = new QPushButton(this);
    m_trash->setObjectName(QStringLiteral("relayTrash"));
    m_trash->setToolTip(QStringLiteral("Delete this relay"));
    m_trash->setProperty("destructive", true);
    m_trash->setFlat(true);
    m_trash->setFocusPolicy(Qt::NoFocus);
    top->addWidget(letterLabel);
    top->addWidget(m_letter);
    top->addWidget(m_seed);
    top->addWidget(m_exhibition);
    top->addSpacing(6);
    top->addWidget(m_heat);
    top->addWidget(m_lane);
    top->addStretch(1);
    top->addWidget(m_trash);
    outer->addLayout(top);

    // The legs, then the alternates.
    for (qsizetype leg = 0; leg < kRelayLegCount; ++leg) {
        // Legs get a row each with their own label, while the alternates share one row below. The
        // stretch of 1 gives the picker the width its label leaves.
        auto* row = new QHBoxLayout;
        m_legLabels[size_t(leg)] = relay_card::plainLabel(this);
        m_slots[size_t(leg)] = relay_card::picker(this);
        row->addWidget(m_legLabels[size_t(leg)]);
        row->addWidget(m_slots[size_t(leg)], 1);
        outer->addLayout(row);
    }
    auto* alternates = new QHBoxLayout;
    m_alternatesLabel = relay_card::plainLabel(this);
    m_alternatesLabel->setText(QStringLiteral("Alternates"));
    alternates->addWidget(m_alternatesLabel);
    // Slots 4 and 5 go on in the same array as the legs, which lets cellWidget and slotChosen turn
    // a grid column into a slot by subtraction alone.
    for (qsizetype slot = kRelayLegCount; slot < kRelaySlotCount; ++slot) {
        m_slots[size_t(slot)] = relay_card::picker(this);
        alternates->addWidget(m_slots[size_t(slot)], 1);
    }
    outer->addLayout(alternates);

    // A copy, because the exhibition lambda captures it and runs long after the constructor's
    // reference parameter has gone.
    const QUuid row = entryID;
    m_seed->setFlow(FlowFieldFocus{flow, {row, RelayCardColumn::seed}});
    m_heat->setFlow(FlowFieldFocus{flow, {row, RelayCardColumn::heat}});
    m_lane->setFlow(FlowFieldFocus{flow, {row, RelayCardColumn::lane}});

    // The activated signal comes from a user's choice, not from setCurrentIndex, so showing a
    // stored letter does not write it back.
    connect(m_letter, &QComboBox::activated, this,
            [this](int index) { m_model.setLetter(m_letter->itemText(index)); });
    // An edit that names no course passes none to the model, which leaves the stored course as it
    // is.
    connect(m_seed, &OptionalTimeField::secondsEdited, this,
            [this](const std::optional<double>& seconds) { m_model.setSeed(seconds); });
    // "1:45.20L" as the entries grid takes it: the seed and its course.
    m_seed->takeCourseLetter();
    connect(m_seed, &OptionalTimeField::secondsEditedInCourse, this,
            [this](const std::optional<double>& seconds, Course course) { m_model.setSeed(seconds, course); });
    // The clicked signal is not sent by setChecked, unlike toggled, so refresh cannot cause an
    // edit through this handler.
    connect(m_exhibition, &QCheckBox::clicked, this, [this, row](bool on) {
        // The getter reads the model when the binding asks, so it sees the entry of that moment
        // and not the one from when the card was built.
        FlowBinding<bool> binding{[this] { return m_model.entry().isExhibition; },
                                  [this](const bool& value) { m_model.setExhibition(value); }};
        flowFocusingBinding(m_flow, binding, {row, RelayCardColumn::exhibition}).write(on);
    });
    connect(m_heat, &SeedSlotField::valueEdited, this, [this](qint64 value) { m_model.setHeat(value); });
    connect(m_lane, &SeedSlotField::valueEdited, this, [this](qint64 value) { m_model.setLane(value); });
    connect(m_trash, &QPushButton::clicked, this, [this] { m_model.deleteRelay(); });
    // The slot number is captured by value. A reference to the loop variable would dangle once the
    // loop ends.
    for (qsizetype slot = 0; slot < kRelaySlotCount; ++slot)
        connect(m_slots[size_t(slot)], &QComboBox::activated, this, [this, slot](int index) { slotChosen(slot, index); });
}

// Column 5 gives slot 0 and column 10 gives slot 5. The seed, heat and lane columns give null, so
// a caller has to check the result.
QWidget* RelayCardView::cellWidget(qint64 column) const
{
    if (column == RelayCardColumn::exhibition)
        return m_exhibition;
    if (column >= RelayCardColumn::firstLeg && column <= RelayCardColumn::lastAlternate)
        return m_slots[size_t(column - RelayCardColumn::firstLeg)];
    return nullptr;
}

// Turns the picked row into an athlete or none and writes it through a binding for that slot's
// cell. RelayCardModel::setLegAthlete then does the actual change, including emptying another slot
// that held the athlete.
void RelayCardView::slotChosen(qsizetype slot, int index)
{
    QComboBox* box = m_slots[size_t(slot)];
    const QVariant data = box->itemData(index);
    // The dash row was added with an invalid QVariant, so it reads back as no athlete and empties
    // the slot.
    const std::optional<QUuid> chosen = data.isValid() ? std::optional<QUuid>(data.toUuid()) : std::nullopt;
    FlowBinding<std::optional<QUuid>> binding{
        [this, slot] { return m_model.legAthlete(slot); },
        [this, slot](const std::optional<QUuid>& athlete) { m_model.setLegAthlete(athlete, slot); }};
    // The grid column is the slot shifted by firstLeg: slot 0 is column 5, and the first
    // alternate, slot 4, is column 9.
    flowFocusingChoiceBinding(m_flow, binding, {m_model.entryID(), RelayCardColumn::firstLeg + slot}).write(chosen);
}

// Brings one picker in line with its options and selects the row of the athlete held. The list and
// the selection are handled apart: an unchanged list is kept, but the selection is set again on
// each call.
void RelayCardView::fillPicker(QComboBox* picker, const std::vector<RelaySlotOption>& options,
                               const std::optional<QUuid>& selected)
{
    // Clearing, adding the first item and setting the index would all send index signals. The
    // blocker holds them back until the function returns.
    const QSignalBlocker block(picker);
    // Refilled only when the options changed, so that an open list stays.
    bool same = picker->count() == int(options.size());
    // Testing the flag in the loop condition stops at the first difference. It also keeps the
    // index in range: with 9 rows shown and 7 options the counts differ, so the loop does not
    // start.
    for (int i = 0; same && i < picker->count(); ++i) {
        const QVariant data = picker->itemData(i);
        const std::optional<QUuid> id = data.isValid() ? std::optional<QUuid>(data.toUuid()) : std::nullopt;
        same = picker->itemText(i) == options[size_t(i)].text && id == options[size_t(i)].athleteID;
    }
    if (!same) {
        picker->clear();
        for (const RelaySlotOption& option : options)
            picker->addItem(option.text, option.athleteID ? QVariant(*option.athleteID) : QVariant());
    }
    // Row 0 is the dash. An empty slot matches it because two empty optionals compare equal, and
    // an athlete found in no row falls back to it.
    int index = 0;
    for (int i = 0; i < int(options.size()); ++i) {
        if (options[size_t(i)].athleteID == selected) {
            index = i;
            break;
        }
    }
    picker->setCurrentIndex(index);
}

// Reads the entry once for the plain fields, while the title, aggregate and slot texts are worked
// out by the model from the store. If the entry is gone, the model's placeholder is shown instead.
void RelayCardView::refresh(double zoom)
{
    const MeetEntry entry = m_model.entry();
    m_title->setFont(kit::font(13, zoom, QFont::Bold));
    m_subtitle->setFont(kit::font(10, zoom));
    kit::setTextColor(m_subtitle, kit::secondaryText(palette()));
    relay_card::setText(m_title, m_model.title());
    relay_card::setText(m_subtitle, m_model.aggregateText());

    {
        const QSignalBlocker block(m_letter);
        // An unknown letter gives -1, which as current index means no selection, the state in
        // which a combo box draws its placeholder text.
        const int index = RelayCardModel::letters().indexOf(entry.relayLetter);
        // A letter the picker does not offer stays in the entry until the
        // coach picks another; the picker shows it as its placeholder.
        m_letter->setPlaceholderText(index < 0 ? entry.relayLetter : QString());
        m_letter->setCurrentIndex(index);
    }
    m_letter->setFixedWidth(kit::zoomedPixels(60, zoom));
    // While the user is typing, the stored time must not replace the unfinished text. The field
    // catches up on a refresh after it has lost focus.
    if (!m_seed->field()->hasFocus())
        m_seed->setSeconds(entry.customTime);
    {
        const QSignalBlocker block(m_exhibition);
        m_exhibition->setChecked(entry.isExhibition);
    }
    m_heat->setValue(entry.heat);
    m_lane->setValue(entry.lane);
    m_trash->setIcon(kit::symbol(QStringLiteral("trash"), QColor(0xd7, 0x3a, 0x3a)));

    // Worked out once and handed to all six slots, since each call runs the eligibility check and
    // collects times for the whole team.
    const QList<RelayCandidate> candidates = m_model.candidates();
    const int labelWidth = kit::zoomedPixels(60, zoom);
    for (qsizetype leg = 0; leg < kRelayLegCount; ++leg) {
        QLabel* label = m_legLabels[size_t(leg)];
        relay_card::setText(label, m_model.legLabel(leg));
        label->setFixedWidth(labelWidth);
        kit::setTextColor(label, kit::secondaryText(palette()));
    }
    m_alternatesLabel->setFont(kit::font(10, zoom));
    // The same width as the leg labels, so the first alternate picker starts in line with the leg
    // pickers above.
    m_alternatesLabel->setFixedWidth(labelWidth);
    kit::setTextColor(m_alternatesLabel, kit::secondaryText(palette()));
    for (qsizetype slot = 0; slot < kRelaySlotCount; ++slot)
        fillPicker(m_slots[size_t(slot)], m_model.slotOptions(slot, candidates), m_model.legAthlete(slot));
}

// The early return spares a repaint when the state is already right, so callers may set it as
// often as they like.
void RelayCardView::setHighlighted(bool on)
{
    if (m_highlighted == on)
        return;
    m_highlighted = on;
    update();
}

void RelayCardView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A one-pixel pen is centred on its path. Moving each edge in by half a pixel puts the line on
    // whole pixels and inside the widget: a width of 200 is drawn from 0.5 to 199.5.
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(kit::cardBorder(palette()));
    painter.setBrush(kit::cardBackground(palette()));
    painter.drawRoundedRect(face, 8, 8);
    if (m_highlighted) {
        QColor tint = kit::accent(palette());
        // The tint is laid over the card's background, so it has to stay mostly transparent for
        // the face and border to show through.
        tint.setAlphaF(0.14f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(face, 6, 6);
    }
    QFrame::paintEvent(event);
}

} // namespace qvl
