/*
 * Skips setText for an equal text, as it would move the cursor.
 */
#include "ui/field_text.h"

#include <QLineEdit>

namespace qvl {

void setFieldText(QLineEdit* field, const QString& text)
{
    if (field->text() != text)
        field->setText(text);
    if (!field->hasFocus())
        field->setCursorPosition(0);
}

} // namespace qvl
