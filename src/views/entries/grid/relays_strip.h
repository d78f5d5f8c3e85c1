#pragma once
// The relay panel beside the entries grid: "Relays" with "Open Entries",
// then the sections of the strip model and its summary line. Read-only.

#include "views/entries/grid/relays_strip_model.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qvl {

class RelaysStrip : public QWidget {
    Q_OBJECT
public:
    explicit RelaysStrip(QWidget* parent = nullptr);

    void setContent(const RelaysStripModel& model, double zoom);
    const RelaysStripModel& content() const { return m_model; }
    QPushButton* openEntriesButton() const { return m_open; }
    QLabel* summaryLabel() const { return m_summary; }

Q_SIGNALS:
    void openEntries();

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    RelaysStripModel m_model;
    double m_zoom = 1.0;
    QLabel* m_title;
    QPushButton* m_open;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
    QLabel* m_summary;
    QWidget* m_summaryDivider;
};

} // namespace qvl
