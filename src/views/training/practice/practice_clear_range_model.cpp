/*
 * Turns two dates, a team scope and an optional source into one test on calendar entries, and uses
 * it to count the entries a clear would take. The constructor seeds the span, and the callers then
 * change the public fields directly, so matches() and the count are worked out afresh from them on
 * each call. The removal itself is done by clearPracticeSpan inside a store edit, which gets the
 * same four values; its idea of a match has to agree with matches(), or the announced count is
 * wrong.
 */
#include "views/training/practice/practice_clear_range_model.h"

#include "model/dates.h"
#include "model/localization.h"
#include "store/store_face.h"
#include "store/edits/training_edits.h"

namespace qvl {

// The span starts on the given day itself, not on the first of its month. From 1 March it runs
// through 31 March, from 15 March through 14 April.
PracticeClearRangeModel::PracticeClearRangeModel(StoreFace& store, const QDateTime& start,
                                                 const PracticeTeamScope& scope)
    : scope(scope), m_store(store)
{
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    this->start = calendar.startOfDay(start);
    // Set before the month is worked out, so a date the calendar can't handle leaves a span of one
    // day.
    end = this->start;
    const QDate first = calendar.day(start);
    // One month on, one day back: the 31st of March, the 29th of a leap
    // February.
    if (first.isValid()) {
        // The call relies on the calendar carrying parts that are out of range: 1 March asks for
        // month 4, day 0, and 1 December for month 13, day 0.
        if (const auto last = calendar.date(first.year(), qint64(first.month()) + 1, qint64(first.day()) - 1))
            end = calendar.startOfDay(*last);
    }
}

std::vector<std::pair<QString, PracticeTeamScope>> PracticeClearRangeModel::scopeChoices() const
{
    // Sorted as a copy, so the stored order of the teams is not touched.
    std::vector<Team> teams(m_store.db().teams.begin(), m_store.db().teams.end());
    sortTeamsByCode(teams);
    std::vector<std::pair<QString, PracticeTeamScope>> choices;
    choices.emplace_back(localized(QStringLiteral("All teams")), PracticeTeamScope::all());
    choices.emplace_back(localized(QStringLiteral("Unassigned")), PracticeTeamScope::unassigned());
    // Only the two fixed choices are translated; a team's code or name is the user's own text.
    for (const Team& team : teams)
        choices.emplace_back(team.code.isEmpty() ? team.name : team.code, PracticeTeamScope::team(team.id));
    return choices;
}

std::vector<std::pair<QString, std::optional<PracticeCalendarEntry::Source>>> PracticeClearRangeModel::sourceChoices()
{
    std::vector<std::pair<QString, std::optional<PracticeCalendarEntry::Source>>> choices;
    choices.emplace_back(localized(QStringLiteral("Every kind of entry")), std::nullopt);
    // The raw text of a case doubles as its translation key. The sheet picks a source by its
    // position in this list, so the order must be the same on every call.
    for (const auto& c : EnumTraits<PracticeCalendarEntry::Source>::cases)
        choices.emplace_back(localized(QString::fromUtf8(c.raw.data(), qsizetype(c.raw.size()))), c.value);
    return choices;
}

bool PracticeClearRangeModel::matches(const PracticeCalendarEntry& entry) const
{
    // All three dates are reduced to calendar days, so an entry late in the evening of the last
    // day still counts. An invalid date on either side matches nothing.
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    QDate low = calendar.day(start);
    QDate high = calendar.day(end);
    const QDate day = calendar.day(entry.date);
    if (!low.isValid() || !high.isValid() || !day.isValid())
        return false;
    // Start and end may be picked in reverse: 20 May through 10 May covers the same days as 10 May
    // through 20 May. Only the local copies are swapped, and both end days are included.
    if (high < low)
        std::swap(low, high);
    return day >= low && day <= high && scope.matches(entry) && (!source || entry.source == *source);
}

qsizetype PracticeClearRangeModel::matchingCount() const
{
    qsizetype count = 0;
    for (const PracticeCalendarEntry& entry : m_store.db().practiceEntries) {
        if (matches(entry))
            ++count;
    }
    return count;
}

QString PracticeClearRangeModel::countLine(qsizetype count)
{
    // One has a sentence of its own; zero and everything above one share the plural.
    if (count == 1)
        return localized(QStringLiteral("1 entry will be removed. Undo restores it."));
    // "%lld" is part of the translation key, so the number goes in after the lookup.
    return localized(QStringLiteral("%lld entries will be removed. Undo restores them."))
        .replace(QStringLiteral("%lld"), QString::number(count));
}

QString PracticeClearRangeModel::removedDetail(qsizetype count)
{
    return QString::number(count) + QStringLiteral(" practice entr") + (count == 1 ? QStringLiteral("y") : QStringLiteral("ies"))
        + QStringLiteral(" removed.");
}

bool PracticeClearRangeModel::clear()
{
    // Counted before the edit, because the toast needs the number and nothing is left to count
    // afterwards. Stopping at zero also avoids an undo step that changes nothing.
    const qsizetype count = matchingCount();
    if (count == 0)
        return false;
    // The edit works on copies of the fields, handed on in the order they were picked.
    const QDateTime from = start;
    const QDateTime through = end;
    const PracticeTeamScope chosenScope = scope;
    const auto chosenSource = source;
    if (!m_store.mutate(QStringLiteral("Clear Practices"), [&](TeamDatabase& db) {
            clearPracticeSpan(db, from, through, chosenScope, chosenSource);
        }))
        return false;
    // The store translates the toast's texts.
    m_store.postMessage(QStringLiteral("Calendar cleared"), removedDetail(count));
    return true;
}

} // namespace qvl
