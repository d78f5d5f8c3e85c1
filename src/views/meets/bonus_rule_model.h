#pragma once

// The bonus rule card without widgets: the rule's switches, the cut picker's
// choices, the tiers and the automatic marking. The first edit of a meet
// without a rule stores the default rule with the edit applied. Every change
// is one named, undoable edit; none re-scores the meet. Main thread only.

#include "model/bonus_entry_rule.h"
#include "model/meet.h"
#include "views/meets/stepper_range.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace qvl {

class StoreFace;

class BonusRuleModel {
public:
    struct CutChoice {
        QString tag;
        QString label;

        bool operator==(const CutChoice&) const = default;
    };
    struct TierRow {
        QUuid id;
        qint64 minQualified = 0;
        qint64 bonusAllowed = 0;
    };

    static constexpr StepperRange tierRange{0, 20};

    BonusRuleModel(StoreFace& store, const QUuid& meetID);

    const QUuid& meetID() const { return m_meetID; }
    Meet meet() const;
    // The meet's rule, else the default one (off, no cut, no tiers).
    BonusEntryRule rule() const;
    // The rest of the card shows only for a stored rule that is on.
    bool showsDetails() const;

    // "Event qualifying times", then every standard set by name (any case),
    // its fastest column and then each of its columns, and last a stored cut
    // no choice names.
    std::vector<CutChoice> cutChoices() const;
    // The rule's cut as a tag: "" for the events' own times.
    QString selectedCut() const;
    QString cutNote() const;

    // The tiers by `minQualified`, equal ones in the rule's order.
    std::vector<TierRow> tierRows() const;
    // "Made at least 1 cut", "Made at least 3 cuts".
    static QString minQualifiedLabel(qint64 value);
    // "→ up to 1 bonus swim", "→ up to 3 bonus swims".
    static QString bonusAllowedLabel(qint64 value);
    // A tier field by ID; 0 for a tier that is gone.
    qint64 tierMinQualified(const QUuid& tierID) const;
    qint64 tierBonusAllowed(const QUuid& tierID) const;

    QString summary() const;
    QString cutSourceName() const;

    // "Bonus Rule".
    void setOn(bool on);
    void setBonusCanScore(bool on);
    void setCountsTowardMax(bool on);
    // "Bonus Cut": "" stores no cut.
    void setCut(const QString& tag);
    // "Bonus Tier": a negative value is stored as 0.
    void setTierMinQualified(const QUuid& tierID, qint64 value);
    void setTierBonusAllowed(const QUuid& tierID, qint64 value);
    void stepTierMinQualified(const QUuid& tierID, bool up);
    void stepTierBonusAllowed(const QUuid& tierID, bool up);
    // "Add Bonus Tier", "Remove Bonus Tier".
    void addTier();
    void removeTier(const QUuid& tierID);
    // "Mark Bonus Entries", then the "Bonus flags updated" message.
    void markAutomatically();

private:
    void editRule(const QString& actionName, const std::function<void(BonusEntryRule&)>& change);
    void setTierField(const QUuid& tierID, qint64 BonusTier::*field, qint64 value);

    StoreFace& m_store;
    QUuid m_meetID;
};

} // namespace qvl
