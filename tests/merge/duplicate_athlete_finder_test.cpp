/*
 * Checks how likely duplicates are recognised, from single keys up to whole groups. The first
 * tests cover the folded name key, the registration key and the comparison of first names; the
 * next covers the reason given for a pair of athletes. The fixture tests then fill a database and
 * check how pairs are joined into groups, ordered and limited to a team. Pair checks run in both
 * directions, because the outcome must not depend on which athlete comes first.
 */
#include "merge/duplicate_athlete_finder.h"

#include "merge_fixture.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::localMoment;

Athlete person(const QString& last, const QString& first, Gender gender = Gender::female,
               std::optional<QDateTime> birth = std::nullopt, const QString& reg = QString())
{
    Athlete a = test::makeAthlete(last, first, gender);
    a.birthDate = birth;
    a.registrationID = reg;
    return a;
}

// The key keeps letters only, in lower case and without accents, so an accented letter gives the
// same key whether it is stored as one code point or as a letter plus a combining mark. Suffixes
// are dropped next to a real name, but III alone stays as iii, while a name of nothing but two
// suffixes gives an empty key.
TEST(FoldedNameKey, FoldsAccentsCaseAndPunctuationAndDropsSuffixes)
{
    const std::pair<const char*, const char*> cases[] = {
        {"O'Brien", "obrien"},     {"Jos\u00e9", "jose"},   {"Jose\u0301", "jose"},   {"Smith Jr.", "smith"},
        {"Mary-Kate", "marykate"}, {"III", "iii"},          {"Jr. Sr.", ""},          {"Garc\u00eda", "garcia"},
        {"M\u00fcller", "muller"}, {"van der Berg II", "vanderberg"}, {"  ", ""},     {"R2D2", "rd"},
        {"\u00c5NGSTR\u00d6M", "angstrom"},
    };
    for (const auto& [name, key] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(foldedNameKey(QString::fromUtf8(name)), QString::fromUtf8(key));
    }
    // An umlaut folds to its base letter and is not spelled out, so these two spellings stay
    // different names.
    EXPECT_NE(foldedNameKey(QStringLiteral("M\u00fcller")), foldedNameKey(QStringLiteral("Mueller")));
}

TEST(RegistrationKey, KeepsUpperCasedLettersAndDigits)
{
    EXPECT_EQ(normalizedRegistrationID(QStringLiteral("ab-12 3")), QStringLiteral("AB123"));
    EXPECT_EQ(normalizedRegistrationID(QStringLiteral("ab-123")), normalizedRegistrationID(QStringLiteral("AB 123")));
    // An ID made only of separators leaves an empty key, the same as having no ID.
    EXPECT_EQ(normalizedRegistrationID(QStringLiteral(" -/. ")), QString());
}

