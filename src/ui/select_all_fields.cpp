/*
 * Gives three number fields one commit path. When editing ends, finishEditing passes the text to
 * the subclass's takeText, which parses it, stores a new value and emits valueEdited; the field
 * then shows valueText, so what is displayed comes from the stored value. Text that does not parse
 * leaves the value alone and marks the field. setValue stores and shows a value without emitting
 * valueEdited.
 */
#include "ui/select_all_fields.h"

#include "model/localization.h"
#include "ui/field_problem.h"
#include "ui/flow_field_tracker.h"
#include "ui/number_field_format.h"

#include <QLocale>

namespace qvl {

SelectAllNumberField::SelectAllNumberField(const QString& placeholder, QWidget* parent)
    : QLineEdit(parent), m_tracker(new FlowFieldTracker(this))
{
    setPlaceholderText(localized(placeholder));
    connect(this, &QLineEdit::editingFinished, this, &SelectAllNumberField::finishEditing);
    // Typing over a typo puts it right or not: the next commit tells.
    connect(this, &QLineEdit::textEdited, this, [this] { showFieldProblem(this, QString()); });
}

QString notANumberText(const QString& typed, const QString& kept)
{
    // Both arguments go into one arg call, so a typed "%2" is kept as text and not taken for the
    // second placeholder.
    return localized(QStringLiteral("Not a number: \u201c%1\u201d. It stays %2."))
        .arg(typed.trimmed(), kept.isEmpty() ? localized(QStringLiteral("empty")) : kept);
}

void SelectAllNumberField::setFlow(const std::optional<FlowFieldFocus>& flow)
{
    m_tracker->setFlow(flow);
}

void SelectAllNumberField::showValue()
{
    setText(valueText());
}

void SelectAllNumberField::valueReplaced()
{
    // Compares the text still on display with the new value, so setValue must call this after
    // storing the value and before showValue.
    if (text() != valueText())
        showFieldProblem(this, QString());
}

void SelectAllNumberField::finishEditing()
{
    const QString typed = text();
    if (takeText(typed)) {
        showFieldProblem(this, QString());
        // Runs after valueEdited, so if a listener adjusts the value through setValue, the
        // adjusted one is shown.
        showValue();
        return;
    }
    // The value is never left behind a typo: the field shows what it
    // holds, and says what was not taken, on Return and on leaving alike.
    const QString why = notANumberText(typed, valueText());
    // The message is built before this line because showValue overwrites the typed text. setText
    // does not emit textEdited, so it clears no mark.
    showValue();
    showFieldProblem(this, why);
    if (!hasFocus())
        announceFieldProblem(why);
}

SelectAllIntField::SelectAllIntField(const QString& placeholder, QWidget* parent)
    : SelectAllNumberField(placeholder, parent)
{
    // Called in each subclass constructor because valueText is pure virtual and cannot be reached
    // from the base constructor.
    showValue();
}

void SelectAllIntField::setValue(qint64 value)
{
    m_value = value;
    valueReplaced();
    showValue();
}

bool SelectAllIntField::takeText(const QString& text)
{
    const std::optional<qint64> parsed = parseIntegerField(text, QLocale());
    if (!parsed)
        return false;
    // Committing an unchanged number emits nothing. The value is stored before the signal, so a
    // listener calling value() gets the new one.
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
    valueReplaced();
    showValue();
}

bool SelectAllOptionalIntField::takeText(const QString& text)
{
    std::optional<qint64> parsed;
    // Blank text leaves parsed empty and counts as read: clearing a field that held 6 emits an
    // absent value, while "8x" returns false and keeps 6.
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
    valueReplaced();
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
