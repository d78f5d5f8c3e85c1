/*
 * Takes single widgets out of what assistive technology reads: a dynamic property marks the
 * widget, and an accessible factory answers for marked widgets with an interface that adds the
 * invisible state.
 */
#include "app/accessibility.h"
#include "platform/sanitizer_attributes.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace qvl {

namespace accessibility {
namespace {

constexpr const char* kHiddenProperty = "_qvl_hiddenFromAccessibility";

class InvisibleAccessible : public QAccessibleWidget {
public:
    explicit InvisibleAccessible(QWidget* widget)
        : QAccessibleWidget(widget)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        return s;
    }
};

// Qt asks every installed factory about every object that takes focus,
// the web engine's own items among them (see QVL_NO_SANITIZE_VPTR).
QVL_NO_SANITIZE_VPTR QAccessibleInterface* factory(const QString&, QObject* object)
{
    if (object && object->isWidgetType() && object->property(kHiddenProperty).toBool())
        return new InvisibleAccessible(static_cast<QWidget*>(object));
    // A null answer lets Qt go on to its other factories, so unmarked objects keep their usual
    // interface.
    return nullptr;
}

} // namespace
} // namespace accessibility

void hideFromAccessibility(QWidget* widget)
{
    // The static's initialiser runs once, so hiding many widgets installs the factory a single
    // time.
    static const bool installed = (QAccessible::installFactory(accessibility::factory), true);
    Q_UNUSED(installed);
    widget->setProperty(accessibility::kHiddenProperty, true);
}

bool isHiddenFromAccessibility(const QWidget* widget)
{
    // Null counts as not hidden, whereas hideFromAccessibility needs a real widget.
    return widget && widget->property(accessibility::kHiddenProperty).toBool();
}

} // namespace qvl
