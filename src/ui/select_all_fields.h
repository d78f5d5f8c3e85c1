#pragma once

// Number fields that select their whole value when they take the focus (by
// Tab, by a keyboard flow grid moving onto them, or by a click), so that
// typing replaces it. They show and read numbers in the user's current
// locale and write their value when editing ends (Return, or the focus
// leaving): text that reads as a number replaces the value; other text is
// not taken: the value is shown again and the field is marked with why
// (announced too when the field was left, see announceFieldProblem). In a
// grid they follow the grid's text focus and register no pending commit:
// losing the focus writes them.

#include "ui/flow_context.h"

#include <QLineEdit>

#include <optional>

namespace qvl {

class FlowFieldTracker;

// Why a typed number was not taken: "Not a number: “8x”. It stays 6."
// (`kept` empty: "It stays empty.").
QString notANumberText(const QString& typed, const QString& kept);

// The shared behaviour of the three fields.
class SelectAllNumberField : public QLineEdit {
    Q_OBJECT
public:
    void setFlow(const std::optional<FlowFieldFocus>& flow);

protected:
    SelectAllNumberField(const QString& placeholder, QWidget* parent);
    // Reads the text into the value; false when it does not read.
    virtual bool takeText(const QString& text) = 0;
    virtual QString valueText() const = 0;
    void showValue();
    // A value set from outside that differs from the one shown takes the
    // mark of an earlier typo away.
    void valueReplaced();

private:
    void finishEditing();

    FlowFieldTracker* m_tracker;
};

class SelectAllIntField : public SelectAllNumberField {
    Q_OBJECT
public:
    explicit SelectAllIntField(const QString& placeholder = {}, QWidget* parent = nullptr);

    qint64 value() const { return m_value; }
    void setValue(qint64 value);

Q_SIGNALS:
    void valueEdited(qint64 value);

protected:
    bool takeText(const QString& text) override;
    QString valueText() const override;

private:
    qint64 m_value = 0;
};

// An emptied field makes the value absent.
class SelectAllOptionalIntField : public SelectAllNumberField {
    Q_OBJECT
public:
    explicit SelectAllOptionalIntField(const QString& placeholder = {}, QWidget* parent = nullptr);

    const std::optional<qint64>& value() const { return m_value; }
    void setValue(const std::optional<qint64>& value);

Q_SIGNALS:
    void valueEdited(const std::optional<qint64>& value);

protected:
    bool takeText(const QString& text) override;
    QString valueText() const override;

private:
    std::optional<qint64> m_value;
};

// With `fractionDigits`, exactly that many fraction digits are shown.
class SelectAllDoubleField : public SelectAllNumberField {
    Q_OBJECT
public:
    explicit SelectAllDoubleField(const QString& placeholder = {}, std::optional<int> fractionDigits = std::nullopt,
                                  QWidget* parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);

Q_SIGNALS:
    void valueEdited(double value);

protected:
    bool takeText(const QString& text) override;
    QString valueText() const override;

private:
    double m_value = 0;
    std::optional<int> m_fractionDigits;
};

} // namespace qvl
