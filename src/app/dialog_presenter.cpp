/*
 * Shows the application's message boxes and file panels and turns the user's reply into a button
 * index, a path or a callback. Blocking calls run a dialog on the stack and return the reply; the
 * present… calls open a heap dialog that deletes itself on close and reply through a callback.
 * File choices start from and update the folders kept by FileDialogFolders, one kind of file at a
 * time. The last part takes the focus from the edited text field and gives it back, with
 * beginHistoryStep and endHistoryStep as a pair sharing m_refocus.
 */
#include "app/dialog_presenter.h"

#include "ui/file_dialog_folders.h"

#include "model/localization.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextEdit>

#include <memory>
#include <utility>

namespace qvl {

namespace {

// Qt reads the patterns from the parentheses, separated by spaces: {"wav", "mid"} gives "Files
// (*.wav *.mid)". The suffixes come without a dot and keep the case they are given in.
QString nameFilter(const QStringList& suffixes)
{
    QStringList patterns;
    for (const QString& suffix : suffixes)
        patterns.append(QStringLiteral("*.") + suffix);
    return localized(QStringLiteral("Files (%1)")).arg(patterns.join(QLatin1Char(' ')));
}

// The filters of the file panels: the extensions as files are really named
// (".HY3" as often as ".hy3", and Linux matches case), then any file, since
// the user may pick a file of another name.
QStringList panelFilters(const QStringList& extensions)
{
    // For {"hy3"} this ends as "*.hy3" and "*.HY3", joined in one filter.
    QStringList patterns;
    for (const QString& extension : extensions) {
        for (const QString& form : {extension.toLower(), extension.toUpper()}) {
            const QString pattern = QStringLiteral("*.") + form;
            // An extension without letters, such as "123", is the same in both cases and is listed
            // once; an empty one would give the bare pattern "*." and is skipped.
            if (!form.isEmpty() && !patterns.contains(pattern))
                patterns.append(pattern);
        }
    }
    QStringList filters;
    // Without patterns the parentheses would be empty, so an empty extension list leaves just the
    // filter for all files.
    if (!patterns.isEmpty())
        filters.append(localized(QStringLiteral("Files (%1)")).arg(patterns.join(QLatin1Char(' '))));
    filters.append(localized(QStringLiteral("All files (*)")));
    return filters;
}

// Hands the dialog's answer to the completion once: when the dialog
// finishes, or, failing that, with `none` when it is destroyed.
template <typename Answer>
void completeOnce(QFileDialog* dialog, std::function<void(const Answer&)> completion,
                  std::function<Answer(QFileDialog*, int)> answer, Answer none)
{
    // Both connections below share this one function object, so whichever signal comes first uses
    // it up for the other.
    auto pending = std::make_shared<std::function<void(const Answer&)>>(std::move(completion));
    auto finish = [pending](const Answer& value) {
        if (!*pending)
            return;
        // Moved out and cleared before the call: the completion may run code that ends or destroys
        // the dialog, and a second signal arriving meanwhile must find nothing pending.
        const std::function<void(const Answer&)> call = std::move(*pending);
        *pending = nullptr;
        call(value);
    };
    // The answer is read here, while the dialog is still whole and can be asked for its selected
    // files.
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, finish, answer](int result) { finish(answer(dialog, result)); });
    // At this signal only the QObject part of the dialog is left, so its files can no longer be
    // read and the prepared `none` is passed instead. After a normal finish this does nothing.
    QObject::connect(dialog, &QObject::destroyed, [finish, none] { finish(none); });
}

} // namespace

DialogPresenter::DialogPresenter(QWidget* window)
    : m_window(window)
{
}

