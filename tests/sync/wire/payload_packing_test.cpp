/*
 * Sends payloads through packSyncPayload and unpackSyncPayload, and checks that input which is not
 * packed, empty, cut short or over the size cap gives no value instead of partial bytes.
 */
#include "sync/wire/payload_packing.h"
#include "sync/wire/wire_json.h"

#include "common/test_support.h"

#include <gtest/gtest.h>

namespace qvl {

TEST(PayloadPacking, PayloadsComeBackByteForByte)
{
    // Reading and writing the fixture first gives the bytes the writer makes, whatever the layout
    // of the file.
    const QByteArray meet = WireJSON::read(test::readFixture(QStringLiteral("sync/wire/meet_payload.json"))).write();
    const QByteArray payloads[] = {QByteArray(), QByteArray("{}"), meet, meet.repeated(40)};
    for (const QByteArray& json : payloads) {
        const QByteArray packed = packSyncPayload(json);
        EXPECT_TRUE(packed.startsWith("bvx")) << json.size();
        EXPECT_EQ(unpackSyncPayload(packed), json) << json.size();
    }
    // Forty copies must pack to under four times one copy's size, a tenth of the input, so a
    // packer that merely stored its bytes would fail.
    EXPECT_LT(packSyncPayload(meet.repeated(40)).size(), meet.size() * 4);
}

TEST(PayloadPacking, WhatDoesNotUnpackIsNone)
{
    const QByteArray json = WireJSON::read(test::readFixture(QStringLiteral("sync/wire/swim_payload.json"))).write();
    const QByteArray packed = packSyncPayload(json);
    EXPECT_FALSE(unpackSyncPayload(json).has_value());                 // not packed at all
    EXPECT_FALSE(unpackSyncPayload(QByteArray()).has_value());
    EXPECT_FALSE(unpackSyncPayload(packed.first(packed.size() - 4)).has_value()); // no end marker
    // The cap on the unpacked size holds exactly.
    EXPECT_EQ(unpackSyncPayload(packed, json.size()), json);
    EXPECT_FALSE(unpackSyncPayload(packed, json.size() - 1).has_value());
}

} // namespace qvl
