#pragma once
// The result editor of one swim, in the editor column of the event results
// pane: the swim's own fields, for a relay its legs, its splits with laps and
// stroke rates, and "Delete swim". The whole editor is one keyboard grid row
// (Tab through its cells, arrows and type-ahead on its choices, Up and Down
// to the neighbouring swims, Escape back to the list), driven by its own key
// monitor. It is made for one swim and never shows another: showing another
// swim makes a new editor, and this one, on its way out, stores what its
// rows still hold into its own swim. Everything shown is read from the store
// again after every change. Main thread only.

#include "ui/flow_context.h"
#include "views/results/editor_column_controller.h"
#include "views/results/result_editor_model.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qvl {

class FlowCursorRing;
class FlowScope;
class FormCard;
class KeyboardFlowMonitor;
class PageScrollArea;
class OptionalDatePicker;
class SelectAllDoubleField;
class SelectAllIntField;
class SelectAllOptionalIntField;
class TimeField;

class ResultEditorWidget : public QWidget {
    Q_OBJECT
public:
    ResultEditorWidget(StoreFace& store, const QUuid& resultID, ResultEditorHandOff hooks,
                       QWidget* parent = nullptr, ResultEditorModel::Confirm confirm = {});
    ~ResultEditorWidget() override;

    ResultEditorModel& model() { return m_model; }
    const QUuid& resultID() const { return m_model.resultID(); }
    // Whether the editor entered its grid when it was made.
    bool entered() const { return m_entered; }
    // Acts on the host's pending entry request, if any.
    void enterRequestedStart();
    // Redraws everything from the store.
    void refresh();

    // ----- parts, for tests -----
    FlowContext* flowContext() const;
    KeyboardFlowMonitor* flowMonitor() const { return m_monitor; }
    FormCard* mainCard() const { return m_mainCard; }
    FormCard* legsCard() const { return m_legsCard; }
    TimeField* timeField() const { return m_time; }
    QComboBox* statusPicker() const { return m_status; }
    QLineEdit* dqCodeField() const { return m_dqCode; }
    QLineEdit* noteField() const { return m_note; }
    SelectAllIntField* placeField() const { return m_place; }
    QCheckBox* exhibitionToggle() const { return m_exhibition; }
    QComboBox* legPicker(int leg) const { return m_legs.at(size_t(leg)).picker; }
    QLineEdit* legNameField(int leg) const { return m_legs.at(size_t(leg)).name; }
    QPushButton* linkButton(int leg) const { return m_legs.at(size_t(leg)).link; }
    QPushButton* leadOffButton() const { return m_leadOff; }
    QLineEdit* lapsField() const { return m_laps; }
    QLineEdit* splitsField() const { return m_splits; }
    QLineEdit* ratesField() const { return m_rates; }
    QPushButton* applyButton() const { return m_apply; }
    QLabel* separatorWarning() const { return m_separatorWarning; }
    QLabel* mismatchNotice() const { return m_mismatch; }
    QPushButton* deleteButton() const { return m_delete; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct LegRow {
        QComboBox* picker = nullptr;
        QPushButton* link = nullptr;
        QLineEdit* name = nullptr;
        QWidget* nameRow = nullptr;
    };

    void buildMainCard(QWidget* column);
    void buildLegsCard(QWidget* column);
    void buildSplitsCard(QWidget* column);
    void installFlow();
    void leaveFlow(bool backward);
    void leaveFlowVertically(int step, qint64 column);
    void escapeFlow();
    void refreshTexts();
    void fieldFocusMoved();
    void edit(const std::function<void(SwimResult&)>& change);
    QLineEdit* textCell(QLineEdit* field, qint64 column);

    ResultEditorModel m_model;
    ResultEditorHandOff m_hooks;
    bool m_entered = false;
    std::optional<FlowStart> m_pendingStart;
    bool m_refreshing = false;
    bool m_timeFlowSet = false;
    bool m_divingShown = false;
    std::optional<FlowFocus> m_lastField;

    FlowScope* m_scope;
    PageScrollArea* m_scroll;
    KeyboardFlowMonitor* m_monitor;
    FlowCursorRing* m_ring = nullptr;
    FormCard* m_mainCard = nullptr;
    FormCard* m_legsCard = nullptr;
    FormCard* m_splitsCard = nullptr;

    TimeField* m_time = nullptr;
    QWidget* m_divePoints = nullptr;
    SelectAllDoubleField* m_diveTotal = nullptr;
    QComboBox* m_course = nullptr;
    QComboBox* m_status = nullptr;
    QLineEdit* m_dqCode = nullptr;
    SelectAllIntField* m_heat = nullptr;
    SelectAllIntField* m_lane = nullptr;
    SelectAllIntField* m_place = nullptr;
    SelectAllDoubleField* m_points = nullptr;
    QCheckBox* m_exhibition = nullptr;
    QWidget* m_individualRow = nullptr;
    SelectAllDoubleField* m_reaction = nullptr;
    QComboBox* m_legType = nullptr;
    // Empty while the age is not known (stored as 0), never "0".
    SelectAllOptionalIntField* m_age = nullptr;
    OptionalDatePicker* m_swimDate = nullptr;
    QLineEdit* m_note = nullptr;

    std::array<LegRow, 4> m_legs;
    QPushButton* m_leadOff = nullptr;

    QLineEdit* m_laps = nullptr;
    QLineEdit* m_splits = nullptr;
    QPushButton* m_apply = nullptr;
    QLabel* m_separatorWarning = nullptr;
    QLabel* m_mismatch = nullptr;
    QLineEdit* m_rates = nullptr;
    QPushButton* m_delete = nullptr;
};

} // namespace qvl
