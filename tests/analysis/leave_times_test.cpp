/*
 * Checks how a practice made of swim and rest sets becomes numbered leave times on a pace clock
 * that wraps every 3600 seconds. A running clock passes from set to set: each one starts where the
 * last ended unless it has its own start offset, and rounding touches only the printed text.
 * Around that, the tests cover set headers, the formatting and parsing of typed times, extreme
 * values and the JSON form of a set. The fixture at the end deals with finished lines saved by
 * name in the user defaults, where changes go through a load, an edit and a store of the whole
 * collection.
 */
#include "analysis/tools/leave_times.h"

#include "common/qstring_printer.h"
#include "platform/user_defaults.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvl {
namespace leave_times_test {

// Leaving `start` out makes the set continue from the running clock. A given start replaces the
// clock, and only its position within the hour counts.
LeaveTimeSet swimSet(qint64 reps, qint64 interval, std::optional<qint64> start = std::nullopt)
{
    LeaveTimeSet s;
    s.reps = reps;
    s.intervalSeconds = interval;
    s.startOffsetSeconds = start;
    return s;
}

LeaveTimeSet rest(qint64 seconds, std::optional<qint64> start = std::nullopt)
{
    LeaveTimeSet s;
    s.kind = LeaveTimeSetKind::rest;
    s.restSeconds = seconds;
    s.startOffsetSeconds = start;
    return s;
}

QStringList lines(std::initializer_list<const char*> texts)
{
    QStringList out;
    for (const char* t : texts)
        out << QString::fromUtf8(t);
    return out;
}

TEST(LeaveTimes, Practices)
{
    // The change builds up from repeat to repeat: intervals of 90, 95, 100 and 105 seconds give
    // leaves at 0, 90, 185 and 285, and the clock ends at 390.
    LeaveTimeSet ascending = swimSet(4, 90);
    ascending.changeSeconds = 5;
    // With an even interval the change does not build up. The first interval is the plain 90, and
    // later ones add 5 once to their own base: 105, 95, 105, which ends at 395.
    LeaveTimeSet oddEven = swimSet(4, 90);
    oddEven.evenIntervalSeconds = 100;
    oddEven.changeSeconds = 5;
    // Taking 30 off each time turns the intervals negative: 20, -10, -40. The clock runs back from
    // 20 to 10 and then to -30, which wraps to 3570.
    LeaveTimeSet descending = swimSet(3, 20);
    descending.changeSeconds = 30;
    descending.isAscending = false;

    // A set with a single repeat prints two lines, its start and its finish, and a repeat count of
    // 0 is treated as 1. Rests carry on the numbering of the lines before them, while a swim set
    // starts again at 1. In the last case the rest starts at 7265 seconds, which is 65 on the
    // clock, ends at 95, and the following 45 seconds bring the clock to 140.
    const struct {
        const char* name;
        std::vector<LeaveTimeSet> sets;
        bool roundToFive;
        QStringList lines;
        qint64 end;
    } cases[] = {
        {"nothing", {}, false, {}, 0},
        {"ascending", {ascending}, false, lines({"1.) 00:00", "2.) 01:30", "3.) 03:05", "4.) 04:45"}), 390},
        {"odd and even", {oddEven}, false, lines({"1.) 00:00", "2.) 01:30", "3.) 03:15", "4.) 04:50"}), 395},
        {"wraps at the hour", {swimSet(3, 180, 3480)}, false, lines({"1.) 58:00", "2.) 01:00", "3.) 04:00"}), 420},
        {"clock moves back", {descending}, false, lines({"1.) 00:00", "2.) 00:20", "3.) 00:10"}), 3570},
        {"one repeat and a rest",
         {swimSet(1, 120, 600), rest(60)},
         false,
         lines({"1.) 10:00", "2.) 12:00", "3.) Rest from 12:00 to 13:00"}),
         780},
        {"rests count on", {ascending, rest(30), rest(30)}, false,
         lines({"1.) 00:00", "2.) 01:30", "3.) 03:05", "4.) 04:45", "5.) Rest from 06:30 to 07:00",
                "6.) Rest from 07:00 to 07:30"}),
         450},
        {"first rest", {rest(90)}, false, lines({"1.) Rest from 00:00 to 01:30"}), 90},
        {"each set numbers from 1", {swimSet(2, 60), swimSet(2, 30)}, false,
         lines({"1.) 00:00", "2.) 01:00", "1.) 02:00", "2.) 02:30"}), 180},
        // 02:24 shows as 02:25 and 04:47 as 04:45; the clock itself stays
        // exact, so the second interval still counts from 02:24.
        {"rounded", {swimSet(3, 143, 1)}, true, lines({"1.) 00:00", "2.) 02:25", "3.) 04:45"}), 430},
        {"rounded up", {swimSet(2, 144, 0)}, true, lines({"1.) 00:00", "2.) 02:25"}), 288},
        {"rounded 04:48", {swimSet(2, 288, 0)}, true, lines({"1.) 00:00", "2.) 04:50"}), 576},
        {"rounded to the hour", {swimSet(2, 58, 3540)}, true, lines({"1.) 59:00", "2.) 00:00"}), 56},
        {"rest pinned to the clock", {rest(30, 7200 + 65), swimSet(0, 45)}, false,
         lines({"1.) Rest from 01:05 to 01:35", "1.) 01:35", "2.) 02:20"}), 140},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(leaveTimeLines(c.sets, c.roundToFive, false), c.lines);
        // The end clock takes no rounding argument. In the rounded case it is 1 + 3 × 143 = 430,
        // whatever the printed lines show.
        EXPECT_EQ(leaveTimeEndClock(c.sets), c.end);
    }

    // The next number is what a following rest continues from. Four repeats give 5, but a single
    // repeat gives 3 because it prints two lines.
    const LeaveTimeSwimLines swim = leaveTimeSwimLines(ascending, 0, false);
    EXPECT_EQ(swim.endClock, 390);
    EXPECT_EQ(swim.nextNumber, 5);
    EXPECT_EQ(leaveTimeSwimLines(swimSet(1, 120), 600, false).nextNumber, 3);
}

TEST(LeaveTimes, HeadersGoBeforeEachSwimSet)
{
    // The even interval keeps the change from building up here too: 110, then 125, 115, 125, 115
    // and 125, so the rest starts at 715 seconds, or 11:55. Headers take no number, and a rest
    // gets no header.
    LeaveTimeSet kick = swimSet(6, 110);
    kick.label = QStringLiteral("Kick");
    kick.distance = 100;
    kick.evenIntervalSeconds = 120;
    kick.changeSeconds = 5;
    EXPECT_EQ(leaveTimeLines({kick, rest(60), swimSet(4, 60)}, false, true),
              lines({"\u2014 Kick \u00B7 6 x 100 @ 1:50 / 2:00 (+5s per rep) \u2014", "1.) 00:00", "2.) 01:50",
                     "3.) 03:55", "4.) 05:50", "5.) 07:55", "6.) 09:50", "7.) Rest from 11:55 to 12:55",
                     "\u2014 4 x @ 1:00 \u2014", "1.) 12:55", "2.) 13:55", "3.) 14:55", "4.) 15:55"}));

    // Parts that do not apply are left out of the header. A label of only blanks counts as none,
    // while one with text keeps its surrounding spaces, hence the double spaces around Pull. Zero
    // repeats show as 1, and the sign of the change follows isAscending.
    const struct {
        LeaveTimeSet set;
        const char* header;
    } headers[] = {
        {swimSet(4, 60), "\u2014 4 x @ 1:00 \u2014"},
        {[] {
             LeaveTimeSet s = swimSet(8, 45);
             s.distance = 50;
             s.label = QStringLiteral(" \t ");
             return s;
         }(),
         "\u2014 8 x 50 @ :45 \u2014"},
        {[] {
             LeaveTimeSet s = swimSet(0, 3725);
             s.label = QStringLiteral(" Pull ");
             s.changeSeconds = 3;
             s.isAscending = false;
             return s;
         }(),
         "\u2014  Pull  \u00B7 1 x @ 1:02:05 (-3s per rep) \u2014"},
    };
    for (const auto& h : headers)
        EXPECT_EQ(leaveTimeSetHeader(h.set), QString::fromUtf8(h.header));
}

TEST(LeaveTimes, IntervalAndClockTexts)
{
    // Intervals are lengths, so negative ones show as zero and an hours part appears from 3600
    // seconds on.
    const std::pair<qint64, const char*> intervals[] = {{45, ":45"},    {0, ":00"},     {-5, ":00"},
                                                        {90, "1:30"},   {600, "10:00"}, {3599, "59:59"},
                                                        {3600, "1:00:00"}, {3725, "1:02:05"}};
    for (const auto& [seconds, text] : intervals)
        EXPECT_EQ(leaveTimeIntervalText(seconds), QString::fromUtf8(text)) << seconds;

    // Clock texts are positions, so they wrap: -10 shows as 59:50. Rounding comes before the last
    // wrap, which turns 3598 into 3600 and then 00:00. The smallest qint64 leaves 1792 seconds
    // after wrapping, 29:52, rounded to 29:50.
    const struct {
        qint64 seconds;
        bool round;
        const char* text;
    } clocks[] = {{425, false, "07:05"}, {287, true, "04:45"}, {288, true, "04:50"}, {3598, true, "00:00"},
                  {3599, false, "59:59"}, {-10, false, "59:50"}, {3600 * 5 + 61, false, "01:01"},
                  {std::numeric_limits<qint64>::min(), true, "29:50"}};
    for (const auto& c : clocks)
        EXPECT_EQ(paceClockText(c.seconds, c.round), QString::fromUtf8(c.text)) << c.seconds;
}

TEST(LeaveTimes, TypedTimes)
{
    // Only the digits 0 to 9 are kept, so superscript and full-width digits drop out, and anything
    // past the fourth digit is cut. The colon is placed afresh from the right: 5:001 holds the
    // digits 5001 and becomes 50:01.
    const std::pair<const char*, const char*> clock[] = {
        {"", ""}, {"4", "4"}, {"45", "45"}, {"500", "5:00"}, {"5:001", "50:01"}, {"1230", "12:30"},
        {"12345", "12:34"}, {"5\u00B20", "50"}, {"\uFF15\uFF10", ""}, {"a1b2c3", "1:23"},
    };
    for (const auto& [typed, shown] : clock)
        EXPECT_EQ(normalizePaceClockDigits(QString::fromUtf8(typed)), QString::fromUtf8(shown)) << typed;

    // Intervals keep up to six digits, which allows an hours part, and one or two digits get a
    // leading colon to mark them as seconds.
    const std::pair<const char*, const char*> interval[] = {
        {"", ""}, {"5", ":5"}, {"45", ":45"}, {"130", "1:30"}, {"1000", "10:00"}, {"13000", "1:30:00"},
        {"123000", "12:30:00"}, {"1234567", "12:34:56"}, {"5\u00B20", ":50"},
    };
    for (const auto& [typed, shown] : interval)
        EXPECT_EQ(normalizeIntervalDigits(QString::fromUtf8(typed)), QString::fromUtf8(shown)) << typed;

    // Minutes and seconds are each capped at 59, so 99:99 gives 59 × 60 + 59 = 3599. There is no
    // lower cap, as -5 shows. A part that is not a number, or is too long for one, counts as 0
    // while the other part still stands; more than two parts give 0 for the whole text.
    const std::pair<const char*, qint64> clockValues[] = {
        {"5:00", 300}, {"45", 45}, {"75", 59}, {"99:99", 3599}, {"", 0}, {"1:2:3", 0}, {":", 0},
        {"x:30", 30}, {"99999999999999999999:10", 10}, {"-5", -5}, {"+7", 7}, {"+-7", 0},
    };
    for (const auto& [text, seconds] : clockValues)
        EXPECT_EQ(parsePaceClockText(QString::fromUtf8(text)), seconds) << text;

    // Seconds are capped at 59 here too, so 2:75 is 120 + 59 = 179, but hours have no cap. A
    // number too large to read counts as 0. One that can be read but overflows when turned into
    // seconds stops at the limit of qint64 instead of wrapping round.
    const std::pair<const char*, qint64> intervalValues[] = {
        {":45", 45}, {":90", 59}, {":", 0}, {":x", 0}, {"1:30", 90}, {"2:75", 179}, {"1:30:00", 5400},
        {"1:2:3", 3723}, {"45", 45}, {"  1:30 \n", 90}, {"1:2:3:4", 0}, {"100:00:00", 360000},
        {"99999999999999999999:00:00", 0}, {"9223372036854775807:00:00", std::numeric_limits<qint64>::max()},
        {"-9223372036854775807:-9999999999:00", std::numeric_limits<qint64>::min()},
    };
    for (const auto& [text, seconds] : intervalValues)
        EXPECT_EQ(parseIntervalText(QString::fromUtf8(text)), seconds) << text;
}

// Sets decoded from stored data can hold any qint64, so repeats, intervals, offsets and changes
// are pushed to their limits. The sums must not overflow, and the number of lines must not follow
// the repeat count.
TEST(LeaveTimes, AbsurdDecodedSetsStayBounded)
{
    LeaveTimeSet huge = swimSet(std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max(),
                                std::numeric_limits<qint64>::min());
    huge.changeSeconds = std::numeric_limits<qint64>::max();
    huge.distance = std::numeric_limits<qint64>::max();
    LeaveTimeSet down = huge;
    down.isAscending = false;
    // The smallest qint64 has no positive counterpart, so a descending set cannot simply negate
    // this change.
    down.changeSeconds = std::numeric_limits<qint64>::min();
    const QStringList out = leaveTimeLines({huge, down, rest(std::numeric_limits<qint64>::min())}, true, true);
    // Each swim set gives a header and at most `leaveTimeMaxReps` lines, and the rest adds one
    // line.
    EXPECT_EQ(out.size(), 2 * (1 + leaveTimeMaxReps) + 1);
    const qint64 end = leaveTimeEndClock({huge, down});
    EXPECT_GE(end, 0);
    EXPECT_LT(end, 3600);
}

// The two optional fields are written only when set, and an absent key reads back as unset. `full`
// is a copy of `plain`, id included, so the later check that they differ rests on the optional
// fields alone.
TEST(LeaveTimes, JsonRoundTrip)
{
    LeaveTimeSet plain = swimSet(6, 110);
    plain.label = QStringLiteral("Kick");
    LeaveTimeSet full = plain;
    full.evenIntervalSeconds = 120;
    full.startOffsetSeconds = 65;
    for (const LeaveTimeSet& s : {plain, full}) {
        const QJsonObject json = s.toJson().toObject();
        EXPECT_EQ(json.contains(QStringLiteral("evenIntervalSeconds")), s.evenIntervalSeconds.has_value());
        EXPECT_EQ(json.contains(QStringLiteral("startOffsetSeconds")), s.startOffsetSeconds.has_value());
        EXPECT_EQ(json.value(QStringLiteral("kind")).toString(), QStringLiteral("swim"));
        EXPECT_EQ(json.value(QStringLiteral("id")).toString(), uuidText(s.id));
        const LeaveTimeSet back = LeaveTimeSet::fromJson(json);
        EXPECT_EQ(back, s);
        EXPECT_EQ(qHash(back), qHash(s));
    }
    EXPECT_NE(plain, full);

    // These nine keys are required, and removing any one of them makes reading fail instead of
    // falling back to a default. The two optional keys are left out of the list.
    for (const char* key : {"id", "kind", "reps", "distance", "intervalSeconds", "changeSeconds", "isAscending",
                            "restSeconds", "label"}) {
        QJsonObject json = full.toJson().toObject();
        json.remove(QString::fromLatin1(key));
        EXPECT_THROW(LeaveTimeSet::fromJson(json), JsonReadError) << key;
    }
    QJsonObject badKind = plain.toJson().toObject();
    // The value is a string, as expected, but names no known kind. It is rejected rather than read
    // as a swim.
    badKind.insert(QStringLiteral("kind"), QStringLiteral("kick"));
    EXPECT_THROW(LeaveTimeSet::fromJson(badKind), JsonReadError);
    EXPECT_EQ(enumFromRaw<LeaveTimeSetKind>(u"rest"), LeaveTimeSetKind::rest);
}

// The saved practices live in the shared user defaults, pointed at a file of
// the test's own.
class SavedPractices : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The counter gives each test a new file name, so practices saved by one test are not seen
        // by the next.
        UserDefaults::useFile(s_dir.filePath(QStringLiteral("practices-%1.ini").arg(++s_count)));
    }
    UserDefaults& defaults() { return UserDefaults::standard(); }
    QString key() const { return QLatin1String(savedLeaveTimePracticesKey); }
    // Holds the copy of a stored value that could not be read, apart from the practices
    // themselves.
    QString sideKey() const { return QLatin1String(unreadableLeaveTimePracticesKey); }

    // Static, so the directory outlives each single test; the shared defaults still point into it
    // after a test has finished.
    static inline QTemporaryDir s_dir;
    static inline int s_count = 0;
};

