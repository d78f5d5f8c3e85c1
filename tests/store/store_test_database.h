#pragma once

#include "model/team_database.h"

#include <QSet>
#include <QUuid>

namespace qvl::test::records {

// A small database in which every kind of record refers to the athletes and
// teams below, for the deletes that settle those references.
//
// Teams: sharks, rays. Athletes:
//  - ann   (Ann Lee, primary team sharks)
//  - bo    (Bo Kim, preferred name " " (one blank), primary sharks, second team rays)
//  - cy    (Cy Day, primary rays, second team sharks)
// `ghost` is an ID no athlete has; records still refer to it.
struct CascadeDatabase {
    TeamDatabase db;

    QUuid sharks, rays;
    QUuid ann, bo, cy, ghost;
    QUuid meet1, meet2;
    QUuid facility;

    // Results.
    QUuid annSwim;        // individual, ann, sharks, meet1
    QUuid boSwim;         // individual, bo, sharks, meet1
    QUuid cySharksSwim;   // individual, cy, recorded for sharks, meet2
    QUuid noAthleteSwim;  // individual, no athlete, sharks, meet2
    QUuid sharksRelay;    // relay, sharks, meet1; legs ann, bo, none, ghost; names "", "Bo K."
    QUuid raysRelay;      // relay, rays, meet2; legs cy, ann; names "", "Annie L."
    QUuid ghostSwim;      // individual, ghost, meet2

    // Entries.
    QUuid annEntry;       // individual, ann, meet1
    QUuid boEntry;        // individual, bo, sharks, meet2
    QUuid cySharksEntry;  // individual, cy, recorded for sharks, meet2
    QUuid sharksRelayEntry; // relay, sharks, meet1; legs bo, ann; prelim ann
    QUuid raysRelayEntry; // relay, rays, meet2; legs cy, none, ann

    // Others, one of each kind per case.
    QUuid annRow, boRow;              // daily attendance rows
    QUuid sharksSession, raysSession; // attendance sessions (marks of ann and bo; cy)
    QUuid sharksGroup, openGroup;     // practice groups (ann, bo; cy, ann) with team sharks / none
    QUuid sharksBest, raysBest;       // relay best times (legs ann, bo; cy, ghost)
    QUuid annWatch;                   // stopwatch swim of ann, saved as annSwim
    QUuid relayWatch;                 // stopwatch swim of bo, saved as sharksRelay
    QUuid boWatch;                    // stopwatch swim of nobody, saved as boSwim
    QUuid annNote, cyNote;            // journal entries
    QUuid sharksCoach, raysCoach;
    QUuid sharksPractice, raysPractice; // practice calendar entries (sharksPractice in sharksGroup)
    QUuid sharksPlan, raysPlan;         // season plans
    QUuid sharksFilter;                 // favourite filter naming sharks
};

CascadeDatabase makeCascadeDatabase();

// A 100 swim of 61.25 (an entry) at the meet, of the athlete for the team.
SwimResult individualResult(const QUuid& meetID, std::optional<QUuid> athleteID, std::optional<QUuid> teamID);
MeetEntry individualEntry(const QUuid& meetID, std::optional<QUuid> athleteID, std::optional<QUuid> teamID);

} // namespace qvl::test::records
