#include "ui/select_all_fields.h"

#include "model/localization.h"
#include "ui/flow_field_tracker.h"
#include "ui/number_field_format.h"

#include <QLocale>

namespace qvl {

SelectAllNumberField::SelectAllNumberField(const QString& placeholder, QWidget* parent)
    : QLineEdit(parent), m_tracker(new FlowFieldTracker(this))
{
    setPlaceholderText(localized(placeholder));
    connect(this, &QLineEdit::editingFinished, this, &SelectAllNumberField::finishEditing);
}

void SelectAllNumberField::setFlow(const std::optional<FlowFieldFocus>& flow)
{
    m_tracker->setFlow(flow);
}

void SelectAllNumberField::showValue()
{
    setText(valueText());
}

void SelectAllNumberField::finishEditing()
{
    takeText(text());
    showValue();
}

SelectAllIntField::SelectAllIntField(const QString& placeholder, QWidget* parent)
    : SelectAllNumberField(placeholder, parent)
{
    showValue();
}

void SelectAllIntField::setValue(qint64 value)
{
    m_value = value;
    showValue();
}

bool SelectAllIntField::takeText(const QString& text)
{
    const std::optional<qint64> parsed = parseIntegerField(text, QLocale());
    if (!parsed)
        return false;
    if (*parsed != m_value) {
        m_value = *parsed;
        Q_EMIT valueEdited(m_value);
    }
    return true;
}

QString SelectAllIntField::valueText() const
{
    return formatIntegerField(m_value, QLocale());
}

SelectAllOptionalIntField::SelectAllOptionalIntField(const QString& placeholder, QWidget* parent)
    : SelectAllNumberField(placeholder, parent)
{
    showValue();
}

void SelectAllOptionalIntField::setValue(const std::optional<qint64>& value)
{
    m_value = value;
    showValue();
}

bool SelectAllOptionalIntField::takeText(const QString& text)
{
    std::optional<qint64> parsed;
    if (!text.trimmed().isEmpty()) {
        parsed = parseIntegerField(text, QLocale());
        if (!parsed)
            return false;
    }
    if (parsed != m_value) {
        m_value = parsed;
        Q_EMIT valueEdited(m_value);
    }
    return true;
}

QString SelectAllOptionalIntField::valueText() const
{
    return m_value ? formatIntegerField(*m_value, QLocale()) : QString();
}

SelectAllDoubleField::SelectAllDoubleField(const QString& placeholder, std::optional<int> fractionDigits,
                                           QWidget* parent)
    : SelectAllNumberField(placeholder, parent), m_fractionDigits(fractionDigits)
{
    showValue();
}

void SelectAllDoubleField::setValue(double value)
{
    m_value = value;
    showValue();
}

bool SelectAllDoubleField::takeText(const QString& text)
{
    const std::optional<double> parsed = parseDecimalField(text, QLocale());
    if (!parsed)
        return false;
    if (*parsed != m_value) {
        m_value = *parsed;
        Q_EMIT valueEdited(m_value);
    }
    return true;
}

QString SelectAllDoubleField::valueText() const
{
    return formatDecimalField(m_value, m_fractionDigits, QLocale());
}

} // namespace qvl
