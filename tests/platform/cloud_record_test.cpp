/*
 * Checks the cloud record, its encoded system fields, the record name rule and the error object as
 * plain values, without a server or event loop. The system-field tests start from one filled
 * record: they encode it, then hand the bytes back together with the ID and type the caller
 * expects, and get a record or nothing. Decoding is therefore a comparison as well as a parse, and
 * bytes that belong to another record count as no bytes. The remaining tests call the name check,
 * the field setter and the error object directly.
 */
#include "platform/cloud/cloud_error.h"
#include "platform/cloud/cloud_record.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace cloud_record_test {

using qvl::CloudRecord;
using qvl::CloudRecordID;

// The values are picked to expose a lossy encoding: the name has a letter outside ASCII, the
// creation date has 123 odd milliseconds that whole seconds would drop, and the two dates differ
// so that swapping them would show. The payload is there to prove that fields are left out of the
// encoding.
CloudRecord savedRecord()
{
    CloudRecord record(CloudRecordID{{QStringLiteral("CoachData")}, QStringLiteral("athletes_Ä1")},
                       QStringLiteral("CoachItem"));
    record.setField(QStringLiteral("payload"), QByteArray("abc"));
    record.setSystemFields(QStringLiteral("tag-7"),
                           QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC),
                           QDateTime::fromMSecsSinceEpoch(1'700'000'500'000, Qt::UTC));
    return record;
}

TEST(CloudSystemFields, RoundTripKeepsIdentityTypeAndSystemFieldsButNoFields)
{
    const CloudRecord record = savedRecord();
    const auto back = qvl::recordFromSystemFields(record.encodeSystemFields(), record.recordID(),
                                                  QStringLiteral("CoachItem"));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->recordID(), record.recordID());
    EXPECT_EQ(back->changeTag(), QStringLiteral("tag-7"));
    EXPECT_EQ(back->creationDate(), record.creationDate());
    EXPECT_EQ(back->modificationDate(), record.modificationDate());
    EXPECT_TRUE(back->fields().isEmpty());

    // A record never saved has no dates; they stay absent.
    const CloudRecord fresh(record.recordID(), QStringLiteral("CoachItem"));
    const auto freshBack = qvl::recordFromSystemFields(fresh.encodeSystemFields(), fresh.recordID(),
                                                       QStringLiteral("CoachItem"));
    ASSERT_TRUE(freshBack.has_value());
    EXPECT_FALSE(freshBack->modificationDate().isValid());
}

TEST(CloudSystemFields, AnotherIdTypeOrNoBytesGiveNone)
{
    const CloudRecord record = savedRecord();
    const QByteArray bytes = record.encodeSystemFields();
    // Each copy differs from the saved ID in one part only, so a decoder that forgot to compare
    // the name, the zone or the owner would let one of them through.
    CloudRecordID otherName = record.recordID();
    otherName.recordName = QStringLiteral("athletes_Ä2");
    CloudRecordID otherZone = record.recordID();
    otherZone.zone.zoneName = QStringLiteral("Other");
    CloudRecordID otherOwner = record.recordID();
    otherOwner.zone.ownerName = QStringLiteral("_someone");
    for (const auto& id : {otherName, otherZone, otherOwner})
        EXPECT_FALSE(qvl::recordFromSystemFields(bytes, id, QStringLiteral("CoachItem")).has_value());
    EXPECT_FALSE(qvl::recordFromSystemFields(bytes, record.recordID(), QStringLiteral("Other")).has_value());
    // The bytes are optional, so a caller with nothing stored can pass that on and gets none back.
    EXPECT_FALSE(qvl::recordFromSystemFields(std::nullopt, record.recordID(), QStringLiteral("CoachItem")));
    EXPECT_FALSE(qvl::recordFromSystemFields(bytes + 'x', record.recordID(), QStringLiteral("CoachItem")))
        << "trailing bytes";
}

