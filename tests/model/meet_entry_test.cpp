/*
 * Checks how a MeetEntry is read from JSON, written back and compared, and how its flags turn into
 * letters. The tests on a single JSON entry start from the object built by fullEntry, change a key
 * and look at what fromJson makes of it or whether it throws JsonReadError. The shared record
 * checks take the same object with the lists of required and optional keys, so those three have to
 * stay in step. The fixture test makes the round trip for a whole array of entries.
 */
#include "model/meet_entry.h"

#include "common/test_support.h"
#include "model/record_checks.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace qvl {
namespace meet_entry_test {
namespace {

// Upper case and without braces, because the text is compared again after toJson:
// RelayLegsKeepTheirEmptySlots expects legA back exactly as it stands here.
const char* const legA = "3E917F4D-5062-4D8E-AF90-A1B2C3D4E5F6";
const char* const legB = "4FA28051-6173-4E9F-80A1-B2C3D4E5F607";

// These 13 names and the 12 optional ones below make up the 25 keys of fullEntry; a new key of the
// record belongs in one list and in that object.
const QStringList entryRequired{"id", "meetID", "isRelay", "relayLetter", "relayLegs", "isExhibition", "isAlternate",
                                "isBonus", "isRelayOnly", "heat", "lane", "notes", "createdAt"};
const QStringList entryOptional{"eventID", "athleteID", "teamID", "customTime", "customCourse", "diveList",
                                "prelimRelayLegs", "relayLegSplits", "manualAthleteName", "prelimHeat",
                                "prelimLane", "isScratched"};

QJsonObject fullEntry()
{
    return QJsonObject{
        {"id", "0B6E4C1A-2D3F-4A5B-9C6D-7E8F90A1B2C3"},
        {"meetID", "1C7F5D2B-3E40-4B6C-8D7E-8F90A1B2C3D4"},
        {"eventID", "2D806E3C-4F51-4C7D-9E8F-90A1B2C3D4E5"},
        {"athleteID", legA},
        {"teamID", "5AB39162-7284-4FA0-91B2-C3D4E5F60718"},
        {"isRelay", true},
        {"relayLetter", "A"},
        {"relayLegs", QJsonArray{legA, QJsonValue::Null, legB}},
        {"customTime", 101.37},
        {"customCourse", "L"},
        {"isExhibition", false},
        {"isAlternate", true},
        {"isBonus", false},
        {"isRelayOnly", true},
        {"heat", 2},
        {"lane", 5},
        {"notes", "Seeded from LCM"},
        {"createdAt", "2024-01-15T14:30:00Z"},
        {"diveList", QJsonArray{"101B", "401C"}},
        {"prelimRelayLegs", QJsonArray{QJsonValue::Null, legB}},
        {"relayLegSplits", QJsonArray{25.1, 24.8, 26.0}},
        {"manualAthleteName", "Ada Park"},
        {"prelimHeat", 1},
        {"prelimLane", 3},
        {"isScratched", true},
    };
}

TEST(MeetEntry, JsonContract)
{
    test::expectRecordContract<MeetEntry>(fullEntry(), entryRequired, entryOptional);
    // id and createdAt are passed by name only, since a new record has no constant value for them;
    // with the 11 fixed values they make up the 13 required keys.
    test::expectNewRecord<MeetEntry>(
        QJsonObject{
            {"meetID", "00000000-0000-0000-0000-000000000000"},
            {"isRelay", false},
            {"relayLetter", ""},
            {"relayLegs", QJsonArray{}},
            {"isExhibition", false},
            {"isAlternate", false},
            {"isBonus", false},
            {"isRelayOnly", false},
            {"heat", 0},
            {"lane", 0},
            {"notes", ""},
        },
        {"id", "createdAt"}, entryRequired);
}

TEST(MeetEntry, RelayLegsKeepTheirEmptySlots)
{
    QJsonObject o = fullEntry();
    // With the null in front, a reader that dropped empty slots would give one leg instead of two
    // and move legA from slot 1 to slot 0.
    o.insert("relayLegs", QJsonArray{QJsonValue::Null, legA});
    const MeetEntry e = MeetEntry::fromJson(o);
    ASSERT_EQ(e.relayLegs.size(), 2u);
    EXPECT_FALSE(e.relayLegs[0].has_value());
    EXPECT_EQ(e.relayLegs[1], QUuid::fromString(QLatin1String(legA)));
    EXPECT_EQ(e.toJson().toObject().value("relayLegs"), QJsonArray({QJsonValue::Null, legA}));

    o.insert("relayLegs", QJsonArray{});
    EXPECT_TRUE(MeetEntry::fromJson(o).relayLegs.empty());
}

TEST(MeetEntry, ValuesThatFailTheEntry)
{
    struct Case {
        const char* what;
        const char* key;
        QJsonValue value;
    };
    // Each row replaces a single key of a good entry, so the throw comes from that value. One bad
    // element is enough to fail the entry: "101B" is a readable dive code, but the 401 beside it
    // is a number.
    const Case cases[] = {
        {"a leg that is not a UUID", "relayLegs", QJsonArray{legA, "Ada"}},
        {"a leg that is a number", "relayLegs", QJsonArray{7}},
        {"a preliminary leg that is not a UUID", "prelimRelayLegs", QJsonArray{QJsonValue::Null, true}},
        {"an unknown course code", "customCourse", "M"},
        {"a course code in lower case", "customCourse", "y"},
        {"a dive code that is a number", "diveList", QJsonArray{"101B", 401}},
        {"a leg split that is a text", "relayLegSplits", QJsonArray{25.1, "24.8"}},
        {"a fractional heat", "heat", 2.5},
        {"a fractional preliminary lane", "prelimLane", 3.5},
        {"a date without its zone", "createdAt", "2024-01-15T14:30:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QJsonObject o = fullEntry();
        o.insert(c.key, c.value);
        EXPECT_THROW(MeetEntry::fromJson(o), JsonReadError);
    }
}

TEST(MeetEntry, FalseScratchIsKeptApartFromAbsent)
{
    QJsonObject withFalse = fullEntry();
    withFalse.insert("isScratched", false);
    QJsonObject without = fullEntry();
    without.remove("isScratched");
    // Absent and false are separate states of the optional. Folding them together would make these
    // two entries equal and would add or drop the isScratched key on writing.
    const MeetEntry a = MeetEntry::fromJson(withFalse);
    const MeetEntry b = MeetEntry::fromJson(without);
    EXPECT_EQ(a.isScratched, std::optional<bool>(false));
    EXPECT_FALSE(b.isScratched.has_value());
    EXPECT_NE(a, b);
    EXPECT_EQ(a.toJson().toObject().value("isScratched"), QJsonValue(false));
    EXPECT_FALSE(b.toJson().toObject().contains("isScratched"));
}

TEST(MeetEntry, FixtureSurvivesReadWriteRead)
{
    const QJsonDocument doc = QJsonDocument::fromJson(test::readFixture("model/entries.json"));
    ASSERT_TRUE(doc.isArray());
    const auto entries = readJson<std::vector<MeetEntry>>(doc.array());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_FALSE(entries[0].isRelay);
    EXPECT_EQ(entries[0].customCourse, Course::scy);
    EXPECT_EQ(entries[1].relayLegs.size(), 4u);
    EXPECT_FALSE(entries[1].relayLegs[2].has_value());
    const QJsonValue written = writeJson(entries);
    // Compares with the stored document as well as with a second read, because a value lost in the
    // first read would be missing from both sides of the second check.
    EXPECT_EQ(written.toArray(), doc.array());
    EXPECT_EQ(readJson<std::vector<MeetEntry>>(written), entries);
}

TEST(MeetEntry, FlagLettersInFixedOrder)
{
    // The order is X for exhibition, B for bonus, A for alternate: exhibition with alternate gives
    // "XA", and all three give "XBA". No flag gives an empty text.
    const struct {
        bool exhibition, bonus, alternate;
        const char* letters;
    } cases[] = {
        {false, false, false, ""}, {true, false, true, "XA"}, {true, true, true, "XBA"}, {false, true, false, "B"},
    };
    for (const auto& c : cases) {
        MeetEntry entry;
        entry.isExhibition = c.exhibition;
        entry.isBonus = c.bonus;
        entry.isAlternate = c.alternate;
        entry.isScratched = true; // scratched is no flag letter
        EXPECT_EQ(entry.flagLetters(), QString::fromLatin1(c.letters));
    }
}

} // namespace
} // namespace meet_entry_test
} // namespace qvl
