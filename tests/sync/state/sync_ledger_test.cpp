/*
 * Checks that a sync ledger survives being written as a binary property list and read back, and
 * that a malformed value yields no ledger instead of a partial one. The files come from the
 * ledger's own writer, from trees built by hand with libplist and from Python's plistlib, so the
 * reader and writer are tested against more than each other. Other tests cover dates beyond the
 * file's range, entries made from incoming records, and how many confirmed deletions are
 * remembered and for how long. Most ledgers start from one shared helper whose values the Python
 * script repeats.
 */
#include "sync/state/sync_ledger.h"

#include "sync/wire/payload_packing.h"

#include "common/qstring_printer.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <plist/plist.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace qvl {

namespace sync_ledger_test {

// Parts left out mean midnight. Using UTC keeps the expected values independent of the machine's
// time zone.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// A binary property list made with libplist itself, for files this program
// would not write.
QByteArray binary(plist_t root)
{
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    // The constructor copies the bytes, so this must come before libplist's buffer is released.
    QByteArray result(bytes, qsizetype(length));
    plist_to_bin_free(bytes);
    // Takes ownership of the caller's tree: root and everything set into it are gone after the
    // call.
    plist_free(root);
    return result;
}

// The length comes from strlen, so the terminating NUL is not stored and a text with a NUL inside
// would be cut short.
plist_t data(const char* text)
{
    return plist_new_data(text, uint64_t(std::strlen(text)));
}

// Without the hash the entry lacks a required field, which one of the unreadable cases relies on.
plist_t entryDict(bool withHash)
{
    plist_t entry = plist_new_dict();
    plist_dict_set_item(entry, "compressedPayload", data("packed"));
    if (withHash)
        plist_dict_set_item(entry, "payloadHash", data("hash"));
    // Property list dates count seconds from the start of 2001 in UTC, so 100 is read as
    // 2001-01-01 00:01:40.
    plist_dict_set_item(entry, "modifiedAt", plist_new_date(100, 0));
    return entry;
}

// Sets optional fields in some records and leaves them out of others, so a round trip shows both.
// The Python script further down asserts these keys and values and must be changed together with
// them.
SyncLedger fullLedger()
{
    SyncLedger ledger;
    SyncLedgerEntry entry;
    entry.compressedPayload = packSyncPayload("{\"a\":1}");
    // As long as a SHA-256 digest but not the digest of this payload; the round trip shows that
    // reading does not compare the two.
    entry.payloadHash = QByteArray(32, 'h');
    // The explicit length carries the bytes past the inner NUL: 6 for "fields", 1 for the NUL and
    // 8 for "with nul" make 15.
    entry.systemFields = QByteArray("fields\0with nul", 15);
    entry.modifiedAt = utc(2024, 3, 9, 17, 5, 0, 250);
    entry.serverModifiedAt = utc(2024, 3, 9, 17, 5, 1);
    ledger.entries[QStringLiteral("A")] = entry;
    // entry is reused for the second key, so its optional fields have to be cleared first. That
    // key has a letter outside ASCII, which tests how such keys are encoded.
    entry.systemFields.reset();
    entry.serverModifiedAt.reset();
    ledger.entries[QStringLiteral("Zoë_1")] = entry;
    ledger.pendingSince[QStringLiteral("B")] = utc(2023, 12, 31, 23, 59, 59, 999);
    ledger.pendingCopies[QStringLiteral("B")] = packSyncPayload("{\"b\":2}");
    ledger.deleting[QStringLiteral("C")] = utc(1999, 1, 2, 3, 4, 5, 6);
    ParkedRecord parked;
    parked.compressedPayload = QByteArray("x");
    parked.systemFields = QByteArray();
    parked.modifiedAt = utc(2025, 1, 1);
    parked.serverModifiedAt = utc(2025, 1, 2);
    parked.format = 2;
    ledger.parked[QStringLiteral("D")] = parked;
    ParkedRecord removal;
    // E is the only parked record with this field set; the script wants the key in E and absent
    // from D.
    removal.deleted = true;
    removal.modifiedAt = utc(2025, 2, 1);
    ledger.parked[QStringLiteral("E")] = removal;
    ParkedRecord waiting;
    waiting.compressedPayload = QByteArray("w");
    waiting.awaiting = QStringLiteral("meets_4D2A1C3E-5B6F-4A70-8B91-A2B3C4D5E6F7");
    ledger.parked[QStringLiteral("F")] = waiting;
    ParkedRecord setAside;
    setAside.compressedPayload = QByteArray("s");
    setAside.unreadable = QStringLiteral("its contents are not of a shape this version reads");
    ledger.parked[QStringLiteral("G")] = setAside;
    ledger.uploadedAt[QStringLiteral("A")] = utc(2024, 3, 9, 17, 5, 2);
    return ledger;
}


TEST(SyncLedger, RoundTripsThroughABinaryPropertyList)
{
    const SyncLedger ledger = fullLedger();
    const auto bytes = ledger.toPropertyList();
    ASSERT_TRUE(bytes.has_value());
    // These eight characters open a binary property list, so an XML one would fail here.
    EXPECT_TRUE(bytes->startsWith("bplist00"));
    EXPECT_EQ(SyncLedger::fromPropertyList(*bytes), ledger);
    EXPECT_EQ(SyncLedger::fromPropertyList(*SyncLedger{}.toPropertyList()), SyncLedger{});

    SyncLedger other = ledger;
    // One millisecond must be enough to make two ledgers differ, otherwise the round trips would
    // not notice lost fractions.
    other.uploadedAt[QStringLiteral("A")] = other.uploadedAt[QStringLiteral("A")].addMSecs(1);
    EXPECT_NE(other, ledger);

    // A key C strings cannot carry is not encoded at all.
    SyncLedger nul;
    nul.deleting[QStringLiteral("a") + QChar(0) + QStringLiteral("b")] = syncEpoch();
    // One such key makes the whole encoding fail, so callers get no bytes at all and not a ledger
    // with that key left out.
    EXPECT_FALSE(nul.toPropertyList().has_value());
}

TEST(SyncLedger, DatesOutsideWhatTheFileHoldsAreClamped)
{
    struct Case {
        QDateTime date;
        QDateTime read;
    };
    const QDateTime distantPast(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    // The file's range is that of signed 32-bit seconds around 2001: 2^31 seconds before it is
    // 1932-12-13 20:45:52, and 2^31 - 1 after it is 2069-01-19 03:14:07. The last two cases lie at
    // -0.25 and -1.25 seconds. Cut to whole seconds, the first becomes 0, which has no sign left
    // to tell it from +0.25, while the -1 of the second keeps it.
    const Case cases[] = {
        {syncEpoch(), syncEpoch()},
        {utc(2001, 1, 1), utc(2001, 1, 1)},
        {utc(2069, 1, 19), utc(2069, 1, 19)},
        {utc(1960, 6, 1, 12, 0, 0, 1), utc(1960, 6, 1, 12, 0, 0, 1)},
        {distantPast, utc(1932, 12, 13, 20, 45, 52)},
        {utc(4000, 1, 1), utc(2069, 1, 19, 3, 14, 7)},
        // Less than a second before 2001 is written as the whole second
        // before, so that it is read back on the right side of 2001.
        {utc(2000, 12, 31, 23, 59, 59, 750), utc(2000, 12, 31, 23, 59, 59)},
        {utc(2000, 12, 31, 23, 59, 58, 750), utc(2000, 12, 31, 23, 59, 58, 750)},
    };
    for (const Case& c : cases) {
        SyncLedger ledger;
        ledger.uploadedAt[QStringLiteral("k")] = c.date;
        const auto read = SyncLedger::fromPropertyList(*ledger.toPropertyList());
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->uploadedAt.at(QStringLiteral("k")), c.read) << c.date.toString(Qt::ISODateWithMs).toStdString();
    }
    // The clamped distant past still sorts before every real edit.
    EXPECT_LT(utc(1932, 12, 13, 20, 45, 52), syncEpoch());
}

TEST(SyncLedger, MissingMapsAreEmptyAndUnreadableValuesSpoilTheLedger)
{
    plist_t onlyEntries = plist_new_dict();
    plist_t entries = plist_new_dict();
    plist_dict_set_item(entries, "K", entryDict(true));
    // The parent takes over the node, so entries is not freed on its own; binary frees it through
    // the root.
    plist_dict_set_item(onlyEntries, "entries", entries);
    plist_dict_set_item(onlyEntries, "someday", plist_new_bool(1)); // unknown keys are ignored
    const auto read = SyncLedger::fromPropertyList(binary(onlyEntries));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->entries.size(), 1u);
    EXPECT_EQ(read->entries.at(QStringLiteral("K")).payloadHash, "hash");
    EXPECT_EQ(read->entries.at(QStringLiteral("K")).modifiedAt, utc(2001, 1, 1, 0, 1, 40));
    EXPECT_FALSE(read->entries.at(QStringLiteral("K")).systemFields.has_value());
    EXPECT_TRUE(read->pendingSince.empty() && read->pendingCopies.empty() && read->deleting.empty()
                && read->parked.empty() && read->uploadedAt.empty());