// The kinds are not transitive: Chris matches both Christopher and Christina, yet those two do not
// match each other. A single letter counts as an initial, so J matches John, but Jo does not match
// John as either an initial or a nickname. An empty first name matches nothing.
TEST(FirstNameMatch, KindsFromTheTablePrefixesAndInitials)
{
    struct Case {
        const char* a;
        const char* aPreferred;
        const char* b;
        std::optional<QString> kind;
    };
    const std::optional<QString> none;
    const QString same = QStringLiteral("same name"), nick = QStringLiteral("nickname"),
                  initial = QStringLiteral("initial");
    const Case cases[] = {
        {"Bob", "", "Robert", nick},
        {"Chris", "", "Christopher", nick},
        {"Chris", "", "Christina", nick},
        {"Christopher", "", "Christina", none},
        {"J", "", "John", initial},
        {"Jo", "", "John", none},
        {"William", "Liam", "Liam", same},
        {"Sam", "", "Samuel", nick},
        {"Alex", "", "Alexis", nick},
        {"Max", "", "Maxime", nick},
        {"Jos\u00e9", "", "JOSE", same},
        {"", "", "Ann", none},
        {"Jon", "", "Jonathan", nick},
        {"Jack", "", "Jonathan", none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        Athlete a = person(QStringLiteral("Lee"), QString::fromUtf8(c.a));
        a.preferredName = QString::fromUtf8(c.aPreferred);
        const Athlete b = person(QStringLiteral("Lee"), QString::fromUtf8(c.b));
        EXPECT_EQ(firstNameMatchKind(a, b), c.kind);
        EXPECT_EQ(firstNameMatchKind(b, a), c.kind);
    }
}

// The table goes from the strongest evidence to none. Equal registration IDs decide alone, and two
// different ones rule a pair out. After that the last names must agree, and the first name sets
// the wording. Two birth dates must fall on the same day; if one is missing, the genders have to
// agree instead.
TEST(DuplicateReason, AllSevenTextsAndTheRulesThatForbidAPair)
{
    const QDateTime day = localMoment(2012, 4, 7, 9);
    // Twelve hours later on the same calendar day, to show that the time of day in a birth date is
    // ignored.
    const QDateTime sameDayLater = localMoment(2012, 4, 7, 21);
    const QDateTime otherDay = localMoment(2012, 4, 8, 9);
    struct Case {
        Athlete a;
        Athlete b;
        std::optional<QString> reason;
    };
    const std::optional<QString> none;
    const Case cases[] = {
        {person("Lee", "Sam", Gender::female, day, "ab-123"), person("Park", "Ada", Gender::male, otherDay, "AB 123"),
         QStringLiteral("Same Reg ID")},
        {person("Lee", "Sam", Gender::female, day, "A1"), person("Lee", "Sam", Gender::female, day, "A2"), none},
        {person("Lee", "Sam", Gender::female, day), person("LEE", "sam", Gender::male, sameDayLater),
         QStringLiteral("Same name and birth date")},
        {person("Lee", "Sam", Gender::female, day), person("Lee", "Sam", Gender::female, otherDay), none},
        {person("Lee", "Sam", Gender::female, day), person("Lee", "Sam", Gender::female, std::nullopt, "R9"),
         QStringLiteral("Same name and gender (no birth date on one)")},
        {person("Lee", "Sam", Gender::female, day), person("Lee", "Sam", Gender::male), none},
        {person("Lee", "Bob", Gender::male, day), person("Lee", "Robert", Gender::male, day),
         QStringLiteral("Same last name, nickname and birth date")},
        {person("Lee", "Bob", Gender::male), person("Lee", "Robert", Gender::male),
         QStringLiteral("Same last name, nickname and gender (no birth date on one)")},
        {person("Lee", "J", Gender::male, day), person("Lee", "John", Gender::male, day),
         QStringLiteral("Same last name, matching initial and birth date")},
        {person("Lee", "J", Gender::male), person("Lee", "John", Gender::male, day),
         QStringLiteral("Same last name, matching initial and gender (no birth date on one)")},
        {person("Lee", "Sam"), person("Leigh", "Sam"), none},
        {person("", "Sam"), person("", "Sam"), none},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(duplicateReason(cases[i].a, cases[i].b), cases[i].reason);
        EXPECT_EQ(duplicateReason(cases[i].b, cases[i].a), cases[i].reason);
    }
}

class FinderTest : public ::testing::Test {
protected:
    // The returned reference points into the list and may become invalid at the next append, so
    // callers copy the ID from it at once.
    const Athlete& add(Athlete a)
    {
        db.athletes.append(std::move(a));
        return db.athletes.last();
    }
    TeamDatabase db;
};

TEST_F(FinderTest, GroupsAreTransitiveWithTheUnionOfReasonsMembersAndGroupsInRosterOrder)
{
    const QDateTime day = localMoment(2012, 4, 7);
    // Added before the others of its group, with a suffix and the full first name. It matches both
    // Bobs by nickname, while the Bobs match each other by full name, so the group has two
    // reasons. The nickname reason holds for two pairs but is listed once.
    const QUuid c = add(person("Smith Jr.", "Robert", Gender::male, day)).id;
    const QUuid lone = add(person("Adams", "Zoe")).id;
    const QUuid a = add(person("Smith", "Bob", Gender::male)).id;
    const QUuid b = add(person("Smith", "Bob", Gender::male, std::nullopt, "X-1")).id;
    const QUuid d = add(person("Garc\u00eda", "Ana")).id;
    const QUuid e = add(person("Garcia", "Ana")).id;
    // These two fold to different keys, so they form no group; the lone Adams does not appear in
    // the result either.
    add(person("Mueller", "Kai"));
    add(person("M\u00fcller", "Kai"));
    Q_UNUSED(lone);

    const QList<DuplicateAthleteGroup> groups = findDuplicateAthletes(db);
    ASSERT_EQ(groups.size(), 2);
    // "garc\u00eda|ana" sorts after "garcia|ana": code point order.
    EXPECT_EQ(groups[0].athleteIDs, (QList<QUuid>{e, d}));
    EXPECT_EQ(groups[0].reasons, QStringList{QStringLiteral("Same name and gender (no birth date on one)")});
    // "Smith" sorts before "Smith Jr.": a last name that begins a longer one
    // comes first.
    EXPECT_EQ(groups[1].athleteIDs, (QList<QUuid>{a, b, c}));
    EXPECT_EQ(groups[1].reasons,
              (QStringList{QStringLiteral("Same last name, nickname and gender (no birth date on one)"),
                           QStringLiteral("Same name and gender (no birth date on one)")}));
}

TEST_F(FinderTest, SharedRegIDsGroupAcrossLastNamesButNotWhenBothLastNamesAreEmpty)
{
    const QUuid a = add(person("Lee", "Sam", Gender::female, std::nullopt, "ab-123")).id;
    const QUuid b = add(person("Park", "Ada", Gender::male, std::nullopt, "AB 123")).id;
    // This athlete and the next have the same registration key, Q7, but their last names both fold
    // to nothing, the dash included. Such a pair is not grouped even though the IDs agree.
    add(person("", "Kim", Gender::female, std::nullopt, "Q7"));
    add(person("-", "Jo", Gender::male, std::nullopt, "q-7"));
    // Same name and gender as the first athlete, but a different registration ID, which keeps this
    // one out of the group.
    add(person("Lee", "Sam", Gender::female, std::nullopt, "Z9"));

    const QList<DuplicateAthleteGroup> groups = findDuplicateAthletes(db);
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].athleteIDs, (QList<QUuid>{a, b}));
    EXPECT_EQ(groups[0].reasons, QStringList{QStringLiteral("Same Reg ID")});
}

