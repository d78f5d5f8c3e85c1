#include "ui/flow_scope.h"

#include "ui/flow_field_tracker.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace qvl {

FlowScope::FlowScope(QWidget* parent) : QWidget(parent), m_context(new FlowContext(this))
{
    // Leaving the grid ends the editing of whatever text field has the focus
    // in the active window, so that its edit is written first.
    m_context->setEndEditingHook([] {
        QWidget* focused = QApplication::focusWidget();
        if (qobject_cast<QLineEdit*>(focused) || qobject_cast<QAbstractSpinBox*>(focused)
            || qobject_cast<QTextEdit*>(focused) || qobject_cast<QPlainTextEdit*>(focused))
            focused->clearFocus();
    });
    m_context->setFocusedFieldQuery(
        [this] { return FlowFieldTracker::cellOfField(QApplication::focusWidget(), m_context); });
}

FlowScope::~FlowScope()
{
    // The fields go first: on their way out they commit or withdraw their
    // entries in the grid's pending commits, which must still exist.
    const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    qDeleteAll(children);
}

FlowCommits* FlowScope::commitsFor(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const auto* scope = qobject_cast<const FlowScope*>(w))
            return &scope->m_context->commits();
    }
    return nullptr;
}

} // namespace qvl
