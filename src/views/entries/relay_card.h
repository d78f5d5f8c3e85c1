#pragma once
// One relay's card in the relay entry pane: the title (team code and
// letter) and the aggregate of leg bests; a top row with the letter, the
// seed, "Exhibition", heat, lane and the trash button; four leg pickers
// (labelled by stroke in a medley relay, else by number) and two alternate
// pickers. Every edit goes through `RelayCardModel`.
//
// The pane keeps one card per relay and updates it in place on each
// publish, so focus, an open picker and a seed being typed survive. The
// pickers are filled without signals and write only when the user chooses
// an option (`activated`). Main thread only.

#include "views/entries/relay_card_model.h"

#include <QFrame>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace qvl {

class FlowContext;
class OptionalTimeField;
class SeedSlotField;

class RelayCardView : public QFrame {
    Q_OBJECT
public:
    RelayCardView(StoreFace& store, const QUuid& meetID, const QUuid& eventID, const QUuid& entryID,
                  FlowContext* flow, QWidget* parent = nullptr);

    RelayCardModel& model() { return m_model; }
    // Reads the entry and the candidates again and shows them.
    void refresh(double zoom);
    // The keyboard grid's current cell lies in this card's row.
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool on);

    // ----- parts, for tests -----
    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    QComboBox* letterPicker() const { return m_letter; }
    OptionalTimeField* seedField() const { return m_seed; }
    QCheckBox* exhibitionToggle() const { return m_exhibition; }
    SeedSlotField* heatField() const { return m_heat; }
    SeedSlotField* laneField() const { return m_lane; }
    QPushButton* trashButton() const { return m_trash; }
    QLabel* legLabel(qsizetype leg) const { return m_legLabels[size_t(leg)]; }
    QComboBox* slotPicker(qsizetype slot) const { return m_slots[size_t(slot)]; }
    // The widget that shows a grid column of this card (toggle and choices).
    QWidget* cellWidget(qint64 column) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void slotChosen(qsizetype slot, int index);
    static void fillPicker(QComboBox* picker, const std::vector<RelaySlotOption>& options,
                           const std::optional<QUuid>& selected);

    RelayCardModel m_model;
    FlowContext* m_flow;
    bool m_highlighted = false;

    QLabel* m_title;
    QLabel* m_subtitle;
    QComboBox* m_letter;
    OptionalTimeField* m_seed;
    QCheckBox* m_exhibition;
    SeedSlotField* m_heat;
    SeedSlotField* m_lane;
    QPushButton* m_trash;
    std::array<QLabel*, kRelayLegCount> m_legLabels{};
    QLabel* m_alternatesLabel;
    std::array<QComboBox*, kRelaySlotCount> m_slots{};
};

} // namespace qvl
