/*
 * Checks how journal entries, attendance rows, workouts with their sets, and age group conversions
 * are read from and written to JSON. One fixture file supplies stored examples; the shared record
 * checks vary single keys and values of them, and further tests pin the values of newly made
 * records. The workout tests also cover the total distance, including sums and products beyond the
 * 64-bit range.
 */
#include "model/age_group_conversion.h"
#include "model/attendance_record.h"
#include "model/journal_entry.h"
#include "model/workout.h"

#include "model/record_checks.h"

#include <limits>

namespace qvl {
namespace journal_workout_test {
namespace {

using namespace qvl::test;

QJsonObject fixture()
{
    return fixtureObject(QStringLiteral("model/journal_attendance_workouts.json"));
}

// Takes the first record of the named list as a sample to vary. The fixture is read anew on each
// call, so a test can't disturb another one's sample. A missing or empty list gives an empty
// object.
QJsonObject first(const char* list)
{
    return fixture().value(QLatin1String(list)).toArray().at(0).toObject();
}

TEST(JournalEntry, KeysAreStrictExceptTheAthlete)
{
    expectRecordContract<JournalEntry>(first("journal"), {"id", "date", "title", "category", "text"},
                                   {"athleteID"});
    // Each row puts the given JSON text in place of one key's value and says whether the record
    // must still read. An optional athlete may be left out, but a value that is present has to be
    // a proper ID: other text and numbers fail.
    expectValueCases<JournalEntry>(first("journal"), {
        {"date", R"("2025-02-03")", false},
        {"athleteID", R"("someone")", false},
        {"athleteID", "7", false},
    });
}

TEST(JournalEntry, FixtureAndNewEntry)
{
    const auto entries = expectFixtureRoundTrip<JournalEntry>(fixture(), "journal");
    // Fatal on a mismatch, because the lines below index into the list.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0].athleteID.has_value());
    EXPECT_FALSE(entries[1].athleteID.has_value());

    // Taken before the entry is made, so that the entry's own date must lie between this instant
    // and the one taken when the shape is compared.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const JournalEntry entry;
    EXPECT_EQ(newRecordShape(entry.toJson(), before, QDateTime::currentDateTimeUtc(), {"date"}),
              parseJson(R"({"id":"<id>","date":"<now>","title":"","category":"","text":""})").toObject());
    // The written date has no fraction of a second. A new entry that kept its milliseconds would
    // come back unequal to itself.
    EXPECT_TRUE(JournalEntry::fromJson(entry.toJson()) == entry) << "dated in whole seconds";
}

TEST(AttendanceRecord, KeysAreStrictExceptTheWorkout)
{
    expectRecordContract<AttendanceRecord>(first("attendance"),
                                       {"id", "date", "athleteID", "present", "yardage", "notes"}, {"workoutID"});
    // The yardage must be a whole number, but its sign is not checked on reading. Presence must be
    // a JSON boolean; 1 does not stand in for true.
    expectValueCases<AttendanceRecord>(first("attendance"), {
        {"yardage", "4200.5", false},
        {"yardage", "-100", true},
        {"present", "1", false},
        {"athleteID", R"("")", false},
    });
}

TEST(AttendanceRecord, FixtureAndARowMadeFromItsValues)
{
    const auto rows = expectFixtureRoundTrip<AttendanceRecord>(fixture(), "attendance");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].yardage, 4200);
    EXPECT_FALSE(rows[1].workoutID.has_value());

