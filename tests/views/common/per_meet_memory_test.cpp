/*
 * Checks how a team and an event are remembered for each meet in user defaults. Each memory is one
 * dictionary under one key, from the meet's UUID text to the chosen UUID text, and an absent
 * choice removes the meet's entry. The tests write and read through the functions and also look at
 * the raw dictionary, so the stored format is pinned as well as the behaviour. The last test needs
 * no storage: it accepts an id only if a given list of events contains it.
 */
#include "model/meet_event.h"
#include "platform/user_defaults.h"
#include "views/common/per_meet_memory.h"

#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace qvl {
namespace {

class PerMeetMemory : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("d.ini")));
    }

    // A key that is absent or holds something other than a dictionary gives an empty map here, so
    // a size or lookup check fails plainly.
    QVariantMap stored(const QString& key) const { return defaults->value(key).toMap(); }

    // Declared before the defaults and so destroyed after them: the object using the file goes
    // before the folder does.
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    const QUuid meet = QUuid::createUuid();
    const QUuid otherMeet = QUuid::createUuid();
    const QUuid team = QUuid::createUuid();
};

TEST_F(PerMeetMemory, TeamsAreKeptPerMeetAsUpperCaseUUIDTextsAndForgottenWithNone)
{
    EXPECT_EQ(rememberedTeamID(meet, *defaults), std::nullopt);
    rememberTeam(team, meet, *defaults);
    // A second meet in the same dictionary lets the later checks show that forgetting one meet
    // leaves the other.
    rememberTeam(QUuid::createUuid(), otherMeet, *defaults);
    EXPECT_EQ(rememberedTeamID(meet, *defaults), team);

    const QVariantMap map = stored(QStringLiteral("entries.teamByMeet"));
    // QUuid writes lower-case digits, so the upper-casing is part of the stored format. A
    // lower-case key would not be found.
    const QString meetText = meet.toString(QUuid::WithoutBraces).toUpper();
    ASSERT_TRUE(map.contains(meetText));
    EXPECT_EQ(map.value(meetText).toString(), team.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(map.size(), 2);

    rememberTeam(std::nullopt, meet, *defaults);
    EXPECT_EQ(rememberedTeamID(meet, *defaults), std::nullopt);
    EXPECT_EQ(stored(QStringLiteral("entries.teamByMeet")).size(), 1) << "the other meet's memory stays";
}

TEST_F(PerMeetMemory, AValueThatIsNotADictionaryOfTextsReadsAsNoMemory)
{
    const QString key = QStringLiteral("entries.teamByMeet");
    const QString meetText = memoryUUIDText(meet);
    struct Case {
        const char* what;
        QVariant value;
    };
    // The first case holds a well-formed entry for the other meet beside the number 42. One value
    // that is not text makes the whole dictionary unreadable, so even the good entry reads as
    // none.
    const Case cases[] = {
        {"one integer among texts",
         QVariantMap{{memoryUUIDText(otherMeet), memoryUUIDText(team)}, {meetText, 42}}},
        {"a plain text", QStringLiteral("not a dictionary")},
        {"a list", QStringList{meetText}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        defaults->setValue(key, c.value);
        EXPECT_EQ(rememberedTeamID(otherMeet, *defaults), std::nullopt);
        // The next write starts from nothing: only this meet is held.
        rememberTeam(team, meet, *defaults);
        EXPECT_EQ(stored(key), (QVariantMap{{meetText, memoryUUIDText(team)}}));
    }

    // Here every value is a text, so the dictionary itself is accepted and only the parsing of
    // this entry fails.
    defaults->setValue(key, QVariantMap{{meetText, QStringLiteral("not-a-uuid")}});
    EXPECT_EQ(rememberedTeamID(meet, *defaults), std::nullopt) << "a text that is no UUID reads as none";
}

TEST_F(PerMeetMemory, EventsAreKeptPerPagePrefixAndWrittenOnlyWhenTheyChange)
{
    const QUuid event = QUuid::createUuid();
    QStringList writes;
    QObject::connect(defaults.get(), &UserDefaults::changed, defaults.get(), [&writes](const QString& key) { writes << key; });

    rememberEventID(event, QStringLiteral("entries"), meet, *defaults);
    EXPECT_EQ(writes.count(), 1);
    EXPECT_EQ(rememberedEventID(QStringLiteral("entries"), meet, *defaults), event);
    // Taking the entry out also empties the list, so the next count covers only the two calls that
    // should write nothing.
    EXPECT_EQ(writes.takeFirst(), QStringLiteral("entries.eventByMeet"));
    EXPECT_EQ(rememberedEventID(QStringLiteral("results"), meet, *defaults), std::nullopt)
        << "the results page keeps its own memory";

    // The event already stored, and none over none, write nothing.
    rememberEventID(event, QStringLiteral("entries"), meet, *defaults);
    rememberEventID(std::nullopt, QStringLiteral("results"), meet, *defaults);
    EXPECT_EQ(writes.count(), 0);

    // Clearing the selection removes the meet's entry.
    rememberEventID(std::nullopt, QStringLiteral("entries"), meet, *defaults);
    EXPECT_EQ(writes.count(), 1);
    EXPECT_FALSE(stored(QStringLiteral("entries.eventByMeet")).contains(memoryUUIDText(meet)));
}

TEST(ListedEventID, GivesTheIDOnlyWhenAnEventOfTheListHasIt)
{
    MeetEvent a;
    MeetEvent b;
    const std::vector<MeetEvent> events{a, b};
    EXPECT_EQ(listedEventID(b.id, events), b.id);
    // An unlisted id, no id and an empty list all give none, so a remembered event that has left
    // the list is not selected.
    EXPECT_EQ(listedEventID(QUuid::createUuid(), events), std::nullopt);
    EXPECT_EQ(listedEventID(std::nullopt, events), std::nullopt);
    EXPECT_EQ(listedEventID(a.id, {}), std::nullopt);
}

} // namespace
} // namespace qvl
