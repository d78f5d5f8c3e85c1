/*
 * Counts what copying relays from a chosen meet would do, puts it into words and carries it out as
 * one store edit. preview() keeps its last result for as long as the source meet and the store's
 * revision stay the same, so previewText() can be called on each redraw. copy() counts anew on the
 * database being edited and doesn't use the preview.
 */
#include "views/entries/copy_relays_model.h"

#include "model/pluralized_count.h"
#include "model/team_database.h"
#include "store/store_face.h"

namespace qvl {

CopyRelaysModel::CopyRelaysModel(StoreFace& store, const QUuid& targetMeetID, const std::optional<QUuid>& teamID)
    : m_store(store), m_targetMeetID(targetMeetID), m_teamID(teamID)
{
}

std::vector<Meet> CopyRelaysModel::sourceMeets() const
{
    std::vector<Meet> meets;
    for (const Meet& m : m_store.db().meets) {
        if (m.id != m_targetMeetID)
            meets.push_back(m);
    }
    return meets;
}

std::optional<RelayCopyPreview> CopyRelaysModel::preview() const
{
    if (!m_sourceID)
        return std::nullopt;
    const quint64 revision = m_store.revision();
    // Target meet and team are missing from the key because they are set once, in the constructor;
    // a setter for either would have to drop the cache. The seed switch isn't passed to the
    // preview, so it needs no place here.
    if (!m_cached || m_cached->sourceID != *m_sourceID || m_cached->revision != revision)
        m_cached = Cached{*m_sourceID, revision,
                          copyRelaysPreview(*m_sourceID, m_targetMeetID, m_store.db(), m_teamID)};
    return m_cached->preview;
}

QString CopyRelaysModel::previewText() const
{
    const auto counts = preview();
    if (!counts)
        return {};
    // With 3 copied and 1 skipped this reads "3 relays match an event in this meet; 1 have no
    // matching event". With 0 skipped the second part is left out.
    QString text = counts->copied == 1 ? QStringLiteral("1 relay matches an event in this meet")
                                       : QString::number(counts->copied) + QStringLiteral(" relays match an event in this meet");
    if (counts->skipped >= 1)
        text += QStringLiteral("; ") + QString::number(counts->skipped) + QStringLiteral(" have no matching event");
    return text;
}

QString CopyRelaysModel::note()
{
    return QStringLiteral("Relays are matched by stroke, distance, gender and age group. Legs who aren't eligible in "
                          "this meet are kept \u2014 check them in each relay card.");
}

qsizetype CopyRelaysModel::copy()
{
    if (!m_sourceID)
        return 0;
    const QUuid source = *m_sourceID, target = m_targetMeetID;
    const std::optional<QUuid> team = m_teamID;
    const bool keepSeeds = m_keepSeeds;
    qsizetype copied = 0;
    const bool made = m_store.mutate(QStringLiteral("Copy Relays"), [&](TeamDatabase& edited) {
        copied = copyRelays(source, target, edited, team, keepSeeds);
    });
    // The closure may have set the count before the edit was refused, so 0 is answered explicitly.
    if (!made)
        return 0;
    m_store.postMessage(QStringLiteral("Relays copied"), pluralizedCount(copied, QStringLiteral("relay")) + QStringLiteral(" copied"));
    return copied;
}

} // namespace qvl
