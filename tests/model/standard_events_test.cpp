/*
 * Checks the fixed event lists of the courses and the number by which events are sorted. The lists
 * are joined into one line of ids, so a wrong, missing or misplaced event shows up in a single
 * comparison. The two parts depend on each other: the lists must already stand in the order that
 * the key gives.
 */
#include "model/standard_events.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

namespace qvl {
namespace {

QString ids(const std::vector<EventKey>& list)
{
    QStringList out;
    for (const EventKey& key : list)
        out << key.id();
    return out.join(QLatin1Char(' '));
}

TEST(StandardEvents, YardsAndMetresListsInOrder)
{
    EXPECT_EQ(ids(standardEvents(Course::scy)),
              QStringLiteral("A50I A100I A200I A500I A1000I A1650I B50I B100I B200I C50I C100I C200I "
                             "D50I D100I D200I E100I E200I E400I A200R A400R A800R E200R E400R"));
    // Against the yards list, A400I, A800I and A1500I take the place of A500I, A1000I and A1650I,
    // and E100I is absent.
    const QString metres = QStringLiteral("A50I A100I A200I A400I A800I A1500I B50I B100I B200I C50I C100I C200I "
                                          "D50I D100I D200I E200I E400I A200R A400R A800R E200R E400R");
    EXPECT_EQ(ids(standardEvents(Course::scm)), metres);
    EXPECT_EQ(ids(standardEvents(Course::lcm)), metres);
}

TEST(StandardEvents, OrderKeyPutsIndividualsBeforeRelaysThenStrokeThenDistance)
{
    // The distance fills the last four digits, 0050 here and 0200 below, so the stroke in the
    // higher digits is compared first.
    EXPECT_EQ(eventOrderKey(Stroke::free, 50, false), 10050);
    EXPECT_EQ(eventOrderKey(Stroke::im, 200, true), 150200);
    // 200 back before 50 breast; 1650 free before 50 back; 400 IM and diving
    // before the shortest relay.
    EXPECT_LT(eventOrderKey(Stroke::back, 200, false), eventOrderKey(Stroke::breast, 50, false));
    EXPECT_LT(eventOrderKey(Stroke::free, 1650, false), eventOrderKey(Stroke::back, 50, false));
    EXPECT_LT(eventOrderKey(Stroke::im, 400, false), eventOrderKey(Stroke::free, 200, true));
    EXPECT_LT(eventOrderKey(Stroke::diving, 10, false), eventOrderKey(Stroke::free, 200, true));
    // Both lists are already in this order.
    for (Course course : {Course::scy, Course::lcm}) {
        const std::vector<EventKey>& list = standardEvents(course);
        // is_sorted accepts equal neighbours, so this proves the order but not that the keys
        // differ.
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), [](const EventKey& a, const EventKey& b) {
            return eventOrderKey(a) < eventOrderKey(b);
        }));
    }
    // A distance read from a file cannot overflow the key.
    EXPECT_EQ(eventOrderKey(Stroke::fly, std::numeric_limits<qint64>::max(), true),
              std::numeric_limits<qint64>::max());
}

} // namespace
} // namespace qvl
