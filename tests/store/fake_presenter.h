/*
 * Stands in for the dialogs while store code runs under test. A test queues its answers and paths
 * first, lets the store ask, and afterwards reads the recorded texts and the number of beeps.
 * Answers are used up from the front, so they must be queued in the order of the questions.
 */
#pragma once

#include "store/store_presenter.h"

#include <QList>
#include <QStringList>

#include <deque>

namespace qvl::test {

// A presenter with scripted answers that records what the store showed.
class FakePresenter : public StorePresenter {
public:
    struct Shown {
        QString title;
        QString detail;
    };

    QList<Shown> warnings;
    QList<Shown> questions;
    std::deque<int> answers;                       // for ask(); empty: the last button
    std::deque<std::optional<QString>> savePaths;  // for chooseSaveFile(); empty: cancelled
    std::deque<std::optional<QString>> openPaths;  // for chooseOpenFile(); empty: cancelled
    int beeps = 0;

    void showWarning(const QString& title, const QString& detail) override { warnings.append({title, detail}); }

    int ask(const QString& title, const QString& detail, const QStringList& buttons) override
    {
        questions.append({title, detail});
        // Three buttons give 2 here. The answer is an index into buttons, and a queued one is
        // returned without a range check.
        if (answers.empty())
            return int(buttons.size()) - 1;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::optional<QString> chooseSaveFile(const QString&, const QString&, const QString&) override
    {
        if (savePaths.empty())
            return std::nullopt;
        // A queued nullopt also means cancelled, so a cancelled dialog can come before an answered
        // one.
        auto path = savePaths.front();
        savePaths.pop_front();
        return path;
    }

    std::optional<QString> chooseOpenFile(const QString&, const QStringList&, const QString&) override
    {
        if (openPaths.empty())
            return std::nullopt;
        auto path = openPaths.front();
        openPaths.pop_front();
        return path;
    }

    void beep() override { ++beeps; }
};

} // namespace qvl::test