namespace {

// Alert texts carry file names and texts read from other programs' files; a
// message box would take a "<b>" among them for markup, so both texts are
// shown exactly as written.
void setPlainTexts(QMessageBox& box, const QString& title, const QString& detail)
{
    box.setTextFormat(Qt::PlainText);
    box.setText(title);
    // Qt makes the informative label when this text is set, so the lookup below has to come after
    // it. With an empty detail there may be no label, hence the null check.
    box.setInformativeText(detail);
    if (auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
}

// Button texts are plain: "Save & Quit" shows its ampersand rather than
// marking a mnemonic.
QString plainButtonText(QString text)
{
    // In a Qt button text a single "&" marks the next character as the mnemonic, and "&&" draws
    // one ampersand.
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return text;
}

// Fills the box with the buttons in their roles; the made buttons in order.
QList<QPushButton*> addRoleButtons(QMessageBox& box, const QList<AlertButton>& buttons)
{
    QList<QPushButton*> made;
    // An empty list still gives a box that can be answered: one OK button that is both the default
    // and the cancel button.
    const QList<AlertButton> shown
        = buttons.isEmpty() ? QList<AlertButton>{{localized(QStringLiteral("OK")), AlertButtonRole::cancel, true}} : buttons;
    QPushButton* defaultButton = nullptr;
    QPushButton* escapeButton = nullptr;
    for (const AlertButton& button : shown) {
        QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
        if (button.role == AlertButtonRole::destructive)
            role = QMessageBox::DestructiveRole;
        else if (button.role == AlertButtonRole::cancel)
            role = QMessageBox::RejectRole;
        QPushButton* made1 = box.addButton(plainButtonText(button.text), role);
        made.append(made1);
        // The first button flagged as default wins, and later flags are ignored; the first cancel
        // button likewise becomes the escape button.
        if (button.isDefault && !defaultButton)
            defaultButton = made1;
        if (button.role == AlertButtonRole::cancel && !escapeButton)
            escapeButton = made1;
    }
    if (defaultButton) {
        box.setDefaultButton(defaultButton);
    } else {
        // Without a default nothing answers Return: no button takes it by
        // itself.
        for (QPushButton* button : made)
            button->setAutoDefault(false);
    }
    // None: Escape and the title bar's close do nothing, as the box can then
    // only be answered by a button.
    box.setEscapeButton(escapeButton);
    // Kept in the order of the caller's list, since a platform may lay the buttons out
    // differently; chosenIndex relies on this order.
    return made;
}

// Translates the clicked button into an index of the caller's list. `made` must be the list
// addRoleButtons returned for the same `buttons`, or the index would point at another entry.
int chosenIndex(const QMessageBox& box, const QList<QPushButton*>& made, const QList<AlertButton>& buttons)
{
    const qsizetype chosen = made.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
    if (chosen >= 0)
        return int(chosen);
    // No known button was clicked, so the first cancel button counts as the answer: for Save,
    // Discard, Cancel that is 2. A list without a cancel role gives -1, which callers must expect,
    // and an empty list gives 0, the index of its OK button.
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        if (buttons[i].role == AlertButtonRole::cancel)
            return int(i);
    }
    return buttons.isEmpty() ? 0 : -1;
}

} // namespace

// Dialogs need a top-level parent, so a widget inside a window is resolved to that window. The
// result can be null when no window is set and none is active; the dialog then has no parent.
QWidget* DialogPresenter::parentWindow() const
{
    if (m_window)
        return m_window->window();
    return QApplication::activeWindow();
}

void DialogPresenter::showWarning(const QString& title, const QString& detail)
{
    showDetailedWarning(title, detail, QString());
}

void DialogPresenter::showDetailedWarning(const QString& title, const QString& detail, const QString& technicalDetails)
{
    QMessageBox box(parentWindow());
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QApplication::applicationDisplayName());
    setPlainTexts(box, title, detail);
    // Setting this text adds the button that expands the details, so a plain warning, which passes
    // none, is left without it.
    if (!technicalDetails.isEmpty())
        box.setDetailedText(technicalDetails);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

// The position alone decides the role: of three texts, 0 accepts, 1 is a plain action and 2
// rejects. A single text takes the accept role and is default and escape button at once. Blocks
// until the box is answered.
int DialogPresenter::ask(const QString& title, const QString& detail, const QStringList& buttons)
{
    QMessageBox box(parentWindow());
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QApplication::applicationDisplayName());
    setPlainTexts(box, title, detail);
    QList<QPushButton*> made;
    const QStringList texts = buttons.isEmpty() ? QStringList{localized(QStringLiteral("OK"))} : buttons;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        QMessageBox::ButtonRole role = QMessageBox::ActionRole;
        if (i == 0)
            role = QMessageBox::AcceptRole;
        else if (i == texts.size() - 1)
            role = QMessageBox::RejectRole;
        // Button texts are plain: "Save & Quit" shows its ampersand rather
        // than marking a mnemonic.
        QString text = texts[i];
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        made.append(box.addButton(text, role));
    }
    box.setDefaultButton(made.first());
    box.setEscapeButton(made.last());
    box.exec();
    const qsizetype chosen = made.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
    // Without a clicked button the last one counts, the same answer as Escape gives, so the result
    // is always a valid index into the shown buttons.
    return int(chosen >= 0 ? chosen : made.size() - 1);
}

// Blocks until the box is answered. Unlike ask, the result can be -1, when no button was clicked
// and none has the cancel role.
int DialogPresenter::askWithRoles(const QString& title, const QString& detail, const QList<AlertButton>& buttons)
{
    QMessageBox box(parentWindow());
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QApplication::applicationDisplayName());
    setPlainTexts(box, title, detail);
    const QList<QPushButton*> made = addRoleButtons(box, buttons);
    box.exec();
    return chosenIndex(box, made, buttons);
}

