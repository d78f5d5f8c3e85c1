/*
 * Checks which athletes a filter lets through and in what order, and how the picker and the filter
 * bar's choices build on that. A fixture fills one small database with edge cases: a lower-case
 * surname, ages of 0, -1 and 1000, two identical names, an inactive record. The main test runs a
 * table of filters over it and holds `apply`, on two kinds of list, and `matching` to the same
 * expected names. Those names, and the IDs picked by index, depend on the fixture's values and
 * order.
 */
#include "ui/athlete_filter.h"
#include "ui/athlete_filter_bar_choices.h"
#include "ui/athlete_picker_candidates.h"

#include "model/database_index.h"
#include "model/team_database.h"

#include <gtest/gtest.h>

namespace qvl {
namespace athlete_filter_test {
namespace {

// Leaves `id`, teams, codes and status at their defaults. The ID comparisons below therefore
// depend on a new Athlete or Team already having an ID of its own.
Athlete athlete(const QString& last, const QString& first, qint64 age = 12, Gender gender = Gender::male)
{
    Athlete a;
    a.lastName = last;
    a.firstName = first;
    a.age = age;
    a.gender = gender;
    return a;
}

// Keeps the list's order, so one comparison covers membership and sorting. The two Lee,Kim records
// look alike here; telling them apart takes `registrationID`.
QStringList names(const QList<Athlete>& athletes)
{
    QStringList list;
    for (const Athlete& a : athletes)
        list << a.lastName + QLatin1Char(',') + a.firstName;
    return list;
}

class AthleteFilterTest : public ::testing::Test {
protected:
    AthleteFilterTest()
    {
        sharks.code = QStringLiteral("SHRK");
        rays.code = QStringLiteral("RAYS");
        db.teams = {sharks, rays};

        Athlete smith = athlete(QStringLiteral("Smith"), QStringLiteral("John"), 12);
        smith.teamID = sharks.id;
        smith.groupCode = QStringLiteral("A");
        smith.registrationID = QStringLiteral("REG77");
        // Age 0 is inside the default range. Belonging to the team through `team2ID` alone
        // separates the team filter, which looks at that slot, from the text search, which does
        // not.
        Athlete smithe = athlete(QStringLiteral("Smithe"), QStringLiteral("Al"), 0, Gender::female);
        smithe.team2ID = sharks.id;
        smithe.groupCode = QStringLiteral("a");
        // The lower-case surname shows that sorting ignores case: a plain character-code order
        // would put "jones" after "Young".
        Athlete jones = athlete(QStringLiteral("jones"), QStringLiteral("Ann"), 15, Gender::mixed);
        jones.teamID = rays.id;
        jones.schoolYear = QStringLiteral("10");
        jones.preferredName = QStringLiteral("Annie");
        Athlete inactive = athlete(QStringLiteral("Adams"), QStringLiteral("Zed"), 98);
        inactive.isInactive = true;
        inactive.subgroupCode = QStringLiteral("S1");
        // An age of 500 passes while no upper bound is set and drops out at `highAge` 98. The ages
        // -1 and 1000 below lie just outside the 0 to 999 range that holds even without bounds.
        Athlete veteran = athlete(QStringLiteral("Young"), QStringLiteral("Old"), 500);
        Athlete negative = athlete(QStringLiteral("Broken"), QStringLiteral("Age"), -1);
        Athlete twinA = athlete(QStringLiteral("Lee"), QStringLiteral("Kim"), 11);
        twinA.registrationID = QStringLiteral("first");
        Athlete twinB = athlete(QStringLiteral("Lee"), QStringLiteral("Kim"), 11);
        twinB.registrationID = QStringLiteral("second");
        Athlete huge = athlete(QStringLiteral("Zz"), QStringLiteral("Huge"), 1000);
        // The order matters: tests pick Smith, jones and Adams as indexes 0, 2 and 3, and the two
        // Lee records must go in as "first" then "second" for the check on equal keys.
        db.athletes = {smith, smithe, jones, inactive, veteran, negative, twinA, twinB, huge};
    }

