#include "ui/field_problem.h"

#include <QAbstractItemView>
#include <QPointer>
#include <QTimer>
#include <QToolTip>
#include <QVariant>
#include <QWidget>

namespace qvl {

namespace field_problem {
namespace {

constexpr const char* kProblem = "qvlFieldProblem";
constexpr const char* kOwnToolTip = "qvlFieldOwnToolTip";
constexpr const char* kOwnStyle = "qvlFieldOwnStyle";

struct Announcer {
    QPointer<QObject> owner;
    std::function<void(const QString&)> announce;
    unsigned long long count = 0;
};

Announcer& announcer()
{
    static Announcer shared;
    return shared;
}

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
    // A table whose cell took a typo says so at that cell: a frame round
    // the whole table would take room from its columns (and bring a scroll
    // bar), and a tip below it can fall off the screen.
    if (auto* view = qobject_cast<QAbstractItemView*>(field)) {
        // Shown once the cell's editor has closed: closing it would take
        // the tip away again at once.
        QTimer::singleShot(0, view, [view, why] {
            if (!view->isVisible() || fieldProblem(view) != why)
                return;
            const QRect cell = view->visualRect(view->currentIndex());
            QToolTip::showText(view->viewport()->mapToGlobal(cell.isValid() ? cell.bottomLeft() : QPoint(0, 0)), why,
                               view);
        });
        return;
    }
    field->setStyleSheet(field->property(field_problem::kOwnStyle).toString()
                         + QStringLiteral("\nQLineEdit { border: 2px solid #dc2626; border-radius: 3px; }"));
    // Said at once, below the field, not only when the pointer rests on it.
    if (field->isVisible())
        QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), why, field);
}

QString fieldProblem(const QWidget* field)
{
    return field ? field->property(field_problem::kProblem).toString() : QString();
}

void announceFieldProblem(const QString& why)
{
    field_problem::Announcer& shared = field_problem::announcer();
    if (why.isEmpty())
        return;
    ++shared.count;
    if (!shared.owner || !shared.announce)
        return;
    shared.announce(why);
}

unsigned long long fieldProblemsAnnounced()
{
    return field_problem::announcer().count;
}

void setFieldProblemAnnouncer(QObject* owner, std::function<void(const QString&)> announce)
{
    field_problem::Announcer& shared = field_problem::announcer();
    shared.owner = owner;
    shared.announce = owner ? std::move(announce) : std::function<void(const QString&)>();
}

} // namespace qvl
