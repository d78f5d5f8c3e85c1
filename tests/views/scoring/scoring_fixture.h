/*
 * Builds the meet in plain members first and gives it to the store only on request. SetUp fills
 * the data window and db, and the store does not get the meet until a test calls load(), so a test
 * can alter db before that. Events, athletes, teams and swims refer to each other by id, so the
 * members still match their stored copies.
 */
#pragma once

// A three-team tri meet for the Scoring page: Sharks, Rays and Orcas with a
// girl and a boy each, three result events (the girls' 100 back swum as
// prelims and final), swims with times but no places yet, and a real store,
// navigation and data window over temporary user defaults.

#include "app/navigation_state.h"
#include "model/team_database.h"
#include "platform/user_defaults.h"
#include "common/test_store.h"
#include "ui/data_window_store.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace qvl::test {

inline Team scoringTeam(const char* code, const char* name)
{
    Team team;
    team.code = QString::fromLatin1(code);
    team.name = QString::fromLatin1(name);
    return team;
}

inline Athlete scoringAthlete(const char* last, Gender gender, const Team& team)
{
    Athlete a;
    a.lastName = QString::fromLatin1(last);
    a.firstName = QStringLiteral("Sam");
    a.gender = gender;
    a.age = 15;
    a.teamID = team.id;
    return a;
}

inline MeetEvent scoringEvent(qint64 number, Gender gender, Stroke stroke, qint64 distance,
                              const QString& rounds = QStringLiteral("F"))
{
    MeetEvent e;
    e.kind = EventKind::result;
    e.number = number;
    e.gender = gender;
    e.stroke = stroke;
    e.distance = distance;
    e.rounds = rounds;
    return e;
}

class ScoringFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.ini")));
        dataWindow = std::make_unique<DataWindowStore>(*defaults);
        // The window is read, changed and written back whole, so its other settings keep their
        // values.
        DataWindow window = dataWindow->window();
        window.kind = DataWindowKind::all;
        dataWindow->setWindow(window);

        sharks = scoringTeam("SHK", "Sharks");
        rays = scoringTeam("RAY", "Rays");
        orcas = scoringTeam("ORC", "Orcas");
        girls = {scoringAthlete("Avery", Gender::female, sharks), scoringAthlete("Chen", Gender::female, rays),
                 scoringAthlete("Evans", Gender::female, orcas)};
        boys = {scoringAthlete("Brooks", Gender::male, sharks), scoringAthlete("Diaz", Gender::male, rays),
                scoringAthlete("Fox", Gender::male, orcas)};
        meet.name = QStringLiteral("Tri Meet");
        meet.startDate = QDateTime(QDate(2026, 1, 17), QTime(9, 0));
        meet.endDate = meet.startDate;
        girls50 = scoringEvent(1, Gender::female, Stroke::free, 50);
        boys50 = scoringEvent(2, Gender::male, Stroke::free, 50);
        girls100back = scoringEvent(3, Gender::female, Stroke::back, 100, QStringLiteral("PF"));
        // The meet takes copies. Changing girls50 or meet after SetUp does not reach db, which has
        // to be edited itself.
        meet.events = {girls50, boys50, girls100back};

        db.teams = {sharks, rays, orcas};
        db.athletes = girls + boys;
        db.meets = {meet};
        // Times follow the order Sharks, Rays, Orcas, which is not the finishing order: the girls'
        // 50 goes to Rays with 25.4 and the boys' to Sharks with 24.0. The loop makes twelve
        // swims, with each girl's 100 back final one second faster than her prelim, 60 against 61
        // for Sharks.
        const double girlTimes[] = {26.1, 25.4, 27.0};
        const double boyTimes[] = {24.0, 24.9, 24.5};
        for (int i = 0; i < 3; ++i) {
            db.results.append(swim(girls50, girls[i], girlTimes[i]));
            db.results.append(swim(boys50, boys[i], boyTimes[i]));
            db.results.append(swim(girls100back, girls[i], 61.0 + i, Round::prelim));
            db.results.append(swim(girls100back, girls[i], 60.0 + i));
        }
    }

    // Team and gender come from the athlete, stroke, distance and number from the event, so a swim
    // can't disagree with either. The place is left unset.
    SwimResult swim(const MeetEvent& event, const Athlete& athlete, double time, Round round = Round::final) const
    {
        SwimResult r;
        r.meetID = meet.id;
        r.eventID = event.id;
        r.eventNumber = event.number;
        r.athleteID = athlete.id;
        r.teamID = athlete.teamID;
        r.gender = athlete.gender;
        r.stroke = event.stroke;
        r.distance = event.distance;
        r.round = round;
        r.time = time;
        return r;
    }

    // Replaces the whole stored database and leaves no undo step, so a test's first own change is
    // the first one to undo. Call it again after editing db.
    void load() { EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& d) { d = db; })); }

    // Needs load() first, since at(0) requires a meet to be there. Fetch it again after a change
    // to the store rather than keeping the reference.
    const Meet& storedMeet() const { return store.db().meets.at(0); }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<DataWindowStore> dataWindow;
    qvl::test::OwnedStore ownedStore;
    // Bound to ownedStore, so it must stay declared after it: members are initialised in the order
    // they are declared.
    qvl::StoreFace& store = ownedStore.face();
    NavigationState nav;
    TeamDatabase db;
    Team sharks, rays, orcas;
    QList<Athlete> girls, boys; // Sharks, Rays, Orcas
    Meet meet;
    MeetEvent girls50, boys50, girls100back;
};

} // namespace qvl::test
