/*
 * Checks how MeetsSyncMapping files swims that have no meet of their own. holderMeetIndex finds or
 * appends one holder meet per local day and notes its ID in containerMeets; findOrAddEvent then
 * finds a result event of the swim's shape or adds one; holderEvent does the same but also
 * renumbers the result events of the meet. The functions change the database they are given, so
 * the tests read meets and events back from it after the calls.
 */
#include "sync/mappings/meets_sync_mapping.h"

#include "model/dates.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <tuple>

namespace qvl {
namespace holder_meets_test {

// TZ belongs to the whole process, so the zone holds for local() and for the code under test
// alike. tzset() makes the C library read the changed variable.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) : m_saved(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        qputenv("TZ", m_saved);
        tzset();
    }

private:
    QByteArray m_saved;
};

// Reads the numbers as wall-clock time in the zone in force at the call, so a test that needs
// another zone must create its ScopedTimeZone first.
QDateTime local(int y, int m, int d, int h, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}

TEST(HolderMeetsTest, SwimsOfOneDayShareAHolderMeetAndEachDayGetsItsOwn)
{
    TeamDatabase db;
    db.preferences.defaultLanes = 8;
    // A decoy at index 0 with the holder's name and the right day. Its ID is not in
    // containerMeets, so the search must pass over it.
    Meet named;
    named.name = MeetsSyncMapping::holderMeetName;
    named.startDate = local(2024, 3, 5, 0);
    db.meets.append(named);
    SyncIDMap ids;

    const qsizetype morning = MeetsSyncMapping::holderMeetIndex(local(2024, 3, 5, 7), db, ids);
    EXPECT_EQ(morning, 1) << "a meet only named like a holder is never used";
    // 07:00 and 21:00 fall on the same local day and share a meet; 07:00 on the next day gets
    // another.
    EXPECT_EQ(MeetsSyncMapping::holderMeetIndex(local(2024, 3, 5, 21), db, ids), morning);
    const qsizetype nextDay = MeetsSyncMapping::holderMeetIndex(local(2024, 3, 6, 7), db, ids);
    EXPECT_EQ(nextDay, 2);
    ASSERT_EQ(db.meets.size(), 3);

    // Taken after the last call that may append, because growing the list could move its elements
    // and leave the reference dangling.
    const Meet& holder = db.meets.at(morning);
    EXPECT_EQ(holder.name, QStringLiteral("Imported Best Times"));
    EXPECT_EQ(holder.notes, QStringLiteral("Swims from Harnel (iCloud) that aren't in one of its meets. Each swim keeps "
                                           "its own date; this meet only holds them."));
    // Start and end are both midnight of the swim's day, not the 07:00 of the swim that caused the
    // meet.
    EXPECT_EQ(holder.startDate, local(2024, 3, 5, 0));
    EXPECT_EQ(holder.endDate, local(2024, 3, 5, 0));
    EXPECT_EQ(holder.lanes, 8);
    EXPECT_TRUE(holder.events.empty());
    EXPECT_EQ(db.meets.at(nextDay).startDate, local(2024, 3, 6, 0));
    // The two meets made here are recorded and the decoy is not, so it stays an ordinary meet.
    EXPECT_EQ(ids.containerMeets,
              (std::set<QString>{uuidText(holder.id), uuidText(db.meets.at(nextDay).id)}));
}

TEST(HolderMeetsTest, ALateEveningSwimIsFiledByItsLocalDay)
{
    const ScopedTimeZone zone("America/Chicago");
    TeamDatabase db;
    SyncIDMap ids;
    // 23:30 in Chicago is already the next day in UTC.
    const QDateTime swim = QDateTime(QDate(2024, 3, 6), QTime(5, 30), Qt::UTC);
    const qsizetype at = MeetsSyncMapping::holderMeetIndex(swim, db, ids);
    EXPECT_EQ(sharedGregorianCalendar().day(db.meets.at(at).startDate), QDate(2024, 3, 5));
    // 01:00 in Chicago on March 5 is 07:00 UTC of the same date. Filing by UTC day would split
    // these two swims; filing by local day puts them in one meet.
    EXPECT_EQ(MeetsSyncMapping::holderMeetIndex(local(2024, 3, 5, 1), db, ids), at);
}

// Gender and lower age are the same as in event(), so whether a swim fits an event depends on
// stroke, distance and upper age, unless a test changes more.
SwimResult swim(Stroke stroke, qint64 distance, qint64 highAge)
{
    SwimResult s;
    s.stroke = stroke;
    s.distance = distance;
    s.gender = Gender::female;
    s.lowAge = 11;
    s.highAge = highAge;
    return s;
}

MeetEvent event(EventKind kind, qint64 number, Stroke stroke, qint64 distance, qint64 highAge)
{
    MeetEvent e;
    e.kind = kind;
    e.number = number;
    e.stroke = stroke;
    e.distance = distance;
    e.gender = Gender::female;
    e.lowAge = 11;
    e.highAge = highAge;
    return e;
}