AlertCloser DialogPresenter::presentAlert(const QString& title, const QString& detail, const QList<AlertButton>& buttons,
                                          std::function<void(int chosen)> answered, QObject* over, AlertTone tone)
{
    auto* overWidget = qobject_cast<QWidget*>(over);
    // `over` may be any QObject; one that is not a widget, or null, falls back to the presenter's
    // own choice of window.
    auto* box = new QMessageBox(overWidget ? overWidget->window() : parentWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(box->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    box->setIcon(tone == AlertTone::information ? QMessageBox::Information : QMessageBox::Warning);
    box->setWindowTitle(QApplication::applicationDisplayName());
    setPlainTexts(*box, title, detail);
    const QList<QPushButton*> made = addRoleButtons(*box, buttons);
    // Shared by the box and the closer, which may outlive it. Whichever sets it first wins: the
    // user's answer makes a later closer call do nothing, and a closer call silences the answer.
    auto settled = std::make_shared<bool>(false);
    QObject::connect(box, &QMessageBox::finished, box, [box, made, buttons, settled, answered] {
        if (std::exchange(*settled, true))
            return;
        if (answered)
            answered(chosenIndex(*box, made, buttons));
    });
    box->open();
    // The box deletes itself on close while the caller may keep the closer for longer, so the
    // closer holds it weakly.
    QPointer<QMessageBox> shown(box);
    return [shown, settled] {
        // The flag is set before close(), because closing makes the box finish and would otherwise
        // report a choice the user never made.
        if (std::exchange(*settled, true) || !shown)
            return;
        shown->close();
    };
}

std::optional<QString> DialogPresenter::chooseSaveFile(const QString& title, const QString& suggestedName,
                                                       const QString& allowedSuffix)
{
    // The kind selects which remembered folder is used. It comes from the allowed suffix when
    // there is one, else from the suggested name.
    const QString kind = allowedSuffix.isEmpty() ? FileDialogFolders::kindOfName(suggestedName)
                                                 : FileDialogFolders::kindOf({allowedSuffix});
    QFileDialog dialog(parentWindow(), title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDirectory(FileDialogFolders::startFolder(kind));
    if (!allowedSuffix.isEmpty()) {
        dialog.setNameFilter(nameFilter({allowedSuffix}));
        dialog.setDefaultSuffix(allowedSuffix);
    }
    // The name inside the start folder: a bare name would be taken as one in
    // the folder the program was started from.
    dialog.selectFile(FileDialogFolders::startPath(kind, suggestedName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    QString path = dialog.selectedFiles().first();
    // The dialog's default suffix applies to names without any extension; this also covers a
    // different one. With "hy3" allowed, "take.txt" becomes "take.txt.hy3", while "take.HY3" stays
    // as it is because case is ignored.
    const QString ending = QStringLiteral(".") + allowedSuffix;
    if (!allowedSuffix.isEmpty() && !path.endsWith(ending, Qt::CaseInsensitive))
        path += ending;
    // Done after the early return above, so a cancelled dialog leaves the remembered folder alone.
    FileDialogFolders::remember(kind, path);
    return path;
}

// Blocks until answered; a cancelled dialog gives nullopt and remembers no folder. With no
// suffixes given, no name filter is set.
std::optional<QString> DialogPresenter::chooseOpenFile(const QString& title, const QStringList& allowedSuffixes,
                                                       const QString& startFolder)
{
    const QString kind = FileDialogFolders::kindOf(allowedSuffixes);
    QFileDialog dialog(parentWindow(), title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDirectory(FileDialogFolders::startFolder(kind, startFolder));
    if (!allowedSuffixes.isEmpty())
        dialog.setNameFilter(nameFilter(allowedSuffixes));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    FileDialogFolders::remember(kind, dialog.selectedFiles().first());
    return dialog.selectedFiles().first();
}

// The empty start folder leaves the choice of folder to FileDialogFolders.
void DialogPresenter::presentOpenPanel(const QStringList& extensions, bool allowsMultipleSelection,
                                       std::function<void(const QStringList& paths)> completion)
{
    presentOpenPanelIn(QString(), extensions, allowsMultipleSelection, std::move(completion));
}

void DialogPresenter::presentOpenPanelIn(const QString& startFolder, const QStringList& extensions,
                                         bool allowsMultipleSelection,
                                         std::function<void(const QStringList& paths)> completion)
{
    const QString kind = FileDialogFolders::kindOf(extensions);
    auto* dialog = new QFileDialog(parentWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setDirectory(FileDialogFolders::startFolder(kind, startFolder));
    dialog->setNameFilters(panelFilters(extensions));
    // Connected before open(), so no outcome can be missed. A cancelled or destroyed dialog yields
    // an empty list, which is the caller's sign that nothing was chosen. `completion` is called
    // without a check and must not be empty.
    completeOnce<QStringList>(
        dialog,
        [kind, completion = std::move(completion)](const QStringList& paths) {
            // One folder is kept per kind, and files selected together share it, so the first path
            // is enough. It is stored before the completion runs, so a panel opened from there
            // already starts in it.
            if (!paths.isEmpty())
                FileDialogFolders::remember(kind, paths.first());
            completion(paths);
        },
        [](QFileDialog* d, int result) { return result == QDialog::Accepted ? d->selectedFiles() : QStringList(); },
        QStringList());
    dialog->open();
}

void DialogPresenter::presentSavePanel(const QString& startFolder, const QString& suggestedName,
                                       std::function<void(const std::optional<QString>& path)> completion)
{
    auto* dialog = new QFileDialog(parentWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    const QString kind = FileDialogFolders::kindOfName(suggestedName);
    dialog->setDirectory(FileDialogFolders::startFolder(kind, startFolder));
    // Just the part after the last dot counts: "take.hy3" gives "hy3" and "a.tar.gz" gives "gz". A
    // name without an extension gets neither a filter of its own nor a default suffix.
    const QString suffix = QFileInfo(suggestedName).suffix();
    dialog->setNameFilters(panelFilters(suffix.isEmpty() ? QStringList() : QStringList{suffix}));
    if (!suffix.isEmpty())
        dialog->setDefaultSuffix(suffix);
    dialog->selectFile(FileDialogFolders::startPath(kind, suggestedName, startFolder));
    // The path is passed on as the dialog reports it. Unlike in chooseSaveFile, a different
    // extension typed by the user is kept, in line with the filter for all files.
    completeOnce<std::optional<QString>>(
        dialog,
        [kind, completion = std::move(completion)](const std::optional<QString>& path) {
            if (path)
                FileDialogFolders::remember(kind, *path);
            completion(path);
        },
        [](QFileDialog* d, int result) -> std::optional<QString> {
            if (result != QDialog::Accepted || d->selectedFiles().isEmpty())
                return std::nullopt;
            return d->selectedFiles().first();
        },
        std::optional<QString>());
    dialog->open();
}

void DialogPresenter::beep()
{
    QApplication::beep();
}

// A null `w` fails each cast and gives false. QPlainTextEdit does not derive from QTextEdit, so it
// needs a test of its own.
bool DialogPresenter::editsText(const QWidget* w)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(w))
        return !edit->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(w))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w))
        return !plain->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w))
        return !spin->isReadOnly();
    if (const auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->isEditable();
    return false;
}

// Stepping up from the inner line edit matters twice: the read-only state is judged on the spin
// box or combo box, and the callers then move the focus of that whole control.
QWidget* DialogPresenter::focusedTextField()
{
    QWidget* window = QApplication::activeWindow();
    QWidget* focus = window ? window->focusWidget() : nullptr;
    // The line edit inside a spin box or combo box is part of it.
    if (focus && focus->parentWidget()
        && (qobject_cast<QAbstractSpinBox*>(focus->parentWidget()) || qobject_cast<QComboBox*>(focus->parentWidget())))
        focus = focus->parentWidget();
    return focus && editsText(focus) ? focus : nullptr;
}

namespace dialog_presenter {
namespace {

// Gives `field` the focus back when it is still shown and the focus has
// gone nowhere else meanwhile.
void refocus(const QPointer<QWidget>& field)
{
    // The pointer is null when there was no field or when it was deleted after losing the focus,
    // as a cell editor can be.
    if (!field || !field->isVisible() || !field->isEnabled())
        return;
    // A focus that moved to another widget in the meantime, for instance through a handler of the
    // stored text, is left where it went.
    QWidget* window = field->window();
    if (window->focusWidget() && window->focusWidget() != field)
        return;
    field->setFocus(Qt::OtherFocusReason);
}

} // namespace
} // namespace dialog_presenter

void DialogPresenter::commitTextEditing()
{
    // Leaving the field is how it stores its text (`editingFinished`, an
    // item delegate's commit, a time field's check); its text is not undone
    // or changed here.
    const QPointer<QWidget> field = focusedTextField();
    if (!field)
        return;
    // The focus-out handlers run inside this call and may delete the field, which is why it is
    // held in a QPointer.
    field->clearFocus();
    dialog_presenter::refocus(field);
}

void DialogPresenter::beginHistoryStep()
{
    // Looked up before the focus is cleared, as the field could not be found afterwards. Without
    // an edited field this becomes null, and endHistoryStep then does nothing.
    m_refocus = focusedTextField();
    if (m_refocus)
        m_refocus->clearFocus();
}

void DialogPresenter::endHistoryStep()
{
    // The member is emptied as it is read, so a second call without a new beginHistoryStep cannot
    // pull the focus back to an old field.
    dialog_presenter::refocus(std::exchange(m_refocus, nullptr));
}

} // namespace qvl
