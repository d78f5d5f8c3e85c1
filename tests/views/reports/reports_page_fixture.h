#pragma once

// A Reports page model over a database a test fills, with fixed time, user
// defaults in a temporary file, scripted answers to its prompts and a record
// of the report windows it would open.

#include "app/navigation_state.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "ui/data_window_store.h"
#include "views/reports/reports_page_model.h"

#include <QTemporaryDir>

#include <deque>
#include <memory>

namespace qvl::test {

class ReportsStore : public DatabaseStore {
public:
    void setDatabaseForTest(TeamDatabase db) { setDatabase(std::move(db)); }
};

inline QDateTime at(int y, int m, int d, int h = 12, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

struct ReportsPageFixture {
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.ini"))};
    ReportsStore store;
    NavigationState navigation;
    DataWindowStore dataWindow{defaults};
    QDateTime now = at(2025, 5, 10, 12);
    std::deque<std::optional<QString>> typedNames; // answers of the name prompt
    std::deque<bool> confirmations;                 // answers of the delete question
    QStringList prompts;                            // the messages asked
    QStringList openedTitles;                       // the report windows opened
    QStringList openedBodies;                       // their parts, one line each

    ReportsPageFixture() { dataWindow.setClock([this] { return now; }); }

    std::unique_ptr<ReportsPageModel> makeModel()
    {
        ReportsPagePrompts answers;
        answers.textPrompt = [this](const QString& message, const QString&, const QString& initial) {
            prompts << message + QStringLiteral(" [") + initial + QLatin1Char(']');
            std::optional<QString> typed = typedNames.empty() ? std::nullopt : typedNames.front();
            if (!typedNames.empty())
                typedNames.pop_front();
            return typed;
        };
        answers.confirm = [this](const QString& message, const QString&, const QString&) {
            prompts << message;
            const bool yes = !confirmations.empty() && confirmations.front();
            if (!confirmations.empty())
                confirmations.pop_front();
            return yes;
        };
        return std::make_unique<ReportsPageModel>(
            store, navigation, dataWindow, defaults, answers,
            [this](const HTMLReport& report, const QString&, const Preferences&) {
                openedTitles << report.title;
                openedBodies << report.parts.join(QLatin1Char('\n'));
            },
            [this] { return now; });
    }

    void setWindowKind(DataWindowKind kind)
    {
        DataWindow window = dataWindow.window();
        window.kind = kind;
        dataWindow.setWindow(window);
    }
};

} // namespace qvl::test
