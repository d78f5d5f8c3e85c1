/*
 * Checks a whole Meet: its starting values, its JSON form with the records nested in it, the
 * course derived from its mode code, the order of its event lists, and equality. The JSON tests
 * take the first meet of the fixture, which has all the optional keys, and derive broken variants
 * by replacing or removing one part. Reading is strict, so an unreadable event, session or fee
 * fails the meet, though some sub-records fill gaps with defaults. Bonus tiers get fresh IDs on
 * reading, which is why comparisons across two reads clear those IDs first.
 */
#include "model/meet.h"

#include "record_checks.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::expectKeysOptional;
using test::expectKeysRequired;
using test::fixtureJson;
using test::jsonText;
using test::with;
using test::without;

// Parses the fixture anew at each call, so the tests share no state. The first meet is the full
// one, and its events are also the ones that the MeetEvent tests read.
QJsonArray storedMeets()
{
    return fixtureJson(QStringLiteral("model/meets.json")).toObject().value(QStringLiteral("meets")).toArray();
}

QJsonObject fullMeet()
{
    return storedMeets().at(0).toObject();
}

// Bonus tiers get new IDs at every read; give them fixed ones to compare.
Meet withoutTierIds(Meet meet)
{
    // The rule is optional, and a meet without one passes through unchanged. The parameter is a
    // copy, so the caller's meet keeps its tier IDs.
    if (meet.bonusRule) {
        for (BonusTier& tier : meet.bonusRule->tiers)
            tier.id = QUuid();
    }
    return meet;
}

// Returns a changed copy and leaves the given meet as it was, so that many broken variants can be
// derived from one good object.
QJsonObject withMember(const QJsonObject& meet, const char* key, const QJsonValue& member)
{
    return with(meet, QString::fromLatin1(key), member);
}

QJsonObject memberOf(const QJsonObject& meet, const char* key)
{
    return meet.value(QString::fromLatin1(key)).toObject();
}

// These ten keys are left out when their field is empty. The tests also subtract them from the
// stored keys to get the 30 required ones, so a new optional key has to be added here.
const QStringList optionalMeetKeys{
    QStringLiteral("ageUpDate"),   QStringLiteral("entryDeadline"), QStringLiteral("bonusRule"),   QStringLiteral("scoring"),
    QStringLiteral("laneConfig"),  QStringLiteral("ageSettings"),   QStringLiteral("ambrelSetup"), QStringLiteral("facilityID"),
    QStringLiteral("templateName"), QStringLiteral("importedEntryLimits"),
};

TEST(Meet, NewMeetAndSession)
{
    // The two readings bracket the construction, so the test does not depend on the clock standing
    // still. Both are whole seconds, so a date that kept its milliseconds could come out later
    // than the second reading and fail.
    const QDateTime before = nowWholeSeconds();
    const Meet m;
    const QDateTime after = nowWholeSeconds();
    EXPECT_FALSE(m.id.isNull());
    EXPECT_NE(Meet{}.id, m.id);
    EXPECT_EQ(m.lanes, 6);
    EXPECT_EQ(m.country, QStringLiteral("USA"));
    EXPECT_EQ(m.courseMode.raw, QStringLiteral("Y"));
    EXPECT_EQ(m.course(), Course::scy);
    EXPECT_TRUE(m.sessions.empty());
    EXPECT_TRUE(m.events.empty());
    EXPECT_TRUE(m.preEnteredAthleteIDs.empty());
    EXPECT_TRUE(m.preEnteredSessions.empty());
    EXPECT_TRUE(m.eligibility.allowNoTimes);
    // The values are matched by position, so moving a field within EligibilityRules or MeetFees
    // changes what these lines compare. The single true among the rules is allowNoTimes.
    EXPECT_EQ(m.eligibility, (EligibilityRules{0, 0, 0, 0, 0, true, false, false, false, false, std::nullopt, 0}));
    EXPECT_EQ(m.fees, (MeetFees{0, 0, 0, 0, 0, false, 0, 0, 0, FeeMode::host, FeeMode::host, FeeMode::host}));
    for (const QDateTime& date : {m.startDate, m.endDate, m.createdAt}) {
        EXPECT_GE(date, before);
        EXPECT_LE(date, after);
    }
    for (const QString& text : {m.name, m.location, m.address, m.city, m.state, m.zip, m.meetTypeCode, m.sanction, m.remarks,
                                m.hostTeamCode, m.hostLSC, m.notes})
        EXPECT_TRUE(text.isEmpty());
    EXPECT_FALSE(m.isMasters);
    EXPECT_FALSE(m.seedFastToSlow);
    EXPECT_EQ(m.altitude, 0);
    EXPECT_EQ(m.nonConformingFactor, 0);
    EXPECT_EQ(m.evenOrOdd, 0);
    EXPECT_FALSE(m.ageUpDate || m.entryDeadline || m.bonusRule || m.scoring || m.laneConfig || m.ageSettings || m.ambrelSetup
                 || m.facilityID || m.templateName || m.importedEntryLimits);

    // A new meet writes the 30 required keys only and reads back equal.
    const QJsonObject json = m.toJson().toObject();
    EXPECT_EQ(json.size(), 30);
    for (const QString& key : optionalMeetKeys)
        EXPECT_FALSE(json.contains(key)) << key.toStdString();
    // Equality holds here without clearing any IDs, because a new meet has no bonus rule and so no
    // tiers.
    EXPECT_EQ(Meet::fromJson(json), m);

    const Session s;
    EXPECT_FALSE(s.id.isNull());
    EXPECT_EQ(s.number, 1);
    EXPECT_EQ(s.day, 1);
    EXPECT_EQ(s.date, std::nullopt);
    EXPECT_TRUE(s.name.isEmpty() && s.startTime.isEmpty() && s.warmupTime.isEmpty());
    EXPECT_EQ(s.maxIndividual + s.maxRelay + s.maxCombined, 0);
}

