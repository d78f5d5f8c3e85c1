// The typing run of an edit: the run of a record with a long list names the
// same values as the run of the whole record written out, so keystrokes
// group into steps as they did.

#include "model/meet.h"
#include "model/time_standard_set.h"
#include "store/history/typing_run.h"

#include <QSet>

#include <functional>

#include <gtest/gtest.h>

namespace qvl {
namespace typing_run_test {
namespace {

// The paths of a run, in any order; empty for none.
QSet<QString> pathsOf(const QString& run)
{
    // An empty run has no colon and gives the empty set. Otherwise the first colon ends the
    // record's id, since a UUID's text holds none, and the comma-separated paths follow it. A set
    // drops their order, so two runs compare equal when they name the same paths.
    const qsizetype colon = run.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {};
    const QStringList paths = run.mid(colon + 1).split(QLatin1Char(','));
    return QSet<QString>(paths.begin(), paths.end());
}

TEST(TypingRunTest, ARecordsListComparedItemByItemGivesTheWholeRecordsPaths)
{
    // Row i starts at distance 50 + i with a cut of 30.0 + i, so row 17 holds 47.0 and setting it
    // to 31.5 below is a real change.
    TimeStandardSet set;
    set.name = QStringLiteral("Age Group");
    for (int i = 0; i < 40; ++i) {
        StandardRow row;
        row.distance = 50 + i;
        row.setFaster(30.0 + i, Course::scy, 0);
        set.rows.push_back(row);
    }
    const struct {
        const char* what;
        std::function<void(TimeStandardSet&)> edit;
    } cases[] = {
        {"nothing", [](TimeStandardSet&) {}},
        {"the name", [](TimeStandardSet& s) { s.name += QLatin1Char('x'); }},
        {"a cut", [](TimeStandardSet& s) { s.rows[17].setFaster(31.5, Course::scy, 0); }},
        {"a cut in a new column", [](TimeStandardSet& s) { s.rows[3].setFaster(40.0, Course::lcm, 2); }},
        {"two rows and the notes",
         [](TimeStandardSet& s) {
             s.rows[0].highAge = 10;
             s.rows[39].isRelay = true;
             s.notes = QStringLiteral("n");
         }},
        {"a row added", [](TimeStandardSet& s) { s.rows.push_back(StandardRow()); }},
        {"a row removed", [](TimeStandardSet& s) { s.rows.erase(s.rows.begin() + 5); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The copy keeps the id of the set, and each case starts from the unedited rows.
        TimeStandardSet after = set;
        c.edit(after);
        const QString whole = typingRunOf(set.id, set, after);
        const QString byItem = typingRunOfWithList(set.id, set, after, &TimeStandardSet::rows, QStringLiteral("rows"));
        EXPECT_EQ(pathsOf(byItem), pathsOf(whole)) << byItem.toStdString() << " / " << whole.toStdString();
        // A run without a colon would also give no paths, so emptiness is compared separately.
        EXPECT_EQ(byItem.isEmpty(), whole.isEmpty());
        if (!whole.isEmpty())
            EXPECT_TRUE(byItem.startsWith(set.id.toString(QUuid::WithoutBraces) + QLatin1Char(':')));
    }

    // Two keystrokes in one cell are one run; a keystroke in another cell
    // is another.
    TimeStandardSet first = set, second = set, other = set;
    // Row 8 goes from 38.0 to 3.0 and then to 33.0, as when "33" is typed one digit at a time. The
    // two runs must be equal although the values differ, because a run names the place that
    // changed. Row 9 reaches the same 33.0 from 39.0 and must still give another run.
    first.rows[8].setFaster(3.0, Course::scy, 0);
    second.rows[8].setFaster(33.0, Course::scy, 0);
    other.rows[9].setFaster(33.0, Course::scy, 0);
    const auto run = [&](const TimeStandardSet& a, const TimeStandardSet& b) {
        return typingRunOfWithList(set.id, a, b, &TimeStandardSet::rows, QStringLiteral("rows"));
    };
    EXPECT_EQ(run(set, first), run(first, second));
    EXPECT_NE(run(first, second), run(set, other));
}

TEST(TypingRunTest, AMeetsEventsComparedOneByOne)
{
    Meet meet;
    meet.name = QStringLiteral("Dual");
    for (int i = 1; i <= 30; ++i) {
        MeetEvent event;
        event.number = i;
        meet.events.push_back(event);
    }
    Meet renamed = meet;
    renamed.name = QStringLiteral("Dual Meet");
    Meet renumbered = meet;
    // Index 12 is event 13. This edit lies inside the list, while the new name above lies outside
    // it, so both parts of the comparison are used.
    renumbered.events[12].number = 99;
    for (const Meet* after : {&renamed, &renumbered}) {
        const QString whole = typingRunOf(meet.id, meet, *after);
        const QString byItem = typingRunOfWithList(meet.id, meet, *after, &Meet::events, QStringLiteral("events"));
        // Two empty runs would pass the comparison of paths below, so the edit must first be seen
        // at all.
        EXPECT_FALSE(whole.isEmpty());
        EXPECT_EQ(pathsOf(byItem), pathsOf(whole)) << byItem.toStdString() << " / " << whole.toStdString();
    }
}

} // namespace
} // namespace typing_run_test
} // namespace qvl
