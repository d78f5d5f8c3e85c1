// The practice generator sheet without widgets: defaults, the request, the
// seeds, Regenerate of single sets and Save to calendar.

#include "views/training/practice/practice_generate_model.h"

#include "analysis/practice/practice_generator.h"
#include "analysis/practice/practice_text.h"
#include "common/qstring_printer.h"
#include "model/dates.h"
#include "common/test_store.h"

#include <gtest/gtest.h>

#include <limits>

namespace qvl {
namespace practice_generate_model_test {
namespace {

// Leaving out the hour and minute gives midnight, which is how the save test names a calendar day
// apart from the sheet's 15:45.
QDateTime local(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}

// The tests vary only the label and the yards, and each segment has the same single line of text.
// The label is read as UTF-8 because one of them holds a long dash. No id is set here: the tests
// rely on the one a new segment already has.
PracticeSegment segment(const char* label, qint64 yards)
{
    PracticeSegment s;
    s.label = QString::fromUtf8(label);
    s.lines = {QStringLiteral("4x100 on 1:30")};
    s.yards = yards;
    return s;
}

// The model normally gets a fake generator that writes down each request and hands back the canned
// practice. A test can then check what the form asked for apart from what a real generator would
// make of it. Tests that need real sets call make(false).
class PracticeGenerateModelTest : public ::testing::Test {
protected:
    qvl::test::OwnedStore ownedStore;
    qvl::StoreFace& store = ownedStore.face();
    std::vector<PracticeRequest> requests;
    // The fake reads this at the moment it is called and returns a copy. A test may therefore
    // change it between generate calls, and regenerating a set on one sheet does not alter it.
    Practice canned;

    void SetUp() override
    {
        canned.focus = PracticeFocus::sprint;
        canned.level = TrainingLevel::college;
        // One set of each kind that Regenerate tells apart by its label: a warm-up, a long and a
        // short main set, a kick set, and a cool-down in capitals. The yards add up to 200 + 1800
        // + 300 + 400 + 200 = 2900.
        canned.segments = {segment("Warm-Up", 200), segment("Main Set — Sprint: Broken 100s", 1800),
                           segment("Main Set: Short", 300), segment("Kick", 400), segment("COOL-DOWN easy", 200)};
        // The segments were assigned directly, so the total has to be brought into line by hand.
        canned.recomputeTotalYards();
    }

    // All three values are replaced on each call, so an argument left out clears what an earlier
    // call stored. Call it before make(), because a sheet reads its defaults while it is being
    // made.
    void setPreferences(std::optional<QString> level, std::optional<qint64> minutes,
                        std::optional<FacilitySetup> setup = std::nullopt)
    {
        ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& d) {
            d.preferences.practiceTrainingLevel = level;
            d.preferences.practiceDefaultMinutes = minutes;
            d.facilitySetup = setup;
        }));
    }

    // The fake generator holds a pointer to the fixture, so the model must not outlive the test.
    // loadDefaults runs last, and form values that a test sets afterwards stay as set.
    std::unique_ptr<PracticeGenerateModel> make(bool fake = true)
    {
        auto m = std::make_unique<PracticeGenerateModel>(store, local(2026, 3, 4, 15, 45), std::nullopt);
        if (fake)
            m->setGenerator([this](const PracticeRequest& r) {
                requests.push_back(r);
                return canned;
            });
        m->loadDefaults();
        return m;
    }
};

