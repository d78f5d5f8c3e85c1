#pragma once

// The "Age Groups" tab: the cards "Age-group system", "Age-up date" and
// "Entering athletes" in a scroll area, then the events of one kind with
// their age-group menus, and the age band popover for the selected events.
// It follows the database as it changes.

#include "views/meets/age_band_popover.h"
#include "views/meets/age_settings_model.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QVBoxLayout;

namespace qvl {

class StoreFace;
class MeetEditorModel;

class AgeGroupsTab : public QWidget {
    Q_OBJECT
public:
    AgeGroupsTab(StoreFace& store, const QUuid& meetID, double zoom, QWidget* parent = nullptr);

    void refresh();
    MeetAgeSettingsModel& model() { return m_model; }
    QTableWidget* table() const { return m_table; }
    QLabel* countLabel() const { return m_count; }
    QPushButton* setButton() const { return m_set; }
    QPushButton* kindButton(EventKind kind) const { return kind == EventKind::entry ? m_entryKind : m_resultKind; }
    // Opens the popover under the button (when something is selected).
    AgeBandPopover* openPopover();
    AgeBandPopover* popover() const { return m_popover; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildCards();
    // The cards' box as tall as they are, at most half the tab.
    void fitCards();
    void fillTable();
    void takeSelection();

    MeetAgeSettingsModel m_model;
    double m_zoom;
    QScrollArea* m_cardsArea;
    QPointer<QWidget> m_cards;
    QPushButton* m_entryKind;
    QPushButton* m_resultKind;
    QLabel* m_count;
    QPushButton* m_set;
    QTableWidget* m_table;
    QPointer<AgeBandPopover> m_popover;
    bool m_filling = false;
};

// The maker of the meet editor's "Age Groups" tab.
QWidget* makeAgeGroupsTab(MeetEditorModel& editor, double zoom, QWidget* parent);

} // namespace qvl