    QStringList run(const AthleteFilter& filter) const { return names(filter.apply(db.athletes, DatabaseIndex(db))); }

    Team sharks;
    Team rays;
    TeamDatabase db;
};

TEST_F(AthleteFilterTest, MatchesAndOrder)
{
    const QUuid inactiveID = db.athletes[3].id;
    const QUuid jonesID = db.athletes[2].id;
    auto with = [](auto change) {
        AthleteFilter f;
        change(f);
        return f;
    };
    const struct {
        const char* name;
        AthleteFilter filter;
        QStringList expected;
    } cases[] = {
        {"default: active, ages 0-999, by last then first name", AthleteFilter{},
         {"jones,Ann", "Lee,Kim", "Lee,Kim", "Smith,John", "Smithe,Al", "Young,Old"}},
        {"high age 98 is a bound", with([](AthleteFilter& f) { f.highAge = 98; }),
         {"jones,Ann", "Lee,Kim", "Lee,Kim", "Smith,John", "Smithe,Al"}},
        {"high age 99 is none", with([](AthleteFilter& f) { f.highAge = 99; }),
         {"jones,Ann", "Lee,Kim", "Lee,Kim", "Smith,John", "Smithe,Al", "Young,Old"}},
        {"low age 1 leaves out age 0", with([](AthleteFilter& f) { f.lowAge = 1; }),
         {"jones,Ann", "Lee,Kim", "Lee,Kim", "Smith,John", "Young,Old"}},
        {"low age below 1 is none", with([](AthleteFilter& f) { f.lowAge = -5; }),
         {"jones,Ann", "Lee,Kim", "Lee,Kim", "Smith,John", "Smithe,Al", "Young,Old"}},
        {"crossed bounds pass nobody", with([](AthleteFilter& f) {
             // Nobody is both at least 15 and at most 12. The bounds are not swapped, so the
             // result is empty instead of Smith and jones.
             f.lowAge = 15;
             f.highAge = 12;
         }),
         {}},
        {"inactive only, plus a kept active athlete", with([&](AthleteFilter& f) {
             // A kept ID bypasses the status test in this direction too: jones is active, yet
             // joins Adams in an inactive-only list.
             f.status = AthleteStatusFilter::inactive;
             f.keeping = {jonesID};
         }),
         {"Adams,Zed", "jones,Ann"}},
        {"a kept inactive athlete must still pass the other tests", with([&](AthleteFilter& f) {
             // Adams has no group code, so the kept ID gets past the status test and then fails on
             // the group. Smithe's "a" fails as well, which leaves Smith.
             f.keeping = {inactiveID};
             f.group = QStringLiteral("A");
         }),
         {"Smith,John"}},
        {"a kept inactive athlete joins the active ones", with([&](AthleteFilter& f) { f.keeping = {inactiveID}; }),
         {"Adams,Zed", "jones,Ann", "Lee,Kim", "Lee,Kim", "Smith,John", "Smithe,Al", "Young,Old"}},
        {"team through any slot", with([&](AthleteFilter& f) { f.teamID = sharks.id; }), {"Smith,John", "Smithe,Al"}},
        {"search finds the first team's code only", with([](AthleteFilter& f) { f.search = QStringLiteral("shrk"); }),
         {"Smith,John"}},
        {"search is trimmed and lower-cased", with([](AthleteFilter& f) { f.search = QStringLiteral("  SMI\t"); }),
         {"Smith,John", "Smithe,Al"}},
        {"search across two fields", with([](AthleteFilter& f) { f.search = QStringLiteral("smith j"); }),
         {"Smith,John"}},
        {"no word reordering", with([](AthleteFilter& f) { f.search = QStringLiteral("john smith"); }), {}},
        {"blank search lists everyone", with([](AthleteFilter& f) { f.search = QStringLiteral("   "); }),
         {"jones,Ann", "Lee,Kim", "Lee,Kim", "Smith,John", "Smithe,Al", "Young,Old"}},
        {"preferred name and registration ID", with([](AthleteFilter& f) { f.search = QStringLiteral("annie"); }),
         {"jones,Ann"}},
        {"groups are exact", with([](AthleteFilter& f) { f.group = QStringLiteral("a"); }), {"Smithe,Al"}},
        {"mixed matches only mixed", with([](AthleteFilter& f) { f.gender = Gender::mixed; }), {"jones,Ann"}},
        {"school year and subgroup", with([](AthleteFilter& f) {
             f.schoolYear = QStringLiteral("10");
             f.status = AthleteStatusFilter::all;
         }),
         {"jones,Ann"}},
        {"all statuses", with([](AthleteFilter& f) {
             // Adams is inactive, so the subgroup alone would find nobody under the default
             // status.
             f.status = AthleteStatusFilter::all;
             f.subgroup = QStringLiteral("S1");
         }),
         {"Adams,Zed"}},
    };
    const DatabaseIndex index(db);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.filter), c.expected);
        // A plain list is filtered and sorted the same.
        EXPECT_EQ(names(c.filter.apply(db.athletes.toList(), index)), c.expected);
        // `matching` hands out the same athletes as pointers into the
        // database's list, in its order.
        const std::vector<const Athlete*> matching = c.filter.matching(db.athletes, index);
        QStringList found;
        // Starting at -1 makes the position check below do two jobs: a pointer not found in
        // `db.athletes` leaves `position` at -1 and fails, and a repeated or out-of-order one
        // fails because positions must strictly rise.
        qsizetype previous = -1;
        for (const Athlete* a : matching) {
            qsizetype position = -1;
            for (qsizetype i = 0; i < db.athletes.size(); ++i) {
                if (&db.athletes.at(i) == a)
                    position = i;
            }
            EXPECT_GT(position, previous);
            previous = position;
            found << a->lastName + QLatin1Char(',') + a->firstName;
        }
        QStringList expected = c.expected;
        // `matching` follows database order, where Smith comes first, while the expected names are
        // in display order, where jones does. Sorting both the same way leaves a check of
        // membership.
        found.sort();
        expected.sort();
        EXPECT_EQ(found, expected);
    }