// Both pairs are found without a scope. With one, a second or third team does not count, so the
// Lee pair drops out. One member whose first team matches is enough: the Ray pair stays whole
// although only the fourth athlete is on that team. A team nobody has gives no groups.
TEST_F(FinderTest, TheScopeLooksAtFirstTeamsOnly)
{
    const QUuid team = QUuid::createUuid();
    Athlete first = person("Lee", "Sam");
    first.team2ID = team;
    Athlete second = person("Lee", "Sam");
    second.team3ID = team;
    add(first);
    add(second);
    Athlete third = person("Ray", "Ann");
    Athlete fourth = person("Ray", "Ann");
    fourth.teamID = team;
    add(third);
    add(fourth);

    EXPECT_EQ(findDuplicateAthletes(db).size(), 2);
    const QList<DuplicateAthleteGroup> scoped = findDuplicateAthletes(db, team);
    ASSERT_EQ(scoped.size(), 1);
    EXPECT_EQ(scoped[0].athleteIDs, (QList<QUuid>{third.id, fourth.id}));
    EXPECT_TRUE(findDuplicateAthletes(db, QUuid::createUuid()).isEmpty());
}

TEST_F(FinderTest, NoAthletesOrNoLikelyDuplicatesGiveNothing)
{
    EXPECT_TRUE(findDuplicateAthletes(db).isEmpty());
    add(person("Lee", "Sam", Gender::female, localMoment(2012, 1, 1)));
    add(person("Lee", "Sam", Gender::female, localMoment(2013, 1, 1)));
    // Without a birth date there is nothing to contradict either of the other two, and its
    // registration ID is no obstacle because neither of them has one.
    add(person("Lee", "Samantha", Gender::female, std::nullopt, "A"));
    // The third and the first pair; so do the third and the second: one group
    // of three although the first two do not pair.
    const QList<DuplicateAthleteGroup> groups = findDuplicateAthletes(db);
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].athleteIDs.size(), 3);
}

} // namespace
} // namespace qvl
