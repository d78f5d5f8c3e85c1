#pragma once

#include "store/store_presenter.h"

#include <QStringList>

#include <optional>

namespace qvl::test {

// A presenter that answers panels from a script and records what it was
// asked, so that the store's flows run without dialogs.
class ScriptedPresenter : public StorePresenter {
public:
    void showWarning(const QString& title, const QString&) override { warnings.append(title); }
    int ask(const QString& title, const QString&, const QStringList& buttons) override
    {
        questions.append(title);
        return answer.value_or(int(buttons.size()) - 1);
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

    std::optional<int> answer;
    std::optional<QString> saveAnswer;
    std::optional<QString> openAnswer;
    QStringList warnings;
    QStringList questions;
    QStringList savePanels;
    int openPanels = 0;
    QStringList openStartFolders;
};

} // namespace qvl::test
