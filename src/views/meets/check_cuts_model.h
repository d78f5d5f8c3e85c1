#pragma once

// The check-cuts sheet without widgets: for one meet, every entry whose
// bonus flag disagrees with the cut and every athlete over their bonus
// limit, the one-click fixes and the fix of all of them. Nothing is cached:
// each read works the problems out from the database as it is now. Main
// thread only.

#include "model/bonus_entry_rule.h"
#include "model/meet.h"

#include <QString>
#include <QUuid>

#include <vector>

namespace qvl {

class StoreFace;

class CheckCutsModel {
public:
    enum class Body { rulesOff, noProblems, table };

    CheckCutsModel(StoreFace& store, const QUuid& meetID);

    const QUuid& meetID() const { return m_meetID; }
    Meet meet() const;
    // "Check Cuts — Winter Open".
    QString title() const;
    // "1+ cuts → 1 bonus · Cut: Event qualifying times".
    QString subtitle() const;
    std::vector<BonusProblem> problems() const;
    // "1 problem", "0 problems".
    static QString countText(qint64 count);
    bool ruleIsOn() const;
    Body body(const std::vector<BonusProblem>& problems) const;
    bool canAutoMark() const { return ruleIsOn(); }

    static QString problemText(BonusProblem::Kind kind);
    // "Mark bonus", "Clear bonus", or "" for a problem without a button.
    static QString actionTitle(BonusProblem::Kind kind);
    // The status is red when the athlete uses more than allowed.
    static bool statusIsOver(const BonusStatus& status);

    // "Mark Bonus" (on) or "Clear Bonus" (off) on every individual entry of
    // the athlete in the event; nothing at all when a key is not an ID.
    void setBonus(const BonusProblem& problem, bool on);
    // "Mark Bonus Entries", then the "Bonus flags updated" message.
    void autoMarkAll();

private:
    StoreFace& m_store;
    QUuid m_meetID;
};

} // namespace qvl
