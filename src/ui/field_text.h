#pragma once

// Puts a stored text into a line edit the way a reader expects to see it:
// from its beginning. QLineEdit::setText leaves the cursor at the end, so a
// text longer than the field shows only its end ("…ppointment" for a note)
// until it is clicked. A field being typed in keeps its cursor.

#include <QString>

class QLineEdit;

namespace qvl {

void setFieldText(QLineEdit* field, const QString& text);

} // namespace qvl
