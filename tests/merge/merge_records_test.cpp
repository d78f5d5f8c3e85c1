/*
 * Checks the small value types and helper functions that the merges of athletes and teams are
 * built on, mostly one behaviour per test. Field names and field copying come first, then plans,
 * summaries and duplicate groups, then the helpers that fill blanks, join notes and drop repeated
 * ids. These work on values in memory, while the final test turns an athlete plan into a store
 * plan and runs it on a TeamDatabase. No state passes between the tests, so each one builds its
 * own records and ids.
 */
#include "merge/merge_records.h"
#include "store/edits/store_edits.h"

#include "merge_fixture.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

// Raw names are matched exactly: "Team" with a capital, an empty text and the near miss
// "divisionCode" give no value instead of the closest field. The front and back checks pin where
// the field lists begin and end. Titles are separate from raw names, as registrationID is shown as
// "Reg ID".
TEST(MergeFields, RawValuesAreTheCaseNamesExactly)
{
    EXPECT_EQ(enumFromRaw<AthleteMergeField>(u"team"), AthleteMergeField::team);
    EXPECT_EQ(enumFromRaw<AthleteMergeField>(u"registrationID"), AthleteMergeField::registrationID);
    EXPECT_FALSE(enumFromRaw<AthleteMergeField>(u"Team").has_value());
    EXPECT_FALSE(enumFromRaw<AthleteMergeField>(u"").has_value());
    EXPECT_EQ(enumFromRaw<TeamMergeField>(u"division"), TeamMergeField::division);
    EXPECT_FALSE(enumFromRaw<TeamMergeField>(u"divisionCode").has_value());

    EXPECT_EQ(allAthleteMergeFields().front(), AthleteMergeField::lastName);
    EXPECT_EQ(allAthleteMergeFields().back(), AthleteMergeField::group);
    EXPECT_EQ(allTeamMergeFields().back(), TeamMergeField::season);
    EXPECT_EQ(mergeFieldTitle(AthleteMergeField::registrationID), QStringLiteral("Reg ID"));
    EXPECT_EQ(mergeFieldTitle(AthleteMergeField::schoolYear), QStringLiteral("Class year"));
    EXPECT_EQ(mergeFieldTitle(TeamMergeField::contact), QStringLiteral("Phone / email"));
}

// One merge field can stand for several members. The schoolYear field carries schoolYear,
// hsGradYear and yearOfGraduation together, and group carries groupCode and subgroupCode, so a
// record can't end up with one copy's class year beside another copy's graduation year.
TEST(MergeFields, CopyingAFieldCopiesItsWholeGroupAndNothingElse)
{
    Athlete source = test::makeAthlete(QStringLiteral("Source"), QStringLiteral("Sue"));
    source.schoolYear = QStringLiteral("SR");
    // The source's years are blank while the target holds 2027, which shows that a copy overwrites
    // with blanks too and doesn't merely fill gaps.
    source.hsGradYear = 0;
    source.yearOfGraduation.reset();
    source.teamID = QUuid::createUuid();
    source.team2ID = QUuid::createUuid();
    source.groupCode = QStringLiteral("G");
    source.subgroupCode.clear();

    Athlete target = test::makeAthlete(QStringLiteral("Target"), QStringLiteral("Tia"));
    target.hsGradYear = 2027;
    target.yearOfGraduation = 2027;
    target.subgroupCode = QStringLiteral("S");
    // Taken before the first copy, so the later checks can tell members that must stay, such as
    // team2ID and the names, from those that were copied.
    const Athlete before = target;

    copyAthleteMergeField(AthleteMergeField::schoolYear, source, target);
    EXPECT_EQ(target.schoolYear, QStringLiteral("SR"));
    EXPECT_EQ(target.hsGradYear, 0);
    EXPECT_FALSE(target.yearOfGraduation.has_value());

    // The team field is the first team only.
    copyAthleteMergeField(AthleteMergeField::team, source, target);
    EXPECT_EQ(target.teamID, source.teamID);
    EXPECT_EQ(target.team2ID, before.team2ID);

    copyAthleteMergeField(AthleteMergeField::group, source, target);
    EXPECT_EQ(target.groupCode, QStringLiteral("G"));
    EXPECT_EQ(target.subgroupCode, QString());
    EXPECT_EQ(target.lastName, before.lastName);
    EXPECT_EQ(target.firstName, before.firstName);
}

// The survivor is removed wherever it stands and the rest keeps its order, repeats included: {a,
// s, b, a} with survivor s gives {a, b, a}. Code that needs each id once has to drop the repeats
// itself.
TEST(MergePlans, MergedIDsDropEverySurvivorEntryAndKeepRepeatsOfOthers)
{
    const QUuid s = QUuid::createUuid();
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    // The extra parentheses keep each expression whole, because the preprocessor would otherwise
    // split the macro's arguments at the commas inside the braces.
    EXPECT_TRUE((AthleteMergePlan{s, {s}, {}}.mergedIDs().isEmpty()));
    EXPECT_TRUE((AthleteMergePlan{s, {s, s, s}, {}}.mergedIDs().isEmpty()));
    EXPECT_EQ((AthleteMergePlan{s, {a, s, b, a}, {}}.mergedIDs()), (QList<QUuid>{a, b, a}));
    EXPECT_EQ((TeamMergePlan{s, {s, b, b}, {}}.mergedIDs()), (QList<QUuid>{b, b}));
}

