/*
 * Checks how Team and Coach records are read from JSON, written back and filled with defaults, and
 * also how a coach's name is joined and teams are sorted by code. The strictness tests take the
 * first team or coach of a shared fixture as a valid record, alter it and expect the read to
 * succeed or fail. The round-trip tests go through the fixture's whole lists, and the default
 * tests compare a new record with literal JSON. Constant key lists say what a record must hold, so
 * they change together with the record and that literal JSON.
 */
#include "model/coach.h"
#include "model/team.h"

#include "model/record_checks.h"

namespace qvl {
namespace {

using namespace qvl::test;

// A new team writes exactly these twenty keys, so the literal JSON in the defaults test has to
// name the same ones.
const QStringList kTeamRequired = {
    "id", "code", "name", "shortName", "lsc", "teamType", "registration", "divisionCode", "mailTo", "address",
    "city", "state", "zip", "country", "dayPhone", "evePhone", "fax", "email", "minAge", "notes",
};
// Optional covers absence only. A value that is present must still be of its kind, as the value
// cases show for seasonStart and facilityID.
const QStringList kTeamOptional = {
    "seasonStart", "seasonEnd", "facilityID", "practiceNotes", "defaultScoringFormat", "defaultLaneConfig",
};

QJsonObject fullTeam()
{
    // Qt returns an empty object here if the list is missing or has no elements, so a damaged
    // fixture does not crash in this line.
    return fixtureObject(QStringLiteral("model/teams_and_coaches.json")).value(QStringLiteral("teams")).toArray().at(0).toObject();
}

QJsonObject fullCoach()
{
    return fixtureObject(QStringLiteral("model/teams_and_coaches.json")).value(QStringLiteral("coaches")).toArray().at(0).toObject();
}

TEST(Team, KeysAreStrictExceptTheSixOptionalOnes)
{
    expectRecordContract<Team>(fullTeam(), kTeamRequired, kTeamOptional);
}

TEST(Team, StoredValuesMustBeOfTheirKind)
{
    // Each case gives a key, a JSON value for it and whether a team with that value can be read.
    // Enum texts match exactly, including case: "AGE" reads but "age" does not. Whole numbers may
    // be negative, so -2 passes and 1.5 fails. A season start needs a full time stamp, not just a
    // day. A lane configuration fails as a whole when one of its parts is missing, null or an
    // unknown mode.
    expectValueCases<Team>(fullTeam(), {
        {"teamType", R"("AGE")", true},
        {"teamType", R"("COL")", true},
        {"teamType", R"("age")", false},
        {"teamType", R"("AG")", false},
        {"registration", R"("AUST")", true},
        {"registration", R"("aust")", false},
        {"id", R"("not-a-uuid")", false},
        {"facilityID", R"("6F1C2B8E0F414C3A9E550D3B7A1E2C01")", false},
        {"minAge", "-2", true},
        {"minAge", "1.5", false},
        {"seasonStart", R"("2024-09-01")", false},
        {"seasonStart", "20240901", false},
        {"defaultScoringFormat", R"("Custom")", true},
        {"defaultScoringFormat", R"("custom")", false},
        {"defaultScoringFormat", R"("NCAA Championship - 16 Place")", false},
        {"defaultLaneConfig", R"({"mode":"evens","laneCount":6,"entriesPerEvent":3})", true},
        {"defaultLaneConfig", R"({"mode":"meetSeeded","laneCount":8})", false},
        {"defaultLaneConfig", R"({"mode":"meetSeed","laneCount":8,"entriesPerEvent":2})", false},
        {"defaultLaneConfig", R"({"mode":"odds","laneCount":null,"entriesPerEvent":2})", false},
    });
}

TEST(Team, FixtureReadsWritesAndReadsAgain)
{
    const auto teams = expectFixtureRoundTrip<Team>(fixtureObject(QStringLiteral("model/teams_and_coaches.json")), "teams");
    // Stops the test here on a wrong count, because the lines below index both teams.
    ASSERT_EQ(teams.size(), 2u);
    const Team& t = teams[0];
    EXPECT_EQ(t.teamType, TeamType::ageGroup);
    EXPECT_EQ(t.registration, RegistrationType::australia);
    EXPECT_EQ(t.notes, QStringLiteral("First line\nsecond line"));
    EXPECT_EQ(t.seasonStart, QDateTime(QDate(2024, 9, 1), QTime(16, 0), Qt::UTC));
    EXPECT_EQ(t.defaultScoringFormat, ScoringFormat::ncaaChampionship16);
    // The outer parentheses are needed: without them the preprocessor would split the braced value
    // at its commas into extra macro arguments.
    EXPECT_EQ(t.defaultLaneConfig, (LaneConfig{LaneAssignmentMode::meetSeeded, 8, 2}));
    // The field is an optional, so this passes only when it holds an empty text. An absent value
    // would compare unequal.
    EXPECT_EQ(t.practiceNotes, QString());
    // Negative ages are kept as read, not clamped to zero.
    EXPECT_EQ(teams[1].minAge, -3);
    EXPECT_FALSE(teams[1].seasonStart.has_value());
    EXPECT_FALSE(teams[1].defaultLaneConfig.has_value());
}

TEST(Team, NewTeamWritesItsTwentyRequiredKeysWithDefaults)
{
    // Read before the team is made, so that this moment and the one passed below enclose its
    // creation.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const Team team;
    const QJsonObject shape = newRecordShape(team.toJson(), before, QDateTime::currentDateTimeUtc());
    // Objects are equal only with the same keys, so this also proves that a new team leaves out
    // the six optional ones instead of writing null. The id differs on every run, which is why the
    // expected text has a placeholder.
    EXPECT_EQ(shape, parseJson(R"({"id":"<id>","code":"","name":"","shortName":"","lsc":"","teamType":"HS",
        "registration":"OTH","divisionCode":"","mailTo":"","address":"","city":"","state":"","zip":"",
        "country":"USA","dayPhone":"","evePhone":"","fax":"","email":"","minAge":0,"notes":""})").toObject());
    EXPECT_NE(Team{}.id, Team{}.id);
    EXPECT_TRUE(Team::fromJson(team.toJson()) == team);
}

TEST(Team, AbsentOptionalTextDiffersFromEmptyText)
{
    Team a;
    // Copying keeps the id equal. Two separately made teams would differ by id and hide what this
    // test is about.
    Team b = a;
    b.practiceNotes = QString();
    EXPECT_FALSE(a == b);
    b.practiceNotes.reset();
    EXPECT_TRUE(a == b);
}

const QStringList kCoachRequired = {
    "id", "teamID", "firstName", "lastName", "title", "phone", "cell", "email", "isHead", "exportWithEntries",
    "certifications",
};

TEST(Coach, EveryKeyIsRequired)
{
    expectRecordContract<Coach>(fullCoach(), kCoachRequired, {});
}

TEST(Coach, CertificationKeysAndItsFailureFailsTheCoach)
{
    const QJsonArray certifications = fullCoach().value(QStringLiteral("certifications")).toArray();
    // The certification is checked by itself first, so a later failure of the coach can be put
    // down to nesting.
    expectRecordContract<Certification>(certifications.at(0).toObject(), {"id", "name"}, {"expires"});

    // One bad certification takes the whole coach with it.
    QJsonArray onlyBad{without(certifications.at(0).toObject(), QStringLiteral("name"))};
    // The reported place names the nested record and its key, not the coach's certifications key.
    EXPECT_EQ(failureWhere<Coach>(with(fullCoach(), "certifications", onlyBad)), QStringLiteral("Certification.name"));
    // A readable first element does not save the list. Here expires is a number, which fails
    // although the key may be absent.
    QJsonArray goodThenBad{certifications.at(0), with(certifications.at(1).toObject(), "expires", QJsonValue(1))};
    EXPECT_FALSE(reads<Coach>(with(fullCoach(), "certifications", goodThenBad)));
    // An element that is not an object at all fails the coach too.
    EXPECT_FALSE(reads<Coach>(with(fullCoach(), "certifications", QJsonArray{QJsonValue(QStringLiteral("CPR"))})));
}

TEST(Coach, FixtureReadsWritesAndReadsAgain)
{
    const auto coaches = expectFixtureRoundTrip<Coach>(fixtureObject(QStringLiteral("model/teams_and_coaches.json")), "coaches");
    ASSERT_EQ(coaches.size(), 2u);
    ASSERT_EQ(coaches[0].certifications.size(), 2u);
    EXPECT_EQ(coaches[0].certifications[0].name, QStringLiteral("Safety Training"));
    EXPECT_TRUE(coaches[0].certifications[0].expires.has_value());
    EXPECT_FALSE(coaches[0].certifications[1].expires.has_value());
    EXPECT_TRUE(coaches[0].isHead);
    EXPECT_TRUE(coaches[1].certifications.empty());
}

TEST(Coach, NewCoachAndCertificationHoldOnlyTheirIdsAsValues)
{
    const QDateTime before = QDateTime::currentDateTimeUtc();
    Coach coach;
    coach.certifications.push_back(Certification{});
    QJsonObject shape = newRecordShape(coach.toJson(), before, QDateTime::currentDateTimeUtc());
    // toArray returns a separate value, so the changed array has to be inserted back into the
    // shape below.
    QJsonArray certs = shape.value(QStringLiteral("certifications")).toArray();
    ASSERT_EQ(certs.size(), 1);
    // The nested certification has a random id of its own and needs the same replacement as the
    // coach's before it can be compared.
    certs[0] = newRecordShape(certs[0], before, QDateTime::currentDateTimeUtc());
    shape.insert(QStringLiteral("certifications"), certs);
    // An unset teamID is written as the null UUID, not left out, while an unset expires is left
    // out.
    EXPECT_EQ(shape, parseJson(R"({"id":"<id>","teamID":"00000000-0000-0000-0000-000000000000","firstName":"",
        "lastName":"","title":"","phone":"","cell":"","email":"","isHead":false,"exportWithEntries":false,
        "certifications":[{"id":"<id>","name":""}]})").toObject());
    EXPECT_TRUE(Coach::fromJson(coach.toJson()) == coach);

    // Made with all three values at once, as an import makes it.
    const QDateTime expiry(QDate(2026, 6, 30), QTime(16, 0), Qt::UTC);
    const QUuid id = QUuid::createUuid();
    // Aggregate initialization goes by position, so reordering the fields of Certification breaks
    // this line and code like it.
    const Certification made{id, QStringLiteral("CPR"), expiry};
    EXPECT_EQ(made.id, id);
    EXPECT_EQ(made.expires, expiry);
}

TEST(Coach, FullNameJoinsWithOneSpaceAndTrimsOnlySpacesAndTabsAtTheEnds)
{
    struct Case {
        const char* first;
        const char* last;
        const char* expected;
    };
    // The parts are joined first and only the result is trimmed. "Ann" with an empty last name
    // becomes "Ann " and then "Ann", while "Ann " and "Lee" keep both inner spaces. A line break
    // at the end stays, but a no-break space counts as a space and goes.
    const Case cases[] = {
        {"Ann", "Lee", "Ann Lee"},
        {"Ann", "", "Ann"},
        {"", "Lee", "Lee"},
        {"", "", ""},
        {"Ann ", "Lee", "Ann  Lee"},
        {"\tAnn", "Lee \t", "Ann Lee"},
        {"ann", "mc  lee", "ann mc  lee"},
        {"Ann\n", "", "Ann\n"},
        {"\u00A0Ann", "Lee", "Ann Lee"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + "|" + c.last);
        Coach coach;
        coach.firstName = QString::fromUtf8(c.first);
        coach.lastName = QString::fromUtf8(c.last);
        EXPECT_EQ(coach.fullName(), QString::fromUtf8(c.expected));
    }
}

TEST(SortTeamsByCode, PlainTextOrderKeepsEqualCodesInPlace)
{
    // The name serves as a tag that tells teams with equal codes apart after sorting.
    const auto team = [](const char* code, const char* name) {
        Team t;
        t.code = QString::fromLatin1(code);
        t.name = QString::fromLatin1(name);
        return t;
    };
    // The result has "AB" before "ABC" because a prefix sorts first, and "abc" last. An unstable
    // sort could swap the teams tagged 3 and 4.
    std::vector<Team> teams{team("abc", "1"), team("ABD", "2"), team("ABC", "3"), team("ABC", "4"), team("AB", "5")};
    sortTeamsByCode(teams);
    QStringList names;
    for (const Team& t : teams)
        names << t.name;
    // Upper case sorts before lower case; the two ABC teams keep their order.
    EXPECT_EQ(names, QStringList({"5", "3", "4", "2", "1"}));
}

TEST(SortTeamsByCode, TeamWithoutCodeComesFirst)
{
    std::vector<Team> teams(4);
    // Must have as many entries as the vector above, since the loop indexes it by the vector's
    // size.
    const char* codes[] = {"B", "A", "a", ""};
    for (size_t i = 0; i < teams.size(); ++i)
        teams[i].code = QString::fromLatin1(codes[i]);
    sortTeamsByCode(teams);
    QStringList order;
    for (const Team& t : teams)
        order << t.code;
    EXPECT_EQ(order, QStringList({"", "A", "B", "a"}));
}

} // namespace
} // namespace qvl
