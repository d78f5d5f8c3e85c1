#include "views/meets/meet_lookup.h"

#include <gtest/gtest.h>

#include <functional>

namespace qvl {
namespace {

Meet named(const QString& name)
{
    Meet meet;
    meet.name = name;
    return meet;
}

const Meet* firstWith(const SharedList<Meet>& meets, const QUuid& id)
{
    for (const Meet& meet : meets) {
        if (meet.id == id)
            return &meet;
    }
    return nullptr;
}

// The meet found again after each change of the list is the first one with
// the ID, as a scan finds it: the place it was found before is taken only
// while nothing before it changed.
TEST(MeetLookupTest, FindsTheFirstMeetWithTheIDAfterEachChange)
{
    // More meets than one chunk of the list holds, the one looked for far in.
    SharedList<Meet> start;
    for (int i = 0; i < 300; ++i)
        start.append(named(QStringLiteral("Meet %1").arg(i)));
    const QUuid id = start.at(200).id;

    const struct {
        const char* change;
        std::function<void(SharedList<Meet>&)> edit;
        // The name of the meet found; empty for none.
        QString found;
    } cases[] = {
        {"nothing", [](SharedList<Meet>&) {}, QStringLiteral("Meet 200")},
        {"its own name", [](SharedList<Meet>& m) { m[200].name = QStringLiteral("Renamed"); }, QStringLiteral("Renamed")},
        {"a meet after it", [](SharedList<Meet>& m) { m[250].name = QStringLiteral("Other"); }, QStringLiteral("Meet 200")},
        {"a meet before it given its ID",
         [id](SharedList<Meet>& m) {
             m[10].id = id;
             m[10].name = QStringLiteral("Earlier twin");
         },
         QStringLiteral("Earlier twin")},
        {"a meet inserted before it", [](SharedList<Meet>& m) { m.insert(5, named(QStringLiteral("New"))); },
         QStringLiteral("Meet 200")},
        {"a meet before it removed", [](SharedList<Meet>& m) { m.removeAt(3); }, QStringLiteral("Meet 200")},
        {"the meet removed", [](SharedList<Meet>& m) { m.removeAt(200); }, QString()},
        {"its ID changed", [](SharedList<Meet>& m) { m[200].id = QUuid::createUuid(); }, QString()},
        {"another list", [](SharedList<Meet>& m) { m = SharedList<Meet>{named(QStringLiteral("Alone"))}; }, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        SharedList<Meet> meets = start;
        MeetLookup lookup;
        ASSERT_EQ(lookup.find(meets, id), &meets.at(200));
        c.edit(meets);
        // Asked twice: the second answer comes from the place just found.
        for (int ask = 0; ask < 2; ++ask) {
            const Meet* found = lookup.find(meets, id);
            EXPECT_EQ(found ? found->name : QString(), c.found);
            EXPECT_EQ(found, firstWith(meets, id));
        }
    }
}

} // namespace
} // namespace qvl
