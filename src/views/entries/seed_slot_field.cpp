/*
 * Shows a number as set or not set yet and reports what is typed into it. seedSlotStatus() decides
 * the state, and restyle() draws colour, tint and tool tip from it after construction, a typed
 * value, setValue() or a palette change. Typed values leave through valueEdited; values put in by
 * setValue() do not.
 */
#include "views/entries/seed_slot_field.h"

#include "model/localization.h"
#include "ui/brand_palette.h"
#include "ui/select_all_fields.h"
#include "ui/zoomed_modifiers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace qvl {

// Slots count from 1, so 0 and negative values are unset: 3 with the help "Heat" gives {true,
// "Heat"}, while 0 gives false and adds the localized note.
SeedSlotStatus seedSlotStatus(const QString& help, qint64 value)
{
    if (value >= 1)
        return {true, help};
    return {false, help + localized(QStringLiteral(" — not set yet"))};
}

SeedSlotField::SeedSlotField(const QString& label, const QString& help, QWidget* parent)
    : QWidget(parent), m_help(help)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    m_label = new QLabel(label, this);
    m_label->setTextFormat(Qt::PlainText);
    QFont bold = m_label->font();
    bold.setWeight(QFont::DemiBold);
    m_label->setFont(bold);
    m_field = new SelectAllIntField(QStringLiteral("—"), this);
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setFrame(false);
    ZoomedFrame::apply(m_field, kFieldWidth, std::nullopt, Qt::AlignCenter);
    layout->addWidget(m_label);
    layout->addWidget(m_field);
    // Restyled before the signal goes out, so listeners already find the new colour.
    connect(m_field, &SelectAllIntField::valueEdited, this, [this](qint64 value) {
        restyle();
        Q_EMIT valueEdited(value);
    });
    restyle();
}

qint64 SeedSlotField::value() const
{
    return m_field->value();
}

void SeedSlotField::setValue(qint64 value)
{
    // The rows are drawn again at every change of the database: what is
    // being typed over an unchanged value stays for leaving the field to
    // write.
    if (m_field->hasFocus() && m_field->value() == value)
        return;
    // With the field's signals blocked, a value set by the caller is not reported as typed. The
    // handler that restyles is silenced too, hence the direct call below.
    const QSignalBlocker block(m_field);
    m_field->setValue(value);
    restyle();
}

void SeedSlotField::setFlow(const std::optional<FlowFieldFocus>& flow)
{
    m_field->setFlow(flow);
}

QColor SeedSlotField::statusColor() const
{
    return (seedSlotStatus(m_help, value()).isSet ? brandSuccess() : brandCoral()).resolved(this);
}

// The colours are resolved for this widget, so a new palette needs new ones. restyle() gives a
// palette and style sheet only to the children, so it does not set off this branch again.
void SeedSlotField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void SeedSlotField::restyle()
{
    const SeedSlotStatus status = seedSlotStatus(m_help, value());
    setToolTip(status.help);
    const QColor color = statusColor();
    // The tint needs HexArgb below, since HexRgb would drop its alpha: 0.18 of 255 is about 46, so
    // the fill's name starts with #2e.
    QColor fill = color;
    fill.setAlphaF(0.18f);
    // The rounded tint and outline around the number; the vertical padding
    // of 2 points is part of the field's own margins.
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; border: 1px solid %2; "
                                          "border-radius: 5px; padding: 2px 0px; color: %3; }")
                               .arg(fill.name(QColor::HexArgb), color.name(QColor::HexRgb),
                                    palette().color(QPalette::Text).name(QColor::HexRgb)));
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::WindowText, color);
    m_label->setPalette(pal);
}

} // namespace qvl
