/*
 * Works out which meets a picker lists and turns them into entries, remembering whether the list
 * was widened and what was last selected. entries() filters through visibleMeets() and changes no
 * state; selectionChanged() tells a real choice from a pick of the widening entry, after which the
 * filter lets every meet through.
 */
#include "ui/windowed_meet_picker_model.h"

#include "model/dates.h"
#include "model/localization.h"

namespace qvl {

// Tags the widening entry in place of a meet's id, so no meet may have this id.
const QUuid& WindowedMeetPickerModel::expansionID()
{
    static const QUuid id(QStringLiteral("00000000-0000-0000-0000-00000000E0E0"));
    return id;
}

std::vector<const Meet*> WindowedMeetPickerModel::visibleMeets(const SharedList<Meet>& meets,
                                                               const std::optional<DateInterval>& interval,
                                                               const std::optional<QUuid>& selection,
                                                               const QDateTime& now) const
{
    // These are pointers, not copies, so they are good only while the records in `meets` live.
    std::vector<const Meet*> all = meetPointersNewestFirst(meets);
    if (!interval || m_showEarlier)
        return all;
    const QDateTime today = sharedGregorianCalendar().startOfDay(now);
    std::vector<const Meet*> visible;
    for (const Meet* meet : all) {
        // Besides meets starting inside the window, a window reaching today or later keeps meets
        // not yet over: with a window ending today, one starting in three days is listed. If the
        // window ended yesterday, it is not. The later of the two dates counts, so an end before
        // the start does no harm.
        if (interval->contains(meet->startDate)
            || (interval->end >= today && std::max(meet->startDate, meet->endDate) >= today)
            || (selection && meet->id == *selection))
            visible.push_back(meet);
    }
    return visible;
}

std::vector<WindowedMeetPickerModel::Entry>
WindowedMeetPickerModel::entries(const SharedList<Meet>& meets, const std::optional<DateInterval>& interval,
                                 const std::optional<QUuid>& selection, const QDateTime& now,
                                 const QString& placeholder, bool showDates) const
{
    const std::vector<const Meet*> visible = visibleMeets(meets, interval, selection, now);
    std::vector<Entry> list;
    list.push_back({Entry::Kind::placeholder, placeholder, std::nullopt});
    for (const Meet* meet : visible) {
        QString text = meet->name;
        if (showDates)
            text += QStringLiteral(" (") + screenDateText(meet->startDate) + QLatin1Char(')');
        list.push_back({Entry::Kind::meet, text, meet->id});
    }
    // With 40 meets and 12 visible this is 28. Once the list is widened it is 0, and divider and
    // widening entry are left out.
    const qsizetype hidden = meets.size() - qsizetype(visible.size());
    if (hidden >= 1) {
        list.push_back({Entry::Kind::divider, QString(), std::nullopt});
        const QString text = hidden == 1 ? localized(QStringLiteral("Show 1 earlier meet…"))
                                         : localized(QStringLiteral("Show %1 earlier meets…")).arg(hidden);
        list.push_back({Entry::Kind::expansion, text, expansionID()});
    }
    return list;
}

std::optional<std::optional<QUuid>> WindowedMeetPickerModel::selectionChanged(const std::optional<QUuid>& value)
{
    if (value == expansionID()) {
        m_showEarlier = true;
        // The outer optional is filled even if the last selection was none. `m_lastSelection`
        // stays as it was, so the widening entry is never remembered as a choice.
        return std::optional<std::optional<QUuid>>(std::in_place, m_lastSelection);
    }
    m_lastSelection = value;
    return std::nullopt;
}

} // namespace qvl
