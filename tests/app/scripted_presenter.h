#pragma once

#include "store/store_presenter.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

namespace qvl::test {

// A presenter that answers panels from a script and records what it was
// asked, so that the store's flows run without dialogs.
class ScriptedPresenter : public StorePresenter {
public:
    void showWarning(const QString& title, const QString& detail) override
    {
        warnings.append(title);
        warningDetails.append(detail);
    }
    int ask(const QString& title, const QString&, const QStringList& buttons) override
    {
        questions.append(title);
        return answer.value_or(int(buttons.size()) - 1);
    }
    // Unscripted, the answer is what Return gives: the default button (the
    // last one without a default).
    int askWithRoles(const QString& title, const QString&, const QList<AlertButton>& buttons) override
    {
        questions.append(title);
        roleQuestions.append(buttons);
        if (answer)
            return *answer;
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            if (buttons[i].isDefault)
                return int(i);
        }
        return int(buttons.size()) - 1;
    }
    std::optional<QString> chooseSaveFile(const QString&, const QString& suggestedName,
                                          const QString&) override
    {
        savePanels.append(suggestedName);
        return saveAnswer;
    }
    std::optional<QString> chooseOpenFile(const QString&, const QStringList&, const QString& startFolder) override
    {
        ++openPanels;
        openStartFolders.append(startFolder);
        return openAnswer;
    }

    // The panels answer at once from the same script: the save panel with
    // `saveAnswer`, the open panel with `openAnswers`.
    void presentOpenPanel(const QStringList& extensions, bool allowsMultipleSelection,
                          std::function<void(const QStringList&)> completion) override
    {
        openPanelCalls.append({extensions, allowsMultipleSelection});
        completion(openAnswers);
    }
    void presentSavePanel(const QString& startFolder, const QString& suggestedName,
                          std::function<void(const std::optional<QString>&)> completion) override
    {
        savePanels.append(suggestedName);
        saveStartFolders.append(startFolder);
        completion(saveAnswer);
    }

    struct OpenPanelCall {
        QStringList extensions;
        bool allowsMultipleSelection = false;
    };

    std::optional<int> answer;
    std::optional<QString> saveAnswer;
    std::optional<QString> openAnswer;
    QStringList warnings;
    QStringList warningDetails;
    QStringList questions;
    // The buttons of each question asked with roles.
    QList<QList<AlertButton>> roleQuestions;
    QStringList savePanels;
    int openPanels = 0;
    QStringList openStartFolders;
    QStringList openAnswers;
    QList<OpenPanelCall> openPanelCalls;
    QStringList saveStartFolders;
};

} // namespace qvl::test