// The order of athleteIDs counts: {s, a} and {a, s} name the same members but are different plans.
// The hash is compared for equal plans alone, since unequal ones may share a hash.
TEST(MergePlans, EqualityAndHashGoByEveryField)
{
    const QUuid s = QUuid::createUuid();
    const QUuid a = QUuid::createUuid();
    const AthleteMergePlan plan{s, {s, a}, {{AthleteMergeField::gender, a}}};
    AthleteMergePlan same = plan;
    EXPECT_EQ(plan, same);
    EXPECT_EQ(qHash(plan), qHash(same));
    same.choices[AthleteMergeField::gender] = s;
    EXPECT_NE(plan, same);
    same = plan;
    same.athleteIDs = {a, s};
    EXPECT_NE(plan, same);

    EXPECT_EQ((AthleteActivity{2, 3}), (AthleteActivity{2, 3}));
    EXPECT_NE((AthleteActivity{2, 3}), (AthleteActivity{3, 2}));
}

TEST(MergeSummaryCounts, AddJoinsLinesBySingularAndCountLinesSkipsNothing)
{
    MergeSummary summary;
    summary.add(QStringLiteral("swim moved"), QStringLiteral("swims moved"), 0);
    EXPECT_TRUE(summary.counts.isEmpty());
    summary.add(QStringLiteral("swim moved"), QStringLiteral("swims moved"), 1);
    summary.add(QStringLiteral("entry moved"), QStringLiteral("entries moved"), 1);
    // The singular text is the key of a line, so this joins the first line although its plural
    // differs. The plural given first is kept, and the count becomes 1 + 1 = 2.
    summary.add(QStringLiteral("swim moved"), QStringLiteral("other plural"), 1);
    ASSERT_EQ(summary.counts.size(), 2);
    EXPECT_EQ(summary.counts.at(0).plural, QStringLiteral("swims moved"));
    EXPECT_EQ(summary.countLines(), (QStringList{QStringLiteral("2 swims moved"), QStringLiteral("1 entry moved")}));

    // Lines of 0 or less are skipped; 1 is singular, more plural.
    MergeSummary lines;
    // The numbers cover each branch: 2 takes the plural, 0 and -1 give no line, and 1234 is
    // printed without a thousands separator.
    lines.counts = {{QStringLiteral("relay swim re-pointed"), QStringLiteral("relay swims re-pointed"), 2},
                    {QStringLiteral("goal added"), QStringLiteral("goals added"), 0},
                    {QStringLiteral("coach moved"), QStringLiteral("coaches moved"), -1},
                    {QStringLiteral("team code updated in records / meets"),
                     QStringLiteral("team codes updated in records / meets"), 1234}};
    EXPECT_EQ(lines.countLines(), (QStringList{QStringLiteral("2 relay swims re-pointed"),
                                               QStringLiteral("1234 team codes updated in records / meets")}));

    MergeSummary zeros;
    zeros.counts = {{QStringLiteral("a"), QStringLiteral("as"), 0}};
    EXPECT_TRUE(zeros.countLines().isEmpty());

    // addCounts joins by singular as well and leaves the title alone. The receiver's own lines
    // stay in front, so 2 + 1 entries come before the 2 swims, although the added summary lists
    // its swims first.
    MergeSummary total;
    total.title = QStringLiteral("Merge Duplicate Athletes");
    total.add(QStringLiteral("entry moved"), QStringLiteral("entries moved"), 2);
    total.addCounts(summary);
    EXPECT_EQ(total.title, QStringLiteral("Merge Duplicate Athletes"));
    EXPECT_EQ(total.countLines(), (QStringList{QStringLiteral("3 entries moved"), QStringLiteral("2 swims moved")}));
}

// The id is the member ids in upper case without braces, sorted and joined by a bar, so {b, a} and
// {a, b} give the same text. Equality is stricter and still tells the two groups apart.
TEST(DuplicateGroups, TheIdIgnoresOrderAndReasons)
{
    const QUuid a = QUuid::fromString(QStringLiteral("{0f000000-0000-0000-0000-000000000000}"));
    const QUuid b = QUuid::fromString(QStringLiteral("{a0000000-0000-0000-0000-00000000000b}"));
    const DuplicateAthleteGroup one{{b, a}, {QStringLiteral("Same Reg ID")}};
    const DuplicateAthleteGroup two{{a, b}, {}};
    EXPECT_EQ(one.id(), two.id());
    EXPECT_EQ(one.id(), QStringLiteral("0F000000-0000-0000-0000-000000000000|A0000000-0000-0000-0000-00000000000B"));
    EXPECT_NE(one, two);
}