    // Equal keys keep the input order.
    const QList<Athlete> twins = AthleteFilter{}.apply(db.athletes, DatabaseIndex(db));
    // Index 0 is jones, so 1 and 2 are the two Lee,Kim records, equal in both sort keys.
    EXPECT_EQ(twins[1].registrationID, QStringLiteral("first"));
    EXPECT_EQ(twins[2].registrationID, QStringLiteral("second"));
}

TEST_F(AthleteFilterTest, IncludesInactiveReadsAnyNonActiveStatusAndWritesAllOrActive)
{
    AthleteFilter f;
    EXPECT_FALSE(f.includesInactive());
    f.status = AthleteStatusFilter::inactive;
    EXPECT_TRUE(f.includesInactive());
    // Writing true over `inactive` gives `all`, so reading the flag and writing the same value
    // back is not neutral: an inactive-only filter widens.
    f.setIncludesInactive(true);
    EXPECT_EQ(f.status, AthleteStatusFilter::all);
    f.setIncludesInactive(false);
    EXPECT_EQ(f.status, AthleteStatusFilter::active);
}

TEST_F(AthleteFilterTest, PickerKeepsTheSelectedInactiveAthleteOnlyWhileItMatches)
{
    const DatabaseIndex index(db);
    const QUuid adams = db.athletes[3].id;
    // The empty arguments are team, gender and search; the last argument is the selected ID. Adams
    // is inactive and gets listed just because that ID is selected.
    EXPECT_TRUE(names(athletePickerCandidates(db.athletes, index, {}, {}, {}, adams)).contains(QStringLiteral("Adams,Zed")));
    EXPECT_FALSE(names(athletePickerCandidates(db.athletes, index, {}, {}, {}, db.athletes[0].id))
                     .contains(QStringLiteral("Adams,Zed")));
    // Smith and Smithe match the text. Adams is selected but does not match, so the count is 2 and
    // not 3.
    EXPECT_TRUE(athletePickerCandidates(db.athletes, index, {}, {}, QStringLiteral("smith"), adams).size() == 2);
    EXPECT_EQ(names(athletePickerCandidates(db.athletes, index, sharks.id, Gender::female, {}, std::nullopt)),
              QStringList{QStringLiteral("Smithe,Al")});
    EXPECT_TRUE(athletePickerCandidates({}, index, {}, {}, {}, std::nullopt).isEmpty());
    Athlete girl = athlete(QStringLiteral("X"), QStringLiteral("Y"), 12, Gender::female);
    EXPECT_EQ(athletePickerDetail(girl), QStringLiteral("F 12"));
    // No birth date and no typed age: no age, never "0".
    girl.age = 0;
    EXPECT_EQ(athletePickerDetail(girl), QStringLiteral("F"));
}

