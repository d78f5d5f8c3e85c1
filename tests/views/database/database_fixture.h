/*
 * Supplies the starting data and the surroundings for tests of the database pages. The data is
 * built from values that refer to each other by id, so teams come before athletes, and meets with
 * their events before the results and entries that point at them. The fixture then directs user
 * defaults to a temporary file and attaches the presenter before the test body runs. A test puts a
 * database in place with load() and acts on the store from there.
 */
#pragma once

// A real store with a scripted presenter, the navigation state and user
// defaults in a temporary folder, and a realistic database: two teams, a
// roster with an inactive swimmer, three meets with events, swims and
// entries, standard and record sets, and an import log.

#include "app/navigation_state.h"
#include "app/scripted_presenter.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"

#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

namespace qvl::test {

// Times are local, so a text that shows the local day shows the day given here, whatever the
// machine's time zone.
inline QDateTime localAt(int y, int m, int d, int h = 12, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}

inline Meet meetNamed(const QString& name, const QDateTime& start, const QDateTime& end)
{
    Meet meet;
    meet.name = name;
    meet.startDate = start;
    meet.endDate = end;
    return meet;
}

inline TeamDatabase realisticDatabase()
{
    TeamDatabase db = DatabaseStore::newDatabase();
    db.name = QStringLiteral("Riverside Sharks 2024");
    Team sharks;
    sharks.code = QStringLiteral("SHK");
    sharks.name = QStringLiteral("Riverside Sharks");
    sharks.lsc = QStringLiteral("PV");
    Team dolphins;
    dolphins.code = QStringLiteral("DOL");
    dolphins.name = QStringLiteral("Bayview Dolphins");
    db.teams = {sharks, dolphins};
    const QStringList names{QStringLiteral("Baker|Anna|F"), QStringLiteral("Cole|Ben|M"), QStringLiteral("Diaz|Dora|F"),
                            QStringLiteral("Evans|Eli|M"), QStringLiteral("Fischer|Fay|F")};
    for (const QString& entry : names) {
        // "Baker|Anna|F" splits into last name, first name and gender. A last part other than F
        // gives male.
        const QStringList parts = entry.split(u'|');
        Athlete a;
        a.lastName = parts[0];
        a.firstName = parts[1];
        a.gender = parts[2] == QLatin1String("F") ? Gender::female : Gender::male;
        // The size is read before the append, so the birthdays run from 2 April 2011 for the first
        // athlete to 6 April for the fifth.
        a.birthDate = localAt(2011, 4, 2 + int(db.athletes.size()));
        a.teamID = sharks.id;
        db.athletes.append(a);
    }
    // The fifth athlete also has no swims, because the loop over results uses only the first four.
    db.athletes[4].isInactive = true;
    Meet winter = meetNamed(QStringLiteral("Winter Invitational"), localAt(2024, 1, 12, 9), localAt(2024, 1, 14, 18));
    Meet spring = meetNamed(QStringLiteral("Spring Championships"), localAt(2024, 3, 8, 9), localAt(2024, 3, 10, 18));
    Meet old = meetNamed(QStringLiteral("Fall Classic 2021"), localAt(2021, 10, 2, 9), localAt(2021, 10, 3, 17));
    // The loop works through pointers so that the events land in the three meets themselves. This
    // has to happen before they are copied into the database below.
    for (Meet* meet : {&winter, &spring, &old}) {
        for (int n = 1; n <= 4; ++n) {
            MeetEvent e;
            e.number = n;
            // Odd numbers are female and even ones male: 1 and 2 are 50 free, 3 and 4 are 100
            // back.
            e.gender = n % 2 ? Gender::female : Gender::male;
            e.stroke = n <= 2 ? Stroke::free : Stroke::back;
            e.distance = n <= 2 ? 50 : 100;
            meet->events.push_back(e);
        }
    }
    db.meets = {winter, spring, old};
    for (const Meet& meet : db.meets) {
        // Athlete i swims event i + 1. Both lists alternate female and male, so the genders match.
        // Three meets with four swims each give 12 results and 12 entries.
        for (qsizetype i = 0; i < 4; ++i) {
            SwimResult r;
            r.meetID = meet.id;
            r.eventID = meet.events[size_t(i)].id;
            r.athleteID = db.athletes[i].id;
            r.teamID = sharks.id;
            r.distance = meet.events[size_t(i)].distance;
            r.stroke = meet.events[size_t(i)].stroke;
            // The four times are 30, 34.25, 38.5 and 42.75 seconds, the same in each meet.
            r.time = 30 + double(i) * 4.25;
            db.results.append(r);
            MeetEntry entry;
            entry.meetID = meet.id;
            entry.eventID = r.eventID;
            entry.athleteID = r.athleteID;
            db.entries.append(entry);
        }
    }
    TimeStandardSet cuts;
    cuts.name = QStringLiteral("Winter Cuts 2024");
    db.standards = {cuts};
    RecordSet records;
    records.name = QStringLiteral("Pool Records");
    records.course = Course::lcm;
    db.recordSets = {records};
    ImportLogEntry hy3;
    hy3.date = localAt(2024, 3, 11, 8);
    hy3.kind = QStringLiteral("Meet Results (HY3)");
    hy3.fileName = QStringLiteral("Spring-Results001.hy3");
    hy3.summary = QStringLiteral("4 results · 2 duplicates skipped");
    hy3.exceptions = {QStringLiteral("Athlete not on roster: Gray, Gus (M)"), QStringLiteral("a"), QStringLiteral("b")};
    ImportLogEntry roster;
    roster.date = localAt(2024, 1, 5, 19);
    roster.kind = QStringLiteral("Athletes (CSV)");
    roster.fileName = QStringLiteral("roster.csv");
    roster.summary = QStringLiteral("5 new athletes");
    // The newer import stands first, and tests that read the log by row depend on this order.
    db.importLog = {hy3, roster};
    return db;
}

class DatabasePagesFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Declared before the store and so destroyed after it, which keeps the presenter alive for as
    // long as the store might use it.
    ScriptedPresenter presenter;
    DatabaseStore store;
    NavigationState navigation;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The standard defaults are shared by the whole process, so each test gets its own new
        // file and the settings of one test do not reach the next.
        UserDefaults::useFile(dir.filePath(QStringLiteral("defaults.ini")));
        store.setPresenter(&presenter);
    }

    void TearDown() override { store.setPresenter(nullptr); }

    // Puts a database in place without an undo step.
    void load(const TeamDatabase& db)
    {
        // Replaces the whole content, preferences and import log included, so anything a test
        // stored earlier is gone.
        EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& d) { d = db; }));
    }
};

} // namespace qvl::test
