/*
 * Works out which days of a date range fall on the ticked weekdays and adds one practice to each
 * of them. `matchingCount` is the base: the first and last day, the button state and the preview
 * all build on it, and the list of days is made only when the count is within `maximumDays`.
 * `addPractices` turns the current fields into one prototype and hands it to the store with that
 * list. A template practice only prefills the fields at construction, apart from the source,
 * structure and leave-time blocks, which are copied when adding.
 */
#include "views/training/practice/practice_multi_day_model.h"

#include "model/pluralized_count.h"
#include "analysis/practice/practice_text.h"
#include "model/dates.h"
#include "model/localization.h"
#include "model/practice_calendar.h"
#include "store/store_face.h"
#include "store/edits/training_edits.h"
#include "views/training/practice/practice_month_grid.h"

namespace qvl {

namespace practice_multi_day_model {
namespace {

// Sunday gives 7 % 7 + 1 = 1 and Saturday 6 % 7 + 1 = 7. An invalid date has weekday 0 and would
// come out as Sunday, so the constructor and `matchingCount` test validity first.
DayOfWeek weekdayOf(const QDate& day)
{
    // QDate counts Monday 1 … Sunday 7; the calendar's numbers are Sunday 1
    // … Saturday 7.
    return *dayOfWeekFromRaw(day.dayOfWeek() % 7 + 1);
}

// Goes through the calendar's date to the start of that day; the result is an invalid `QDateTime`
// when the calendar has no such date.
QDateTime dayStart(const QDate& day)
{
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    if (const auto noon = calendar.date(day.year(), day.month(), day.day()))
        return calendar.startOfDay(*noon);
    return {};
}

QString countKey(const char* key, qint64 count)
{
    return localized(QString::fromUtf8(key)).replace(QStringLiteral("%lld"), QString::number(count));
}

} // namespace
} // namespace practice_multi_day_model

PracticeMultiDayModel::PracticeMultiDayModel(StoreFace& store, const QDateTime& day,
                                             const std::optional<QUuid>& teamID,
                                             const std::optional<PracticeCalendarEntry>& templatePractice)
    : teamID(teamID), m_store(store), m_template(templatePractice)
{
    start = sharedGregorianCalendar().day(day);
    // Both ends count, so the default range is 28 days, exactly four weeks: the one weekday ticked
    // below matches four times.
    end = start.addDays(27);
    // Near the end of the range `QDate` can hold, the addition fails and the range shrinks to a
    // single day.
    if (!end.isValid())
        end = start;
    if (start.isValid())
        weekdays = {practice_multi_day_model::weekdayOf(start)};
    if (m_template) {
        title = m_template->title;
        bodyText = m_template->body;
        notes = m_template->notes;
        session = m_template->session;
        groupID = m_template->groupID;
        // The template's team wins over the one passed in; a template without a team leaves the
        // passed one in place.
        if (m_template->teamID)
            this->teamID = m_template->teamID;
    }
}

bool PracticeMultiDayModel::isTicked(const QDate& day) const
{
    return weekdays.count(practice_multi_day_model::weekdayOf(day)) > 0;
}

qint64 PracticeMultiDayModel::matchingCount() const
{
    if (!start.isValid() || !end.isValid() || end < start || weekdays.empty())
        return 0;
    const qint64 days = start.daysTo(end) + 1;
    // Counted without walking the range. For 17 days from a Monday with Monday and Wednesday
    // ticked, two whole weeks give 2 * 2 = 4, and the remaining Monday, Tuesday and Wednesday add
    // 2, making 6.
    qint64 count = (days / 7) * qint64(weekdays.size());
    // The last days beyond whole weeks fall on the same weekdays as the
    // first ones.
    for (qint64 i = 0; i < days % 7; ++i) {
        if (isTicked(start.addDays(i)))
            ++count;
    }
    return count;
}

std::optional<QDate> PracticeMultiDayModel::firstMatchingDay() const
{
    if (matchingCount() == 0)
        return std::nullopt;
    // Seven days in a row contain every weekday, so the first match cannot lie further in. The
    // test against `end` matters for ranges shorter than a week.
    for (qint64 i = 0; i < 7; ++i) {
        const QDate day = start.addDays(i);
        if (day <= end && isTicked(day))
            return day;
    }
    return std::nullopt;
}

std::optional<QDate> PracticeMultiDayModel::lastMatchingDay() const
{
    if (matchingCount() == 0)
        return std::nullopt;
    // The same search backwards from `end`, bounded by `start`.
    for (qint64 i = 0; i < 7; ++i) {
        const QDate day = end.addDays(-i);
        if (day >= start && isTicked(day))
            return day;
    }
    return std::nullopt;
}

QList<QDateTime> PracticeMultiDayModel::matchingDays() const
{
    const qint64 count = matchingCount();
    const auto first = firstMatchingDay();
    const auto last = lastMatchingDay();
    // Too many days give an empty list, not a shortened one, and this is decided before any list
    // is built, so a range of many years costs nothing here.
    if (count == 0 || count > maximumDays || !first || !last)
        return {};
    std::set<int> numbers;
    for (const DayOfWeek day : weekdays)
        numbers.insert(int(dayOfWeekRawValue(day)));
    return matchingPracticeDays(practice_multi_day_model::dayStart(*first),
                                practice_multi_day_model::dayStart(*last), numbers);
}

// Uses the same limits as `matchingDays`; the two have to stay in step, or the button would be
// enabled with nothing to add.
bool PracticeMultiDayModel::canAdd() const
{
    const qint64 count = matchingCount();
    return count >= 1 && count <= maximumDays;
}

QString PracticeMultiDayModel::previewText() const
{
    // `maximumDays` plays no part here: a range with too many matches still shows its count and
    // dates while `canAdd` is false.
    const qint64 count = matchingCount();
    const auto first = firstMatchingDay();
    const auto last = lastMatchingDay();
    if (count == 0 || !first || !last)
        return localized(QStringLiteral("No matching days"));
    return practice_multi_day_model::countKey(count == 1 ? "%lld day: " : "%lld days: ", count)
        + screenDateText(practice_multi_day_model::dayStart(*first)) + QStringLiteral(" \u2013 ")
        + screenDateText(practice_multi_day_model::dayStart(*last));
}

QString PracticeMultiDayModel::addButtonTitle() const
{
    return practice_multi_day_model::countKey("Add %lld", matchingCount());
}

QString PracticeMultiDayModel::subtitle() const
{
    return m_template ? localized(QStringLiteral("Copies the selected practice onto every matching day.")) : QString();
}

QString PracticeMultiDayModel::yardsText() const
{
    // Reads the text as it stands now, so the yards follow edits made after the template was
    // copied in.
    return practiceYardsText(practiceTextYards(bodyText));
}

// Returns false without a message when there is nothing to add, too much to add, or the store
// turns the change down.
bool PracticeMultiDayModel::addPractices()
{
    if (!canAdd())
        return false;
    const QList<QDateTime> days = matchingDays();
    if (days.isEmpty())
        return false;
    PracticeCalendarEntry prototype;
    prototype.id = QUuid::createUuid();
    // The start of the range, which need not be a ticked day itself; the days to fill travel
    // separately in `days`.
    prototype.date = practice_multi_day_model::dayStart(start);
    prototype.teamID = teamID;
    // Looked up from the final `teamID`, so the stored name belongs to the template's team when
    // that one took precedence.
    prototype.teamNameSnapshot = practiceTeamName(m_store.db(), teamID);
    prototype.source = m_template ? m_template->source : PracticeCalendarEntry::Source::manual;
    prototype.title = title;
    prototype.body = bodyText;
    if (m_template) {
        prototype.structuredPractice = m_template->structuredPractice;
        prototype.leaveTimeBlocks = m_template->leaveTimeBlocks;
    }
    prototype.notes = notes;
    prototype.createdAt = nowWholeSeconds();
    // Copied instead of asking the clock again, so both times are equal on a new practice.
    prototype.updatedAt = prototype.createdAt;
    prototype.groupID = groupID;
    prototype.session = session;
    const QString action = QStringLiteral("Add Practices to ") + QString::number(days.size()) + QStringLiteral(" Days");
    // All copies go into one mutation under one action name. The lambda holds `prototype` and
    // `days` by reference, so it must not be kept beyond this call.
    if (!m_store.mutate(action, [&](TeamDatabase& db) { addPracticeCopies(db, prototype, days); }))
        return false;
    // The store translates the toast's texts.
    m_store.postMessage(QStringLiteral("Practices added"),
                        (days.size() == 1 ? QStringLiteral("1 day now has this practice.")
                                         : QString::number(days.size()) + QStringLiteral(" days now have this practice.")));
    return true;
}

} // namespace qvl