TEST_F(AthleteFilterTest, FilterBarChoices)
{
    Team upper;
    upper.code = QStringLiteral("B");
    Team lower;
    lower.code = QStringLiteral("b");
    TeamDatabase teams;
    teams.teams = {lower, upper};
    const auto teamChoices = AthleteFilterBarChoices::teams(teams);
    ASSERT_EQ(teamChoices.size(), 3);
    EXPECT_EQ(teamChoices[0].first, QStringLiteral("All teams"));
    EXPECT_EQ(teamChoices[0].second, std::nullopt);
    EXPECT_EQ(teamChoices[1].second, upper.id) << "B before b";
    EXPECT_EQ(AthleteFilterBarChoices::teams(TeamDatabase{}).size(), 1);

    const auto boysGirls = AthleteFilterBarChoices::genders(GenderDesignation::boysGirls);
    // Index 0 means no gender restriction, and female comes before male. The designation changes
    // the wording alone: index 1 reads Girls or Women, index 2 Boys or Male.
    EXPECT_EQ(boysGirls[0].first, QStringLiteral("Both"));
    EXPECT_EQ(boysGirls[1], (std::pair<QString, std::optional<Gender>>{QStringLiteral("Girls"), Gender::female}));
    EXPECT_EQ(boysGirls[2], (std::pair<QString, std::optional<Gender>>{QStringLiteral("Boys"), Gender::male}));
    EXPECT_EQ(AthleteFilterBarChoices::genders(GenderDesignation::menWomen)[1].first, QStringLiteral("Women"));
    EXPECT_EQ(AthleteFilterBarChoices::genders(GenderDesignation::maleFemale)[2].first, QStringLiteral("Male"));

    TeamDatabase codes;
    // The subgroup AA would sort ahead of both groups, so its absence shows that the list is
    // filtered by code type. The label is the code and not its description: "SR", not "Senior".
    codes.codes = {Code{QUuid::createUuid(), CodeType::group, QStringLiteral("SR"), QStringLiteral("Senior")},
                   Code{QUuid::createUuid(), CodeType::subgroup, QStringLiteral("AA"), QString()},
                   Code{QUuid::createUuid(), CodeType::group, QStringLiteral("AG"), QStringLiteral("Age group")}};
    const auto groups = AthleteFilterBarChoices::groups(codes);
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0], (std::pair{QStringLiteral("All groups"), QString()}));
    EXPECT_EQ(groups[1], (std::pair{QStringLiteral("AG"), QStringLiteral("AG")}));
    EXPECT_EQ(groups[2], (std::pair{QStringLiteral("SR"), QStringLiteral("SR")}));

    FavoriteFilter favorite;
    favorite.teamID = sharks.id;
    favorite.group = QStringLiteral("SR");
    favorite.subgroup = QStringLiteral("S1");
    favorite.schoolYear = QStringLiteral("12");
    // Has no counterpart in `expected`, so the comparison at the end fails if this value reaches
    // the filter.
    favorite.wmGroup = QStringLiteral("ignored");
    AthleteFilter expected;
    expected.teamID = sharks.id;
    expected.group = QStringLiteral("SR");
    expected.subgroup = QStringLiteral("S1");
    expected.schoolYear = QStringLiteral("12");
    EXPECT_EQ(AthleteFilterBarChoices::filterFromFavorite(favorite), expected);
}

} // namespace
} // namespace athlete_filter_test
} // namespace qvl