    // A parked record without "deleted" keeps its format and is no removal.
    plist_t root = plist_new_dict();
    plist_t parked = plist_new_dict();
    plist_t record = plist_new_dict();
    plist_dict_set_item(record, "modifiedAt", plist_new_date(0, 0));
    // format is required in a parked record, while the payload and deleted may be missing.
    plist_dict_set_item(record, "format", plist_new_uint(2));
    plist_dict_set_item(parked, "P", record);
    plist_dict_set_item(root, "parked", parked);
    const auto withParked = SyncLedger::fromPropertyList(binary(root));
    ASSERT_TRUE(withParked.has_value());
    const ParkedRecord& p = withParked->parked.at(QStringLiteral("P"));
    EXPECT_EQ(p.format, 2);
    // A missing key stays unset and does not turn into false; the Python test covers a stored
    // false.
    EXPECT_FALSE(p.deleted.has_value());
    EXPECT_FALSE(p.compressedPayload.has_value());

    // Functions and not finished trees, since binary frees what it is given. Each tree has a
    // single fault, and that alone must make the whole read fail.
    const std::function<plist_t()> unreadable[] = {
        [] { // an entry without payloadHash
            plist_t r = plist_new_dict();
            plist_t e = plist_new_dict();
            plist_dict_set_item(e, "K", entryDict(false));
            plist_dict_set_item(r, "entries", e);
            return r;
        },
        [] { // a parked record without format
            plist_t r = plist_new_dict();
            plist_t m = plist_new_dict();
            plist_t rec = plist_new_dict();
            plist_dict_set_item(rec, "modifiedAt", plist_new_date(0, 0));
            plist_dict_set_item(m, "P", rec);
            plist_dict_set_item(r, "parked", m);
            return r;
        },
        [] { // data where a date belongs
            plist_t r = plist_new_dict();
            plist_t m = plist_new_dict();
            plist_dict_set_item(m, "K", data("x"));
            plist_dict_set_item(r, "uploadedAt", m);
            return r;
        },
        [] { // a map that is not a dictionary
            plist_t r = plist_new_dict();
            plist_dict_set_item(r, "deleting", plist_new_array());
            return r;
        },
        [] { return plist_new_array(); },
    };
    for (size_t i = 0; i < std::size(unreadable); ++i)
        EXPECT_FALSE(SyncLedger::fromPropertyList(binary(unreadable[i]())).has_value()) << i;
    // A key holding a NUL character (which libplist would abort on).
    SyncLedger keyed;
    // The key is written with a # that is then swapped for a NUL in the finished bytes. Both have
    // the same length, so the offsets inside the file stay right and only the key is at fault.
    keyed.deleting[QStringLiteral("a#b")] = syncEpoch();
    QByteArray withNul = *keyed.toPropertyList();
    // A single match proves that the swap hits the key and nothing else.
    ASSERT_EQ(withNul.count("a#b"), 1);
    withNul.replace("a#b", QByteArray("a\0b", 3));
    EXPECT_FALSE(SyncLedger::fromPropertyList(withNul).has_value());
    // The é forces the key into big-endian UTF-16, where # is the two bytes 00 23. Changing them
    // to 00 00 gives a NUL character of the same width, which a check of ASCII keys alone would
    // miss.
    keyed.deleting = {{QStringLiteral("a\u00e9#b"), syncEpoch()}}; // a UTF-16 text
    withNul = *keyed.toPropertyList();
    const QByteArray utf16("\0#", 2);
    ASSERT_EQ(withNul.count(utf16), 1);
    withNul.replace(utf16, QByteArray("\0\0", 2));
    EXPECT_FALSE(SyncLedger::fromPropertyList(withNul).has_value());