struct Holder {
    QString text;
    std::optional<QString> maybe;
};

TEST(FillBlanks, OnlyBlankTargetsTakeNonBlankSourcesAsTheyStand)
{
    struct Case {
        QString target;
        QString source;
        QString expected;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("  "), QString()},                    // a blank source fills nothing
        {QStringLiteral(" x "), QStringLiteral("y"), QStringLiteral(" x ")}, // not blank: stays
        {QStringLiteral("\n"), QStringLiteral(" y "), QStringLiteral(" y ")}, // a line break is blank; untrimmed copy
        {QStringLiteral("\u00A0\u2028"), QStringLiteral("z"), QStringLiteral("z")},
    };
    // The target's text is the trace label, which tells the cases apart when one fails. The last
    // case shows that a no-break space and a line separator count as blank.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        Holder target{c.target, std::nullopt};
        const Holder source{c.source, std::nullopt};
        fillBlankStrings(target, source, {&Holder::text});
        EXPECT_EQ(target.text, c.expected);
    }

    // One target goes through all the steps, so their order matters. It stays without a value
    // after a missing and a blank source, then a tab counts as blank and gives way to " k ", and
    // "other" comes too late to replace that.
    Holder target{QString(), std::nullopt};
    fillBlankOptionalString(target, Holder{QString(), std::nullopt}, &Holder::maybe);
    EXPECT_FALSE(target.maybe.has_value());
    fillBlankOptionalString(target, Holder{QString(), QStringLiteral(" ")}, &Holder::maybe);
    EXPECT_FALSE(target.maybe.has_value());
    target.maybe = QStringLiteral("\t");
    fillBlankOptionalString(target, Holder{QString(), QStringLiteral(" k ")}, &Holder::maybe);
    EXPECT_EQ(target.maybe, QStringLiteral(" k "));
    fillBlankOptionalString(target, Holder{QString(), QStringLiteral("other")}, &Holder::maybe);
    EXPECT_EQ(target.maybe, QStringLiteral(" k "));
}

// The second text equals the first once its outer spaces and line breaks are trimmed, so it is
// dropped, while the upper-case copy stays as a line of its own. With nothing but blanks the
// result is an empty text with no stray line breaks.
TEST(FillBlanks, NotesAreTrimmedJoinedOnceEachAndCaseCounts)
{
    const QString t = QStringLiteral("Prefers lane 4");
    EXPECT_EQ(mergedNotes({t, QStringLiteral(" \n") + t + QStringLiteral("\n "), QString(), t.toUpper()}),
              t + QStringLiteral("\n") + t.toUpper());
    EXPECT_EQ(mergedNotes({}), QString());
    EXPECT_EQ(mergedNotes({QStringLiteral(" "), QStringLiteral("\n\t")}), QString());
    // Inner spacing counts as a different text.
    EXPECT_EQ(mergedNotes({QStringLiteral("a  b"), QStringLiteral("a b")}), QStringLiteral("a  b\na b"));
}

// The order of first appearance is kept, {a, b, a, c, b} giving {a, b, c}, and the result has the
// container type of the input, for QList and std::vector alike.
TEST(FillBlanks, UniquedIDsKeepsFirstOccurrences)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const QUuid c = QUuid::createUuid();
    EXPECT_EQ(uniquedIDs(QList<QUuid>{a, b, a, c, b}), (QList<QUuid>{a, b, c}));
    EXPECT_EQ(uniquedIDs(std::vector<QUuid>{c, c}), (std::vector<QUuid>{c}));
}

// The store plan holds the clock it was given, so apply needs just the database. makeAthlete
// stamps 2024, so finding mergeNow on the one athlete left proves that the merge stamped it.
TEST(MergePlans, TheStorePlanCarriesTheMembersAndRunsTheMerge)
{
    TeamDatabase db;
    Athlete kept = test::makeAthlete(QStringLiteral("Lee"), QStringLiteral("Sam"));
    Athlete other = test::makeAthlete(QStringLiteral("Lee"), QStringLiteral("Samantha"));
    db.athletes = {kept, other};
    const AthleteMergePlan plan{kept.id, {kept.id, other.id}, {}};
    const StoreMergePlan storePlan = plan.storePlan(test::fixedClock());
    EXPECT_EQ(storePlan.survivorID, kept.id);
    EXPECT_EQ(storePlan.memberIDs, plan.athleteIDs);
    EXPECT_EQ(storePlan.duplicates(), plan.mergedIDs());
    const MergeSummary summary = storePlan.apply(db);
    EXPECT_EQ(summary.title, QStringLiteral("Merge Athletes"));
    ASSERT_EQ(db.athletes.size(), 1);
    EXPECT_EQ(db.athletes.first().lastUpdated, test::mergeNow());
}

} // namespace
} // namespace qvl
