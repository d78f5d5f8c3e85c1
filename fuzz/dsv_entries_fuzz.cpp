// A DSV club list from outside brought into a meet: the list is read, its
// entries imported for a team into a meet whose events are made from the
// list's own events (so that starts find them), and the import run again.
// The second run must add nothing and count what the first added as there;
// swimmers of gender D are marked without a team set as well.

#include "formats/dsv/dsv_loading.h"
#include "formats/dsv/dsv_reader.h"
#include "fuzz/fuzz_target.h"
#include "io/dsv_entries_import.h"

QVL_FUZZ_TARGET(dsv_entries)
{
    const std::optional<QByteArray> list = qvl::dsv::extractListData(qvl::fuzz::bytesOf(data, size));
    if (!list)
        return 0;
    qvl::dsv::Document document;
    try {
        document = qvl::dsv::parseDocument(qvl::dsv::decodeText(*list));
    } catch (const qvl::dsv::ReadError&) {
        return 0;
    }
    qvl::TeamDatabase db;
    qvl::Team team;
    team.code = QStringLiteral("SVM");
    db.teams.append(team);
    qvl::Meet meet;
    meet.startDate = QDateTime(QDate(2025, 6, 1), QTime(9, 0));
    for (const qvl::dsv::Event& e : document.events) {
        qvl::MeetEvent m;
        m.number = e.number;
        m.isRelay = e.swimmers > 1;
        m.distance = e.distance * std::max<qint64>(e.swimmers, 1);
        m.stroke = qvl::DSVEntriesImport::stroke(e.stroke).value_or(qvl::Stroke::free);
        m.gender = qvl::DSVEntriesImport::gender(e.gender).value_or(qvl::Gender::mixed);
        meet.events.push_back(m);
    }
    db.meets.append(meet);

    const qsizetype athletes = db.athletes.size();
    const qvl::DSVEntriesImport::Outcome first = qvl::DSVEntriesImport::apply(document, meet.id, team.id, true, db);
    QVL_FUZZ_CHECK(first.teamCode == team.code);
    QVL_FUZZ_CHECK(db.athletes.size() - athletes == first.swimmersAdded);
    QVL_FUZZ_CHECK(db.entries.size() == first.individual + first.relays + first.relayOnly);
    const qvl::DSVEntriesImport::Outcome second = qvl::DSVEntriesImport::apply(document, meet.id, team.id, false, db);
    QVL_FUZZ_CHECK(second.individual + second.relays + second.relayOnly + second.swimmersAdded == 0);
    QVL_FUZZ_CHECK(second.unchanged >= first.individual + first.relays + first.relayOnly);
    (void)qvl::DSVEntriesImport::markDiverseSwimmers(document, db, std::nullopt);
    (void)qvl::DSVEntriesImport::summaryText(second);
    return 0;
}