TEST_F(SavedPractices, SaveReplaceAndDelete)
{
    EXPECT_TRUE(loadSavedLeaveTimePractices().empty());

    SavedLeaveTimePractices p = loadSavedLeaveTimePractices();
    p[QStringLiteral("Monday")] = lines({"1.) 00:00", "2.) 01:30"});
    p[QStringLiteral("Tuesday \u00E9")] = lines({"\u2014 4 x @ 1:00 \u2014"});
    // Storing writes the whole collection over the old value. That is why a practice erased from
    // the map further down is also gone after the next load.
    storeSavedLeaveTimePractices(p);
    EXPECT_EQ(loadSavedLeaveTimePractices(), p);
    // Compact JSON bytes.
    EXPECT_FALSE(defaults().dataValue(key()).contains('\n'));

    p = loadSavedLeaveTimePractices();
    p[QStringLiteral("Monday")] = lines({"1.) 10:00"});
    storeSavedLeaveTimePractices(p);
    EXPECT_EQ(loadSavedLeaveTimePractices().at(QStringLiteral("Monday")), lines({"1.) 10:00"}));
    EXPECT_EQ(loadSavedLeaveTimePractices().size(), 2u);

    p.erase(QStringLiteral("Monday"));
    storeSavedLeaveTimePractices(p);
    EXPECT_EQ(loadSavedLeaveTimePractices(), p);
    // The values written over in this test could all be read, so no copy was put aside.
    EXPECT_FALSE(defaults().contains(sideKey()));
}

