#pragma once

// The mark of a field whose text was not taken (a blank name, a time that
// cannot be read): a red frame, and the reason shown below the field at once
// and kept as its tooltip and accessible description, so that the user sees
// which field and why. A table whose cell took the text gets no frame: the
// reason is shown at its current cell. The stored value is left as it was;
// the field keeps what was typed until it is put right or shows the stored
// value again. Main thread only.

#include <QString>

class QWidget;

namespace qvl {

// Marks `field` with `why`; an empty `why` takes the mark off and gives the
// field its own tooltip and look back.
void showFieldProblem(QWidget* field, const QString& why);
// The reason the field is marked with, empty when it is not marked.
QString fieldProblem(const QWidget* field);

} // namespace qvl
