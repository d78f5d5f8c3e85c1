#pragma once

// The mark of a field whose text was not taken (a blank name, a time that
// cannot be read): a red frame, and the reason shown below the field at once
// and kept as its tooltip and accessible description, so that the user sees
// which field and why. A table whose cell took the text gets no frame: the
// reason is shown at its current cell. The stored value is left as it was;
// the field keeps what was typed until it is put right or shows the stored
// value again. Main thread only.

#include <QString>

#include <functional>

class QObject;

class QWidget;

namespace qvl {

// Marks `field` with `why`; an empty `why` takes the mark off and gives the
// field its own tooltip and look back.
void showFieldProblem(QWidget* field, const QString& why);
// The reason the field is marked with, empty when it is not marked.
QString fieldProblem(const QWidget* field);

// A typo that was not taken as the user left its field (Tab, a click
// elsewhere, the editor closing), when a tip at the field may be gone with
// the next click or the field with its editor: said through what the
// window set (its message toast), in the same sentence the field is marked
// with. Nothing is said while none is set.
void announceFieldProblem(const QString& why);
// How many typos `announceFieldProblem` was given so far, heard or not: a
// commit that raised the count was told as not taken.
unsigned long long fieldProblemsAnnounced();
// Sets where `announceFieldProblem` speaks for as long as `owner` lives; a
// later owner takes over.
void setFieldProblemAnnouncer(QObject* owner, std::function<void(const QString&)> announce);

} // namespace qvl
