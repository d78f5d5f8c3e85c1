// Sibling meet documents from outside, plain or zipped: read, their dive
// lists, every import part into an empty database, the imported meet written
// again and that document read back. Nothing may crash; relay leg lists stay
// bounded; what the writer gives must read again; the direct walk over a
// plain text reads it exactly as the JSON tree does; the Import page's
// reading by a meet document's members takes what the plain reading gives.

#include "formats/sibling/zk_event_codes.h"
#include "formats/sibling/zk_meet.h"
#include "fuzz/fuzz_target.h"
#include "io/import/zephane_import.h"
#include "model/database_index.h"
#include "platform/error.h"

namespace zkx_fuzz {

// The text as a plain document through `decode` and through the JSON tree
// alone; an error counts as an outcome.
std::pair<bool, std::optional<qvl::ZKMeet>> decoded(const QByteArray& json, bool tree)
{
    try {
        return {false, tree ? qvl::ZKMeet::decodeWithTree(json) : qvl::ZKMeet::decode(json)};
    } catch (const qvl::Error&) {
        return {true, std::nullopt};
    }
}

} // namespace zkx_fuzz

QVL_FUZZ_TARGET(zkx)
{
    // The direct walk over the bytes must read every text as the tree does.
    const QByteArray json = qvl::fuzz::bytesOf(data, size);
    QVL_FUZZ_CHECK(zkx_fuzz::decoded(json, false) == zkx_fuzz::decoded(json, true));

    std::optional<qvl::ZKMeet> meet;
    try {
        meet = qvl::ZKMeet::read(qvl::fuzz::bytesOf(data, size));
    } catch (const qvl::Error&) {
        return 0; // too large to read: refused with a message
    }
    // The Import page's reading takes only a document with a meet's members,
    // and then exactly what the plain reading gives; anything else it
    // refuses with a message.
    try {
        const qvl::ZKMeet taken = qvl::ZKMeet::readMeetDocument(json, QStringLiteral("fuzz.zkx"));
        QVL_FUZZ_CHECK(meet && taken == *meet && taken.name && taken.events);
    } catch (const qvl::Error&) {
    }
    if (!meet)
        return 0;
    (void)meet->diveCodesBySheet();
    // Every event's, swim's and relay leg's age group is one an event can
    // have, whatever ages the document names.
    for (const qvl::ZKEvent& e : meet->events.value_or(std::vector<qvl::ZKEvent>{})) {
        const qvl::MeetEvent event = qvl::meetEventFromZK(e, qvl::EventKind::result);
        QVL_FUZZ_CHECK(event.lowAge >= 0 && event.highAge >= 1);
        for (const qvl::ZKResult& r : e.results.value_or(std::vector<qvl::ZKResult>{})) {
            const auto [low, high] = qvl::zkSwimAges(r, event);
            QVL_FUZZ_CHECK((low == event.lowAge && high == event.highAge) || (low >= 0 && low <= high && high <= 999));
        }
    }
    for (const qvl::ZKTeam& t : meet->teams.value_or(std::vector<qvl::ZKTeam>{}))
        for (const qvl::ZKAthlete& a : t.athletes.value_or(std::vector<qvl::ZKAthlete>{}))
            for (const qvl::ZKEntry& entry : a.entries.value_or(std::vector<qvl::ZKEntry>{})) {
                const qvl::MeetEvent none;
                const auto [low, high] = qvl::zkRelayAges(entry, none);
                QVL_FUZZ_CHECK((low == none.lowAge && high == none.highAge) || (low >= 0 && low <= high && high <= 999));
            }
    qvl::TeamDatabase db;
    for (qvl::ZephaneImportPart part : qvl::allZephaneImportParts())
        (void)qvl::importZephaneMeet(*meet, QStringLiteral("fuzz.zkx"), part, db, qvl::ImportOptions{});
    for (const qvl::MeetEntry& e : db.entries) {
        QVL_FUZZ_CHECK(e.relayLegs.size() <= size_t(qvl::maxZephaneRelayLeg));
        QVL_FUZZ_CHECK(!e.prelimRelayLegs || e.prelimRelayLegs->size() <= size_t(qvl::maxZephaneRelayLeg));
    }
    for (const qvl::SwimResult& r : db.results)
        QVL_FUZZ_CHECK(r.relayLegs.size() <= 4);
    const qvl::DatabaseIndex index(db);
    std::vector<QUuid> teams;
    for (const qvl::Team& t : db.teams)
        teams.push_back(t.id);
    for (const qvl::Meet& m : db.meets) {
        if (const std::optional<QByteArray> written = qvl::ZKMeet::write(m, teams, true, db, index)) {
            QVL_FUZZ_CHECK(qvl::ZKMeet::read(*written).has_value());
            // What the program writes is a meet document by its members too.
            (void)qvl::ZKMeet::readMeetDocument(*written, QStringLiteral("written.zkx"));
        }
    }
    return 0;
}
