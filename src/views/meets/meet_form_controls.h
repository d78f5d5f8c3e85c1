#pragma once

// Small controls of the meet editor's tabs and how they are refreshed from
// the database: a stepper that shows its value as stored (no clamping to its
// range), a fee field in the locale's currency format, and refresh helpers
// that never write back and never touch the field the user is typing in.

#include "ui/select_all_fields.h"
#include "views/meets/stepper_range.h"

#include <QWidget>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace qvl {

// A label ("Lanes: 6") with a minus and a plus button. Pressing asks for a
// step; the owner writes the value and shows the stored one again.
class StepperControl : public QWidget {
    Q_OBJECT
public:
    explicit StepperControl(QWidget* parent = nullptr);

    void setState(const QString& label, qint64 value, const StepperRange& range);
    QLabel* label() const { return m_label; }
    QToolButton* downButton() const { return m_down; }
    QToolButton* upButton() const { return m_up; }

Q_SIGNALS:
    void stepped(bool up);

private:
    QLabel* m_label;
    QToolButton* m_down;
    QToolButton* m_up;
};

// An amount of money in the user's locale with the dollar sign; text that
// does not read as an amount is dropped and the amount shown again.
class FeeField : public SelectAllNumberField {
    Q_OBJECT
public:
    explicit FeeField(QWidget* parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);

Q_SIGNALS:
    void valueEdited(double value);

protected:
    bool takeText(const QString& text) override;
    QString valueText() const override;

private:
    double m_value = 0;
};

// Refreshing without writing: signals are blocked, and a field that has the
// keyboard focus keeps what the user is typing.
void showText(QLineEdit* field, const QString& text);
void showText(QPlainTextEdit* editor, const QString& text);
void showChecked(QAbstractButton* button, bool checked);
// The choice at `index`, or no choice (-1) for a stored code the list lacks.
void showChoice(QComboBox* combo, std::optional<int> index);
// A number field shows `value` unless it is being edited.
void showNumber(SelectAllDoubleField* field, double value);
void showNumber(FeeField* field, double value);

} // namespace qvl
