/*
 * Labels a meet with its name and start date for a picker.
 */
#include "model/meet_picker_row.h"

#include "model/dates.h"

namespace qvl {

MeetPickerRow meetPickerRow(const Meet& meet)
{
    return {meet.name + QStringLiteral(" (") + screenDateText(meet.startDate) + QStringLiteral(")"),
            meet.id};
}

} // namespace qvl
