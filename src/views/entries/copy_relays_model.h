#pragma once
// The copy-relays sheet apart from its widgets: the meets to copy from
// (every meet but the one being entered), the chosen meet and the "keep the
// seed times" switch, the preview caption and the copy itself.
//
// The preview runs the whole copy on a throw-away database, so it is
// worked out again only when the chosen meet or the store's revision
// changes. Main thread only.

#include "analysis/relay_copy.h"
#include "model/meet.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

class StoreFace;

class CopyRelaysModel {
public:
    CopyRelaysModel(StoreFace& store, const QUuid& targetMeetID, const std::optional<QUuid>& teamID);

    // Every meet of the database except the target, in the database's order.
    std::vector<Meet> sourceMeets() const;

    const std::optional<QUuid>& sourceID() const { return m_sourceID; }
    void setSourceID(const std::optional<QUuid>& id) { m_sourceID = id; }
    bool keepSeeds() const { return m_keepSeeds; }
    void setKeepSeeds(bool on) { m_keepSeeds = on; }
    bool canCopy() const { return m_sourceID.has_value(); }

    // Counts of a copy from the chosen meet; none without one.
    std::optional<RelayCopyPreview> preview() const;
    // "3 relay(s) match an event in this meet; 1 have no matching event";
    // "" without a chosen meet.
    QString previewText() const;
    static QString note();

    // "Copy Relays", one undoable edit (recorded also when nothing is
    // copied), then the toast "Relays copied". Nothing without a chosen
    // meet. Answers the number copied; 0, and no toast, when the store
    // refused the edit.
    qsizetype copy();

private:
    StoreFace& m_store;
    QUuid m_targetMeetID;
    std::optional<QUuid> m_teamID;
    std::optional<QUuid> m_sourceID;
    bool m_keepSeeds = true;

    struct Cached {
        QUuid sourceID;
        quint64 revision = 0;
        RelayCopyPreview preview;
    };
    mutable std::optional<Cached> m_cached;
};

} // namespace qvl