    // The last input is a valid file without its final 20 bytes. That cuts into the 32-byte
    // trailer, so the header and the objects are intact but the table that locates them cannot be
    // found.
    for (const QByteArray& junk : {QByteArray(), QByteArray("bplist00"), QByteArray("<?xml version=\"1.0\"?>"),
                                   fullLedger().toPropertyList()->chopped(20)})
        EXPECT_FALSE(SyncLedger::fromPropertyList(junk).has_value());
}

TEST(SyncLedgerEntry, FromAnIncomingRecordHashesItsUnpackedPayload)
{
    const QByteArray json = "{\"id\":\"A\",\"name\":\"Ann\"}";
    IncomingRecord record;
    record.key = QStringLiteral("A");
    record.payload = "{\"something\":\"else\"}"; // not what is hashed
    record.compressedPayload = packSyncPayload(json);
    record.systemFields = QByteArray("sys");
    record.modifiedAt = utc(2024, 5, 1);
    record.serverModifiedAt = utc(2024, 5, 2);
    const auto entry = SyncLedgerEntry::fromIncoming(record);
    ASSERT_TRUE(entry.has_value());
    // The digest is taken over the unpacked JSON, so it does not depend on how the payload was
    // compressed.
    EXPECT_EQ(entry->payloadHash, QCryptographicHash::hash(json, QCryptographicHash::Sha256));
    EXPECT_EQ(entry->compressedPayload, record.compressedPayload);
    EXPECT_EQ(entry->systemFields, record.systemFields);
    EXPECT_EQ(entry->modifiedAt, record.modifiedAt);
    EXPECT_EQ(entry->serverModifiedAt, record.serverModifiedAt);

    // What cannot be unpacked has no contents to hash, so no entry is made.
    record.compressedPayload = json; // not packed
    EXPECT_FALSE(SyncLedgerEntry::fromIncoming(record).has_value());
}

