#include "ui/field_text.h"

#include <QLineEdit>
#include <QSignalBlocker>

namespace qvl {

void setFieldText(QLineEdit* field, const QString& text)
{
    if (field->text() != text)
        field->setText(text);
    if (!field->hasFocus())
        field->setCursorPosition(0);
}

void showStoredText(QLineEdit* field, const QString& text)
{
    if (field->text() == text)
        return;
    const QSignalBlocker block(field);
    field->setText(text);
}

} // namespace qvl