TEST(Meet, FixtureReadsWritesAndReadsBack)
{
    const QJsonArray stored = storedMeets();
    ASSERT_EQ(stored.size(), 2);
    for (const QJsonValue& value : stored) {
        const Meet m = Meet::fromJson(value);
        const QJsonValue written = m.toJson();
        EXPECT_EQ(jsonText(written), jsonText(value));
        // Tier IDs are not part of the written text, so the texts match exactly while the two
        // meets match only once the IDs are cleared.
        EXPECT_EQ(withoutTierIds(Meet::fromJson(written)), withoutTierIds(m));
    }
    const Meet full = Meet::fromJson(stored.at(0));
    // The lines below reach into these optionals, and reading an empty one is undefined behaviour,
    // so the test has to stop here if one is missing.
    ASSERT_TRUE(full.ambrelSetup && full.bonusRule && full.scoring && full.laneConfig && full.ageSettings);
    EXPECT_EQ(full.scoring->format, ScoringFormat::custom);
    EXPECT_EQ(full.laneConfig->mode, LaneAssignmentMode::evens);
    EXPECT_EQ(full.bonusRule->bonusAllowed(3), 1);
    // The map is keyed by the athlete's ID as text, so a lookup needs the same upper-case spelling
    // as in the JSON; at throws for an unknown key.
    EXPECT_EQ(full.preEnteredSessions.at(QStringLiteral("C0FFEE00-1234-4567-89AB-CDEF01234567")), (std::vector<qint64>{1, 2}));
    EXPECT_EQ(full.importedEntryLimits, (std::vector<qint64>{3, 2, 5}));
    EXPECT_EQ(full.sessions.at(1).date, std::nullopt);
    EXPECT_EQ(full.fees.surchargeMode, FeeMode::noCharge);
    // The bonus tiers' IDs are new at every read, so the meet is not equal to
    // itself after a reload; the meet without a rule is.
    EXPECT_NE(Meet::fromJson(stored.at(0)), full);
    EXPECT_EQ(Meet::fromJson(stored.at(1)), Meet::fromJson(stored.at(1)));
}

TEST(Meet, RequiredAndOptionalKeys)
{
    const QJsonObject full = fullMeet();
    QStringList required = full.keys();
    for (const QString& key : optionalMeetKeys)
        required.removeAll(key);
    // Guards the derived list: if the fixture lost a required key, the check below would not try
    // that key and would still pass.
    ASSERT_EQ(required.size(), 30);
    expectKeysRequired<Meet>(full, required);
    expectKeysOptional<Meet>(full, optionalMeetKeys);
    EXPECT_THROW(Meet::fromJson(QJsonArray{}), JsonReadError);
}