TEST(HolderMeetsTest, AResultEventIsFoundWhenItFitsAndMadeOtherwise)
{
    const auto E = EventKind::entry;
    const auto R = EventKind::result;
    struct Case {
        const char* title;
        std::vector<MeetEvent> events;
        SwimResult swim;
        qint64 number;
        std::optional<size_t> found; // index of the event found; none: a new one
        // The new... values are looked at just when found is empty, so cases that find an event
        // leave them at 0.
        qint64 newNumber = 0;
        qint64 newHighAge = 0;
        qint64 newDistance = 0;
        qint64 newDives = 0;
    };
    // Three dives, to differ from the six that a diving event gets when the swim has no sheet.
    std::vector<DiveScore> sheet(3);
    SwimResult diving = swim(Stroke::diving, 1, 12);
    SwimResult divingWithSheet = diving;
    divingWithSheet.diveSheet = sheet;
    // Upper ages 99 and 120 are looked up as 109, and new events store 109. That is why an event
    // holding 99 is passed over even for a swim of 99, and a new one follows as number 4 + 1 = 5.
    // A wanted number of 0 means any number will do; another value has to match, and a new event
    // gets it even if an event of a different shape already has it.
    const std::vector<Case> cases = {
        {"upper age 99 fits 109", {event(R, 4, Stroke::free, 100, 109)}, swim(Stroke::free, 100, 99), 0, 0},
        {"upper age 120 fits 109", {event(R, 4, Stroke::free, 100, 109)}, swim(Stroke::free, 100, 120), 0, 0},
        {"an event of upper age 99 never fits",
         {event(R, 4, Stroke::free, 100, 99)}, swim(Stroke::free, 100, 99), 0, std::nullopt, 5, 109, 100},
        {"diving fits any distance", {event(R, 2, Stroke::diving, 3, 12)}, diving, 0, 0},
        {"a new diving event: distance 0 and six dives", {}, diving, 0, std::nullopt, 1, 12, 0, 6},
        {"a new diving event: as many dives as the sheet", {}, divingWithSheet, 0, std::nullopt, 1, 12, 0, 3},
        {"number 0 takes the first fitting event",
         {event(R, 9, Stroke::free, 100, 12), event(R, 7, Stroke::free, 100, 12)}, swim(Stroke::free, 100, 12), 0, 0},
        {"number 7 takes only #7",
         {event(R, 9, Stroke::free, 100, 12), event(R, 7, Stroke::free, 100, 12)}, swim(Stroke::free, 100, 12), 7, 1},
        {"a new event takes the given number even when it is used",
         {event(R, 7, Stroke::back, 100, 12)}, swim(Stroke::free, 100, 12), 7, std::nullopt, 7, 12, 100},
        {"entry events play no part in numbering",
         {event(E, 1, Stroke::back, 50, 12), event(E, 10, Stroke::back, 50, 12)}, swim(Stroke::free, 100, 12), 0,
         std::nullopt, 1, 12, 100},
        {"after result events 3 and 12 comes 13",
         {event(R, 12, Stroke::back, 50, 12), event(R, 3, Stroke::back, 50, 12)}, swim(Stroke::free, 100, 12), 0,
         std::nullopt, 13, 12, 100},
        {"a fitting entry event is ignored",
         {event(E, 1, Stroke::free, 100, 12)}, swim(Stroke::free, 100, 12), 0, std::nullopt, 1, 12, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TeamDatabase db;
        Meet meet;
        meet.events = c.events;
        db.meets.append(meet);
        const QUuid id = MeetsSyncMapping::findOrAddEvent(c.swim, 0, c.number, db);
        const auto& events = db.meets.at(0).events;
        if (c.found) {
            // The meet holds copies of the case's events with the same IDs, so the result can be
            // compared with the table.
            EXPECT_EQ(id, c.events[*c.found].id);
            EXPECT_EQ(events.size(), c.events.size());
            continue;
        }
        ASSERT_EQ(events.size(), c.events.size() + 1);
        // A new event goes to the end, and those before it keep their places.
        const MeetEvent& made = events.back();
        EXPECT_EQ(made.id, id);
        EXPECT_EQ(made.kind, EventKind::result);
        EXPECT_EQ(made.number, c.newNumber);
        EXPECT_EQ(made.highAge, c.newHighAge);
        EXPECT_EQ(made.distance, c.newDistance);
        EXPECT_EQ(made.numDives, c.newDives);
        EXPECT_EQ(made.letter, QString());
        EXPECT_EQ(made.rounds, QStringLiteral("F"));
        EXPECT_FALSE(made.diveBoard.has_value());
        // The swim finds the event it made.
        EXPECT_EQ(MeetsSyncMapping::findOrAddEvent(c.swim, 0, c.number, db), id);
    }
}

// The shape and number of each result event of a meet, in number order.
std::vector<std::tuple<qint64, Stroke, qint64, bool, Gender, qint64, qint64>> numberedShapes(const Meet& meet)
{
    std::vector<std::tuple<qint64, Stroke, qint64, bool, Gender, qint64, qint64>> shapes;
    for (const MeetEvent& e : meet.events) {
        // Entry events are skipped because the numbering concerns result events alone.
        if (e.kind == EventKind::result)
            shapes.emplace_back(e.number, e.stroke, e.distance, e.isRelay, e.gender, e.lowAge, e.highAge);
    }
    // The number is the first element of the tuple, so plain tuple order sorts by it.
    std::sort(shapes.begin(), shapes.end());
    return shapes;
}

TEST(HolderMeetsTest, TheSameSwimsGiveTheSameEventsAndNumbersInAnyOrder)
{
    std::vector<SwimResult> swims = {
        swim(Stroke::back, 100, 12), swim(Stroke::free, 100, 12), swim(Stroke::free, 50, 12),
        swim(Stroke::free, 50, 99), swim(Stroke::diving, 1, 12), swim(Stroke::free, 100, 12),
    };
    // Differs from the girls' 50 free in gender alone, so it needs an event of its own.
    SwimResult boy = swim(Stroke::free, 50, 12);
    boy.gender = Gender::male;
    swims.push_back(boy);
    SwimResult relay = swim(Stroke::free, 200, 12);
    relay.isRelay = true;
    swims.push_back(relay);
    // A swim's own event number is the number it had where it was swum; it
    // does not number the holder's event.
    SwimResult numbered = swim(Stroke::fly, 50, 12);
    numbered.eventNumber = 17;
    swims.push_back(numbered);

    // Files the swims one by one in an empty meet. Event numbers may shift with each new swim
    // while IDs must not, so every swim is asked for again at the end and has to get the ID it got
    // the first time.
    const auto fill = [](const std::vector<SwimResult>& order) {
        TeamDatabase db;
        db.meets.append(Meet());
        std::vector<QUuid> eventOf;
        for (const SwimResult& s : order)
            eventOf.push_back(MeetsSyncMapping::holderEvent(s, 0, db));
        // Each swim's event is still the one that fits it after the
        // numbering moved on.
        for (size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(MeetsSyncMapping::holderEvent(order[i], 0, db), eventOf[i]);
        return db.meets.at(0);
    };
    const Meet forward = fill(swims);
    std::vector<SwimResult> backward(swims.rbegin(), swims.rend());
    const Meet reversed = fill(backward);
    // Each index from 0 to 8 occurs once: the same nine swims in an order that is neither forward
    // nor backward.
    std::vector<SwimResult> shuffled = {swims[4], swims[0], swims[7], swims[2], swims[8],
                                        swims[5], swims[1], swims[6], swims[3]};
    const Meet other = fill(shuffled);

    using Shape = std::tuple<qint64, Stroke, qint64, bool, Gender, qint64, qint64>;
    // Individual events before relays, strokes in their order, shorter
    // first, then gender and ages; the two free 100s share one event.
    const std::vector<Shape> expected = {
        {1, Stroke::free, 50, false, Gender::male, 11, 12},
        {2, Stroke::free, 50, false, Gender::female, 11, 12},
        {3, Stroke::free, 50, false, Gender::female, 11, 109},
        {4, Stroke::free, 100, false, Gender::female, 11, 12},
        {5, Stroke::back, 100, false, Gender::female, 11, 12},
        {6, Stroke::fly, 50, false, Gender::female, 11, 12},
        {7, Stroke::diving, 0, false, Gender::female, 11, 12},
        {8, Stroke::free, 200, true, Gender::female, 11, 12},
    };
    // Nine swims make eight events because the free 100 occurs twice. The upper age 99 shows as
    // 109, the diving distance 1 as 0, and the fly swim that carried number 17 is event 6.
    EXPECT_EQ(numberedShapes(forward), expected);
    EXPECT_EQ(numberedShapes(reversed), expected);
    EXPECT_EQ(numberedShapes(other), expected);
}

TEST(HolderMeetsTest, AHolderEventLeavesEntryEventsAloneAndTakesAnyNumberThatFits)
{
    TeamDatabase db;
    Meet meet;
    // The entry event has the shape of the free swim asked for below, so its kind is what rules it
    // out.
    meet.events = {event(EventKind::entry, 40, Stroke::free, 100, 12), event(EventKind::result, 9, Stroke::back, 100, 12)};
    db.meets.append(meet);
    SwimResult back = swim(Stroke::back, 100, 12);
    back.eventNumber = 3;
    // The swim brings number 3 and the event has number 9; holderEvent goes by shape and does not
    // compare them.
    EXPECT_EQ(MeetsSyncMapping::holderEvent(back, 0, db), meet.events[1].id) << "a fitting event of another number";
    const QUuid free = MeetsSyncMapping::holderEvent(swim(Stroke::free, 100, 12), 0, db);
    const auto& events = db.meets.at(0).events;
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].number, 40) << "an entry event is no result event to number";
    EXPECT_EQ(events[2].id, free);
    // Adding the free event renumbers the result events by shape: free comes before back, so the
    // new one is 1 and the back event goes from 9 to 2. Their places in the list do not change.
    EXPECT_EQ(events[2].number, 1);
    EXPECT_EQ(events[1].number, 2);
}

} // namespace holder_meets_test
} // namespace qvl
