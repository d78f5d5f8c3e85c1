/*
 * Watches the application's events in two steps joined by m_clicked: a focus change made by the
 * mouse records the field, and the next mouse release takes the record and queues the selection.
 * Events are only observed; the filter returns false for all of them, so they go on to their
 * receivers.
 */
#include "ui/click_selects_all.h"

#include "platform/sanitizer_attributes.h"
#include "ui/search_field.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTimer>

namespace qvl {

namespace {

ClickSelectsAll*& installedInstance()
{
    static ClickSelectsAll* instance = nullptr;
    return instance;
}

} // namespace

void ClickSelectsAll::install()
{
    if (installedInstance())
        return;
    // The filter becomes a child of the application object, so that object must exist before this
    // call.
    installedInstance() = new ClickSelectsAll;
    installedInstance()->setParent(qApp);
    qApp->installEventFilter(installedInstance());
}

bool ClickSelectsAll::isInstalled()
{
    return installedInstance() != nullptr;
}

QVL_NO_SANITIZE_VPTR bool ClickSelectsAll::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn: {
        // Focus gained by the Tab key or from code carries another reason and is left alone.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason)
            break;
        auto* field = qobject_cast<QLineEdit*>(watched);
        if (!field || field->isReadOnly() || field->property(SearchField::markerProperty()).toBool())
            break;
        m_clicked = field;
        break;
    }
    case QEvent::MouseButtonRelease:
        if (m_clicked) {
            // After the field has handled the release, as the click's own
            // selection is then known.
            QPointer<QLineEdit> field = m_clicked;
            // Forgotten at once, so later clicks in the field, which already has the focus, just
            // place the caret.
            m_clicked.clear();
            // With the field as context, the queued call is dropped if the field is destroyed
            // first.
            QTimer::singleShot(0, field, [field] { selectAllIfCaret(field); });
        }
        break;
    default:
        break;
    }
    return false;
}

void ClickSelectsAll::selectAllIfCaret(QLineEdit* field)
{
    // Checked when the call runs, since the focus may have moved on by then.
    if (field && field->hasFocus() && !field->hasSelectedText())
        field->selectAll();
}

} // namespace qvl
