/*
 * Builds the starting data and the collaborators the tests run on. SetUp() fills db, a plain draft
 * that a test may still change; load() then replaces the store's whole database with it. From then
 * on stored() reads the store, and a further change to db has no effect until the next load().
 * Time comes from now, which the data window's clock reads when called.
 */
#pragma once

// A small club for the Attendance page: team A ("Aquatics") with Smith
// (group A12, female), Smithson, Adams and the inactive Old; team B
// ("Bears") with Cole. "Now" is Tuesday 4 March 2025, 10:00; a real store
// and navigation, a data window over temporary user defaults.

#include "app/navigation_state.h"
#include "model/team_database.h"
#include "platform/user_defaults.h"
#include "common/test_store.h"
#include "ui/data_window_store.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace qvl::test {

inline QDateTime attendanceDay(int y, int m, int d, int h = 12)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0), Qt::LocalTime);
}

inline Athlete attendanceAthlete(const char* last, const char* first, const QUuid& team, bool inactive = false)
{
    Athlete a;
    a.lastName = QString::fromUtf8(last);
    a.firstName = QString::fromUtf8(first);
    a.teamID = team;
    a.isInactive = inactive;
    return a;
}

class AttendanceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.ini")));
        dataWindow = std::make_unique<DataWindowStore>(*defaults);
        dataWindow->setClock([this] { return now; });
        DataWindow window = dataWindow->window();
        window.kind = DataWindowKind::all;
        dataWindow->setWindow(window);

        aquatics.code = QStringLiteral("A");
        aquatics.name = QStringLiteral("Aquatics");
        bears.code = QStringLiteral("B");
        bears.name = QStringLiteral("Bears");
        smith = attendanceAthlete("Smith", "Sam", aquatics.id);
        smith.groupCode = QStringLiteral("A12");
        smith.gender = Gender::female;
        smithson = attendanceAthlete("Smithson", "Sue", aquatics.id);
        adams = attendanceAthlete("Adams", "Al", aquatics.id);
        old = attendanceAthlete("Old", "Ola", aquatics.id, true);
        cole = attendanceAthlete("Cole", "Cy", bears.id);
        // Bears first: the hub orders by code, not by position.
        db.teams = {bears, aquatics};
        db.athletes = {smith, smithson, adams, old, cole};
    }

    // Loading adds no undo step, so an undo name seen later comes from the test's own edits.
    void load() { ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& d) { d = db; })); }

    // A session of team A with the given marks (athlete, token).
    AttendanceSessionEntry session(const QDateTime& date, AttendanceSession slot,
                                   const QList<std::pair<QUuid, QString>>& marks = {}) const
    {
        AttendanceSessionEntry s;
        s.date = sharedStartOfDay(date);
        s.session = slot;
        s.teamID = aquatics.id;
        // Both stamps start at midnight, earlier than now at 10:00, so a write later on the same
        // day shows as a newer updatedAt.
        s.createdAt = s.updatedAt = s.date;
        for (const auto& [athlete, token] : marks) {
            AttendanceMark mark;
            mark.athleteID = athlete;
            mark.codeToken = token;
            s.records.push_back(mark);
        }
        return s;
    }

    // Cuts to local midnight: 4 March 10:00 becomes 4 March 00:00.
    static QDateTime sharedStartOfDay(const QDateTime& d) { return QDateTime(d.date(), QTime(0, 0), Qt::LocalTime); }

    // The pointer leads into the store's live data; look the session up again after an edit.
    const AttendanceSessionEntry* stored(const QUuid& id) const
    {
        for (const AttendanceSessionEntry& s : store.db().attendanceSessions)
            if (s.id == id)
                return &s;
        return nullptr;
    }

    QDateTime now = attendanceDay(2025, 3, 4, 10);
    // Members are destroyed in reverse order, so the data window goes before the defaults it was
    // built on, and both go before the directory.
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<DataWindowStore> dataWindow;
    qvl::test::OwnedStore ownedStore;
    // Bound to ownedStore, so it must stay declared after it.
    qvl::StoreFace& store = ownedStore.face();
    NavigationState nav;
    TeamDatabase db;
    Team aquatics, bears;
    Athlete smith, smithson, adams, old, cole;
};

} // namespace qvl::test