TEST_F(SavedPractices, ReadsMembersInAnyOrderAndSkipsBadOnes)
{
    // The list with a number in it and the member that is a plain string are dropped whole,
    // without harming their neighbours. An empty list is a valid practice and stays.
    defaults().setValue(key(), QByteArray(R"({"z":["1.) 00:00"],"a":[],"bad":[1,"x"],"worse":"x","m":["a","b"]})"));
    const SavedLeaveTimePractices p = loadSavedLeaveTimePractices();
    const SavedLeaveTimePractices expected{
        {QStringLiteral("z"), lines({"1.) 00:00"})},
        {QStringLiteral("a"), {}},
        {QStringLiteral("m"), lines({"a", "b"})},
    };
    EXPECT_EQ(p, expected);
}

TEST_F(SavedPractices, AValueThatDidNotReadIsKeptBeforeItIsWrittenOver)
{
    // Three ways to be unreadable: text that is not JSON, JSON that is not an object, and an
    // object whose only member is bad. The last one loads as empty just like a missing value, yet
    // it still has to be kept.
    for (const QByteArray& stored : {QByteArray("not json"), QByteArray("[\"a\"]"), QByteArray(R"({"a":[2]})")}) {
        SCOPED_TRACE(stored.toStdString());
        // The side key still holds the copy from the previous round, which would blur what this
        // round puts there.
        defaults().remove(sideKey());
        defaults().setValue(key(), stored);
        SavedLeaveTimePractices p = loadSavedLeaveTimePractices();
        EXPECT_TRUE(p.empty());
        p[QStringLiteral("New")] = lines({"1.) 00:00"});
        storeSavedLeaveTimePractices(p);
        // The copy must match the stored bytes exactly, including those that are not JSON.
        EXPECT_EQ(defaults().dataValue(sideKey()), stored);
        EXPECT_EQ(loadSavedLeaveTimePractices(), p);
        // A value that reads whole is written over without a copy.
        defaults().remove(sideKey());
        storeSavedLeaveTimePractices({});
        EXPECT_FALSE(defaults().contains(sideKey()));
    }
}

} // namespace leave_times_test
} // namespace qvl
