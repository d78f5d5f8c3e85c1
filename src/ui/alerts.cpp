/*
 * Shows two modal questions and waits in exec() for the answer. Both dialogs live on the stack, so
 * their widgets go with them and the answer is taken out before the function returns. Message
 * texts are shown as plain text, so markup inside them is not interpreted.
 */
#include "ui/alerts.h"

#include "model/localization.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace qvl {

bool runConfirmAlert(const QString& message, const QString& informativeText, const QString& confirmTitle)
{
    QMessageBox box;
    box.setWindowModality(Qt::ApplicationModal);
    box.setIcon(QMessageBox::Warning);
    // The question names records (meets, athletes, files) whose names come
    // from users and other programs' files: a "<b>" among them is text.
    box.setTextFormat(Qt::PlainText);
    box.setText(localized(message));
    box.setInformativeText(localized(informativeText));
    // The informative label has its own text format and exists only once a text is set, so it is
    // looked up after that, by Qt's internal object name. With an empty text there is none to
    // find.
    if (auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    QPushButton* confirm = box.addButton(localized(confirmTitle), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(localized(QStringLiteral("Cancel")), QMessageBox::RejectRole);
    box.setDefaultButton(confirm);
    // Escape or closing the window counts as Cancel, so the result is then false.
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == confirm;
}

std::optional<QString> runTextPromptAlert(const QString& message, const QString& informativeText,
                                          const QString& initialText)
{
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setWindowTitle(QApplication::applicationDisplayName());
    auto* layout = new QVBoxLayout(&dialog);
    auto* title = new QLabel(localized(message), &dialog);
    title->setTextFormat(Qt::PlainText);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setWordWrap(true);
    layout->addWidget(title);
    // An empty text adds no label and so leaves no gap in the layout.
    if (!informativeText.isEmpty()) {
        auto* info = new QLabel(localized(informativeText), &dialog);
        info->setTextFormat(Qt::PlainText);
        info->setWordWrap(true);
        layout->addWidget(info);
    }
    auto* field = new QLineEdit(initialText, &dialog);
    field->setObjectName(QStringLiteral("promptField"));
    field->setFixedWidth(260);
    layout->addWidget(field);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton(localized(QStringLiteral("OK")), QDialogButtonBox::AcceptRole);
    buttons->addButton(localized(QStringLiteral("Cancel")), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    // The button box only emits signals; without these two connections its buttons would not end
    // exec().
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    field->setFocus(Qt::OtherFocusReason);
    // Escape and closing the window also end up here, which keeps a cancelled prompt apart from an
    // accepted empty text.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return field->text();
}

} // namespace qvl
