#include "ui/field_commit.h"

#include "ui/field_problem.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace qvl {

namespace field_commit {
namespace {

// The table or list whose cell `widget` edits (or sits in), if any.
QAbstractItemView* enclosingItemView(const QWidget* widget)
{
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (auto* view = qobject_cast<QAbstractItemView*>(up))
            return view;
        if (up->isWindow())
            break;
    }
    return nullptr;
}

} // namespace
} // namespace field_commit

bool commitFieldBeingEdited(QWidget* window)
{
    QWidget* top = window ? window->window() : QApplication::activeWindow();
    const QPointer<QWidget> field = top ? top->focusWidget() : nullptr;
    // Only a field that holds the focus is being edited; one of a window in
    // the background wrote its value as that window was left.
    if (!field || !field->hasFocus())
        return true;
    // A cell's editor closes as it commits: the table takes the focus back.
    const QPointer<QAbstractItemView> view = field_commit::enclosingItemView(field);

    // Leaving the field is how it writes what was typed (a time field's
    // check, a number field's reading, an item delegate's commit), and how
    // a typo is told (announced in the window, the field marked).
    const unsigned long long toldBefore = fieldProblemsAnnounced();
    field->clearFocus();
    const bool told = fieldProblemsAnnounced() != toldBefore;

    // The focus goes back where it was, unless the commit moved it on.
    QWidget* back = field && field->isVisible() && field->isEnabled() ? field.data() : view.data();
    if (back && back->isVisible() && (!top->focusWidget() || top->focusWidget() == back))
        back->setFocus(Qt::OtherFocusReason);
    return !told;
}

bool holdsFieldBeingEdited(const QWidget* area)
{
    if (!area)
        return false;
    const QWidget* field = area->window()->focusWidget();
    return field && field->hasFocus() && (field == area || area->isAncestorOf(field));
}

bool commitFieldBeingEditedIn(QWidget* area)
{
    if (!holdsFieldBeingEdited(area))
        return true;
    return commitFieldBeingEdited(area);
}

} // namespace qvl
