/*
 * Checks the athlete record and its nested blocks: which JSON keys and values they accept, what a
 * new record holds, and how names, ages and addresses are worked out. Most JSON tests start from
 * the first athlete of one fixture, change a single key and hand the result to shared helpers that
 * read it. The two key lists near the top serve both the strictness test and the check of a new
 * athlete's output, so a change of fields touches several tests at once. Later tests cover
 * copy-on-write sharing of the rarely filled blocks, and the order in which an age is chosen.
 */
#include "model/athlete.h"
#include "model/dates.h"

#include "model/record_checks.h"

#include <cstdlib>
#include <ctime>

namespace qvl {
namespace {

using namespace qvl::test;

// Takes the object from the fixture anew on each call, so a test can change its copy without
// touching another's. Qt's JSON getters turn a missing key or wrong type into an empty value, so a
// renamed fixture key shows up as failing expectations later on, not as an error here.
QJsonObject fullAthlete()
{
    return fixtureObject(QStringLiteral("model/athletes.json")).value(QStringLiteral("athletes")).toArray().at(0).toObject();
}

// A key that is missing or does not hold an object gives an empty object, not a failure.
QJsonObject block(const char* key)
{
    return fullAthlete().value(QLatin1String(key)).toObject();
}

// A new athlete must write exactly these keys, so a new required field needs an entry here as well
// as a default in the expected JSON further down.
const QStringList kAthleteRequired = {
    "id", "lastName", "firstName", "middleName", "preferredName", "gender", "age", "registrationID", "groupCode",
    "subgroupCode", "wmGroupCode", "wmSubgroupCode", "schoolYear", "hsGradYear", "isInactive", "isForeign",
    "isDiveCertified", "isHidden", "athleteCell", "athleteEmail", "includeAthleteEmail", "primary", "secondary",
    "medical", "registration", "recruiting", "customValues", "goals", "notes", "lastUpdated", "disabilityCode",
    "paraClasses",
};
// These may be absent when read, and a new athlete leaves them out of its JSON altogether.
const QStringList kAthleteOptional = {
    "teamID", "team2ID", "team3ID", "birthDate", "joinedDate", "federationID", "nameKana", "manualAge",
    "yearOfGraduation", "trainingGroup", "dsvGenderD",
};

TEST(Athlete, KeysAreStrictExceptTheElevenOptionalOnes)
{
    expectRecordContract<Athlete>(fullAthlete(), kAthleteRequired, kAthleteOptional);
}

TEST(Athlete, StoredValuesMustBeOfTheirKind)
{
    // The stored goal serves as a valid base, so that the one replaced key is the only reason a
    // variant can be refused.
    const QJsonObject goal = fullAthlete().value(QStringLiteral("goals")).toArray().at(0).toObject();
    // Wrapped in an array, which is the goals list wanted here.
    const auto goalsWith = [&](const char* key, const char* value) {
        return QByteArray::fromStdString(jsonText(QJsonArray{with(goal, key, parseJson(value))}));
    };
    // These arrays own the text that constData() points into below, so they have to stay alive
    // until the cases have run.
    const QByteArray badStrokeGoals = goalsWith("stroke", R"("G")");
    const QByteArray goodStrokeGoals = goalsWith("stroke", R"("F")");
    const QByteArray noFax = QByteArray::fromStdString(jsonText(without(block("primary"), QStringLiteral("fax"))));
    const QByteArray nullExport = QByteArray::fromStdString(jsonText(with(block("secondary"), "includeEmailInExport", QJsonValue::Null)));

    // Each row replaces one key with the given JSON; the flag tells whether the athlete must still
    // read. Codes are case-sensitive, so "M" passes and "m" does not. Dates without a time are
    // refused, and so are fractional ages. The customValues list may have any of the lengths
    // tried, 0 or 9 entries included, though a new athlete has 8; its entries must be strings.
    expectValueCases<Athlete>(fullAthlete(), {
        {"gender", R"("M")", true},
        {"gender", R"("X")", true},
        {"gender", R"("m")", false},
        {"gender", R"("Male")", false},
        {"gender", R"("")", false},
        {"teamID", "5", false},
        {"teamID", R"("team one")", false},
        {"team3ID", R"("6f1c2b8e-0f41-4c3a-9e55-0d3b7a1e2c03")", true},
        {"birthDate", R"("2010-03-10")", false},
        {"birthDate", R"("03/10/2010")", false},
        {"lastUpdated", R"("yesterday")", false},
        {"age", "12.5", false},
        {"manualAge", "12.5", false},
        {"hsGradYear", R"("2028")", false},
        {"customValues", "[]", true},
        {"customValues", R"(["a","b","c","d","e","f","g","h","i"])", true},
        {"customValues", R"(["a",1])", false},
        {"customValues", R"(["a",null])", false},
        {"goals", "[]", true},
        {"goals", goodStrokeGoals.constData(), true},
        {"goals", badStrokeGoals.constData(), false},
        {"goals", "[{}]", false},
        {"primary", noFax.constData(), false},
        {"secondary", nullExport.constData(), false},
        {"dsvGenderD", "1", false},
    });
}

TEST(Athlete, ReadsGendersAndTheFirstFailingKeyIsNamed)
{
    struct Case {
        const char* raw;
        Gender gender;
    };
    for (const Case& c : {Case{"M", Gender::male}, Case{"F", Gender::female}, Case{"X", Gender::mixed}})
        EXPECT_EQ(Athlete::fromJson(with(fullAthlete(), "gender", QJsonValue(QLatin1String(c.raw)))).gender, c.gender);

    // The failure carries the name of the innermost block, so a missing fax is reported under
    // ContactInfo and not as Athlete.primary.
    EXPECT_EQ(failureWhere<Athlete>(with(fullAthlete(), "primary", without(block("primary"), QStringLiteral("fax")))),
              QStringLiteral("ContactInfo.fax"));
    // Both gender and paraClasses are faulty here. Only gender may be named, which fixes the order
    // in which the two are checked.
    QJsonObject twoFaults = with(fullAthlete(), "gender", parseJson(R"("m")"));
    twoFaults.remove(QStringLiteral("paraClasses"));
    EXPECT_EQ(failureWhere<Athlete>(twoFaults), QStringLiteral("Athlete.gender"));
}

TEST(Athlete, FixtureReadsWritesAndReadsAgain)
{
    const auto athletes = expectFixtureRoundTrip<Athlete>(fixtureObject(QStringLiteral("model/athletes.json")), "athletes");
    // Stops the test if the count is off, since both entries are indexed below.
    ASSERT_EQ(athletes.size(), 2u);
    const Athlete& a = athletes[0];
    EXPECT_EQ(a.gender, Gender::female);
    EXPECT_EQ(a.displayName(), QStringLiteral("Smith, Jo M"));
    EXPECT_EQ(a.nameKana, QStringLiteral("スミス ジョアンナ"));
    // An optional age: an empty one would not equal 13, so this also proves the key was read.
    EXPECT_EQ(a.manualAge, 13);
    EXPECT_EQ(a.dsvGenderD, false);
    EXPECT_EQ(a.customValues.size(), 8);
    EXPECT_EQ(a.customValues.at(7), QStringLiteral("L"));
    ASSERT_EQ(a.goals.size(), 2u);
    EXPECT_EQ(a.goals[0].stroke, Stroke::fly);
    EXPECT_EQ(a.goals[0].course, Course::lcm);
    EXPECT_EQ(a.goals[0].splits, (std::vector<double>{31.5, 65.07, 100.0, 135.25}));
    EXPECT_EQ(a.registration.status, RegistrationStatus::renewal);
    EXPECT_EQ(a.registration.flags, (std::map<QString, bool>{{QStringLiteral("paid"), true}, {QStringLiteral("waiver"), false}}));

    const Athlete& bare = athletes[1];
    // One expression covers all five optionals: a single one with a value makes it true and fails
    // the check.
    EXPECT_FALSE(bare.teamID || bare.team2ID || bare.team3ID || bare.birthDate || bare.joinedDate);
    EXPECT_TRUE(bare.customValues.isEmpty()) << "the stored list is kept as it is";
}

TEST(Athlete, NewAthleteWritesItsRequiredKeysWithDefaults)
{
    // The two times bracket the construction, giving the helper the span in which the new record's
    // lastUpdated stamp was made. The id and the stamp differ from run to run, so the shape holds
    // the placeholders <id> and <now> in their place.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const Athlete athlete;
    const QDateTime after = QDateTime::currentDateTimeUtc();
    QJsonObject shape = newRecordShape(athlete.toJson(), before, after, {"lastUpdated"});
    // The keys must be compared before the take() calls below remove some of them. The lambda
    // sorts a copy, because the shared list is const and is not kept in sorted order.
    EXPECT_EQ(sortedKeys(shape), [] { QStringList k = kAthleteRequired; k.sort(); return k; }());

    // The nested blocks are checked by their own tests; here they must be new ones.
    for (const char* key : {"primary", "secondary"})
        EXPECT_EQ(shape.take(QLatin1String(key)), ContactInfo{}.toJson()) << key;
    EXPECT_EQ(shape.take(QStringLiteral("medical")), MedicalInfo{}.toJson());
    EXPECT_EQ(shape.take(QStringLiteral("registration")), RegistrationInfo{}.toJson());
    EXPECT_EQ(shape.take(QStringLiteral("recruiting")), RecruitingInfo{}.toJson());
    // No optional key appears in this text. The defaults that are not blank, zero or false are
    // gender "M" and includeAthleteEmail true, and customValues starts with eight empty strings.
    EXPECT_EQ(shape, parseJson(R"({"id":"<id>","lastName":"","firstName":"","middleName":"","preferredName":"",
        "gender":"M","age":0,"registrationID":"","groupCode":"","subgroupCode":"","wmGroupCode":"",
        "wmSubgroupCode":"","schoolYear":"","hsGradYear":0,"isInactive":false,"isForeign":false,
        "isDiveCertified":false,"isHidden":false,"athleteCell":"","athleteEmail":"","includeAthleteEmail":true,
        "customValues":["","","","","","","",""],"goals":[],"notes":"","lastUpdated":"<now>",
        "disabilityCode":"","paraClasses":""})").toObject());

    // Stamped in whole seconds, so it reads back equal to itself.
    EXPECT_EQ(athlete.lastUpdated.time().msec(), 0);
    EXPECT_TRUE(Athlete::fromJson(athlete.toJson()) == athlete);
    // Each new athlete gets an id of its own, so two fresh ones are never interchangeable.
    EXPECT_NE(Athlete{}.id, athlete.id);
}

TEST(Athlete, CopiesDifferingOnlyInTheChangeStampAreNotEqual)
{
    const Athlete a;
    Athlete b = a;
    EXPECT_TRUE(a == b);
    b.lastUpdated = a.lastUpdated.addSecs(1);
    EXPECT_FALSE(a == b);
    // Copying again brings the stamp back in line, so the flag set next is the only difference
    // left.
    b = a;
    b.registration.flags[QStringLiteral("paid")] = true;
    EXPECT_FALSE(a == b);
}

// The second contact and the recruiting details, which few athletes fill,
// are held out of line: blank ones are one shared block, a copy shares its
// athlete's until either writes it, and blocks compare by their values.
TEST(Athlete, RareBlocksAreSharedUntilWrittenAndCompareByValue)
{
    const Athlete a;
    const Athlete b;
    // Taking the address of the dereferenced block compares identity, not content: equal values in
    // two separate blocks would fail here.
    EXPECT_EQ(&*a.secondary, &*b.secondary);
    EXPECT_EQ(&*a.recruiting, &*b.recruiting);

    Athlete c = a;
    // edit() is the way to write: it gives c a block of its own first, so neither a nor b sees the
    // new city.
    c.secondary.edit().city = QStringLiteral("Bath");
    EXPECT_NE(&*c.secondary, &*a.secondary);
    EXPECT_TRUE(a.secondary->city.isEmpty()) << "the blank block is never written";
    EXPECT_TRUE(b.secondary->city.isEmpty());
    EXPECT_FALSE(c == a);

    // The shared block is now c's written one, not the blank one, so the write through d must
    // separate from that as well and leave "Bath" in place.
    Athlete d = c;
    EXPECT_EQ(&*d.secondary, &*c.secondary);
    d.secondary.edit().city = QStringLiteral("Wells");
    EXPECT_EQ(c.secondary->city, QStringLiteral("Bath"));
    EXPECT_EQ(d.secondary->city, QStringLiteral("Wells"));

    // A block written back to blank is equal to the blank one; a blank value
    // assigned shares it again.
    Athlete e = a;
    // Clearing the text leaves e with blank values, which is enough for == and isBlank() because
    // both go by content. Only the assignment of a blank RecruitingInfo further down is required
    // to restore the shared address.
    e.recruiting.edit().gpa = QStringLiteral("3.9");
    EXPECT_FALSE(e == a);
    e.recruiting.edit().gpa.clear();
    EXPECT_TRUE(e == a);
    EXPECT_TRUE(e.recruiting.isBlank());
    e.recruiting = RecruitingInfo{};
    EXPECT_EQ(&*e.recruiting, &*a.recruiting);

    // Read and written as the blocks they were; a blank one read back is
    // the shared one.
    c.recruiting.edit().photoData = QByteArray("\x89PNG", 4);
    // Sharing is not part of the stored form, so after a read the filled blocks are compared by
    // value and the blank ones by address.
    const Athlete readC = Athlete::fromJson(c.toJson());
    EXPECT_TRUE(readC == c);
    EXPECT_EQ(readC.secondary->city, QStringLiteral("Bath"));
    EXPECT_EQ(readC.recruiting->photoData, QByteArray("\x89PNG", 4));
    const Athlete readA = Athlete::fromJson(a.toJson());
    EXPECT_EQ(&*readA.secondary, &*a.secondary);
    EXPECT_EQ(&*readA.recruiting, &*a.recruiting);
}

TEST(Athlete, DisplayName)
{
    struct Case {
        const char* last;
        const char* first;
        const char* preferred;
        const char* middle;
        const char* expected;
    };
    // The name is last name, comma, blank, then the preferred name or, if that is empty, the first
    // name; a middle name adds a blank and its first character. Nothing is trimmed: a preferred
    // name of one blank still replaces "Joanna", and " Marie" contributes its leading blank as the
    // initial. That is why " Smith ,  Jo   " ends in three blanks: one from " Jo ", the separator
    // and the initial.
    const Case cases[] = {
        {"Smith", "Joanna", "Jo", "Marie", "Smith, Jo M"},
        {"Smith", "Joanna", "", "Marie", "Smith, Joanna M"},
        {"Smith", "Joanna", "", "", "Smith, Joanna"},
        {"Smith", "Joanna", " ", "", "Smith,  "},
        {"", "", "", "", ", "},
        {"de la Cruz", "ana", "", "maría", "de la Cruz, ana m"},
        {" Smith ", " Jo ", "", " Marie", " Smith ,  Jo   "},
        // A letter with a combining accent is one character, and so is a
        // character outside the basic plane.
        {"Lee", "Ann", "", "E\u0301lise", "Lee, Ann E\u0301"},
        {"Lee", "Ann", "", "\U0001D49Cmy", "Lee, Ann \U0001D49C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Athlete a;
        a.lastName = QString::fromUtf8(c.last);
        a.firstName = QString::fromUtf8(c.first);
        a.preferredName = QString::fromUtf8(c.preferred);
        a.middleName = QString::fromUtf8(c.middle);
        EXPECT_EQ(a.displayName(), QString::fromUtf8(c.expected));
    }
}

TEST(Athlete, NameCaseWritesTheNameAsChosen)
{
    struct Case {
        const char* name;
        NameCase nameCase;
        const char* expected;
    };
    // With upperLower a letter after a blank, an apostrophe or a hyphen is raised and the others
    // are lowered, so "o'brien-SMITH" becomes "O'Brien-Smith". In "a2b" the b stays small: a digit
    // does not begin a new word.
    const Case cases[] = {
        {"de la CRUZ, ana m", NameCase::asKeyed, "de la CRUZ, ana m"},
        {"de la CRUZ, ana m", NameCase::allCaps, "DE LA CRUZ, ANA M"},
        {"de la CRUZ, ana m", NameCase::upperLower, "De La Cruz, Ana M"},
        {"o'brien-SMITH, JO", NameCase::upperLower, "O'Brien-Smith, Jo"},
        {"MÜLLER, jürgen", NameCase::upperLower, "Müller, Jürgen"},
        {"müller, jürgen", NameCase::allCaps, "MÜLLER, JÜRGEN"},
        // A combining accent does not start a word; digits are no letters.
        {"e\u0301LISE, a2b", NameCase::upperLower, "E\u0301lise, A2b"},
        {"", NameCase::upperLower, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(withNameCase(QString::fromUtf8(c.name), c.nameCase), QString::fromUtf8(c.expected));
    }
    Athlete a;
    a.lastName = QStringLiteral("SMITH");
    a.firstName = QStringLiteral("joanna");
    a.middleName = QStringLiteral("marie");
    // The case is applied to the initial too: "marie" gives "m", which is written as "M". With
    // asKeyed the result is the same as without an argument, "SMITH, joanna m".
    EXPECT_EQ(a.displayName(NameCase::upperLower), QStringLiteral("Smith, Joanna M"));
    EXPECT_EQ(a.displayName(NameCase::asKeyed), a.displayName());
}

TEST(Athlete, AgeOnADate)
{
    const auto& calendar = sharedGregorianCalendar();
    // Dereferences the calendar's result directly, so it must only be given dates that exist. The
    // hour defaults to noon, away from the day boundaries that the first two checks probe on
    // purpose.
    const auto day = [&](int y, int m, int d, int hour = 12) { return *calendar.date(y, m, d, hour); };

    Athlete a;
    // All three sources of an age are set at once, with different values, to show which one wins.
    // The birth date comes first, then the manual age, then the stored age; the steps below take
    // them away in that order.
    a.age = 12;
    a.manualAge = 9;
    a.birthDate = day(2010, 3, 10);
    EXPECT_EQ(a.ageOn(day(2020, 3, 9, 23)), 9);
    EXPECT_EQ(a.ageOn(day(2020, 3, 10, 0)), 10) << "the birthday counts from its start";
    EXPECT_EQ(a.ageOn(day(2009, 1, 1)), 0) << "a birth date after the date gives 0";

    a.birthDate.reset();
    EXPECT_EQ(a.ageOn(day(2020, 3, 10)), 9) << "manual age without a birth date";
    // Tells a manual age of 0 from a missing one. Code that tested the number instead of its
    // presence would fall through to the stored 12.
    a.manualAge = 0;
    EXPECT_EQ(a.ageOn(day(2030, 1, 1)), 0) << "a manual age of 0 still counts";
    a.manualAge.reset();
    EXPECT_EQ(a.ageOn(day(1990, 1, 1)), 12) << "the stored age, whatever the date";
}

TEST(Athlete, AgeCountsCalendarDaysOfTheLocalTimeZone)
{
    // Late evening in New York is already the next day in UTC: the birthday
    // must count by the local day, not the UTC one.
    Athlete a;
    // The expected ages rely on New York being the local zone. The two moments have different
    // offsets: five hours behind UTC for the birth, four for the 2020 date, as daylight saving
    // time had already begun.
    a.birthDate = QDateTime(QDate(2010, 3, 11), QTime(3, 0), Qt::UTC); // 10 March, 22:00 in New York
    const QDateTime eveBefore = QDateTime(QDate(2020, 3, 10), QTime(3, 0), Qt::UTC); // 9 March, 23:00 local
    EXPECT_EQ(a.ageOn(eveBefore), 9);
    // One hour later it is midnight local time on 10 March, the birthday. Counted in UTC it would
    // be 10 March against a birth date of 11 March, and the age would still be 9.
    EXPECT_EQ(a.ageOn(eveBefore.addSecs(3600)), 10);
}

const QStringList kContactKeys = {
    "mailTo", "address", "address2", "city", "state", "zip", "country", "dayPhone", "evePhone", "cell", "fax",
    "email", "email2", "includeEmailInExport",
};

// The last argument lists the keys that may be absent. Contact, medical and goal blocks have none,
// so even an empty field has to be present in stored data.
TEST(AthleteDetails, KeysOfEachBlockAreStrict)
{
    expectRecordContract<ContactInfo>(block("primary"), kContactKeys, {});
    expectRecordContract<MedicalInfo>(block("medical"),
                                  {"condition", "medication", "doctorName", "doctorPhone", "emergencyContact",
                                   "emergencyPhone", "allergies", "notes"},
                                  {});
    expectRecordContract<RegistrationInfo>(block("registration"),
                                       {"status", "year", "isSeasonal", "citizenship", "ethnicity", "isMember",
                                        "sourceCode", "flags"},
                                       {"date", "seasonalUntil"});
    expectRecordContract<RecruitingInfo>(block("recruiting"),
                                     {"gpa", "classRank", "sat", "act", "height", "weight", "intendedMajor",
                                      "honors", "otherSports", "references", "notes"},
                                     {"photoData"});
    expectRecordContract<GoalTime>(fullAthlete().value(QStringLiteral("goals")).toArray().at(0).toObject(),
                               {"id", "course", "stroke", "distance", "time", "splits"}, {});
}

TEST(AthleteDetails, StoredValuesMustBeOfTheirKind)
{
    // An empty status is a valid code, but a lower-case one is not. Flags must be an object whose
    // values are booleans; a null is refused, not taken as false.
    expectValueCases<RegistrationInfo>(block("registration"), {
        {"status", R"("")", true},
        {"status", R"("X")", true},
        {"status", R"("n")", false},
        {"flags", "{}", true},
        {"flags", R"({"paid":"yes"})", false},
        {"flags", R"({"paid":null})", false},
        {"flags", R"(["paid"])", false},
        {"year", "2025.5", false},
    });
    // Photo data must be complete base64: the same text without its closing "=" is refused. An
    // empty string is accepted. The gpa is stored as text, so a bare number fails.
    expectValueCases<RecruitingInfo>(block("recruiting"), {
        {"photoData", R"("")", true},
        {"photoData", R"("YWI=")", true},
        {"photoData", R"("YWI")", false},
        {"photoData", R"("not base64!")", false},
        {"gpa", "3.9", false},
    });
    const QJsonObject goal = fullAthlete().value(QStringLiteral("goals")).toArray().at(0).toObject();
    // Whole numbers are accepted for time and splits, which are floating point, but distance takes
    // no fraction. A bad element makes the whole splits list fail.
    expectValueCases<GoalTime>(goal, {
        {"course", R"("Y")", true},
        {"course", R"("y")", false},
        {"stroke", R"("E")", true},
        {"stroke", R"("G")", false},
        {"distance", "100.5", false},
        {"time", "59", true},
        {"splits", "[]", true},
        {"splits", "[30, 60.5]", true},
        {"splits", R"(["30.00"])", false},
        {"splits", "[null]", false},
    });
}

TEST(AthleteDetails, NewBlocksHoldTheirDefaults)
{
    EXPECT_EQ(ContactInfo{}.toJson(), parseJson(R"({"mailTo":"","address":"","address2":"","city":"","state":"",
        "zip":"","country":"","dayPhone":"","evePhone":"","cell":"","fax":"","email":"","email2":"",
        "includeEmailInExport":true})"));
    EXPECT_EQ(MedicalInfo{}.toJson(), parseJson(R"({"condition":"","medication":"","doctorName":"","doctorPhone":"",
        "emergencyContact":"","emergencyPhone":"","allergies":"","notes":""})"));
    // The optional date keys are left out here, as is photoData in the recruiting block below.
    EXPECT_EQ(RegistrationInfo{}.toJson(), parseJson(R"({"status":"","year":0,"isSeasonal":false,"citizenship":"USA",
        "ethnicity":"","isMember":false,"sourceCode":"K","flags":{}})"));
    EXPECT_EQ(RecruitingInfo{}.toJson(), parseJson(R"({"gpa":"","classRank":"","sat":"","act":"","height":"",
        "weight":"","intendedMajor":"","honors":"","otherSports":"","references":"","notes":""})"));

    // A goal has no time stamp, so one moment serves as both ends of the span and no stamp keys
    // are named.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const GoalTime goal;
    EXPECT_EQ(newRecordShape(goal.toJson(), now, now),
              parseJson(R"({"id":"<id>","course":"Y","stroke":"A","distance":100,"time":0,"splits":[]})").toObject());
    EXPECT_NE(GoalTime{}.id, goal.id);
}

TEST(AthleteDetails, PhotoBytesSurviveAWriteAndRead)
{
    RecruitingInfo r;
    // Runs through all 256 byte values from 255 down to 0 and then adds another zero, 257 bytes in
    // all. Any step that treated the data as zero-terminated text would lose the end.
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(255 - i));
    bytes.append('\0');
    r.photoData = bytes;
    const QJsonValue written = r.toJson();
    // The encoded text has to be one unbroken line.
    EXPECT_FALSE(written.toObject().value(QStringLiteral("photoData")).toString().contains(QLatin1Char('\n')));
    EXPECT_EQ(RecruitingInfo::fromJson(written).photoData, bytes);
}

TEST(AthleteDetails, TimesThatAreNotFiniteCannotBeWritten)
{
    GoalTime goal;
    goal.time = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(goal.toJson(), JsonWriteError);
    // Makes the time valid again, so that the infinite split is the only thing left to refuse.
    goal.time = 60;
    goal.splits = {30, std::numeric_limits<double>::infinity()};
    Athlete athlete;
    athlete.goals.push_back(goal);
    // Writing the athlete, not the goal, shows that the error passes through the outer record and
    // still names the block and key where it arose. FAIL() reports a write that went through
    // without throwing.
    try {
        athlete.toJson();
        FAIL() << "an infinite split must not be written";
    } catch (const JsonWriteError& e) {
        EXPECT_EQ(e.where(), QStringLiteral("GoalTime.splits"));
    }
}

TEST(AthleteDetails, ContactIsEmptyAndCityStateZip)
{
    struct Case {
        const char* field;
        bool empty;
    };
    // One field filled at a time: only these six make a block non-empty.
    const Case cases[] = {
        {"mailTo", false}, {"address", false}, {"city", false}, {"email", false}, {"cell", false},
        {"dayPhone", false}, {"address2", true}, {"state", true}, {"zip", true}, {"country", true},
        {"evePhone", true}, {"fax", true}, {"email2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Going through JSON lets the table pick a field by its key name; the remaining fields
        // keep their defaults.
        const ContactInfo info = ContactInfo::fromJson(with(ContactInfo{}.toJson().toObject(), c.field, QJsonValue(QStringLiteral("x"))));
        EXPECT_EQ(info.isEmpty(), c.empty);
    }
    // The export flag is a setting, not contact data, so changing it must not make the block count
    // as filled.
    ContactInfo notExported;
    notExported.includeEmailInExport = false;
    EXPECT_TRUE(notExported.isEmpty());
    ContactInfo blank;
    blank.city = QStringLiteral(" ");
    EXPECT_FALSE(blank.isEmpty()) << "a blank is a character";

    struct Place {
        const char* city;
        const char* state;
        const char* zip;
        const char* expected;
    };
    // Parts are joined with one blank and empty parts are skipped, so a missing state leaves no
    // double blank. The parts themselves are not trimmed: " Riverside " plus the separator gives
    // two blanks before "MD".
    const Place places[] = {
        {"Riverside", "MD", "20601", "Riverside MD 20601"},
        {"Riverside", "", "20601", "Riverside 20601"},
        {"", "", "20601", "20601"},
        {"", "MD", "", "MD"},
        {"", "", "", ""},
        {" Riverside ", "MD", "", " Riverside  MD"},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.expected);
        ContactInfo info;
        info.city = QString::fromUtf8(p.city);
        info.state = QString::fromUtf8(p.state);
        info.zip = QString::fromUtf8(p.zip);
        EXPECT_EQ(info.cityStateZip(), QString::fromUtf8(p.expected));
    }
}

} // namespace
} // namespace qvl
