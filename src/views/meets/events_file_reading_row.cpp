#include "views/meets/events_file_reading_row.h"

#include "model/localization.h"
#include "ui/zoomed_modifiers.h"
#include "views/meets/meet_events_import.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace qvl {

EventsFileReadingRow::EventsFileReadingRow(MeetEventsFileReading& reading, QWidget* trigger, QWidget* parent)
    : QWidget(parent), m_reading(reading), m_trigger(trigger), m_line(new QLabel(this)),
      m_cancel(new QPushButton(localized(QStringLiteral("Cancel")), this))
{
    setObjectName(QStringLiteral("eventsFileReadingRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* bar = new QProgressBar(this);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    ZoomedFrame::apply(bar, 48, std::nullopt);
    // The name comes from the file system: shown as it is, never as markup.
    // In a narrow bar the line gives way first, so that Cancel stays.
    m_line->setTextFormat(Qt::PlainText);
    m_line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_cancel->setObjectName(QStringLiteral("cancelEventsFileButton"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_reading.cancel(); });
    row->addWidget(bar);
    row->addWidget(m_line);
    row->addWidget(m_cancel);
    connect(&m_reading, &MeetEventsFileReading::busyChanged, this, &EventsFileReadingRow::refresh);
    refresh();
}

void EventsFileReadingRow::refresh()
{
    const bool busy = m_reading.busy();
    m_line->setText(busy ? localized(QStringLiteral("Reading %1\u2026")).arg(m_reading.fileName()) : QString());
    setToolTip(m_line->text());
    setVisible(busy);
    // The row takes the button's place while it shows.
    if (m_trigger)
        m_trigger->setVisible(!busy);
}

} // namespace qvl