TEST(CloudSystemFields, TruncationsAndBitFlipsNeverReadAsTheRecord)
{
    const CloudRecord record = savedRecord();
    const QByteArray bytes = record.encodeSystemFields();
    // Tries each proper prefix, starting with the empty one at n = 0. The full length is left out
    // because it is the valid encoding.
    for (qsizetype n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(qvl::recordFromSystemFields(bytes.left(n), record.recordID(), QStringLiteral("CoachItem")))
            << "prefix of " << n;

    // The fixed seed repeats the same flips on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(78);
    int accepted = 0;
    for (int i = 0; i < 1000; ++i) {
        QByteArray flipped = bytes;
        const auto bit = std::uniform_int_distribution<qsizetype>(0, bytes.size() * 8 - 1)(random);
        // Bit 19, for example, is byte 2 with mask 1 << 3 = 8. XOR changes exactly one bit, so the
        // flipped bytes never equal the original.
        flipped[bit / 8] = char(flipped[bit / 8] ^ (1 << (bit % 8)));
        const auto back = qvl::recordFromSystemFields(flipped, record.recordID(), QStringLiteral("CoachItem"));
        if (!back)
            continue;
        // A flip may only land in the tag or the dates, which nothing checks;
        // identity and type must still be the expected ones.
        ++accepted;
        EXPECT_EQ(back->recordID(), record.recordID());
        EXPECT_EQ(back->recordType(), QStringLiteral("CoachItem"));
        // An accepted flip has to show in the tag or a date. If all three were equal, the decoder
        // would have read altered bytes as the unaltered record.
        EXPECT_NE(back->changeTag() == record.changeTag() && back->creationDate() == record.creationDate()
                      && back->modificationDate() == record.modificationDate(),
                  true);
    }
    // At least one flip must be refused, or the loop would also pass with a decoder that accepts
    // everything.
    EXPECT_LT(accepted, 1000);
}

TEST(CloudRecordNames, LengthAndControlCharacters)
{
    struct Case {
        QString name;
        bool valid;
    };
    // The limit counts UTF-8 bytes, not characters: U+00E9 takes two, so 128 of them fail where
    // 255 of the letter x pass. Slashes and dots are allowed, so a valid record name is not
    // necessarily a usable file name.
    const Case cases[] = {
        {QStringLiteral("a/b"), true},
        {QStringLiteral(".."), true},
        {QString(255, QLatin1Char('x')), true},
        {QString(256, QLatin1Char('x')), false},
        {QString(127, QChar(0x00E9)) + QLatin1Char('x'), true},   // 255 bytes
        {QString(128, QChar(0x00E9)), false},                     // 256 bytes
        {QString(), false},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), false},
        {QStringLiteral("line\nbreak"), false},
        {QStringLiteral("del\x7f"), false},
        {QString(QChar(0xD800)), false},                          // lone surrogate
    };
    for (const auto& c : cases)
        EXPECT_EQ(qvl::isValidCloudRecordName(c.name), c.valid) << c.name.toStdString();
}

TEST(CloudRecordFields, OrderKeptAndNonFiniteDoublesRefused)
{
    CloudRecord record;
    EXPECT_TRUE(record.setField(QStringLiteral("b"), qint64(1)));
    EXPECT_TRUE(record.setField(QStringLiteral("a"), QStringLiteral("x")));
    // Setting a name again replaces its value in place, even with another kind: "b" goes from the
    // integer 1 to the double 2.5 and stays at index 0.
    EXPECT_TRUE(record.setField(QStringLiteral("b"), 2.5));
    // A refused value leaves the record as it was, which is why "c" is missing from the count of
    // two below.
    EXPECT_FALSE(record.setField(QStringLiteral("c"), std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(record.setField(QStringLiteral("c"), std::numeric_limits<double>::quiet_NaN()));
    ASSERT_EQ(record.fields().size(), 2);
    EXPECT_EQ(record.fields()[0].name, QStringLiteral("b"));
    EXPECT_EQ(qvl::cloudValueKind(record.fields()[0].value), QStringLiteral("double"));
    EXPECT_EQ(qvl::cloudValueKind(record.fields()[1].value), QStringLiteral("string"));
}

TEST(CloudErrors, KeepTheirNumbersAndOnlySaneWaits)
{
    qvl::CloudError error(qvl::CloudErrorCode::requestRateLimited, QStringLiteral("slow down"));
    EXPECT_EQ(error.codeNumber(), 7);
    error.setRetryAfter(30);
    EXPECT_EQ(error.retryAfter(), 30);
    // An unusable wait clears the 30 set before instead of keeping it, so no caller waits on a
    // stale value.
    error.setRetryAfter(-1);
    EXPECT_FALSE(error.retryAfter());
    error.setRetryAfter(std::numeric_limits<double>::infinity());
    EXPECT_FALSE(error.retryAfter());
    // The numbers are those of CloudKit's own error codes, so adding or reordering enumerators
    // must not shift them.
    EXPECT_EQ(int(qvl::CloudErrorCode::serverRecordChanged), 14);
    EXPECT_EQ(int(qvl::CloudErrorCode::accountTemporarilyUnavailable), 36);
}

} // namespace cloud_record_test
