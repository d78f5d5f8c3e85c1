#pragma once

// A small club database for the Teams page: Sharks with two athletes (one of
// whom also swims for Rays as second team), Rays with one athlete who has
// Sharks as second team, swims and entries, a relay of Sharks, a practice
// group and a meet whose scoring names both teams. The store answers the
// page's questions through a script.

#include "roster_fixture.h"

#include "model/meet_scoring_settings.h"
#include "model/practice_group.h"

#include <QStringList>

namespace qvl::test {

struct ClubFixture {
    Team sharks = team("SHK", "Sharks");
    Team rays = team("RAY", "Rays");
    Athlete ann = athlete("Lee", "Ann", Gender::female, std::nullopt, sharks.id);
    Athlete ben = athlete("Okafor", "Ben", Gender::male, std::nullopt, sharks.id);
    Athlete cat = athlete("Park", "Cat", Gender::female, std::nullopt, rays.id);
    QUuid relayResultID;
    QUuid catSwimID;
    QUuid groupID;
    QUuid meetID;

    TeamDatabase database()
    {
        ann.team2ID = rays.id;
        cat.team2ID = sharks.id;
        TeamDatabase db;
        db.teams = {sharks, rays};
        db.athletes = {ann, ben, cat};
        giveActivity(db, ann, 2, 1);
        giveActivity(db, cat, 1, 1);
        // Cat swam once for Sharks, her second team.
        SwimResult catForSharks;
        catForSharks.athleteID = cat.id;
        catForSharks.teamID = sharks.id;
        catForSharks.time = 40;
        catSwimID = catForSharks.id;
        db.results.append(catForSharks);
        SwimResult relay;
        relay.isRelay = true;
        relay.teamID = sharks.id;
        relay.relayLegs = {ann.id, ben.id, cat.id, std::nullopt};
        relay.time = 120;
        relayResultID = relay.id;
        db.results.append(relay);
        MeetEntry relayEntry;
        relayEntry.isRelay = true;
        relayEntry.teamID = sharks.id;
        db.entries.append(relayEntry);
        PracticeGroup group;
        group.name = QStringLiteral("Seniors");
        group.teamID = sharks.id;
        groupID = group.id;
        db.practiceGroups.append(group);
        Meet meet;
        meet.name = QStringLiteral("Dual");
        MeetScoringSettings scoring;
        scoring.teamIDs = {sharks.id, rays.id};
        meet.scoring = scoring;
        meetID = meet.id;
        db.meets.append(meet);
        return db;
    }
};

// The delete and remove questions a page asked, answered by `answer`.
struct ScriptedConfirm {
    bool answer = true;
    QStringList asked;

    std::function<bool(const QString&, const QString&)> function()
    {
        return [this](const QString& message, const QString& informative) {
            asked << message << informative;
            return answer;
        };
    }
};

} // namespace qvl::test
