#include "ui/field_problem.h"

#include <QToolTip>
#include <QVariant>
#include <QWidget>

namespace qvl {

namespace field_problem {
namespace {

constexpr const char* kProblem = "qvlFieldProblem";
constexpr const char* kOwnToolTip = "qvlFieldOwnToolTip";
constexpr const char* kOwnStyle = "qvlFieldOwnStyle";

} // namespace
} // namespace field_problem

void showFieldProblem(QWidget* field, const QString& why)
{
    if (!field)
        return;
    const QString shown = fieldProblem(field);
    if (shown == why)
        return;
    if (why.isEmpty()) {
        field->setToolTip(field->property(field_problem::kOwnToolTip).toString());
        field->setStyleSheet(field->property(field_problem::kOwnStyle).toString());
        field->setAccessibleDescription(QString());
        field->setProperty(field_problem::kProblem, QVariant());
        return;
    }
    if (shown.isEmpty()) {
        field->setProperty(field_problem::kOwnToolTip, field->toolTip());
        field->setProperty(field_problem::kOwnStyle, field->styleSheet());
    }
    field->setProperty(field_problem::kProblem, why);
    field->setToolTip(why);
    field->setAccessibleDescription(why);
    // The frame goes on the field itself, whatever kind it is (a line edit,
    // a table whose cell took a typo); a type selector spells a C++
    // namespace with "--".
    const QString kind = QString::fromLatin1(field->metaObject()->className()).replace(QStringLiteral("::"),
                                                                                       QStringLiteral("--"));
    field->setStyleSheet(field->property(field_problem::kOwnStyle).toString() + QLatin1Char('\n') + kind
                         + QStringLiteral(" { border: 2px solid #dc2626; border-radius: 3px; }"));
    // Said at once, below the field, not only when the pointer rests on it.
    if (field->isVisible())
        QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), why, field);
}

QString fieldProblem(const QWidget* field)
{
    return field ? field->property(field_problem::kProblem).toString() : QString();
}

} // namespace qvl