TEST(SyncLedger, PythonsPlistlibReadsOursAndWeReadItsOwn)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.plist"));
    const QString theirs = dir.filePath(QStringLiteral("theirs.plist"));
    QFile out(ours);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(*fullLedger().toPropertyList());
    // Closing flushes the buffered bytes to disk before Python opens the file.
    out.close();
    const QString script = QStringLiteral(R"(
import plistlib, sys, datetime
with open(sys.argv[1], 'rb') as f:
    d = plistlib.load(f)
assert d['entries']['A']['systemFields'] == b'fields\x00with nul', d
assert d['entries']['A']['modifiedAt'] == datetime.datetime(2024, 3, 9, 17, 5, 0, 250000), d['entries']['A']['modifiedAt']
assert 'systemFields' not in d['entries']['Zo\u00eb_1']
assert d['parked']['D']['format'] == 2 and 'deleted' not in d['parked']['D']
assert d['parked']['E']['deleted'] is True
assert d['parked']['F']['awaiting'] == 'meets_4D2A1C3E-5B6F-4A70-8B91-A2B3C4D5E6F7' and 'awaiting' not in d['parked']['D']
assert d['parked']['G']['unreadable'] == 'its contents are not of a shape this version reads' and 'unreadable' not in d['parked']['F']
assert d['deleting']['C'] == datetime.datetime(1999, 1, 2, 3, 4, 5, 6000)
assert sorted(d) == ['deleting', 'entries', 'parked', 'pendingCopies', 'pendingSince', 'uploadedAt']
theirs = {'entries': {'K': {'compressedPayload': b'p', 'payloadHash': b'h', 'modifiedAt': datetime.datetime(2020, 2, 29, 12, 0, 0, 500000)}},
          'parked': {'P': {'modifiedAt': datetime.datetime(2021, 1, 1), 'format': 3, 'deleted': False}},
          'uploadedAt': {'K': datetime.datetime(1970, 1, 1)}}
with open(sys.argv[2], 'wb') as f:
    plistlib.dump(theirs, f, fmt=plistlib.FMT_BINARY)
)");
    QProcess process;
    // With -c, Python sets argv[0] to "-c", so the two paths arrive as argv[1] and argv[2].
    process.start(python, {QStringLiteral("-c"), script, ours, theirs});
    // Waits up to 30 seconds; the result is also false when the process could not be started.
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

    QFile in(theirs);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const auto read = SyncLedger::fromPropertyList(in.readAll());
    ASSERT_TRUE(read.has_value());
    SyncLedger expected;
    SyncLedgerEntry entry;
    entry.compressedPayload = "p";
    entry.payloadHash = "h";
    entry.modifiedAt = utc(2020, 2, 29, 12, 0, 0, 500);
    expected.entries[QStringLiteral("K")] = entry;
    ParkedRecord parked;
    parked.modifiedAt = utc(2021, 1, 1);
    parked.format = 3;
    // Set to false is not the same as unset: leaving this out would make the ledgers unequal.
    parked.deleted = false;
    expected.parked[QStringLiteral("P")] = parked;
    // 1970 lies before the file's zero point in 2001, so this date is stored as a negative number.
    expected.uploadedAt[QStringLiteral("K")] = syncEpoch();
    EXPECT_EQ(*read, expected);
}

