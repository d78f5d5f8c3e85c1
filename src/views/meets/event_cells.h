#pragma once

// The live controls inside the meet events table's cells and the delegate
// that puts them there. Every editable cell is a persistent editor: it
// reads its event through the table model's row binding whenever the model
// says the rows changed, and writes each commit straight back through it
// (text and number fields on Return or leaving the field, menus on a
// choice). Showing a value never writes it, and a field being typed in is
// left alone. Main thread only.

#include "views/meets/events_table_model.h"

#include <QStyledItemDelegate>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

namespace qvl {

class SelectAllDoubleField;
class SelectAllIntField;
class TimeField;

// One cell's controls, bound to one event ID.
class EventCell : public QWidget {
    Q_OBJECT
public:
    EventCell(EventsTableModel& model, const QUuid& eventID, double zoom, QWidget* parent);

    const QUuid& eventID() const { return m_id; }
    // Shows the event as stored now.
    virtual void showValues(const MeetEvent& event) = 0;

Q_SIGNALS:
    // The user pressed inside the cell (for the row selection).
    void pressed(Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Takes part in `pressed`; call for every control made.
    template <typename W>
    W* track(W* widget)
    {
        widget->installEventFilter(this);
        return widget;
    }
    int px(double points) const;

    EventsTableModel& m_model;
    QUuid m_id;
    double m_zoom;
};

// Shows `value` in an integer field unless the user is in it.
void showInteger(SelectAllIntField* field, qint64 value);
// Fills a menu with labels and data when they differ from what it holds,
// then selects `index` (no choice for none), all without signals.
void showMenu(QComboBox* menu, const QStringList& labels, const QVariantList& data, std::optional<int> index);

class EventsCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    EventsCellDelegate(EventsTableModel& model, double zoom, QObject* parent = nullptr);

    // Whether the cell holds controls (else it is drawn as text).
    bool hasControls(int column) const;
    // How tall a row must be for its cells to lie as they do: one line, or
    // two for a diving event on the events face (its Event cell puts the
    // stroke under the dives and the board).
    int rowHeight(const MeetEvent& event) const;
    int oneLineRowHeight() const;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    // Cells write through the row binding as they commit; nothing is left
    // to write when the view closes an editor.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    // The cells handle their own keys and commits; the view's editor
    // handling (Tab to the next item, commit on focus loss) stays out.
    bool eventFilter(QObject*, QEvent*) override { return false; }

Q_SIGNALS:
    void cellPressed(const QUuid& eventID, Qt::KeyboardModifiers modifiers);

private:
    EventsTableModel& m_model;
    double m_zoom;
};

} // namespace qvl
