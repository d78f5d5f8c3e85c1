// Lists written by other programs, read completely.

#include "dsv_test_support.h"

#include <QSet>

namespace qvl::dsv {
namespace {

using namespace test;

TEST(DsvRealLists, EveryListReadsWithoutWarnings)
{
    // One loop covers all lists, so the name goes into every message; without it a failure would
    // not tell which list caused it.
    for (const QString& name : allLists()) {
        const Document d = readList(name);
        EXPECT_TRUE(d.warnings.isEmpty()) << name.toStdString() << ": " << d.warnings.join(u',').toStdString();
        EXPECT_FALSE(d.meetName.isEmpty()) << name.toStdString();
        EXPECT_FALSE(d.events.empty()) << name.toStdString();
    }
}

TEST(DsvRealLists, TwistEntries)
{
    const Document d = readList(twist);
    EXPECT_EQ(d.listType, ListType::clubEntries);
    EXPECT_EQ(d.version, 7);
    EXPECT_EQ(d.persons.size(), 20u);
    EXPECT_EQ(d.starts.size(), 140u);
    // A start without a time holds an empty optional. 9 of the 140 starts have none, so the other
    // 131 carry a time, and a stored 0.0 would count among those.
    EXPECT_EQ(std::count_if(d.starts.begin(), d.starts.end(), [](const Start& s) { return !s.time; }), 9);
    EXPECT_EQ(d.relayTeams.size(), 4u);
    EXPECT_EQ(d.relayStarts.size(), 4u);
    // 16 members for 4 relay starts fits four swimmers per relay.
    EXPECT_EQ(d.relayMembers.size(), 16u);
    EXPECT_EQ(d.officials.size(), 6u);
    EXPECT_EQ(d.coaches.size(), 2u);
    for (const Person& p : d.persons) {
        EXPECT_EQ(p.club, QStringLiteral("SV Haren"));
        EXPECT_EQ(p.clubNumber, 3867);
    }
    // A member must point to a person with a positive number; 0 or less fails here.
    for (const RelayMember& m : d.relayMembers)
        EXPECT_GT(m.person, 0);
    EXPECT_TRUE(d.sessions.back().relative);
}

TEST(DsvRealLists, DresdenResults)
{
    const Document d = readList(dresdenResults);
    EXPECT_EQ(d.listType, ListType::meetResults);
    EXPECT_EQ(d.results.size(), 1182u);
    EXPECT_EQ(d.relayResults.size(), 14u);
    // The predicate accepts every club, so this is the plain number of clubs, but signed, which is
    // why 20 has no u suffix.
    EXPECT_EQ(std::count_if(d.clubs.begin(), d.clubs.end(), [](const Club&) { return true; }), 20);
    QSet<QString> keys;
    // The key joins club and id, so the same id in two clubs counts as two persons. The bar keeps
    // the parts apart: without it "SV 1" with 12 and "SV 11" with 2 would both give "SV 112". As
    // many keys as persons means that no pair occurs twice.
    for (const Person& p : d.persons)
        keys.insert(p.club + u'|' + QString::number(p.id));
    EXPECT_EQ(keys.size(), 311);
    EXPECT_EQ(d.persons.size(), 311u);
    EXPECT_FALSE(d.splits.empty());
    EXPECT_FALSE(d.relaySplits.empty());
    EXPECT_FALSE(d.panel.empty());
}

TEST(DsvRealLists, MarienbergResultsOfVersion6)
{
    const Document d = readList(marienberg);
    EXPECT_EQ(d.version, 6);
    EXPECT_EQ(d.results.size(), 528u);
    EXPECT_EQ(d.persons.size(), 92u);
    EXPECT_EQ(d.timing, QStringLiteral("HANDZEIT"));
}

TEST(DsvRealLists, DefinitionLists)
{
    const Document eight = readList(definition8);
    EXPECT_EQ(eight.listType, ListType::meetDefinition);
    EXPECT_EQ(eight.version, 8);
    // These two fields are optional; the test asks whether the list set them, not which value they
    // have.
    EXPECT_TRUE(eight.directDebitOnly.has_value());
    EXPECT_TRUE(eight.proofFrom.has_value());
    EXPECT_EQ(eight.events.size(), 64u);
    EXPECT_EQ(eight.rankings.size(), 259u);
    EXPECT_EQ(eight.qualifyingTimes.size(), 225u);
    EXPECT_EQ(eight.fees.size(), 64u);

    const Document six = readList(definition6);
    EXPECT_EQ(six.version, 6);
    EXPECT_EQ(six.sessions.size(), 4u);
    EXPECT_EQ(six.events.size(), 70u);
    EXPECT_EQ(six.rankings.size(), 230u);
    EXPECT_EQ(six.fees.size(), 70u);
    EXPECT_FALSE(six.iban.isEmpty());

    const Document dresden = readList(dresdenDefinition);
    EXPECT_EQ(dresden.events.size(), 54u);
    EXPECT_EQ(dresden.rankings.size(), 104u);
    EXPECT_FALSE(dresden.host.email.isEmpty());
}

} // namespace
} // namespace qvl::dsv
