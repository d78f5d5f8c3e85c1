/*
 * Gives tests a TeamDatabase to fill before the store sees it. SetUp puts a team and one athlete
 * into db; a test then changes db, adds meets and swims, and calls load() to hand the whole to the
 * store. After that, edits go to the store, and stored() looks the athlete up there again on each
 * call. The window's clock reads now, so a test that assigns now moves it.
 */
#pragma once

// The athlete editor's models over a real store: one athlete on a team, a
// fixed clock, a data window in user defaults of a temporary file, and
// helpers that add meets and swims.

#include "roster_fixture.h"

#include "model/database_index.h"
#include "platform/user_defaults.h"
#include "ui/data_window_store.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace qvl::test {

inline const QDateTime kEditClock = QDateTime(QDate(2026, 3, 10), QTime(9, 30));
inline const QDateTime kBefore = QDateTime(QDate(2001, 1, 1), QTime(8, 0));

class AthleteEditorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.ini")));
        dataWindow = std::make_unique<DataWindowStore>(*defaults);
        dataWindow->setClock([this] { return now; });
        abc = team("ABC", "Alpha Beta Club");
        swimmer = athlete("Lane", "Ada", Gender::female, std::nullopt, abc.id);
        swimmer.age = 12;
        swimmer.lastUpdated = kBefore;
        db.teams = {abc};
        // This copies swimmer, so later changes must go to db.athletes[0]; swimmer keeps serving
        // for its id.
        db.athletes = {swimmer};
    }

    void load() { store.load(db); }

    const Athlete& stored() { return *store.index().athlete(swimmer.id); }

    Meet addMeet(const char* name, const QDateTime& start)
    {
        Meet meet;
        meet.name = QString::fromUtf8(name);
        meet.startDate = start;
        db.meets.append(meet);
        return meet;
    }

    // The reference points into db.results and is good for setting more fields until the next
    // append. Without a meet, the swim gets a random meet id.
    SwimResult& addSwim(const Meet* meet, Stroke stroke, qint64 distance, Course course, double time)
    {
        SwimResult swim;
        swim.athleteID = swimmer.id;
        swim.meetID = meet ? meet->id : QUuid::createUuid();
        swim.stroke = stroke;
        swim.distance = distance;
        swim.course = course;
        swim.time = time;
        db.results.append(swim);
        return db.results.last();
    }

    void setWindow(DataWindowKind kind)
    {
        DataWindow window = dataWindow->window();
        window.kind = kind;
        dataWindow->setWindow(window);
    }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<DataWindowStore> dataWindow;
    QDateTime now = kEditClock;
    RosterStore store;
    TeamDatabase db;
    Team abc;
    Athlete swimmer;
};

} // namespace qvl::test
