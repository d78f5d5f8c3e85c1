/*
 * Builds the stepper and the fee field and gives the helpers that bring controls up to date with
 * stored values. The controls report user input by signal, while the helpers compare first, then
 * set the value with signals blocked, so a refresh is not mistaken for an edit.
 */
#include "views/meets/meet_form_controls.h"

#include "views/meets/eligibility_fees_model.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QToolButton>

namespace qvl {

StepperControl::StepperControl(QWidget* parent)
    : QWidget(parent), m_label(new QLabel(this)), m_down(new QToolButton(this)), m_up(new QToolButton(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // Plain text keeps a label containing "<" from being read as markup.
    m_label->setTextFormat(Qt::PlainText);
    m_down->setText(QStringLiteral("\u2212"));
    m_up->setText(QStringLiteral("+"));
    // The button texts are bare symbols, so screen readers are given words.
    m_down->setAccessibleName(QStringLiteral("Decrement"));
    m_up->setAccessibleName(QStringLiteral("Increment"));
    row->addWidget(m_label);
    row->addWidget(m_down);
    row->addWidget(m_up);
    connect(m_down, &QToolButton::clicked, this, [this] { Q_EMIT stepped(false); });
    connect(m_up, &QToolButton::clicked, this, [this] { Q_EMIT stepped(true); });
}

void StepperControl::setState(const QString& label, qint64 value, const StepperRange& range)
{
    m_label->setText(label);
    // Depends on the value passed in, so the owner must call this again after each step or the
    // buttons keep their old state.
    m_down->setEnabled(range.canDecrement(value));
    m_up->setEnabled(range.canIncrement(value));
}

FeeField::FeeField(QWidget* parent) : SelectAllNumberField(QString(), parent)
{
    // A virtual call made in the base constructor would not reach this class's valueText(), so the
    // first showing is done here.
    showValue();
}

// Does not emit valueEdited; that signal is for amounts the user typed.
void FeeField::setValue(double value)
{
    m_value = value;
    showValue();
}

bool FeeField::takeText(const QString& text)
{
    // Uses the same default locale as valueText(). Unreadable text leaves m_value as it was.
    const std::optional<double> amount = parseFeeAmount(text, QLocale());
    if (!amount)
        return false;
    // Retyping the stored amount is accepted without a signal. Otherwise m_value changes first, so
    // slots calling value() get the new amount.
    if (*amount != m_value) {
        m_value = *amount;
        Q_EMIT valueEdited(m_value);
    }
    return true;
}

QString FeeField::valueText() const
{
    return formatFeeAmount(m_value, QLocale());
}

void showText(QLineEdit* field, const QString& text)
{
    // Even with equal text, setText would move the cursor and clear the undo history.
    if (field->hasFocus() || field->text() == text)
        return;
    const QSignalBlocker block(field);
    field->setText(text);
}

void showText(QPlainTextEdit* editor, const QString& text)
{
    if (editor->hasFocus() || editor->toPlainText() == text)
        return;
    const QSignalBlocker block(editor);
    editor->setPlainText(text);
}

void showChecked(QAbstractButton* button, bool checked)
{
    // No focus check is needed here: a button holds no half-typed text.
    if (button->isChecked() == checked)
        return;
    const QSignalBlocker block(button);
    button->setChecked(checked);
}

void showChoice(QComboBox* combo, std::optional<int> index)
{
    // Without an index this is -1, which clears the combo box's choice.
    const int wanted = index.value_or(-1);
    if (combo->currentIndex() == wanted)
        return;
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(wanted);
}

void showNumber(SelectAllDoubleField* field, double value)
{
    if (field->hasFocus() || field->value() == value)
        return;
    const QSignalBlocker block(field);
    field->setValue(value);
}

void showNumber(FeeField* field, double value)
{
    // Without the focus check, a refresh would reformat an amount while it is being typed.
    if (field->hasFocus() || field->value() == value)
        return;
    const QSignalBlocker block(field);
    field->setValue(value);
}

} // namespace qvl
