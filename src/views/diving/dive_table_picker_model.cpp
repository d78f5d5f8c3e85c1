/*
 * Works out each text and the dive list from the current board, group and search on every call, so
 * nothing needs refreshing after a setter.
 */
#include "views/diving/dive_table_picker_model.h"

#include "model/localization.h"
#include "model/text_fields.h"

namespace qvl {

QString DiveTablePickerModel::title() const
{
    return QStringLiteral("Dive Table (") + localized(ddColumnTitle(m_column)) + QLatin1Char(')');
}

std::vector<DiveInfo> DiveTablePickerModel::dives() const { return DiveInfo::dives(m_group, m_column, m_search); }

QString DiveTablePickerModel::ddText(const DiveInfo& dive) const
{
    const std::optional<double> dd = dive.dd(m_column);
    return dd ? fixedNumberText(*dd, 1) : QString();
}

QString DiveTablePickerModel::emptyText() const
{
    // The search counts too: a text that matches no dive leads to the sentence below.
    if (!dives().empty())
        return {};
    return QStringLiteral("No dives in this group from the ") + localized(ddColumnTitle(m_column)) +
           QStringLiteral(" board.");
}

} // namespace qvl
