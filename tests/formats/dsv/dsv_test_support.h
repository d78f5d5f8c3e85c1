/*
 * Gives the DSV tests their fixture paths, a reader that turns a fixture into a Document, and a
 * comparison of two Documents that ignores the order of records. A round-trip test can read a list
 * with readList, write it, parse the result and pass both Documents to expectSameDocuments.
 */
#pragma once

#include "formats/dsv/dsv_document.h"
#include "formats/dsv/dsv_loading.h"
#include "formats/dsv/dsv_reader.h"

#include "common/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qvl::dsv::test {

// As inline constants these can sit in a header that several test sources include, without being
// defined twice at link time.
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

// Decoding comes before parsing, because the parser takes text and the fixtures are raw bytes.
inline Document readList(const QString& fixture)
{
    const QByteArray bytes = qvl::test::readFixture(fixture);
    return parseDocument(decodeText(bytes));
}

// The same records, in any order: the writer sorts events, rankings and
// results, so a list read back holds what was read, maybe reordered.
template <typename T>
::testing::AssertionResult sameRecords(const char* name, const std::vector<T>& a, const std::vector<T>& b)
{
    // Checked first so that a failure shows both counts, which the general message below does not.
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << name << ": " << a.size() << " against " << b.size();
    // Needs only operator== on T, no ordering. Repeated records count: a record held twice in one
    // list must be there twice in the other.
    if (!std::is_permutation(a.begin(), a.end(), b.begin(), b.end()))
        return ::testing::AssertionFailure() << name << " differ";
    return ::testing::AssertionSuccess();
}

// Uses EXPECT throughout, so one run reports every field and list that differs. The version is not
// compared, so the same list can be checked across two versions of the format.
inline void expectSameDocuments(const Document& a, const Document& b)
{
    EXPECT_EQ(a.listType, b.listType);
    EXPECT_TRUE(sameText(a.meetName, b.meetName));
    EXPECT_TRUE(sameText(a.meetCity, b.meetCity));
    EXPECT_EQ(a.poolLength, b.poolLength);
    EXPECT_EQ(a.timing, b.timing);
    EXPECT_EQ(a.host, b.host);
    EXPECT_EQ(a.contact, b.contact);
// Takes the member name once and uses it three ways: for both Documents and, through #list, as the
// name in the failure message. A new record list in Document needs its own line below to be
// compared.
#define QVL_SAME_RECORDS(list) EXPECT_TRUE(sameRecords(#list, a.list, b.list))
    QVL_SAME_RECORDS(sessions);
    QVL_SAME_RECORDS(events);
    QVL_SAME_RECORDS(rankings);
    QVL_SAME_RECORDS(qualifyingTimes);
    QVL_SAME_RECORDS(fees);
    QVL_SAME_RECORDS(clubs);
    QVL_SAME_RECORDS(officials);
    QVL_SAME_RECORDS(panel);
    QVL_SAME_RECORDS(coaches);
    QVL_SAME_RECORDS(persons);
    QVL_SAME_RECORDS(starts);
    QVL_SAME_RECORDS(relayTeams);
    QVL_SAME_RECORDS(relayStarts);
    QVL_SAME_RECORDS(relayMembers);
    QVL_SAME_RECORDS(results);
    QVL_SAME_RECORDS(relayResults);
    QVL_SAME_RECORDS(splits);
    QVL_SAME_RECORDS(relaySplits);
    QVL_SAME_RECORDS(reactions);
    QVL_SAME_RECORDS(relayReactions);
#undef QVL_SAME_RECORDS
}

} // namespace qvl::dsv::test
