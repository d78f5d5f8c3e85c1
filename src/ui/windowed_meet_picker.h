#pragma once

// A pop-up picker of one meet among the meets of the data window, newest
// first, keeping the page's current meet listed even outside the window,
// with an entry that widens the list to every meet. The page owns the
// selection: it sets it with `setSelection` and hears the user's choices in
// `selectionChanged`.

#include "ui/windowed_meet_picker_model.h"

#include <QWidget>

class QComboBox;
class QLabel;

namespace qvl {

class DataWindowStore;

class WindowedMeetPicker : public QWidget {
    Q_OBJECT
public:
    WindowedMeetPicker(DataWindowStore* store, const QString& label, const QString& placeholder, bool showDates,
                       QWidget* parent = nullptr);

    // The picker keeps the list, sharing the records with the database.
    void setMeets(SharedList<Meet> meets);
    const std::optional<QUuid>& selection() const { return m_selection; }
    void setSelection(const std::optional<QUuid>& selection);

    QComboBox* comboBox() const { return m_combo; }
    const WindowedMeetPickerModel& model() const { return m_model; }
    // Rebuilds the entries (the list follows the clock each time it is
    // drawn; the page may also ask).
    void refresh();

Q_SIGNALS:
    // The user chose a meet, or the placeholder (none).
    void selectionChanged(const std::optional<QUuid>& selection);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void chosen(int index);

    DataWindowStore* m_store;
    QString m_placeholder;
    bool m_showDates;
    QLabel* m_label;
    QComboBox* m_combo;
    SharedList<Meet> m_meets;
    std::optional<QUuid> m_selection;
    WindowedMeetPickerModel m_model;
    bool m_appeared = false;
};

} // namespace qvl
