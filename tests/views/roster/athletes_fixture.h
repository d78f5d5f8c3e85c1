#pragma once

// The Athletes page's model over a real store, a navigation state and user
// defaults in a temporary file, with a fixed clock and a scripted delete
// question.

#include "roster_fixture.h"

#include "app/navigation_state.h"
#include "platform/user_defaults.h"
#include "views/roster/athletes_browser_model.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace qvl::test {

inline const QDateTime kClock = QDateTime(QDate(2026, 3, 2), QTime(9, 15), Qt::UTC);
// A stamp well before any edit a test makes.
inline const QDateTime kOld = QDateTime(QDate(2001, 1, 1), QTime(8, 0), Qt::UTC);

inline Athlete aged(const char* last, const char* first, qint64 age, bool inactive = false)
{
    Athlete a = athlete(last, first);
    a.age = age;
    a.isInactive = inactive;
    a.lastUpdated = kOld;
    return a;
}

class AthletesFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.ini")));
        makeModel();
    }

    void makeModel()
    {
        model = std::make_unique<AthletesBrowserModel>(store, navigation, *defaults);
        model->setClock([] { return kClock; });
        model->setConfirm([this](const QString& message, const QString& informative) {
            questions.append({message, informative});
            return answer;
        });
    }

    void load(const TeamDatabase& db) { store.load(db); }

    const Athlete* find(const QUuid& id) { return store.index().athlete(id); }

    QStringList names() const
    {
        QStringList list;
        for (const AthleteRow& row : model->rows())
            list.append(row.name);
        return list;
    }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    RosterStore store;
    NavigationState navigation;
    std::unique_ptr<AthletesBrowserModel> model;
    QList<std::pair<QString, QString>> questions;
    bool answer = true;
};

} // namespace qvl::test
