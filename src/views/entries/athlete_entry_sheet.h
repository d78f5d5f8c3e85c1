#pragma once
// One athlete's entries at one meet, the right-hand side of entries by name:
// a header (name, age, counts and limits, bonus standing), one row per
// individual entry event (tick box, number, title, eligibility, cut and seed
// marks, and for an entered event the SCR mark, the Exh and Bonus boxes and
// the custom seed time), the relays the athlete swims in, and the relay-only
// switch. Rows carry a context menu with the row's actions.
//
// Redrawn whenever the store publishes a database; the row widgets are kept
// per event and updated in place, so that a time being typed survives an
// edit elsewhere. A redraw never writes. Every edit goes through
// `AthleteEntrySheetModel`. Main thread only.

#include "views/entries/athlete_entry_sheet_model.h"

#include <QHash>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QMenu;
class QScrollArea;
class QVBoxLayout;

namespace qvl {

class OptionalTimeField;

class AthleteEntrySheetRowView : public QWidget {
    Q_OBJECT
public:
    explicit AthleteEntrySheetRowView(QWidget* parent = nullptr);

    QCheckBox* tick() const { return m_tick; }
    QLabel* numberLabel() const { return m_number; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* notEligibleLabel() const { return m_notEligible; }
    QLabel* belowCutLabel() const { return m_belowCut; }
    QLabel* seedLabel() const { return m_seed; }
    QWidget* editor() const { return m_editor; }
    QLabel* scratchMark() const { return m_scr; }
    QCheckBox* exhibitionBox() const { return m_exh; }
    QCheckBox* bonusBox() const { return m_bonus; }
    OptionalTimeField* timeField() const { return m_time; }

private:
    friend class AthleteEntrySheet;
    QCheckBox* m_tick;
    QLabel* m_number;
    QLabel* m_title;
    QLabel* m_notEligible;
    QLabel* m_belowCut;
    QLabel* m_seed;
    QWidget* m_editor;
    QLabel* m_scr;
    QCheckBox* m_exh;
    QCheckBox* m_bonus;
    OptionalTimeField* m_time;
    std::optional<QUuid> m_entryID;
};

class AthleteEntrySheet : public QWidget {
    Q_OBJECT
public:
    AthleteEntrySheet(StoreFace& store, const QUuid& meetID, const Athlete& athlete, QWidget* parent = nullptr);

    AthleteEntrySheetModel& model() { return m_model; }
    // The caller's newer record of the athlete, or another meet.
    void setAthlete(const Athlete& athlete);
    void setMeetID(const QUuid& meetID);
    void refresh();

    // The row menu as it would open now (the caller owns it).
    QMenu* makeRowMenu(const QUuid& eventID, QWidget* parent);

    // ----- parts, for tests -----
    QLabel* nameLabel() const { return m_name; }
    QLabel* countsLabel() const { return m_counts; }
    QLabel* bonusLabel() const { return m_bonusLine; }
    AthleteEntrySheetRowView* rowView(const QUuid& eventID) const { return m_rowViews.value(eventID); }
    QLabel* relaysHeader() const { return m_relaysHeader; }
    QStringList relayTexts() const;
    QCheckBox* relayOnlySwitch() const { return m_relayOnly; }

protected:
    bool event(QEvent* event) override;

private:
    void scheduleRefresh();
    AthleteEntrySheetRowView* makeRowView(const QUuid& eventID);
    void updateRowView(AthleteEntrySheetRowView* view, const AthleteEntryEventRow& row, double zoom, bool comma,
                       bool bonusOn);
    const AthleteEntryEventRow* rowOf(const QUuid& eventID) const;

    StoreFace& m_store;
    AthleteEntrySheetModel m_model;
    std::vector<AthleteEntryEventRow> m_rows;
    bool m_refreshPending = false;

    QLabel* m_name;
    QLabel* m_counts;
    QLabel* m_bonusLine;
    QScrollArea* m_scroll;
    QWidget* m_listHost;
    QVBoxLayout* m_listLayout;
    QLabel* m_relaysHeader;
    QVBoxLayout* m_relaysLayout;
    QList<QLabel*> m_relayLabels;
    QCheckBox* m_relayOnly;
    QHash<QUuid, AthleteEntrySheetRowView*> m_rowViews;
    std::vector<QUuid> m_order;
};

} // namespace qvl