TEST_F(PracticeGenerateModelTest, DefaultsFromTheDatabase)
{
    // On an empty database the sheet falls back to fixed defaults, including a pool of 6 lanes and
    // 24 swimmers.
    auto m = make();
    EXPECT_EQ(m->level, TrainingLevel::college);
    EXPECT_EQ(m->minutes, 90);
    EXPECT_EQ(m->instructional, 2);
    EXPECT_EQ(PracticeGenerateModel::intervalOffsetText(m->intervalOffset), QStringLiteral("Interval offset: +0 s"));
    EXPECT_EQ(PracticeGenerateModel::intervalOffsetText(-5), QStringLiteral("Interval offset: -5 s"));
    EXPECT_TRUE(m->useFacility);
    EXPECT_EQ(m->facilityLine(), QStringLiteral("Pool: 6 lanes, 24 swimmers, SCY (25 yd)"));

    setPreferences(QStringLiteral("Masters"), 75);
    auto masters = make();
    EXPECT_EQ(masters->level, TrainingLevel::masters);
    EXPECT_EQ(masters->minutes, 75);
    // The level is matched with its exact spelling: "masters" in lower case is not recognised and
    // falls back to college. The minutes get no such check, and -5 comes through unchanged.
    setPreferences(QStringLiteral("masters"), -5);
    auto lower = make();
    EXPECT_EQ(lower->level, TrainingLevel::college);
    EXPECT_EQ(lower->minutes, -5); // as stored

    // Loaded once: a second appearance keeps what the coach changed.
    lower->minutes = 60;
    lower->loadDefaults();
    EXPECT_EQ(lower->minutes, 60);

    FacilitySetup setup;
    setup.facilityName = QStringLiteral("Aquatic Center");
    setup.totalLanes = 8;
    setup.defaultSwimmerCount = 20;
    setup.course = PoolCourse::lcm;
    // The line gains a lane assignment part only when there are some. The default pool above has
    // none and its line ends after the course. The word stays plural even for one.
    setup.laneAssignments.resize(1);
    setPreferences(std::nullopt, std::nullopt, setup);
    auto named = make();
    EXPECT_EQ(named->facilityLine(), QStringLiteral("Aquatic Center: 8 lanes, 20 swimmers, LCM (50 m), 1 lane assignments"));
    // The lane and swimmer steppers start from the stored setup as well, not only the text line.
    EXPECT_EQ(named->lanes, 8);
    EXPECT_EQ(named->swimmers, 20);
    setup.laneAssignments.resize(3);
    setPreferences(std::nullopt, std::nullopt, setup);
    EXPECT_TRUE(make()->facilityLine().endsWith(QStringLiteral("LCM (50 m), 3 lane assignments")));

    // Without the facility setup the steppers make the pool.
    named->useFacility = false;
    named->lanes = 4;
    named->swimmers = 12;
    // The stored setup has 8 lanes and 3 assignments by now. With useFacility off, none of that
    // reaches the request: the pool is built from the two steppers alone, with no assignments.
    const PoolSetup pool = named->request(1).poolSetup;
    EXPECT_EQ(pool.totalLanes, 4);
    EXPECT_EQ(pool.defaultSwimmerCount, 12);
    EXPECT_TRUE(pool.laneAssignments.empty());
}

TEST(PracticeGenerateParseYardsTest, PositiveWholeNumbersOnly)
{
    // Spaces around the number and a tab before it are accepted, but a newline after it is not.
    // One plus sign is allowed if digits follow, and the digits must be ASCII. The last two rows
    // are the largest 64-bit value and the number one above it, which gives no value and does not
    // wrap to a negative one.
    const std::pair<const char*, std::optional<qint64>> cases[] = {
        {" 4200 ", 4200},  {"+4200", 4200},      {"\t4200", 4200},   {"4,200", std::nullopt},
        {"4200yd", std::nullopt}, {"auto", std::nullopt}, {"", std::nullopt}, {"0", std::nullopt},
        {"-100", std::nullopt}, {"4200\n", std::nullopt}, {"+", std::nullopt}, {"٤٢٠٠", std::nullopt},
        {"9223372036854775807", std::numeric_limits<qint64>::max()}, {"9223372036854775808", std::nullopt},
    };
    for (const auto& [text, yards] : cases)
        EXPECT_EQ(PracticeGenerateModel::parseYards(QString::fromUtf8(text)), yards) << text;
}

TEST_F(PracticeGenerateModelTest, GenerateSeedsTheRequestAndTitlesThePractice)
{
    // Each generate call uses the next seed, 1 and then 2, so pressing the button again asks for a
    // different practice. It also overwrites a typed title with the one made from the new
    // practice.
    auto m = make();
    m->kickText = QStringLiteral("400");
    m->title = QStringLiteral("typed");
    m->generate();
    EXPECT_EQ(m->title, practiceCalendarTitle(canned));
    m->generate();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].variationSeed, 1u);
    EXPECT_EQ(requests[1].variationSeed, 2u);
    // Only the kick field was filled in. The fields left empty reach the generator as no value,
    // not as zero, so it can tell "not given" from a number.
    EXPECT_EQ(requests[0].kickYards, 400);
    EXPECT_FALSE(requests[0].pullYards.has_value());
    EXPECT_FALSE(requests[0].sprintYards.has_value());
    EXPECT_FALSE(requests[0].targetYards.has_value());
    EXPECT_EQ(requests[0].date, local(2026, 3, 4, 15, 45)); // as held
    // This second sheet is a temporary, but its fake writes into the same list, so its request is
    // the last one there.
    make()->generate();
    EXPECT_EQ(requests.back().variationSeed, 1u); // a new sheet starts again
}

