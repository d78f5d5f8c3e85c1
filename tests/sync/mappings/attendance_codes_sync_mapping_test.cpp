/*
 * Checks how the list of attendance codes travels as a single sync record, keyed "all", instead of
 * one record per code. The helpers build a factory list with fresh IDs, encode it through the
 * mapping itself and reach into the resulting payload to damage single codes. The tests then
 * follow that payload through key, decoding, application to a database and the test for an
 * untouched factory list. Each test builds its own context and database, so no state passes from
 * one to the next.
 */
#include "sync/mappings/attendance_codes_sync_mapping.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

namespace qvl {
namespace attendance_codes_sync_mapping_test {

// Each call gives the codes new IDs, so two calls never give the same list. A test that compares
// IDs has to keep the list it started from.
QList<AttendanceCode> defaults()
{
    const auto& list = AttendanceCode::factoryDefaults();
    QList<AttendanceCode> codes(list.begin(), list.end());
    for (AttendanceCode& code : codes)
        code.id = QUuid::createUuid();
    return codes;
}

WireJSON payloadOf(const QList<AttendanceCode>& codes)
{
    SyncContext context(TeamDatabase(), {}, {}, std::nullopt);
    return AttendanceCodesSyncMapping().encode(codes, QStringLiteral("all"), nullptr, false, context);
}

// The reference points into the payload given, so edits change that payload in place. The payload
// must be an object with a "codes" array, for neither step is checked here.
WireJSON::Array& codesOf(WireJSON& payload)
{
    return *payload.ifObject()->at(QStringLiteral("codes")).ifArray();
}

TEST(AttendanceCodesSyncMappingTest, OneRecordUnderAllWhileTheDatabaseHasCodes)
{
    const AttendanceCodesSyncMapping mapping;
    SyncContext empty(TeamDatabase(), {}, {}, std::nullopt);
    EXPECT_TRUE(mapping.localKeys(empty).isEmpty());
    EXPECT_FALSE(mapping.item(QStringLiteral("all"), empty));
    TeamDatabase db;
    db.attendanceCodes = defaults();
    SyncContext context(db, {}, {}, std::nullopt);
    EXPECT_EQ(mapping.localKeys(context), QStringList{QStringLiteral("all")});
    EXPECT_EQ(mapping.item(QStringLiteral("all"), context), db.attendanceCodes);
    // The lookup is case-sensitive: "ALL" finds nothing even while the database has codes.
    EXPECT_FALSE(mapping.item(QStringLiteral("ALL"), context));
    // The key comes from the shape alone: an empty "codes" array is enough, while an object in its
    // place, or a payload that is no object, gives none.
    EXPECT_EQ(mapping.key(WireJSON::read(R"({"codes":[]})")), QStringLiteral("all"));
    EXPECT_FALSE(mapping.key(WireJSON::read(R"({"codes":{}})")));
    EXPECT_FALSE(mapping.key(WireJSON::read(R"([])")));
    EXPECT_EQ(mapping.title(WireJSON::read("{}"), context), QStringLiteral("Attendance codes"));
    EXPECT_EQ(mapping.decodeItem(payloadOf(db.attendanceCodes), QString(), std::nullopt, context), db.attendanceCodes);
    EXPECT_FALSE(mapping.decodeItem(WireJSON::read("{}"), QString(), std::nullopt, context));
}

TEST(AttendanceCodesSyncMappingTest, UpsertsReplaceTheListWithItsReadableCodesOnly)
{
    const AttendanceCodesSyncMapping mapping;
    // Two codes only, so that a list that replaces the factory one also differs from it in length.
    QList<AttendanceCode> custom = defaults().mid(0, 2);
    custom[1].label = QStringLiteral("Away");
    WireJSON partlyReadable = payloadOf(custom);
    // Without its label the first code cannot be read, which leaves the second alone: the case
    // below expects custom.mid(1).
    codesOf(partlyReadable)[0].ifObject()->erase(QStringLiteral("label"));
    WireJSON unreadable = payloadOf(custom);
    // With no code readable the stored list has to stay, or a damaged record would wipe the
    // coach's codes.
    for (WireJSON& code : codesOf(unreadable))
        code.ifObject()->erase(QStringLiteral("points"));
    struct Case {
        const char* title;
        MacSyncChange change;
        std::optional<QList<AttendanceCode>> result; // none: unchanged
    };
    const std::vector<Case> cases = {
        {"a whole list replaces", MacSyncChange::upsert(QStringLiteral("all"), payloadOf(custom)), custom},
        {"whatever the key", MacSyncChange::upsert(QStringLiteral("other"), payloadOf(custom)), custom},
        {"only the readable codes", MacSyncChange::upsert(QStringLiteral("all"), partlyReadable), custom.mid(1)},
        {"no readable code changes nothing", MacSyncChange::upsert(QStringLiteral("all"), unreadable), std::nullopt},
        {"an empty list changes nothing", MacSyncChange::upsert(QStringLiteral("all"), WireJSON::read(R"({"codes":[]})")),
         std::nullopt},
        {"a removal changes nothing", MacSyncChange::remove(QStringLiteral("all")), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TeamDatabase db;
        db.attendanceCodes = defaults();
        // Kept as a copy, because another call of defaults() would carry other IDs.
        const QList<AttendanceCode> before = db.attendanceCodes;
        SyncIDMap ids;
        mapping.applyChanges({c.change}, db, ids, {});
        EXPECT_EQ(db.attendanceCodes, c.result.value_or(before));
    }
}

TEST(AttendanceCodesSyncMappingTest, OnlyTheFactoryListIsPristine)
{
    const AttendanceCodesSyncMapping mapping;
    const QList<AttendanceCode> factory = defaults();
    QList<AttendanceCode> relabelled = factory;
    relabelled[3].label = QStringLiteral("Quarter");
    QList<AttendanceCode> swapped = factory;
    swapped.swapItemsAt(0, 1);
    QList<AttendanceCode> longer = factory;
    longer.append(AttendanceCode());
    WireJSON withJunk = payloadOf(factory);
    // The twelve readable codes still match the factory list, so this is told apart only if
    // elements that cannot be read count too.
    codesOf(withJunk).push_back(WireJSON(QStringLiteral("junk")));
    // A third of a practice written with seven decimals.
    WireJSON rounded = payloadOf(factory);
    // 0.3333333 is about 0.00000003 short of a third, so points have to be compared with a
    // tolerance and not exactly.
    codesOf(rounded)[4].ifObject()->insert_or_assign(QStringLiteral("points"), WireJSON(0.3333333));
    struct Case {
        const char* title;
        WireJSON payload;
        bool pristine;
    };
    const std::vector<Case> cases = {
        {"the factory list with its own IDs", payloadOf(factory), true},
        {"points with seven decimals", rounded, true},
        {"a label changed", payloadOf(relabelled), false},
        {"two codes swapped", payloadOf(swapped), false},
        {"a thirteenth code", payloadOf(longer), false},
        {"an extra element that cannot be read", withJunk, false},
        {"no codes array", WireJSON::read(R"({"x":[]})"), false},
        {"not an object", WireJSON::read("[]"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(mapping.isPristine(c.payload), c.pristine);
    }
}

} // namespace attendance_codes_sync_mapping_test
} // namespace qvl