// The versions own saves were made on travel with the ledger; a ledger that
// holds none writes no such map, so its file reads as before everywhere.
TEST(SyncLedger, TheVersionsOwnSavesWereMadeOnAreKeptOnlyWhenThereAreAny)
{
    // The helper fills none of the three maps looked up below. The Python script's exact list of
    // top-level keys depends on their absence as well.
    SyncLedger ledger = fullLedger();
    const auto without = ledger.toPropertyList();
    ASSERT_TRUE(without.has_value());
    plist_t parsed = nullptr;
    // Allocates a tree that the test must free itself; the nodes that plist_dict_get_item returns
    // belong to that tree.
    plist_from_bin(without->constData(), uint32_t(without->size()), &parsed);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(plist_dict_get_item(parsed, "savedOn"), nullptr);
    EXPECT_EQ(plist_dict_get_item(parsed, "ownSaves"), nullptr);
    EXPECT_EQ(plist_dict_get_item(parsed, "deleted"), nullptr);
    plist_free(parsed);

    ledger.savedOn[QStringLiteral("A")] = packSyncPayload("{\"a\":0}");
    // Own saves in the order they were made, which is not their tags'.
    ledger.ownSaves[QStringLiteral("A")] = {{QStringLiteral("9.b"), packSyncPayload("{\"a\":1}")},
                                            {QStringLiteral("10.b"), packSyncPayload("{\"a\":2}")}};
    ledger.deleted[QStringLiteral("B")] = QDateTime(QDate(2026, 3, 1), QTime(8, 30), Qt::UTC);
    const auto with = ledger.toPropertyList();
    ASSERT_TRUE(with.has_value());
    // As text, 10.b sorts before 9.b, so own saves read back in the order of their tags would
    // change places.
    EXPECT_EQ(SyncLedger::fromPropertyList(*with), ledger);
    EXPECT_NE(*with, *without);
}

// Confirmed deletions are remembered for a while and up to a count, the
// newest kept; one made at no known time is not remembered at all, and a
// file holding more than are kept reads as the newest of them.
TEST(SyncLedger, ConfirmedDeletionsAreRememberedForAWhileAndUpToACount)
{
    // The current time is passed in, so the age limits are tested without depending on the clock.
    const QDateTime now(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
    SyncLedger ledger;
    // The epoch counts as an unknown time, just as an invalid date does.
    ledger.rememberDeletion(QStringLiteral("epoch"), syncEpoch(), now);
    ledger.rememberDeletion(QStringLiteral("invalid"), QDateTime(), now);
    EXPECT_TRUE(ledger.deleted.empty());

    // Both old entries are put in directly, because rememberDeletion also removes what has expired
    // when it adds. An entry exactly at the limit stays, and one a second older goes.
    const QDateTime limit = now.addDays(-deletionsRememberedDays);
    ledger.deleted[QStringLiteral("too old")] = limit.addSecs(-1);
    ledger.deleted[QStringLiteral("just kept")] = limit;
    ledger.rememberDeletion(QStringLiteral("new"), now.addSecs(-5), now);
    EXPECT_EQ(ledger.deleted, (std::map<QString, QDateTime>{{QStringLiteral("just kept"), limit},
                                                             {QStringLiteral("new"), now.addSecs(-5)}}));

    // Filled past the count: the oldest go.
    SyncLedger full;
    // Entry i is dated i seconds back and its number padded to five digits, so k00000 is the
    // newest and the three highest numbers are the ones too many.
    for (std::size_t i = 0; i < maxDeletionsRemembered + 3; ++i)
        full.deleted[QStringLiteral("k%1").arg(i, 5, 10, QLatin1Char('0'))] = now.addSecs(-qint64(i));
    const auto bytes = full.toPropertyList();
    ASSERT_TRUE(bytes.has_value());
    const auto read = SyncLedger::fromPropertyList(*bytes);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->deleted.size(), maxDeletionsRemembered);
    EXPECT_TRUE(read->deleted.contains(QStringLiteral("k00000")));
    // Numbering starts at 0, so the kept keys end at the count minus one, and the key numbered
    // with the count itself is the first to go.
    EXPECT_FALSE(read->deleted.contains(QStringLiteral("k%1").arg(maxDeletionsRemembered, 5, 10, QLatin1Char('0'))));

    // full was only written out and still holds three entries too many. With the new one that
    // makes four, so one call drops four, and the key numbered count minus one goes as well.
    full.rememberDeletion(QStringLiteral("newest"), now, now);
    EXPECT_EQ(full.deleted.size(), maxDeletionsRemembered);
    EXPECT_TRUE(full.deleted.contains(QStringLiteral("newest")));
    EXPECT_FALSE(full.deleted.contains(QStringLiteral("k%1").arg(maxDeletionsRemembered - 1, 5, 10, QLatin1Char('0'))));
}

} // namespace sync_ledger_test

} // namespace qvl