TEST_F(PracticeGenerateModelTest, RegenerateTargetsFamiliesAndFocus)
{
    auto m = make();
    QStringList calls;
    // The name of the set builder and the yards asked of it are joined into one string, for
    // example "pickWarmUp300".
    m->setSetObserver([&](const QString& call, qint64 target) { calls << call + QString::number(target); });
    m->generate();
    // A copy, because each regenerate replaces a segment in the practice, and the loop still needs
    // the ids and the kick set as they were before.
    const std::vector<PracticeSegment> original = m->practice()->segments;
    for (size_t i = 0; i < original.size(); ++i)
        m->regenerate(original[i].id);
    // Small sets are raised to a floor: the 200 yard warm-up asks for 300 and the 300 yard main
    // set for 500. The 1800 yard main set and the 200 yard cool-down keep their size. The kick set
    // calls no builder.
    EXPECT_EQ(calls, (QStringList{"pickWarmUp300", "pickMainSetTemplate1800", "pickMainSetTemplate500",
                                  "pickWarmDown200"}));
    // One step comes from generate and five from the loop, one for each segment.
    EXPECT_EQ(m->variation(), 1u + 5u); // the kick set moved the counter too
    const Practice& after = *m->practice();
    EXPECT_EQ(after.segments[3], original[3]); // kick: unchanged
    EXPECT_TRUE(after.segments[4].label.startsWith(QStringLiteral("Warm-Down"))) << after.segments[4].label.toStdString();
    qint64 sum = 0;
    for (const PracticeSegment& s : after.segments)
        sum += s.yards;
    // The builders may return other yards than before, so the total has to follow the new
    // segments, and the title is made again from the changed practice.
    EXPECT_EQ(after.totalYards, sum);
    EXPECT_EQ(m->title, practiceCalendarTitle(after));
    EXPECT_FALSE(m->regenerate(QUuid::createUuid()));

    using F = PracticeFocus;
    // A known energy zone decides the focus and overrides that of the practice: en3 on a sprint
    // practice gives midD. Without a zone the practice's own focus is kept, except that auto_
    // becomes midD.
    EXPECT_EQ(PracticeGenerateModel::regeneratedMainSetFocus(EnergyZone::en3, F::sprint), F::midD);
    EXPECT_EQ(PracticeGenerateModel::regeneratedMainSetFocus(EnergyZone::sprint, F::distance), F::sprint);
    EXPECT_EQ(PracticeGenerateModel::regeneratedMainSetFocus(EnergyZone::en1Secondary, F::sprint), F::distance);
    EXPECT_EQ(PracticeGenerateModel::regeneratedMainSetFocus(EnergyZone::off, F::sprint), F::recovery);
    EXPECT_EQ(PracticeGenerateModel::regeneratedMainSetFocus(std::nullopt, F::auto_), F::midD);
    EXPECT_EQ(PracticeGenerateModel::regeneratedMainSetFocus(std::nullopt, F::im), F::im);

    // On a drills practice every main set comes back as a drills block.
    canned.focus = PracticeFocus::drillsSkills;
    auto drills = make();
    calls.clear();
    drills->setSetObserver([&](const QString& call, qint64 target) { calls << call + QString::number(target); });
    drills->generate();
    drills->regenerate(drills->practice()->segments[1].id);
    EXPECT_EQ(calls, QStringList{"drillsSegment1800"});
}

