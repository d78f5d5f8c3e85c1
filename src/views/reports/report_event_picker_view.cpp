/*
 * Shows one checkbox per event in a popup and passes every tick on to the events model, which
 * holds the selection. The event list is read once, in the constructor, so one popup serves one
 * fixed list. Ticks and the two link buttons write to the model; the page's filtersChanged then
 * leads back to refresh(), which sets the header text and all boxes from the model. The page also
 * holds a flag for the popup being open, set in showUnder() and cleared in hideEvent().
 */
#include "views/reports/report_event_picker_view.h"

#include "model/localization.h"
#include "ui/brand_palette.h"
#include "views/reports/report_settings_controls_view.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace qvl {

namespace {

// A flat button drawn in the link colour. Auto-default is off so that Return doesn't press it when
// it sits in a dialog.
QPushButton* linkButton(const QString& title, double zoom, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    QFont font = button->font();
    font.setPointSizeF(10 * zoom);
    button->setFont(font);
    button->setForegroundRole(QPalette::Link);
    return button;
}

} // namespace

ReportEventPicker::ReportEventPicker(ReportsPageModel& page, double zoom, QWidget* parent)
    : QFrame(parent, Qt::Popup), m_page(page), m_model(page)
{
    setObjectName(QStringLiteral("eventPicker"));
    setFrameShape(QFrame::StyledPanel);
    // Closing deletes the popup, so it must be created with new, and a pointer kept to it is
    // dangling once it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    const int pad = int(std::lround(12 * zoom));
    setFixedWidth(int(std::lround(380 * zoom)));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(int(std::lround(8 * zoom)));

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(localized(QStringLiteral("Events")), this);
    QFont headline = title->font();
    headline.setPointSizeF(13 * zoom);
    headline.setBold(true);
    title->setFont(headline);
    header->addWidget(title);
    header->addStretch(1);
    m_numbers = reportCaptionLabel(QString(), zoom, this);
    m_numbers->setObjectName(QStringLiteral("eventNumbersShown"));
    header->addWidget(m_numbers);
    column->addLayout(header);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(int(std::lround(12 * zoom)));
    m_selectAll = linkButton(localized(QStringLiteral("Select All")), zoom, this);
    m_clear = linkButton(localized(QStringLiteral("All Events (clear)")), zoom, this);
    actions->addWidget(m_selectAll);
    actions->addWidget(m_clear);
    actions->addStretch(1);
    column->addLayout(actions);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setMaximumHeight(int(std::lround(320 * zoom)));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea#eventList { border: 1px solid %1; border-radius: %2px; }")
                                .arg(brandLine().resolved(this).name())
                                .arg(int(std::lround(6 * zoom))));
    m_scroll->setObjectName(QStringLiteral("eventList"));
    auto* list = new QWidget(m_scroll);
    auto* rows = new QVBoxLayout(list);
    const int inner = int(std::lround(6 * zoom));
    rows->setContentsMargins(inner, inner, inner, inner);
    rows->setSpacing(int(std::lround(2 * zoom)));
    // The copy in m_events and the boxes in m_boxes are filled in the same order; refresh() relies
    // on box i standing for event i.
    m_events = m_model.pickerEvents();
    QFont caption = font();
    caption.setPointSizeF(10 * zoom);
    for (const MeetEvent& event : m_events) {
        // Event titles are data: shown as plain text, never as a mnemonic.
        QString label = m_model.eventLabel(event);
        auto* box = new QCheckBox(label.replace(QLatin1Char('&'), QStringLiteral("&&")), list);
        box->setFont(caption);
        rows->addWidget(box);
        // The handler keeps its own copy of the event, because the loop's reference is gone by the
        // time a box is toggled.
        const MeetEvent copy = event;
        connect(box, &QCheckBox::toggled, this, [this, copy](bool on) { m_model.setEventTicked(copy, on); });
        m_boxes.push_back(box);
    }
    rows->addStretch(1);
    m_scroll->setWidget(list);
    column->addWidget(m_scroll);

    connect(m_selectAll, &QPushButton::clicked, this, [this] { m_model.selectAllEvents(); });
    connect(m_clear, &QPushButton::clicked, this, [this] { m_model.clearEventNumbers(); });
    connect(&page, &ReportsPageModel::filtersChanged, this, &ReportEventPicker::refresh);
    // The boxes start unticked, so the state the model already has is brought in before the popup
    // is first shown.
    refresh();
}

void ReportEventPicker::showUnder(QWidget* anchor)
{
    // The size is settled before the popup is placed and shown. The point (0, height) is the
    // anchor's lower left corner, turned into screen coordinates because a popup is a top-level
    // window.
    adjustSize();
    move(anchor->mapToGlobal(QPoint(0, anchor->height())));
    m_page.setShowEventPicker(true);
    show();
}

void ReportEventPicker::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    // The flag is cleared here rather than in a close handler, so that a click outside, Escape and
    // a hide from code all reset it.
    m_page.setShowEventPicker(false);
}

void ReportEventPicker::refresh()
{
    m_numbers->setText(m_model.pickerHeaderText());
    for (size_t i = 0; i < m_boxes.size(); ++i) {
        // setChecked() emits toggled when the state changes. Unblocked, each box corrected here
        // would write back to the model through setEventTicked() in the middle of the refresh.
        const QSignalBlocker block(m_boxes[i]);
        m_boxes[i]->setChecked(m_model.isEventTicked(m_events[i]));
    }
}

} // namespace qvl
