/*
 * Builds the relay panel from a RelaysStripModel. The constructor makes the lasting parts, which
 * are the header, the scroll area and the summary, and rebuild() fills them. setContent() stores a
 * new model and zoom, and a palette change keeps both; either way rebuild() throws the body's
 * widgets away and makes them again from the stored values. No label is updated in place except
 * the title and the summary.
 */
#include "views/entries/grid/relays_strip.h"

#include "ui/kit_style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qvl {

namespace relays_strip {
namespace {

// QLabel guesses the text format by default, so a title or team code that looks like markup would
// be rendered as rich text. Plain text shows it as typed.
QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace
} // namespace relays_strip

RelaysStrip::RelaysStrip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("relaysStrip"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(8, 8, 8, 8);
    m_title = relays_strip::plainLabel(RelaysStripModel::title(), header);
    m_open = new QPushButton(RelaysStripModel::openEntriesTitle(), header);
    m_open->setObjectName(QStringLiteral("relaysOpenEntries"));
    connect(m_open, &QPushButton::clicked, this, &RelaysStrip::openEntries);
    headerRow->addWidget(m_title);
    headerRow->addStretch(1);
    headerRow->addWidget(m_open);
    column->addWidget(header);
    column->addWidget(kit::divider(Qt::Horizontal, this));

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the width of the scroll area, so with the horizontal bar off the note can
    // wrap.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body = new QWidget(scroll);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(8, 6, 8, 6);
    m_bodyLayout->setSpacing(8);
    scroll->setWidget(m_body);
    column->addWidget(scroll, 1);

    m_summaryDivider = kit::divider(Qt::Horizontal, this);
    column->addWidget(m_summaryDivider);
    m_summary = relays_strip::plainLabel(QString(), this);
    m_summary->setObjectName(QStringLiteral("relaysSummary"));
    m_summary->setWordWrap(true);
    m_summary->setContentsMargins(8, 8, 8, 8);
    column->addWidget(m_summary);
    // Must come last, since rebuild() uses the title, the body layout, the summary and its
    // divider. The model is still the default one, without relay events, so the panel starts out
    // showing the note.
    rebuild();
}

void RelaysStrip::setContent(const RelaysStripModel& model, double zoom)
{
    // Equality covers sections, lines and summary, so a repeated call with the same content keeps
    // the existing widgets and the scroll position.
    if (model == m_model && zoom == m_zoom)
        return;
    m_model = model;
    m_zoom = zoom;
    rebuild();
}

void RelaysStrip::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The label colours are worked out from the palette while rebuilding and do not follow it by
    // themselves.
    if (event->type() == QEvent::PaletteChange)
        rebuild();
}

void RelaysStrip::rebuild()
{
    using relays_strip::plainLabel;
    const double z = m_zoom;
    const QPalette& pal = palette();
    m_title->setFont(kit::font(kit::headlineSize, z, QFont::Bold));
    // takeAt() hands over the layout item but not its widget, so both are deleted. Deleting a
    // section's box takes its labels and row layouts along; for the stretch at the end widget() is
    // null, and deleting null does nothing.
    while (QLayoutItem* item = m_bodyLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QFont caption = kit::font(kit::captionSize, z);
    const QFont captionBold = kit::font(kit::captionSize, z, QFont::DemiBold);
    const QFont caption2 = kit::font(kit::captionSize, z, QFont::Medium);
    if (!m_model.hasRelayEvents) {
        QLabel* note = plainLabel(RelaysStripModel::noRelayEventsText(), m_body);
        note->setObjectName(QStringLiteral("relaysNoEvents"));
        note->setWordWrap(true);
        note->setFont(caption);
        kit::setTextColor(note, kit::secondaryText(pal));
        m_bodyLayout->addWidget(note);
    }
    // A model made by build() has no sections when there are no relay events, so the note then
    // stands alone.
    for (const RelaysStripSection& section : m_model.sections) {
        auto* box = new QWidget(m_body);
        auto* rows = new QVBoxLayout(box);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(2);
        auto* head = new QHBoxLayout;
        head->setSpacing(4);
        QLabel* title = plainLabel(section.title, box);
        title->setFont(captionBold);
        QLabel* subtitle = plainLabel(section.subtitle, box);
        subtitle->setFont(caption2);
        kit::setTextColor(subtitle, kit::secondaryText(pal));
        QLabel* count = plainLabel(section.count, box);
        count->setFont(caption);
        head->addWidget(title);
        head->addWidget(subtitle);
        head->addStretch(1);
        head->addWidget(count);
        rows->addLayout(head);
        for (const RelaysStripLine& line : section.lines) {
            auto* row = new QHBoxLayout;
            row->setSpacing(4);
            QLabel* team = plainLabel(line.team, box);
            team->setFont(caption2);
            QLabel* legs = plainLabel(line.legs, box);
            legs->setFont(caption2);
            kit::setTextColor(legs, line.legsShort ? kit::warning(pal) : kit::secondaryText(pal));
            QLabel* seed = plainLabel(line.seed, box);
            seed->setFont(caption2);
            row->addWidget(team);
            row->addWidget(legs);
            row->addStretch(1);
            row->addWidget(seed);
            rows->addLayout(row);
        }
        m_bodyLayout->addWidget(box);
    }
    // The stretch takes up spare height, which keeps a few sections at the top. It is an item of
    // the layout and goes with the rest at the next rebuild.
    m_bodyLayout->addStretch(1);
    const bool summary = m_model.hasRelayEvents;
    m_summary->setVisible(summary);
    m_summaryDivider->setVisible(summary);
    m_summary->setText(m_model.summary);
    m_summary->setFont(caption);
    kit::setTextColor(m_summary, kit::secondaryText(pal));
}

} // namespace qvl
