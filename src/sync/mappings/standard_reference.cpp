/*
 * Translates a bonus rule's cut reference in both directions: each function parses the reference,
 * finds the set it names, then settles the column. Going out, the key comes from
 * StandardsSyncMapping::remoteKeys; coming in, three lookups are tried until one finds a set.
 * Neither function writes to the database or the link map, and an early return hands the rule back
 * as it came.
 */
#include "sync/mappings/standard_reference.h"

#include "analysis/bonus_entry_engine.h"
#include "model/text_fields.h"
#include "sync/mappings/standards_sync_mapping.h"

namespace qvl::HRNInterop {

namespace standard_reference {
namespace {

// What follows the first "#" of the reference, trimmed; "" without one.
QString levelText(const QString& reference)
{
    const qsizetype hash = reference.indexOf(QLatin1Char('#'));
    return hash < 0 ? QString() : trimmedSpacesAndTabs(reference.mid(hash + 1));
}

// The pointer aims into db.standards, so it holds only while that list is left unchanged.
const TimeStandardSet* setWithID(const TeamDatabase& db, const QUuid& id)
{
    for (const TimeStandardSet& set : db.standards) {
        if (set.id == id)
            return &set;
    }
    return nullptr;
}

BonusEntryRule withReference(const BonusEntryRule& rule, QString reference)
{
    BonusEntryRule copy = rule;
    copy.cutStandardID = std::move(reference);
    return copy;
}

} // namespace
} // namespace standard_reference

BonusEntryRule resolveStandardReference(const BonusEntryRule& rule, const Meet& meet, const TeamDatabase& db,
                                        const SyncIDMap& ids)
{
    using namespace standard_reference;
    const auto parsed = BonusEntryEngine::parseCutStandardID(rule.cutStandardID);
    if (!parsed)
        return rule;
    const TimeStandardSet* set = setWithID(db, parsed->first);
    if (!set)
        return rule;
    const auto keys = StandardsSyncMapping::remoteKeys(*set, ids);
    if (keys.empty())
        return rule;
    const Course course = meet.course();
    // Linked keys come before derived ones, so the first key is a linked one if the set has any.
    // With a link for SCY and a derived key for LCM, an LCM meet takes the derived key and an SCM
    // meet falls back to the SCY link.
    QString key = keys.front().first;
    for (const auto& [candidate, courses] : keys) {
        if (courses.contains(course)) {
            key = candidate;
            break;
        }
    }
    const QStringList codes = set->designatorLabels();
    if (const auto index = parsed->second) {
        // With levels "A" and "B", column 1 becomes "#B", while column 2 is out of range and
        // leaves the bare key.
        if (*index >= 0 && *index < codes.size())
            return withReference(rule, key + QLatin1Char('#') + codes.at(qsizetype(*index)));
        return withReference(rule, key);
    }
    const QString level = levelText(*rule.cutStandardID);
    if (!level.isEmpty())
        return withReference(rule, key + QLatin1Char('#') + level);
    if (codes.size() >= 2)
        return withReference(rule, key + QLatin1Char('#') + codes.front());
    return withReference(rule, key);
}

BonusEntryRule importStandardReference(const BonusEntryRule& rule, const TeamDatabase& db, const SyncIDMap& ids)
{
    using namespace standard_reference;
    const auto parsed = BonusEntryEngine::parseCutStandardID(rule.cutStandardID);
    if (!parsed)
        return rule;
    // Written back from the parsed ID, so that it has the same spelling as the link map's keys and
    // the derived keys it is compared with.
    const QString key = uuidText(parsed->first);

    const TimeStandardSet* set = setWithID(db, parsed->first);
    if (!set) {
        if (const auto link = ids.standardSets.find(key); link != ids.standardSets.end()) {
            if (const auto linked = parseUuidText(link->second.setID))
                set = setWithID(db, *linked);
        }
    }
    if (!set) {
        // A set that was sent but never linked is known outside only by a derived key. That key
        // can't be turned back into a set ID, so it is derived again for every set and course
        // until one matches.
        for (const TimeStandardSet& candidate : db.standards) {
            for (const Course course : {Course::scy, Course::scm, Course::lcm}) {
                if (StandardsSyncMapping::derivedSetKey(candidate, course) == key) {
                    set = &candidate;
                    break;
                }
            }
            if (set)
                break;
        }
    }
    if (!set)
        return rule;

    const QString setID = uuidText(set->id);
    // The number is not checked against the set's columns here; resolveStandardReference does that
    // on the way out.
    if (const auto index = parsed->second)
        return withReference(rule, setID + QLatin1Char('#') + QString::number(*index));
    const QString level = levelText(*rule.cutStandardID);
    if (!level.isEmpty()) {
        const QStringList codes = set->designatorLabels();
        // Case is ignored and the first matching label wins: with labels "A" and "BB", the level
        // "bb" becomes "#1".
        for (qsizetype i = 0; i < codes.size(); ++i) {
            if (QString::compare(codes.at(i), level, Qt::CaseInsensitive) == 0)
                return withReference(rule, setID + QLatin1Char('#') + QString::number(i));
        }
        return withReference(rule, setID + QLatin1Char('#') + level);
    }
    if (set->designators.size() >= 2)
        return withReference(rule, setID + QLatin1Char('#') + QString::number(set->designators.size() - 1));
    return withReference(rule, setID);
}

} // namespace qvl::HRNInterop
