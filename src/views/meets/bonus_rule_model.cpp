/*
 * Turns a meet's bonus rule into picker choices, tier rows and label texts, and writes changes
 * back through the store. Reads start from meet(), which looks the meet up anew on every call, so
 * no copy of the rule is cached here and an edit shows at the next read. The rule's setters go
 * through editRule, which wraps one change in one mutate call. A cut travels as a text tag, and a
 * tier is addressed by its ID, not by its row. markAutomatically bypasses editRule and hands the
 * database to BonusEntryEngine.
 */
#include "views/meets/bonus_rule_model.h"

#include "analysis/bonus_entry_engine.h"
#include "analysis/meet_setup_edits.h"
#include "model/database_index.h"
#include "model/team_database.h"
#include "store/store_face.h"

#include <QCollator>

#include <algorithm>

namespace qvl {

BonusRuleModel::BonusRuleModel(StoreFace& store, const QUuid& meetID) : m_store(store), m_meetID(meetID) { }

// The result is a copy, so a caller may keep it across an edit but must call again to see that
// edit. An ID the index does not know gives a blank Meet, which spares the other methods a null
// check.
Meet BonusRuleModel::meet() const
{
    if (const Meet* found = m_store.index().meet(m_meetID))
        return *found;
    return Meet{};
}

BonusEntryRule BonusRuleModel::rule() const
{
    return meet().bonusRule.value_or(BonusEntryRule{});
}

bool BonusRuleModel::showsDetails() const
{
    // The stored optional is read here instead of rule(), which would hide whether the meet has a
    // rule at all.
    const Meet current = meet();
    return current.bonusRule && current.bonusRule->isOn;
}

std::vector<BonusRuleModel::CutChoice> BonusRuleModel::cutChoices() const
{
    // A tag is empty for the events' own times, the bare set ID for a set's fastest column, or the
    // ID, "#" and a column counted from 0, so a set's second designator ends in "#1".
    std::vector<CutChoice> choices{{QString(), QStringLiteral("Event qualifying times")}};
    // Sorting works on a local list, so the order in the store stays as it is. Sets whose names
    // compare equal keep that order, because the sort is stable.
    QList<TimeStandardSet> sets = m_store.db().standards;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(sets.begin(), sets.end(),
        [&](const TimeStandardSet& a, const TimeStandardSet& b) { return collator.compare(a.name, b.name) < 0; });
    for (const TimeStandardSet& set : sets) {
        const QString name = set.name.isEmpty() ? QStringLiteral("(unnamed set)") : set.name;
        const QString tag = uuidText(set.id);
        choices.push_back({tag, name + QStringLiteral(" — fastest designator with a time")});
        for (size_t column = 0; column < set.designators.size(); ++column) {
            const Designator& designator = set.designators[column];
            QString label = name + QStringLiteral(" — ") + designator.code;
            if (!designator.description.isEmpty())
                label += QStringLiteral(" (") + designator.description + QLatin1Char(')');
            // The column is named by position and not by its code, so the order of a set's
            // designators is part of what a stored tag means.
            choices.push_back({tag + QLatin1Char('#') + QString::number(column), label});
        }
    }
    // A stored tag can stop matching when its set is removed or loses columns: a tag ending in
    // "#3" fits no choice of a set with three designators. Such a tag is appended with the
    // engine's name for it, so the picker still has an item for the current selection.
    const Meet current = meet();
    if (current.bonusRule && current.bonusRule->cutStandardID && !current.bonusRule->cutStandardID->isEmpty()) {
        const QString stored = *current.bonusRule->cutStandardID;
        const bool named
            = std::any_of(choices.begin(), choices.end(), [&](const CutChoice& c) { return c.tag == stored; });
        if (!named)
            choices.push_back({stored, BonusEntryEngine::cutSourceName(current, m_store.db())});
    }
    return choices;
}

// An absent cut and a stored empty one both come back as the empty tag, which is the first item of
// cutChoices().
QString BonusRuleModel::selectedCut() const
{
    return rule().cutStandardID.value_or(QString());
}

QString BonusRuleModel::cutNote() const
{
    if (!m_store.db().standards.isEmpty())
        return QStringLiteral("A standard set's time is read for the athlete's gender, age and event in the meet's "
                              "course (converted when the set has no time in that course).");
    return QStringLiteral("No time-standard sets on file — the events' own qualifying times are the cut. Add a set "
                          "under Time Standards to pick it here.");
}

// Only the rows are sorted; the rule's own tiers keep their order. Each row carries its tier's ID,
// so an edit still finds the tier after a new minQualified has moved the row.
std::vector<BonusRuleModel::TierRow> BonusRuleModel::tierRows() const
{
    std::vector<TierRow> rows;
    for (const BonusTier& tier : rule().tiers)
        rows.push_back({tier.id, tier.minQualified, tier.bonusAllowed});
    std::stable_sort(
        rows.begin(), rows.end(), [](const TierRow& a, const TierRow& b) { return a.minQualified < b.minQualified; });
    return rows;
}

// Only exactly 1 takes the singular, so 0 reads "Made at least 0 cuts".
QString BonusRuleModel::minQualifiedLabel(qint64 value)
{
    return QStringLiteral("Made at least ")
        + (value == 1 ? QStringLiteral("1 cut") : QString::number(value) + QStringLiteral(" cuts"));
}

QString BonusRuleModel::bonusAllowedLabel(qint64 value)
{
    return QStringLiteral("→ up to %1 bonus swim").arg(value) + (value == 1 ? QString() : QStringLiteral("s"));
}

qint64 BonusRuleModel::tierMinQualified(const QUuid& tierID) const
{
    for (const BonusTier& tier : rule().tiers) {
        if (tier.id == tierID)
            return tier.minQualified;
    }
    return 0;
}

qint64 BonusRuleModel::tierBonusAllowed(const QUuid& tierID) const
{
    for (const BonusTier& tier : rule().tiers) {
        if (tier.id == tierID)
            return tier.bonusAllowed;
    }
    return 0;
}

QString BonusRuleModel::summary() const
{
    return rule().tiersSummary();
}

QString BonusRuleModel::cutSourceName() const
{
    return BonusEntryEngine::cutSourceName(meet(), m_store.db());
}

// Runs the change on a local rule, either the meet's own or a default one, and assigns it back,
// because a meet without a rule has nothing to edit in place. The current rule is read inside the
// mutation, so the change applies to the database being edited and not to an earlier copy.
void BonusRuleModel::editRule(const QString& actionName, const std::function<void(BonusEntryRule&)>& change)
{
    (void)m_store.mutate(actionName, [&](TeamDatabase& db) {
        updateMeet(db, m_meetID, [&](Meet& meet) {
            BonusEntryRule rule = meet.bonusRule.value_or(BonusEntryRule{});
            change(rule);
            meet.bonusRule = rule;
        });
    });
}

void BonusRuleModel::setOn(bool on)
{
    editRule(QStringLiteral("Bonus Rule"), [&](BonusEntryRule& r) { r.isOn = on; });
}

void BonusRuleModel::setBonusCanScore(bool on)
{
    editRule(QStringLiteral("Bonus Rule"), [&](BonusEntryRule& r) { r.bonusCanScore = on; });
}

void BonusRuleModel::setCountsTowardMax(bool on)
{
    editRule(QStringLiteral("Bonus Rule"), [&](BonusEntryRule& r) { r.countsTowardMax = on; });
}

void BonusRuleModel::setCut(const QString& tag)
{
    editRule(QStringLiteral("Bonus Cut"), [&](BonusEntryRule& r) {
        // The empty tag becomes an absent cut, which selectedCut() turns back into the empty tag.
        // Any other tag is stored as it came, without checking it against the choices.
        if (tag.isEmpty())
            r.cutStandardID.reset();
        else
            r.cutStandardID = tag;
    });
}

// The member pointer lets both tier fields share one search and one clamp. A value of -3 is stored
// as 0, while no upper limit is applied here; tierRange comes in with the step methods. An ID that
// matches no tier leaves all tiers as they were.
void BonusRuleModel::setTierField(const QUuid& tierID, qint64 BonusTier::*field, qint64 value)
{
    editRule(QStringLiteral("Bonus Tier"), [&](BonusEntryRule& r) {
        for (BonusTier& tier : r.tiers) {
            if (tier.id == tierID) {
                tier.*field = std::max<qint64>(value, 0);
                return;
            }
        }
    });
}

void BonusRuleModel::setTierMinQualified(const QUuid& tierID, qint64 value)
{
    setTierField(tierID, &BonusTier::minQualified, value);
}

void BonusRuleModel::setTierBonusAllowed(const QUuid& tierID, qint64 value)
{
    setTierField(tierID, &BonusTier::bonusAllowed, value);
}

// The step starts from the stored value, not from one a widget holds. For a tier that is gone the
// start reads as 0, and setTierField then finds nothing to write.
void BonusRuleModel::stepTierMinQualified(const QUuid& tierID, bool up)
{
    setTierMinQualified(tierID, tierRange.stepped(tierMinQualified(tierID), up));
}

void BonusRuleModel::stepTierBonusAllowed(const QUuid& tierID, bool up)
{
    setTierBonusAllowed(tierID, tierRange.stepped(tierBonusAllowed(tierID), up));
}

void BonusRuleModel::addTier()
{
    editRule(QStringLiteral("Add Bonus Tier"), [](BonusEntryRule& r) {
        // Every tier is scanned because they are not kept sorted, so the last one need not be the
        // highest. Tiers at 1 and 5 give a new one at 5 + 1 = 6, and an empty list starts at 1.
        // The saturating addition avoids overflow at the top of the range.
        qint64 highest = 0;
        for (const BonusTier& tier : r.tiers)
            highest = std::max(highest, tier.minQualified);
        BonusTier tier;
        tier.minQualified = r.tiers.empty() ? 1 : saturatingAdd(highest, qint64(1));
        tier.bonusAllowed = 1;
        r.tiers.push_back(tier);
    });
}

void BonusRuleModel::removeTier(const QUuid& tierID)
{
    editRule(QStringLiteral("Remove Bonus Tier"), [&](BonusEntryRule& r) {
        r.tiers.erase(
            std::remove_if(r.tiers.begin(), r.tiers.end(), [&](const BonusTier& t) { return t.id == tierID; }),
            r.tiers.end());
    });
}

void BonusRuleModel::markAutomatically()
{
    // The count is filled in by the closure, so it means something only after mutate has
    // succeeded; on failure the method returns without a message. A count of 1 gives "1 entry
    // changed.", 3 gives "3 entries changed.", and 0 has a sentence of its own.
    qint64 changed = 0;
    if (!m_store.mutate(QStringLiteral("Mark Bonus Entries"),
                        [&](TeamDatabase& db) { changed = BonusEntryEngine::autoMarkBonus(m_meetID, db); }))
        return;
    const QString detail = changed == 0 ? QStringLiteral("Every entry was already flagged correctly.")
                                        : QStringLiteral("%1 entr%2 changed.")
                                              .arg(changed)
                                              .arg(changed == 1 ? QStringLiteral("y") : QStringLiteral("ies"));
    m_store.postMessage(QStringLiteral("Bonus flags updated"), detail);
}

} // namespace qvl
