#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace qvl {

// What a button of an alert does for the keyboard and how it looks: a normal
// button; a destructive one (drawn as such, never pressed by Return unless
// it is the default); the cancel button, which Escape and closing the alert
// press.
enum class AlertButtonRole {
    normal,
    destructive,
    cancel,
};

// The sign an alert carries: a warning, or none for news that is good (a
// success told) and needs no one's attention.
enum class AlertTone {
    warning,
    information,
};

// One button of an alert. The text is shown as written (an "&" is an
// ampersand, not a mnemonic); the default button is the one Return presses
// (at most one; none: Return presses nothing).
struct AlertButton {
    AlertButton() = default;
    AlertButton(QString text, AlertButtonRole role = AlertButtonRole::normal, bool isDefault = false)
        : text(std::move(text)), role(role), isDefault(isDefault)
    {
    }

    QString text;
    AlertButtonRole role = AlertButtonRole::normal;
    bool isDefault = false;
};

// Closes a presented alert without an answer; nothing once it was answered
// or closed. Empty when there is nothing to close.
using AlertCloser = std::function<void()>;

// What the store needs of the user interface: modal alerts, questions and
// open/save panels. The application gives the store one backed by Qt dialogs;
// tests give it scripted answers, so the store runs headless.
class StorePresenter {
public:
    virtual ~StorePresenter() = default;

    // A modal warning alert with one confirmation button; returns when the
    // user dismissed it.
    virtual void showWarning(const QString& title, const QString& detail) = 0;

    // The same with technical details (a parser's message, a byte offset)
    // that the alert keeps out of the way, for the user who wants them. A
    // presenter without such a place shows them after the detail.
    virtual void showDetailedWarning(const QString& title, const QString& detail, const QString& technicalDetails)
    {
        showWarning(title, technicalDetails.isEmpty() ? detail : detail + QStringLiteral("\n\n") + technicalDetails);
    }

    // A modal warning alert with the given buttons, the first being the
    // default; returns the index of the button chosen (the last one counts
    // as the cancel button when the user closes the alert).
    virtual int ask(const QString& title, const QString& detail, const QStringList& buttons) = 0;

    // The same question with buttons that carry their roles; returns the
    // index chosen, the cancel button's for Escape or closing (-1 without
    // one). A presenter without roles asks with the texts alone.
    virtual int askWithRoles(const QString& title, const QString& detail, const QList<AlertButton>& buttons)
    {
        QStringList texts;
        for (const AlertButton& button : buttons)
            texts.append(button.text);
        return ask(title, detail, texts);
    }

    // The same alert without blocking, modal to the window it is shown over:
    // returns at once; `answered` runs later on the main thread, at most
    // once, with the index chosen (as `askWithRoles` answers). It never runs
    // after the returned closer was called, nor when the alert goes away
    // with its window. `over`, when given, is the part of the interface the
    // alert belongs to (it shows over that window rather than the
    // presenter's). `tone` chooses its sign. A presenter without such alerts
    // asks at once and answers before returning.
    virtual AlertCloser presentAlert(const QString& title, const QString& detail, const QList<AlertButton>& buttons,
                                     std::function<void(int chosen)> answered, QObject* over = nullptr,
                                     AlertTone tone = AlertTone::warning)
    {
        (void)over;
        (void)tone;
        const int chosen = askWithRoles(title, detail, buttons);
        if (answered)
            answered(chosen);
        return {};
    }

    // A save panel for one file. `allowedSuffix` is the extension without the
    // dot. None when the user cancelled.
    virtual std::optional<QString> chooseSaveFile(const QString& title, const QString& suggestedName,
                                                  const QString& allowedSuffix) = 0;

    // An open panel for one file of the given extensions (without dots; empty:
    // any file), showing `startFolder` first (empty: the presenter's usual
    // folder). None when the user cancelled.
    virtual std::optional<QString> chooseOpenFile(const QString& title, const QStringList& allowedSuffixes,
                                                  const QString& startFolder) = 0;

    // The open panel of file imports: one file, or several when
    // `allowsMultipleSelection`, of the given extensions (without dots) or,
    // by the user's choice, of any other kind, so callers check what comes
    // back. Returns at once; `completion` runs later on the main thread,
    // exactly once, with the chosen paths (empty when cancelled).
    virtual void presentOpenPanel(const QStringList& extensions, bool allowsMultipleSelection,
                                  std::function<void(const QStringList& paths)> completion)
    {
        QStringList paths;
        if (const std::optional<QString> path = chooseOpenFile(QString(), extensions, QString()))
            paths.append(*path);
        (void)allowsMultipleSelection;
        completion(paths);
    }

    // The same, starting in `startFolder` (empty: the presenter's usual
    // folder).
    virtual void presentOpenPanelIn(const QString& startFolder, const QStringList& extensions,
                                    bool allowsMultipleSelection,
                                    std::function<void(const QStringList& paths)> completion)
    {
        (void)startFolder;
        presentOpenPanel(extensions, allowsMultipleSelection, std::move(completion));
    }

    // The save panel of exported files: shows `startFolder` first (empty: the
    // presenter's usual folder) with `suggestedName` in the name field, and
    // offers files of the name's extension first. Returns at once;
    // `completion` runs later on the main thread, exactly once, with the
    // chosen path (none when cancelled). Writing is the caller's.
    virtual void presentSavePanel(const QString& startFolder, const QString& suggestedName,
                                  std::function<void(const std::optional<QString>& path)> completion)
    {
        (void)startFolder;
        const qsizetype dot = suggestedName.lastIndexOf(u'.');
        completion(chooseSaveFile(QString(), suggestedName, dot > 0 ? suggestedName.mid(dot + 1) : QString()));
    }

    // The system's alert sound (nothing to undo, and the like).
    virtual void beep() {}

    // What was typed in the text field being edited and not yet stored is
    // stored now, as the newest step, so that the Undo item names it.
    virtual void commitTextEditing() {}
    // Around an undo or redo of the store's steps: first the field being
    // edited hands in what was typed (as above) and lets go of the focus, so
    // that it shows the stepped values (fields being edited keep their text
    // against a refresh); after it, the field has the focus back. A field's
    // own undo never runs: its edit would be stored as a new step.
    virtual void beginHistoryStep() {}
    virtual void endHistoryStep() {}
};

} // namespace qvl
