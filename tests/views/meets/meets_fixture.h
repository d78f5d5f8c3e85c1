/*
 * Builds meets, events and results at day offsets from one fixed moment, and gives tests a base
 * class whose stores read that same moment. A test usually builds a TeamDatabase, puts it in place
 * with load, then sets the data window and looks meets up by ID.
 */
#pragma once

// A real store, navigation and data window over temporary user defaults,
// with the clock fixed at 15 June 2025, 14:30 local time.

#include "app/navigation_state.h"
#include "model/dates.h"
#include "model/team_database.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "ui/data_window_store.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace qvl::test {

inline const QDateTime kNow(QDate(2025, 6, 15), QTime(14, 30));

// The moment `days` from today at noon.
inline QDateTime day(qint64 days, int hour = 12)
{
    const QDate date = kNow.date().addDays(days);
    return QDateTime(date, QTime(hour, 0));
}

// Offsets count from today, so -10 and -9 give a two-day meet that starts at noon on 5 June 2025;
// its creation date falls 30 days before the start.
inline Meet meetOn(const QString& name, qint64 startDays, qint64 endDays, const QString& location = {})
{
    Meet meet;
    meet.name = name;
    meet.location = location;
    meet.startDate = day(startDays);
    meet.endDate = day(endDays);
    meet.createdAt = day(startDays - 30);
    return meet;
}

inline MeetEvent eventOf(EventKind kind, qint64 number, qint64 session = 0)
{
    MeetEvent event;
    event.kind = kind;
    event.number = number;
    event.session = session;
    return event;
}

inline SwimResult resultAt(const QUuid& meetID)
{
    SwimResult result;
    result.meetID = meetID;
    result.time = 61.5;
    return result;
}

class MeetsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.ini")));
        dataWindow = std::make_unique<DataWindowStore>(*defaults);
        // The clock reads the member at each call, so a test that assigns `now` moves the time.
        dataWindow->setClock([this] { return now; });
    }

    // Puts a database in place without an undo step.
    void load(const TeamDatabase& db)
    {
        EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& d) { d = db; }));
    }

    void setWindow(DataWindowKind kind, const QDateTime& customStart = {}, const QDateTime& customEnd = {})
    {
        // Starting from the current window keeps a custom date that the caller leaves out.
        DataWindow window = dataWindow->window();
        window.kind = kind;
        if (customStart.isValid())
            window.customStart = customStart;
        if (customEnd.isValid())
            window.customEnd = customEnd;
        dataWindow->setWindow(window);
    }

    const Meet* stored(const QUuid& id) const
    {
        for (const Meet& meet : store.db().meets) {
            if (meet.id == id)
                return &meet;
        }
        return nullptr;
    }

    // Members are destroyed in reverse order, so dataWindow goes before the defaults it was built
    // over, and the directory goes after both.
    QDateTime now = kNow;
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<DataWindowStore> dataWindow;
    DatabaseStore store;
    NavigationState nav;
};

} // namespace qvl::test