    // A time on the full second, so the row survives the round trip at the end unchanged.
    const QDateTime day(QDate(2025, 2, 3), QTime(17, 0), Qt::UTC);
    const AttendanceRecord row(QUuid::createUuid(), day, QUuid::createUuid(), true, 3000, std::nullopt,
                               QStringLiteral("late"));
    const QJsonObject written = row.toJson().toObject();
    // An absent workout leaves its key out instead of writing null, which makes six keys of the
    // possible seven.
    EXPECT_FALSE(written.contains(QStringLiteral("workoutID")));
    EXPECT_EQ(written.size(), 6);
    EXPECT_TRUE(AttendanceRecord::fromJson(written) == row);
}

const QStringList kSetKeys = {"id", "reps", "distance", "stroke", "interval", "description", "energyLevel", "workType"};

TEST(Workout, EveryKeyIsRequiredAndOneBadSetFailsTheWorkout)
{
    const QJsonObject workout = first("workouts");
    expectRecordContract<Workout>(workout,
                              {"id", "date", "title", "course", "group", "subgroup", "coach", "notes", "sets"}, {});
    expectRecordContract<WorkoutSet>(workout.value(QStringLiteral("sets")).toArray().at(0).toObject(),
                                 kSetKeys, {});

    // The first set stays intact and only the second loses its key, so the failure shows that sets
    // after the first are checked too. The error names the set's own record and key, not the
    // workout's list.
    const QJsonObject set = workout.value(QStringLiteral("sets")).toArray().at(1).toObject();
    const QJsonArray oneWithoutReps{workout.value(QStringLiteral("sets")).toArray().at(0),
                                    without(set, QStringLiteral("reps"))};
    EXPECT_EQ(failureWhere<Workout>(with(workout, "sets", oneWithoutReps)), QStringLiteral("WorkoutSet.reps"));
    // The course is matched against its exact stored letter, case included. A workout may have no
    // sets, but a null inside the list is refused, not skipped.
    expectValueCases<Workout>(workout, {
        {"course", R"("Y")", true},
        {"course", R"("y")", false},
        {"course", R"("SCY")", false},
        {"sets", "[]", true},
        {"sets", "[null]", false},
    });
    // The stroke is free text, unlike the course. Numbers are not converted: 2.5 is not cut to 2,
    // and a quoted 100 is not taken as a number.
    expectValueCases<WorkoutSet>(set, {
        {"stroke", R"("anything at all")", true},
        {"reps", "2.5", false},
        {"distance", R"("100")", false},
    });
}

TEST(Workout, FixtureReadsWritesAndReadsAgain)
{
    const auto workouts = expectFixtureRoundTrip<Workout>(fixture(), "workouts");
    ASSERT_EQ(workouts.size(), 2u);
    EXPECT_EQ(workouts[0].course, Course::scm);
    ASSERT_EQ(workouts[0].sets.size(), 2u);
    EXPECT_EQ(workouts[0].sets[1].stroke, QStringLiteral("Choice"));
    EXPECT_EQ(workouts[0].totalDistance(), 600) << "4 x 100 and 1 x 200";
    EXPECT_TRUE(workouts[1].sets.empty());
    EXPECT_EQ(workouts[1].totalDistance(), 0);
}

TEST(Workout, NewWorkoutAndNewSet)
{
    const QDateTime before = QDateTime::currentDateTimeUtc();
    Workout workout;
    EXPECT_EQ(newRecordShape(workout.toJson(), before, QDateTime::currentDateTimeUtc(), {"date"}),
              parseJson(R"({"id":"<id>","date":"<now>","title":"","course":"Y","group":"","subgroup":"","coach":"",
                  "notes":"","sets":[]})").toObject());
    EXPECT_TRUE(Workout::fromJson(workout.toJson()) == workout) << "dated in whole seconds";

    const WorkoutSet set;
    // No date key is named for a set, so one instant serves as both ends of the time span.
    EXPECT_EQ(newRecordShape(set.toJson(), before, before),
              parseJson(R"({"id":"<id>","reps":1,"distance":100,"stroke":"Free","interval":"","description":"",
                  "energyLevel":"","workType":""})").toObject());
    workout.sets = {set, WorkoutSet{}};
    // Every default-made set draws its own ID; only copying a set, as into the first place here,
    // carries an ID along. Both have the defaults of 1 x 100, hence the total of 200.
    EXPECT_NE(workout.sets[0].id, workout.sets[1].id);
    EXPECT_EQ(workout.totalDistance(), 200);
}

TEST(Workout, TotalDistanceSaturatesInsteadOfOverflowing)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    struct Case {
        const char* name;
        std::vector<std::pair<qint64, qint64>> sets; // reps, distance
        qint64 expected;
    };
    // Products and sums are clamped separately. max / 2 + 1 is 2^62, so doubling it gives 2^63,
    // one past max. min / 2 - 1 doubled falls two below min. min times -1 is also 2^63, so a
    // negative operand can end at the top. Plain negative values are not clamped to zero: -200 +
    // 50 gives -150.
    const Case cases[] = {
        {"plain", {{4, 100}, {1, 200}}, 600},
        {"zero reps", {{0, 100}, {3, 50}}, 150},
        {"negative values are summed as they are", {{-2, 100}, {1, 50}}, -150},
        {"product beyond the range", {{max / 2 + 1, 2}}, max},
        {"sum beyond the range", {{max, 1}, {1, 1}}, max},
        {"stays at the top once there", {{max, 1}, {max, 1}, {1, 1}}, max},
        {"negative product beyond the range", {{min / 2 - 1, 2}}, min},
        {"min times -1", {{min, -1}}, max},
        {"largest exact value", {{max, 1}}, max},
    };
    for (const Case& c : cases) {
        // Puts the case's name into any failure message, since the expectation is the same line
        // for every case.
        SCOPED_TRACE(c.name);
        Workout w;
        for (const auto& [reps, distance] : c.sets) {
            WorkoutSet s;
            s.reps = reps;
            s.distance = distance;
            w.sets.push_back(s);
        }
        EXPECT_EQ(w.totalDistance(), c.expected);
    }
}

