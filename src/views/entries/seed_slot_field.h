#pragma once
// The small cell in which an entry's heat or lane is typed: a one-letter
// label beside a narrow number field, both green while a number is set and
// orange while it is not (0 or less), with the help text saying so. The
// caller decides how the typed value is saved (`valueEdited`).

#include "ui/flow_context.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace qvl {

class SelectAllIntField;

// The look of a slot for a value: whether it is set, and the help text
// ("Heat", or "Heat — not set yet").
struct SeedSlotStatus {
    bool isSet = false;
    QString help;
};
SeedSlotStatus seedSlotStatus(const QString& help, qint64 value);

class SeedSlotField : public QWidget {
    Q_OBJECT
public:
    // `label` is "H" or "L", `help` "Heat" or "Lane".
    SeedSlotField(const QString& label, const QString& help, QWidget* parent = nullptr);

    qint64 value() const;
    // Shows the bound value (no signal).
    void setValue(qint64 value);
    void setFlow(const std::optional<FlowFieldFocus>& flow);

    // The colour the cell is drawn in now.
    QColor statusColor() const;
    SelectAllIntField* field() const { return m_field; }
    QLabel* label() const { return m_label; }

    static constexpr double kFieldWidth = 34;

Q_SIGNALS:
    void valueEdited(qint64 value);

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QString m_help;
    QLabel* m_label;
    SelectAllIntField* m_field;
};

} // namespace qvl
