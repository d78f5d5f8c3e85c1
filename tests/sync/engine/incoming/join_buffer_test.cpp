// The join buffer on its own: what it holds is what the newest word about
// each key says, and its byte count is what it holds, so the budget the
// engine applies it by cannot drift.

#include "sync/engine/incoming/join_buffer.h"

#include <gtest/gtest.h>

namespace join_buffer_test {

using namespace qvl;

IncomingRecord recordOf(const QString& key, const QByteArray& payload)
{
    IncomingRecord record;
    record.key = key;
    record.payload = payload;
    record.compressedPayload = payload.left(2);
    record.parsedBytes = 10 * payload.size();
    return record;
}

qint64 heldBytes(const JoinBuffer& buffer)
{
    qint64 bytes = 0;
    for (const auto& [dataset, batch] : buffer.batches()) {
        for (const IncomingRecord& record : batch.records)
            bytes += ArrivingBatch::payloadBytes(record);
        for (const auto& [key, parked] : batch.parked)
            bytes += ArrivingBatch::payloadBytes(parked);
    }
    return bytes;
}

TEST(JoinBufferTest, ItsBytesAreWhatItHoldsThroughEveryMergeAndTake)
{
    JoinBuffer buffer;
    EXPECT_TRUE(buffer.empty());
    const QString k = QStringLiteral("K");
    buffer.add(SyncDataset::teams, ArrivingBatch{{recordOf(k, "first version")}, {}, {}});
    buffer.add(SyncDataset::meets, ArrivingBatch{{recordOf(k, "a meet")}, {}, {}});
    EXPECT_EQ(buffer.bytes(), heldBytes(buffer));
    EXPECT_GT(buffer.bytes(), 0);

    // A newer, shorter version replaces the first; a removal then replaces
    // it; the other dataset's record of the same key stays.
    buffer.add(SyncDataset::teams, ArrivingBatch{{recordOf(k, "v2")}, {}, {}});
    EXPECT_EQ(buffer.bytes(), heldBytes(buffer));
    buffer.add(SyncDataset::teams, ArrivingBatch{{}, {k}, {}});
    EXPECT_EQ(buffer.bytes(), heldBytes(buffer));
    EXPECT_TRUE(buffer.batches().at(SyncDataset::teams).records.empty());
    EXPECT_EQ(buffer.batches().at(SyncDataset::teams).deletions, std::vector<QString>{k});
    EXPECT_EQ(buffer.batches().at(SyncDataset::meets).records.size(), 1u);

    // Parked in place of a record: the record's bytes go.
    ParkedRecord parked;
    parked.format = 2;
    buffer.add(SyncDataset::meets, ArrivingBatch{{}, {}, {{k, parked}}});
    EXPECT_EQ(buffer.bytes(), 0);
    EXPECT_EQ(buffer.batches().at(SyncDataset::meets).parked.at(k).format, 2);

    // A parked record's packed payload is held too, and goes with it: a join
    // of records set aside fills the buffer as readable ones do.
    ParkedRecord unreadable;
    unreadable.compressedPayload = QByteArray(5000, 'p');
    unreadable.unreadable = QStringLiteral("another shape");
    buffer.add(SyncDataset::teams, ArrivingBatch{{}, {}, {{k, unreadable}}});
    EXPECT_EQ(buffer.bytes(), 5000);
    buffer.add(SyncDataset::teams, ArrivingBatch{{recordOf(k, "readable again")}, {}, {}});
    EXPECT_EQ(buffer.bytes(), heldBytes(buffer));
    EXPECT_TRUE(buffer.batches().at(SyncDataset::teams).parked.empty());

    buffer.add(SyncDataset::swimResults, ArrivingBatch{{recordOf(QStringLiteral("S"), "a swim")}, {}, {}});
    // Without their read trees the records keep their texts, to be read
    // again, and only the texts count.
    const qint64 withTrees = buffer.bytes();
    buffer.dropReadTrees();
    EXPECT_EQ(buffer.bytes(), heldBytes(buffer));
    EXPECT_LT(buffer.bytes(), withTrees);
    EXPECT_EQ(buffer.batches().at(SyncDataset::swimResults).records.at(0).payload, QByteArray("a swim"));
    EXPECT_FALSE(buffer.batches().at(SyncDataset::swimResults).records.at(0).parsed);
    const std::map<SyncDataset, ArrivingBatch> taken = buffer.take();
    EXPECT_EQ(taken.size(), 3u);
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(buffer.bytes(), 0);

    buffer.add(SyncDataset::teams, ArrivingBatch{{recordOf(k, "again")}, {}, {}});
    buffer.clear();
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(buffer.bytes(), 0);
}

} // namespace join_buffer_test
