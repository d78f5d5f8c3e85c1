#pragma once

// Ties one line edit into the focus of a keyboard flow grid, or to its own
// focus when it sits outside a grid, and tells when the field counts as
// focused. A field in a grid takes the keyboard focus when the grid asks for
// its cell, gives it up when the grid's text focus goes to none, and reports
// a click into it to the grid. Switching windows or opening a popup does not
// count as losing the focus.
//
// Whenever the field becomes focused, its whole text is selected once the
// current event is over, so that typing replaces the old value.

#include "ui/flow_context.h"

#include <QObject>
#include <QPointer>

#include <optional>

class QLineEdit;

namespace qvl {

class FlowFieldTracker : public QObject {
    Q_OBJECT
public:
    explicit FlowFieldTracker(QLineEdit* field);

    void setFlow(const std::optional<FlowFieldFocus>& flow);
    const std::optional<FlowFieldFocus>& flow() const { return m_flow; }

    // With a grid: the grid's text focus holds the field's cell. Without:
    // the field holds the keyboard focus.
    bool isFocusedNow() const;

    // The grid cell whose field is `widget`, for the grid `context`.
    static std::optional<FlowFocus> cellOfField(const QWidget* widget, const FlowContext* context);

Q_SIGNALS:
    void focusedNowChanged(bool focused);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reevaluate();

    QLineEdit* m_field;
    std::optional<FlowFieldFocus> m_flow;
    QPointer<FlowContext> m_context;
    QList<QMetaObject::Connection> m_connections;
    bool m_ownFocus = false;
    bool m_lastFocusedNow = false;
};

// Selects all of the focused line edit's text once the current event is
// over.
void selectAllInFocusedFieldLater();

} // namespace qvl