TEST(Meet, NestedRecordKeys)
{
    const QJsonObject full = fullMeet();
    const QJsonObject fees = memberOf(full, "fees");
    ASSERT_EQ(fees.size(), 12);
    expectKeysRequired<MeetFees>(fees, fees.keys());

    const QJsonObject eligibility = memberOf(full, "eligibility");
    QStringList eligibilityRequired = eligibility.keys();
    // Each nested record has its one optional key taken out before the count, leaving 11 required
    // keys for the eligibility rules and, further down, 9 for a session. The fees have no optional
    // key, so all 12 are required.
    eligibilityRequired.removeAll(QStringLiteral("useTimesSince"));
    ASSERT_EQ(eligibilityRequired.size(), 11);
    expectKeysRequired<EligibilityRules>(eligibility, eligibilityRequired);
    expectKeysOptional<EligibilityRules>(eligibility, {QStringLiteral("useTimesSince")});

    const QJsonObject session = full.value(QStringLiteral("sessions")).toArray().at(0).toObject();
    QStringList sessionRequired = session.keys();
    sessionRequired.removeAll(QStringLiteral("date"));
    ASSERT_EQ(sessionRequired.size(), 9);
    expectKeysRequired<Session>(session, sessionRequired);
    expectKeysOptional<Session>(session, {QStringLiteral("date")});
}

