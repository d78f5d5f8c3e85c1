#pragma once

// The meet editor's Events tab: the kind picker, the count and template
// line, the face picker; the toolbar (Add, From File…, a place for further
// menus, Duplicate, Delete); the events table with its row menu and Delete
// key; and the note on the shown kind. The page state and the actions live
// in `MeetEventsEditorModel`, the rows and cell edits in `EventsTableModel`;
// this widget lays them out and binds them.

#include "views/meets/events_table_model.h"
#include "views/meets/meet_events_editor_model.h"

#include <QWidget>

#include <memory>

class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;

namespace qvl {

class EventCell;
class EventsCellDelegate;
class EventsFileReadingRow;
class UserDefaults;

class MeetEventsEditor : public QWidget {
    Q_OBJECT
public:
    MeetEventsEditor(StoreFace& store, UserDefaults& defaults, const QUuid& meetID, double zoom,
                     QWidget* parent = nullptr);
    ~MeetEventsEditor() override;

    MeetEventsEditorModel& model() const { return *m_model; }
    EventsTableModel& tableModel() const { return *m_table; }
    void refresh();

    // The row menu for a set of event IDs: "Duplicate", a divider and
    // "Delete…", both disabled for an empty set.
    QMenu* makeRowMenu(const QSet<QUuid>& ids, QWidget* parent);
    // The toolbar's place between "From File…" and the flexible space, for
    // menus that act on the meet's events.
    QHBoxLayout* toolbarSlot() const { return m_toolbarSlot; }

    // ----- parts, for tests -----
    QTableView* table() const { return m_view; }
    QPushButton* kindButton(EventKind kind) const;
    QPushButton* faceButton(bool timesAndFees) const;
    QPushButton* addButton() const { return m_add; }
    QPushButton* fromFileButton() const { return m_fromFile; }
    // Shown while an events file is read; null with the button.
    EventsFileReadingRow* fromFileReadingRow() const { return m_fromFileReading; }
    QPushButton* duplicateButton() const { return m_duplicate; }
    QPushButton* deleteButton() const { return m_delete; }
    QLabel* countLabel() const { return m_count; }
    QLabel* templateLabel() const { return m_template; }
    QLabel* kindNoteLabel() const { return m_note; }
    EventCell* cell(int row, int column) const;

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openCellEditors();
    // Each row as tall as its cells ask (a diving row is taller).
    void applyRowHeights();
    void applyColumnWidths();
    void showSelection();
    void takeTableSelection();
    void cellPressed(const QUuid& id, Qt::KeyboardModifiers modifiers);
    void showRowMenu(const QPoint& position);
    void runEventsFromFile();
    void presentEventsSheet();

    std::unique_ptr<MeetEventsEditorModel> m_model;
    std::unique_ptr<EventsTableModel> m_table;
    double m_zoom;
    bool m_showingSelection = false;
    bool m_refreshQueued = false;
    QPushButton* m_entryKind = nullptr;
    QPushButton* m_resultKind = nullptr;
    QPushButton* m_eventsFace = nullptr;
    QPushButton* m_timesFace = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_template = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_fromFile = nullptr;
    EventsFileReadingRow* m_fromFileReading = nullptr;
    QHBoxLayout* m_toolbarSlot = nullptr;
    QPushButton* m_duplicate = nullptr;
    QPushButton* m_delete = nullptr;
    QTableView* m_view = nullptr;
    EventsCellDelegate* m_delegate = nullptr;
    QLabel* m_note = nullptr;
};

// Makes this editor the meet editor's Events tab. Main thread, at start-up.
void installMeetEventsEditorTab();

} // namespace qvl
