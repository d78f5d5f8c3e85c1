/*
 * Checks two things the Entries page is built on: the line that counts a meet's entries, and the
 * choice of what the content area shows. Both tests take a fixture database, add awkward records
 * to it, make a DatabaseIndex from the result and then run a table of cases through plain
 * functions, with no widgets. The index has to come last, because the functions look records up
 * through it.
 */
#include "entries_fixture.h"

#include "model/database_index.h"
#include "views/entries/entries_page_model.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

TEST(EntriesCountsLine, CountsTheChosenTeamsEntriesByOwnTeamElseTheAthletesPrimaryTeam)
{
    test::EntriesFixture f = test::makeEntriesFixture();
    // An entry with no team whose athlete is not in the database, and one
    // whose athlete has only a second team.
    Athlete secondTeamOnly = test::makeAthlete("Quinn", "Zoe", Gender::female, 15, f.abc);
    // Clearing the primary team leaves ABC as the second team alone, and an entry of such an
    // athlete must not count for ABC.
    secondTeamOnly.teamID.reset();
    secondTeamOnly.team2ID = f.abc.id;
    f.db.athletes.append(secondTeamOnly);
    f.db.entries << test::makeEntry(f.meet, f.girls100Free, QUuid::createUuid())
                 << test::makeEntry(f.meet, f.girls100Free, secondTeamOnly.id);
    // This team is not added to f.db. Its code GONE therefore has no way into the line, and the
    // expected text ends in empty parentheses.
    const Team gone = [] {
        Team t;
        t.code = QStringLiteral("GONE");
        return t;
    }();
    const DatabaseIndex index(f.db);
    struct Case {
        const char* what;
        QUuid meet;
        std::optional<QUuid> team;
        const char* expected;
    };
    // The first case expects 12 individual entries and the two teams give 6 and 4. The 2 left over
    // are the entries added above, which count for neither team.
    const Case cases[] = {
        {"no team: every entry", f.meet.id, std::nullopt, "12 ind · 2 relays"},
        {"one team, scratched and exhibition entries included", f.meet.id, f.abc.id, "6 ind · 2 relays (ABC)"},
        {"the other team, one relay word for none", f.meet.id, f.rays.id, "4 ind · 0 relays (RAYS)"},
        {"a deleted meet", QUuid::createUuid(), f.abc.id, "0 ind · 0 relays (ABC)"},
        {"a deleted team", f.meet.id, gone.id, "0 ind · 0 relays ()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(entriesCountsLine(c.meet, c.team, index), QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(entriesCounts(f.meet.id, f.rays.id, index), (EntriesCounts{4, 0}));
}

TEST(EntriesContent, TheFirstCaseThatAppliesDecidesWhatTheContentShows)
{
    const test::EntriesFixture f = test::makeEntriesFixture();
    TeamDatabase db = f.db;
    // A meet whose single event holds results, so the meet is found in the database and still has
    // no event to enter.
    Meet resultsOnly;
    MeetEvent result;
    result.kind = EventKind::result;
    resultsOnly.events = {result};
    db.meets.append(resultsOnly);
    // db and index go into the same call below, so the index has to be made from db, after the
    // extra meet is in it.
    const DatabaseIndex index(db);
    const QUuid goneTeam = QUuid::createUuid();
    struct Case {
        const char* what;
        std::optional<QUuid> meet;
        std::optional<QUuid> team;
        EntriesMode mode;
        EntriesContent expected;
    };
    const Case cases[] = {
        {"no meet", std::nullopt, f.abc.id, EntriesMode::byEvent, EntriesContent::chooseMeet},
        {"a deleted meet", QUuid::createUuid(), f.abc.id, EntriesMode::browse, EntriesContent::chooseMeet},
        {"only result events, by event", resultsOnly.id, f.abc.id, EntriesMode::byEvent,
         EntriesContent::noEntryEvents},
        {"only result events, in Browse too", resultsOnly.id, std::nullopt, EntriesMode::browse,
         EntriesContent::noEntryEvents},
        {"Browse needs no team", f.meet.id, std::nullopt, EntriesMode::browse, EntriesContent::browse},
        {"Browse with a deleted team", f.meet.id, goneTeam, EntriesMode::browse, EntriesContent::browse},
        {"by event", f.meet.id, f.abc.id, EntriesMode::byEvent, EntriesContent::byEvent},
        {"by name", f.meet.id, f.rays.id, EntriesMode::byName, EntriesContent::byName},
        {"no team", f.meet.id, std::nullopt, EntriesMode::byEvent, EntriesContent::chooseTeam},
        {"a deleted team", f.meet.id, goneTeam, EntriesMode::byName, EntriesContent::chooseTeam},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(entriesContent(c.meet, c.team, c.mode, db, index), c.expected);
    }

    EXPECT_EQ(entriesEmptyText(EntriesContent::chooseTeam, db).message,
              QStringLiteral("Entries are made one team at a time: choose the team above, then an event, then tick "
                             "its athletes."));
    // With no teams in the database there is nothing to choose above, so the message changes while
    // the title stays.
    db.teams.clear();
    EXPECT_EQ(entriesEmptyText(EntriesContent::chooseTeam, db).message,
              QStringLiteral("Add your team under Roster ▸ Teams first."));
    EXPECT_EQ(entriesEmptyText(EntriesContent::chooseTeam, db).title, QStringLiteral("Pick the team you're entering"));
}

} // namespace
} // namespace qvl