TEST(Meet, OneUnreadablePartFailsTheWholeMeet)
{
    const QJsonObject full = fullMeet();
    // Changes a copy of the array and puts it into a copy of the meet, so the good meet serves all
    // cases. The index has to exist already; the cases use 1, the same position from which the
    // event and the session are taken.
    auto withArrayElement = [&](const char* key, int index, const QJsonObject& element) {
        QJsonArray array = full.value(QString::fromLatin1(key)).toArray();
        array[index] = element;
        return withMember(full, key, array);
    };
    const QJsonObject event = full.value(QStringLiteral("events")).toArray().at(1).toObject();
    const QJsonObject session = full.value(QStringLiteral("sessions")).toArray().at(1).toObject();
    struct Case {
        const char* what;
        QJsonObject meet;
    };
    // Each row breaks one place in an otherwise readable meet, and the error has to travel up from
    // the nested record to Meet::fromJson. A required key holding null fails like a missing one.
    // The course mode has to be an object with a raw key, so the bare text "Y" is refused although
    // "Y" is a valid code inside it.
    const Case cases[] = {
        {"no preEnteredSessions", without(full, QStringLiteral("preEnteredSessions"))},
        {"null notes", withMember(full, "notes", QJsonValue())},
        {"an event without maxEntriesPerTeam",
         withArrayElement("events", 1, without(event, QStringLiteral("maxEntriesPerTeam")))},
        {"an event of gender W", withArrayElement("events", 1, with(event, QStringLiteral("gender"), QStringLiteral("W")))},
        {"a session without warmupTime", withArrayElement("sessions", 1, without(session, QStringLiteral("warmupTime")))},
        {"fees without surchargeMode",
         withMember(full, "fees", without(memberOf(full, "fees"), QStringLiteral("surchargeMode")))},
        {"the fee mode free", withMember(full, "fees", with(memberOf(full, "fees"), QStringLiteral("relayMode"), QStringLiteral("free")))},
        {"a plain-text course mode", withMember(full, "courseMode", QStringLiteral("Y"))},
        {"a course mode without raw", withMember(full, "courseMode", QJsonObject{})},
        {"scoring without combineGenders",
         withMember(full, "scoring", without(memberOf(full, "scoring"), QStringLiteral("combineGenders")))},
        {"a lane config without entriesPerEvent",
         withMember(full, "laneConfig", without(memberOf(full, "laneConfig"), QStringLiteral("entriesPerEvent")))},
        {"a bonus rule whose isOn is text",
         withMember(full, "bonusRule", with(memberOf(full, "bonusRule"), QStringLiteral("isOn"), QStringLiteral("yes")))},
        {"a bonus tier that is no object", withMember(full, "bonusRule", with(memberOf(full, "bonusRule"), QStringLiteral("tiers"), QJsonArray{1}))},
        {"age settings that are no object", withMember(full, "ageSettings", QJsonArray{})},
        {"a setup without city", withMember(full, "ambrelSetup", without(memberOf(full, "ambrelSetup"), QStringLiteral("city")))},
        {"a pre-entered session that is no integer",
         withMember(full, "preEnteredSessions", QJsonObject{{QStringLiteral("C0FFEE00-1234-4567-89AB-CDEF01234567"), QJsonArray{1.5}}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(Meet::fromJson(c.meet), JsonReadError);
    }

    // What the sub-records forgive does not fail the meet.
    const Meet sparse = Meet::fromJson(withMember(full, "bonusRule", QJsonObject{}));
    // An empty object still counts as a rule that is present; its missing keys take their
    // defaults, here bonusCanScore as true.
    ASSERT_TRUE(sparse.bonusRule);
    EXPECT_TRUE(sparse.bonusRule->bonusCanScore);
    const Meet forgiven =
        Meet::fromJson(withMember(full, "ageSettings", QJsonObject{{QStringLiteral("ageUpRule"), QStringLiteral("someday")}}));
    // An unknown ageUpRule is read as the default instead of throwing, so the result equals newly
    // made settings. The array used for the same key among the failing cases is refused because it
    // is no object at all.
    EXPECT_EQ(forgiven.ageSettings, MeetAgeSettings{});
}

TEST(Meet, Course)
{
    struct Case {
        const char* code;
        Course course;
    };
    // The first letter decides and its case does not matter: "LSY" is long course although it also
    // contains S and Y, and "lo" reads like "LO". An empty or unknown code falls back to
    // Course::scy.
    const Case cases[] = {
        {"L", Course::lcm}, {"LO", Course::lcm}, {"lo", Course::lcm}, {"LSY", Course::lcm},
        {"S", Course::scm}, {"SO", Course::scm}, {"SYL", Course::scm}, {"Y", Course::scy},
        {"YSL", Course::scy}, {"", Course::scy}, {"X", Course::scy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Meet m;
        m.courseMode.raw = QString::fromLatin1(c.code);
        EXPECT_EQ(m.course(), c.course);
    }
}

TEST(Meet, EntryAndResultEventsInProgramOrder)
{
    const Meet full = Meet::fromJson(fullMeet());
    // Joins number and letter for each event, so an order can be compared as one short text such
    // as "1 3A 3B".
    auto labels = [](const std::vector<MeetEvent>& events) {
        QStringList out;
        for (const MeetEvent& e : events)
            out.append(QString::number(e.number) + e.letter);
        return out.join(QLatin1Char(' '));
    };
    // The stored order is 3B, 1, 3A, 2. Event 2 is of another kind and goes to the results; the
    // other three are sorted by number and then by letter, which puts 3A before 3B.
    EXPECT_EQ(labels(full.entryEvents()), QStringLiteral("1 3A 3B"));
    EXPECT_EQ(labels(full.resultEvents()), QStringLiteral("2"));
    // The stored list keeps its order.
    EXPECT_EQ(labels(full.events), QStringLiteral("3B 1 3A 2"));

    // Events with the same number and letter keep their stored order.
    Meet m;
    // All three share number 4 and an empty letter, and their distances are neither rising nor
    // falling, so only a stable sort gives 200, 50, 100 again. Their kind is the starting one,
    // entry.
    for (qint64 distance : {200, 50, 100}) {
        MeetEvent e;
        e.number = 4;
        e.distance = distance;
        m.events.push_back(e);
    }
    MeetEvent first;
    // Added last but expected first: negative numbers sort by value like the others, and the event
    // is not dropped.
    first.number = -1;
    m.events.push_back(first);
    const auto entries = m.entryEvents();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].number, -1);
    EXPECT_EQ(entries[1].distance, 200);
    EXPECT_EQ(entries[2].distance, 50);
    EXPECT_EQ(entries[3].distance, 100);
    EXPECT_TRUE(m.resultEvents().empty());
}

TEST(Meet, EqualityCoversEveryField)
{
    const Meet base = withoutTierIds(Meet::fromJson(fullMeet()));
    // Each variant is a copy of base with one thing changed, so an inequality can come only from
    // that change. This one sits two levels down, in a field of an event.
    Meet fee = base;
    fee.events[2].fee = 1;
    EXPECT_NE(fee, base);
    Meet reordered = base;
    // The same events in another order make a different meet, although entryEvents would sort
    // them; equality follows the stored order.
    std::swap(reordered.events[0], reordered.events[1]);
    EXPECT_NE(reordered, base);
    Meet noSetup = base;
    noSetup.ambrelSetup.reset();
    EXPECT_NE(noSetup, base);
    Meet otherSetup = base;
    otherSetup.ambrelSetup->city = QStringLiteral("Eugene");
    EXPECT_NE(otherSetup, base);
    // Two meets that both lack a setup are equal, so an empty optional counts as a value of its
    // own and not as a mismatch.
    Meet noSetupEither = noSetup;
    EXPECT_EQ(noSetupEither, noSetup);
}

} // namespace
} // namespace qvl
