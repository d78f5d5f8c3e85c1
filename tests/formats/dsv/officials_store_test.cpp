/*
 * Stores the officials a team enters for a meet in the user settings, as a JSON list under a key
 * built from the meet and team IDs. Saving drops officials with blank names and removes the key
 * when none are left; loading turns the stored bytes back into records, or into an empty list if
 * they can't be read. The tests go through both directions and also write raw values directly
 * under the key. They share a fixture whose settings live in a temporary folder, so the user's own
 * settings aren't touched.
 */
#include "formats/dsv/dsv_entries_export.h"
#include "formats/dsv/dsv_officials_store.h"
#include "platform/user_defaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvl::DSVEntriesExport {
namespace {

class DsvOfficialsStore : public ::testing::Test {
protected:
    // Must stay declared before the settings object: members are built in this order and destroyed
    // in reverse, so the folder exists for as long as the settings use it.
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("settings.ini"))};
    const QUuid meet = QUuid::fromString(QStringLiteral("0b0c0d0e-1111-2222-3333-abcdefabcdef"));
    const QUuid teamA = QUuid::createUuid();
    const QUuid teamB = QUuid::createUuid();

    static OfficialInfo official(const QString& name, std::vector<qint64> sessions = {1})
    {
        OfficialInfo o;
        o.name = name;
        o.sessions = std::move(sessions);
        return o;
    }
};

TEST_F(DsvOfficialsStore, KeyIsEightySixCharactersUpperCase)
{
    const QString key = officialsKey(meet, teamA);
    // 13 characters of prefix, two IDs of 36 and the dot between them make 86.
    EXPECT_EQ(key.size(), 86);
    EXPECT_TRUE(key.startsWith(QLatin1String("dsvOfficials.0B0C0D0E-1111-2222-3333-ABCDEFABCDEF.")));
    // The prefix keeps its small letters; only the IDs are in capitals, without the braces QUuid
    // writes by default.
    EXPECT_EQ(key, key.left(13) + key.mid(13).toUpper());
}

TEST_F(DsvOfficialsStore, SavesNonBlankNamesUnchangedAndLoadsThemBack)
{
    // Outer spaces, an unknown group, an empty gender and a missing session list must all survive,
    // since only blank names are filtered.
    OfficialInfo odd = official(QStringLiteral("  Muster, Anna "), {});
    odd.group = QStringLiteral("xyz");
    odd.gender = QString();
    const std::vector<OfficialInfo> list{official(QStringLiteral("  ")), official(QStringLiteral("\n"), {3, 1}),
                                         odd, official(QStringLiteral("\t"))};
    saveOfficials(list, meet, teamA, defaults);
    const std::vector<OfficialInfo> loaded = loadOfficials(meet, teamA, defaults);
    // A line break is a name: only spaces and tabs are blank.
    ASSERT_EQ(loaded.size(), 2u);
    // The sessions come back as {3, 1}: they aren't sorted on the way.
    EXPECT_EQ(loaded[0], list[1]);
    EXPECT_EQ(loaded[1], odd);

    // Another team at the meet, or the team at another meet, has its own list.
    EXPECT_TRUE(loadOfficials(meet, teamB, defaults).empty());
    // A team ID serves as the other meet here; any different ID would do.
    EXPECT_TRUE(loadOfficials(teamB, teamA, defaults).empty());
}

TEST_F(DsvOfficialsStore, AllBlankRemovesTheKey)
{
    saveOfficials({official(QStringLiteral("Muster, Anna"))}, meet, teamA, defaults);
    ASSERT_TRUE(defaults.contains(officialsKey(meet, teamA)));
    saveOfficials({official(QStringLiteral(" \t "))}, meet, teamA, defaults);
    EXPECT_FALSE(defaults.contains(officialsKey(meet, teamA)));
    EXPECT_TRUE(loadOfficials(meet, teamA, defaults).empty());
}

TEST_F(DsvOfficialsStore, WrittenCompactInMemberOrder)
{
    OfficialInfo o = official(QStringLiteral("Muster, \"Anna\""), {1, 2});
    o.id = meet;
    // The texts are compared byte for byte, so the order of the members and the absence of spaces
    // are both part of the stored form.
    EXPECT_EQ(officialsJSON({o}),
              QByteArray(R"([{"id":"0B0C0D0E-1111-2222-3333-ABCDEFABCDEF","name":"Muster, \"Anna\"","group":"WKR",)"
                         R"("gender":"","sessions":[1,2]}])"));
}

TEST_F(DsvOfficialsStore, OneBadElementEmptiesTheWholeList)
{
    const QByteArray good = R"({"id":"0b0c0d0e-1111-2222-3333-abcdefabcdef","name":"A","group":"WKR","gender":"","sessions":[1]})";
    // The third row decides the rule: its first element is good, yet the count is 0 and not 1,
    // because the second lacks its sessions.
    const struct {
        const char* what;
        QByteArray data;
        size_t count;
    } cases[] = {
        {"lower-case id reads", "[" + good + "]", 1},
        {"extra members ignored", R"([{"x":1,"id":"0B0C0D0E-1111-2222-3333-ABCDEFABCDEF","name":"A","group":"","gender":"","sessions":[]}])", 1},
        {"no sessions", "[" + good + R"(,{"id":"0B0C0D0E-1111-2222-3333-ABCDEFABCDEF","name":"B","group":"WKR","gender":""}])", 0},
        {"braced id", R"([{"id":"{0B0C0D0E-1111-2222-3333-ABCDEFABCDEF}","name":"A","group":"","gender":"","sessions":[]}])", 0},
        {"session not whole", R"([{"id":"0B0C0D0E-1111-2222-3333-ABCDEFABCDEF","name":"A","group":"","gender":"","sessions":[1.5]}])", 0},
        {"name not a string", R"([{"id":"0B0C0D0E-1111-2222-3333-ABCDEFABCDEF","name":1,"group":"","gender":"","sessions":[]}])", 0},
        {"an object", good, 0},
        {"not JSON", "dsv", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Written past saveOfficials, which couldn't produce these broken values.
        defaults.setValue(officialsKey(meet, teamA), c.data);
        EXPECT_EQ(loadOfficials(meet, teamA, defaults).size(), c.count);
        // An unreadable value stays until a save replaces it.
        EXPECT_EQ(defaults.dataValue(officialsKey(meet, teamA)), c.data);
    }
    // A setting that holds text instead of bytes also loads as an empty list.
    defaults.setValue(officialsKey(meet, teamA), QStringLiteral("text, not data"));
    EXPECT_TRUE(loadOfficials(meet, teamA, defaults).empty());
}

} // namespace
} // namespace qvl::DSVEntriesExport