const QStringList kConversionKeys = {
    "yardsToSCM", "useTurnValues", "turnFree", "turnBack", "turnBreast", "turnFly", "turnIM", "straightFactor",
    "ld500to400", "ld1000to800", "ld1650to1500",
};

TEST(AgeGroupConversion, EveryKeyIsRequiredAndStoredNumbersReadExactly)
{
    const QJsonObject stored = fixture().value(QStringLiteral("ageGroupConversion")).toObject();
    expectRecordContract<AgeGroupConversion>(stored, kConversionKeys, {});
    // A number without a fraction is accepted for a floating-point key, and negative values are
    // allowed. The flag must be a real boolean, so 0 is refused.
    expectValueCases<AgeGroupConversion>(stored, {
        {"turnFree", "1", true},
        {"turnFree", "-0.5", true},
        {"useTurnValues", "0", false},
    });
    const AgeGroupConversion c = AgeGroupConversion::fromJson(stored);
    // Exact comparison is intended: the stored text and the literal must give the same nearest
    // double.
    EXPECT_EQ(c.yardsToSCM, 1.12);
    EXPECT_FALSE(c.useTurnValues);
    EXPECT_EQ(c.straightFactor, 0.025);
    EXPECT_EQ(c.ld1650to1500, 0.995);
}

TEST(AgeGroupConversion, ValuesOfNewPreferences)
{
    EXPECT_EQ(AgeGroupConversion{}.toJson(),
              parseJson(R"({"yardsToSCM":1.11,"useTurnValues":true,"turnFree":0.8,"turnBack":0.6,"turnBreast":1.0,
                  "turnFly":0.7,"turnIM":0.8,"straightFactor":0.02,"ld500to400":0.875,"ld1000to800":0.875,
                  "ld1650to1500":0.997})"));
    AgeGroupConversion bad;
    // JSON has no form for infinity, so the writer has to throw instead of storing a value that
    // couldn't be read back.
    bad.turnFly = std::numeric_limits<double>::infinity();
    EXPECT_THROW(bad.toJson(), JsonWriteError);
}

} // namespace
} // namespace journal_workout_test
} // namespace qvl
