/*
 * Compares two database indexes part by part and reports the first difference as a GoogleTest
 * result with a readable message. sameIndex runs sameTable over the record tables and sameGroups
 * over the grouped lists. Tables are compared by value but groups by the addresses of their
 * records, so both indexes must refer to the same live database.
 */
#include "model/index_checks.h"

#include <string>

namespace qvl::test {

namespace index_checks {
namespace {

std::string idText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toStdString();
}

// Walks only the new index. Hash keys are unique, so equal sizes plus every fresh key found leave
// no room for an extra key in updated. T needs an operator==.
template <typename T>
::testing::AssertionResult sameTable(const char* name, const QHash<QUuid, T>& updated, const QHash<QUuid, T>& fresh)
{
    if (updated.size() != fresh.size())
        return ::testing::AssertionFailure()
            << name << ": " << updated.size() << " records, a new index has " << fresh.size();
    for (auto it = fresh.cbegin(); it != fresh.cend(); ++it) {
        const auto found = updated.constFind(it.key());
        if (found == updated.cend())
            return ::testing::AssertionFailure() << name << ": " << idText(it.key()) << " missing";
        if (!(found.value() == it.value()))
            return ::testing::AssertionFailure() << name << ": " << idText(it.key()) << " differs";
    }
    return ::testing::AssertionSuccess();
}

template <typename T>
::testing::AssertionResult sameGroups(const char* name, const QHash<QUuid, SharedList<T>>& updated,
                                      const QHash<QUuid, SharedList<T>>& fresh)
{
    // An emptied group left behind counts too: eleven groups against ten fail here even if the
    // eleventh holds nothing.
    if (updated.size() != fresh.size())
        return ::testing::AssertionFailure()
            << name << ": " << updated.size() << " groups, a new index has " << fresh.size();
    for (auto it = fresh.cbegin(); it != fresh.cend(); ++it) {
        const auto found = updated.constFind(it.key());
        if (found == updated.cend())
            return ::testing::AssertionFailure() << name << ": group " << idText(it.key()) << " missing";
        const SharedList<T>& u = found.value();
        const SharedList<T>& f = it.value();
        if (u.size() != f.size())
            return ::testing::AssertionFailure() << name << ": group " << idText(it.key()) << " holds " << u.size()
                                                 << " records, a new index's " << f.size();
        for (qsizetype i = 0; i < f.size(); ++i) {
            // Compares addresses, so an equal copy fails, as do the right records in another
            // order. The size check above keeps u.at(i) in range.
            if (&u.at(i) != &f.at(i))
                return ::testing::AssertionFailure()
                    << name << ": group " << idText(it.key()) << " record " << i << " is another record";
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace
} // namespace index_checks

::testing::AssertionResult sameIndex(const DatabaseIndex& updated, const DatabaseIndex& fresh)
{
    using namespace index_checks;
    // The braced list is built in full before the loop starts, so all seven comparisons run even
    // if the first fails. Their order decides which failure is reported.
    for (const ::testing::AssertionResult& r : {
             sameTable("athletes", updated.athletes, fresh.athletes),
             sameTable("teams", updated.teams, fresh.teams),
             sameTable("meets", updated.meets, fresh.meets),
             sameTable("events", updated.events, fresh.events),
             sameGroups("results by athlete", updated.resultsByAthlete, fresh.resultsByAthlete),
             sameGroups("results by meet", updated.resultsByMeet, fresh.resultsByMeet),
             sameGroups("entries by meet", updated.entriesByMeet, fresh.entriesByMeet),
         }) {
        if (!r)
            return r;
    }
    return ::testing::AssertionSuccess();
}

} // namespace qvl::test
