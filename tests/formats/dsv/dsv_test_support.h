#pragma once

#include "formats/dsv/dsv_document.h"
#include "formats/dsv/dsv_loading.h"
#include "formats/dsv/dsv_reader.h"

#include "common/test_support.h"

#include <gtest/gtest.h>

namespace qvl::dsv::test {

inline const QString twist = QStringLiteral("formats/dsv/2026-05-31-Twist-SVHaren-Me.dsv7");
inline const QString dresdenResults = QStringLiteral("formats/dsv/dsc-2025-11-02-Dresden-Pr-DSV.dsv7");
inline const QString dresdenDefinition = QStringLiteral("formats/dsv/dsc-2025-11-02-Dresden-Wk.dsv7");
inline const QString marienberg = QStringLiteral("formats/dsv/gh-dsvparser-2023-05-14-Marienbe-Pr.DSV6");
inline const QString clubResults = QStringLiteral("formats/dsv/delta-vereinsergebnisliste-dsv7.dsv7");
inline const QString definition8 = QStringLiteral("formats/dsv/definition.dsv8");
inline const QString definition6 = QStringLiteral("formats/dsv/gh-swimresults-Definitionsdatei.dsv6");

inline QStringList allLists()
{
    return {twist, dresdenResults, dresdenDefinition, marienberg, clubResults, definition8, definition6};
}

inline Document readList(const QString& fixture)
{
    const QByteArray bytes = qvl::test::readFixture(fixture);
    return parseDocument(decodeText(bytes));
}

// Every list of two documents, compared record by record.
inline void expectSameDocuments(const Document& a, const Document& b)
{
    EXPECT_EQ(a.listType, b.listType);
    EXPECT_EQ(a.version, b.version);
    EXPECT_TRUE(sameText(a.meetName, b.meetName));
    EXPECT_TRUE(sameText(a.meetCity, b.meetCity));
    EXPECT_EQ(a.poolLength, b.poolLength);
    EXPECT_EQ(a.timing, b.timing);
    EXPECT_EQ(a.venue, b.venue);
    EXPECT_EQ(a.host, b.host);
    EXPECT_EQ(a.entryAddress, b.entryAddress);
    EXPECT_EQ(a.contact, b.contact);
    EXPECT_EQ(a.deadline, b.deadline);
    EXPECT_EQ(a.sessions, b.sessions);
    EXPECT_EQ(a.events, b.events);
    EXPECT_EQ(a.rankings, b.rankings);
    EXPECT_EQ(a.qualifyingTimes, b.qualifyingTimes);
    EXPECT_EQ(a.fees, b.fees);
    EXPECT_EQ(a.clubs, b.clubs);
    EXPECT_EQ(a.officials, b.officials);
    EXPECT_EQ(a.panel, b.panel);
    EXPECT_EQ(a.coaches, b.coaches);
    EXPECT_EQ(a.persons, b.persons);
    EXPECT_EQ(a.starts, b.starts);
    EXPECT_EQ(a.relayTeams, b.relayTeams);
    EXPECT_EQ(a.relayStarts, b.relayStarts);
    EXPECT_EQ(a.relayMembers, b.relayMembers);
    EXPECT_EQ(a.results, b.results);
    EXPECT_EQ(a.relayResults, b.relayResults);
    EXPECT_EQ(a.splits, b.splits);
    EXPECT_EQ(a.relaySplits, b.relaySplits);
    EXPECT_EQ(a.reactions, b.reactions);
    EXPECT_EQ(a.relayReactions, b.relayReactions);
}

} // namespace qvl::dsv::test
