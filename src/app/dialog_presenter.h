#pragma once

#include "store/store_presenter.h"

#include <QPointer>
#include <QWidget>

namespace qvl {

// The store's alerts, questions and file panels as Qt dialogs over the main
// window: warnings and questions are modal message boxes of the warning
// kind (the title as the main text, the detail as the informative text);
// panels are Qt file dialogs. Main thread only.
class DialogPresenter : public StorePresenter {
public:
    explicit DialogPresenter(QWidget* window = nullptr);

    // The window the dialogs are shown over (held weakly; none: the active
    // window).
    void setWindow(QWidget* window) { m_window = window; }

    void showWarning(const QString& title, const QString& detail) override;
    // The technical details are the box's expandable details.
    void showDetailedWarning(const QString& title, const QString& detail, const QString& technicalDetails) override;
    // The first button is the default one; the last one is the cancel button
    // (Escape, closing the box) when there are several.
    int ask(const QString& title, const QString& detail, const QStringList& buttons) override;
    // The roles decide the box's button roles, its default button (Return)
    // and its escape button (Escape, closing the box).
    int askWithRoles(const QString& title, const QString& detail, const QList<AlertButton>& buttons) override;
    // A window-modal message box opened without blocking, over the window
    // of `over` when it is a widget, else over the presenter's window (or
    // the active window); the closer closes it without an answer.
    AlertCloser presentAlert(const QString& title, const QString& detail, const QList<AlertButton>& buttons,
                             std::function<void(int chosen)> answered, QObject* over = nullptr,
                             AlertTone tone = AlertTone::warning) override;
    // The suffix is added to a chosen name that lacks it.
    std::optional<QString> chooseSaveFile(const QString& title, const QString& suggestedName,
                                          const QString& allowedSuffix) override;
    // Every panel starts in the folder given, else the last folder a panel
    // for the same kind of file was answered in, else the Documents folder
    // (FileDialogFolders).
    std::optional<QString> chooseOpenFile(const QString& title, const QStringList& allowedSuffixes,
                                          const QString& startFolder) override;
    // Window-modal file dialogs that do not block: the completion runs once
    // when the user accepts or cancels, or with nothing when the dialog goes
    // away unanswered (its window closed under it). The filters offer the
    // extensions in lower and upper case, then any file.
    void presentOpenPanel(const QStringList& extensions, bool allowsMultipleSelection,
                          std::function<void(const QStringList& paths)> completion) override;
    void presentOpenPanelIn(const QString& startFolder, const QStringList& extensions, bool allowsMultipleSelection,
                            std::function<void(const QStringList& paths)> completion) override;
    // The suggested name's extension is the first filter and is added to a
    // chosen name that has none.
    void presentSavePanel(const QString& startFolder, const QString& suggestedName,
                          std::function<void(const std::optional<QString>& path)> completion) override;
    void beep() override;
    // The focused editable text field of the active window (a line edit, a
    // text edit, a spin box, an editable combo box, an item view's cell
    // editor) stores what was typed as it does when it is left: it loses the
    // focus and has it back.
    void commitTextEditing() override;
    // The same, with the field left without the focus until the step is
    // taken: a field being edited keeps its text against a refresh, and it
    // must show the stepped value. It has the focus back at the end, when it
    // is still shown.
    void beginHistoryStep() override;
    void endHistoryStep() override;

    // The focused editable text field of the active window; none when the
    // focus is elsewhere or the field is read-only.
    static QWidget* focusedTextField();
    // Whether `w` takes typed text (a field not read-only, an editable combo
    // box): its own undo would be an edit of its own.
    static bool editsText(const QWidget* w);

private:
    QWidget* parentWindow() const;

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_refocus;
};

} // namespace qvl
