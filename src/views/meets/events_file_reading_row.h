#pragma once

// What a page shows while an events file is read on a worker: a moving bar,
// the file's name and Cancel. Hidden while nothing is read; it stands in for
// the button that started the reading meanwhile.

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace qvl {

class MeetEventsFileReading;

class EventsFileReadingRow : public QWidget {
    Q_OBJECT
public:
    EventsFileReadingRow(MeetEventsFileReading& reading, QWidget* trigger, QWidget* parent = nullptr);

    QLabel* line() const { return m_line; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void refresh();

    MeetEventsFileReading& m_reading;
    QPointer<QWidget> m_trigger;
    QLabel* m_line;
    QPushButton* m_cancel;
};

} // namespace qvl