// The form's interval offset goes to the generator with the request, whose
// sets carry it; a regenerated set gets none: the same practice regenerated
// on sheets with offsets 10 and 0 gives the same lines.
TEST_F(PracticeGenerateModelTest, TheOffsetReachesGeneratedSetsButNotARegeneratedOne)
{
    std::optional<Practice> generated;
    // The first request runs the real generator, and each later one gets that same practice back
    // whatever it asks for. Both sheets thus hold equal segments with equal ids, so one id can be
    // regenerated on either sheet.
    const auto sheet = [&](qint64 offset) {
        auto m = make(false);
        m->intervalOffset = offset;
        m->targetText = QStringLiteral("4000");
        m->setGenerator([&](const PracticeRequest& r) {
            requests.push_back(r);
            if (!generated)
                generated = PracticeGenerator::generate(r);
            return *generated;
        });
        return m;
    };
    auto offset = sheet(10);
    offset->generate();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].intervalOffsetSeconds, 10);
    ASSERT_TRUE(generated.has_value());
    EXPECT_TRUE(generated->notes.join('\n').contains(QStringLiteral("User offset: +10s per interval.")))
        << generated->notes.join('\n').toStdString();
    auto plain = sheet(0);
    plain->generate(); // the same practice, from the generator above
    EXPECT_EQ(requests[1].intervalOffsetSeconds, 0);
    ASSERT_EQ(*plain->practice(), *offset->practice());

    int regenerated = 0;
    QStringList lines;
    // The ids come from the stored practice, which does not change because the sheets work on
    // copies. Regenerating keeps a set at its index, so the same index finds the new set on both
    // sheets.
    for (size_t i = 0; i < generated->segments.size(); ++i) {
        const QUuid id = generated->segments[i].id;
        // A set that cannot be regenerated returns false but still moves the variation counter.
        // Both sheets therefore get the call for each id, which keeps their seeds in step and
        // their results comparable.
        const bool again = offset->regenerate(id);
        EXPECT_EQ(plain->regenerate(id), again);
        if (!again)
            continue;
        ++regenerated;
        const PracticeSegment& a = offset->practice()->segments[i];
        const PracticeSegment& b = plain->practice()->segments[i];
        EXPECT_EQ(a.label, b.label);
        EXPECT_EQ(a.yards, b.yards);
        EXPECT_EQ(a.lines, b.lines) << a.label.toStdString();
        lines << a.lines;
    }
    // Without this the test would also pass if no set had been regenerated and nothing had been
    // compared.
    EXPECT_GE(regenerated, 3);
    // Lines with intervals were compared ("12x50 on :55").
    EXPECT_TRUE(lines.join('\n').contains(QStringLiteral(" on "))) << lines.join('\n').toStdString();
}

TEST_F(PracticeGenerateModelTest, SaveAddsAGeneratedEntry)
{
    const Team team{};
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& d) { d.teams = {team}; }));
    auto m = make();
    // With no practice the save is refused and returns false, so the entry count of 1 further down
    // comes from the next save alone.
    EXPECT_FALSE(m->save()); // nothing generated yet
    m->generate();
    m->teamID = team.id;
    // Cleared after generate, because generate fills the title in. An empty title falls back to
    // the calendar title of the practice.
    m->title.clear();
    m->session = DaySession::pm;
    ASSERT_TRUE(m->save());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Generated Practice"));
    ASSERT_EQ(store.db().practiceEntries.size(), 1);
    // A copy, since the second save below adds to the list it comes from.
    const PracticeCalendarEntry saved = store.db().practiceEntries[0];
    EXPECT_EQ(saved.title, practiceCalendarTitle(canned));
    EXPECT_EQ(saved.source, PracticeCalendarEntry::Source::generated);
    // The calendar entry is filed under the day, at midnight, while the practice inside it keeps
    // the 15:45 start. The body is checked against the text of that stored practice, so the two
    // must agree.
    EXPECT_EQ(saved.date, local(2026, 3, 4));
    EXPECT_EQ(saved.structuredPractice->date, local(2026, 3, 4, 15, 45));
    EXPECT_EQ(saved.body, practiceText(*saved.structuredPractice));
    EXPECT_EQ(saved.teamID, std::optional<QUuid>(team.id));
    EXPECT_EQ(saved.session, DaySession::pm);

    // Only a truly empty title is replaced; one made of spaces is saved as typed.
    m->title = QStringLiteral("   ");
    ASSERT_TRUE(m->save());
    ASSERT_EQ(store.db().practiceEntries.size(), 2); // beside the first
    EXPECT_EQ(store.db().practiceEntries[1].title, QStringLiteral("   "));
    // Each save is its own undo step, so this removes the second entry and leaves the first.
    store.undo();
    EXPECT_EQ(store.db().practiceEntries.size(), 1);
}

TEST_F(PracticeGenerateModelTest, HugeFormValuesGenerate)
{
    // Negative and enormous minutes are each tried with the largest 64-bit target and then with no
    // target at all. The real generator has to return a practice in all four cases, without
    // failing on the arithmetic.
    for (const qint64 minutes : {qint64(-5), qint64(1000000000000000)}) {
        auto m = make(false);
        m->minutes = minutes;
        m->targetText = QStringLiteral("9223372036854775807");
        m->generate();
        ASSERT_TRUE(m->practice().has_value());
        m->targetText.clear();
        m->generate();
        ASSERT_TRUE(m->practice().has_value());
    }
}

} // namespace
} // namespace practice_generate_model_test
} // namespace qvl
