/*
 * Holds the popover's choices as plain values and turns them into titles and a range: customRange
 * combines the two switches and ages, and preview titles that same result.
 */
#include "views/meets/age_band_popover_model.h"

#include "views/meets/age_settings_model.h"

#include <algorithm>
#include <utility>

namespace qvl {

AgeBandPopoverModel::AgeBandPopoverModel(AgeGroupSystem system, bool isRelay, std::optional<AgeRange> current)
    : m_system(std::move(system)), m_isRelay(isRelay), m_current(std::move(current))
{
}

std::vector<AgeRange> AgeBandPopoverModel::bands() const
{
    return m_isRelay && !m_system.relayBands.empty() ? m_system.relayBands : m_system.bands;
}

QString AgeBandPopoverModel::bandButtonTitle(const AgeRange& band) const
{
    const QString title = MeetAgeSettingsModel::bandTitle(band);
    return m_current && *m_current == band ? QStringLiteral("✓ ") + title : title;
}

void AgeBandPopoverModel::setMaxAge(qint64 age)
{
    // The held age tells the direction, so it is read before it is overwritten: with 110 held, 109
    // becomes 108, and with 108 held it becomes 110.
    if (age == 109)
        age = m_maxAge > 109 ? 108 : 110;
    m_maxAge = age;
}

AgeRange AgeBandPopoverModel::customRange() const
{
    // An age of zero or less counts as no limit, even with its switch on.
    const bool lowest = m_hasMin && m_minAge > 0;
    const bool highest = m_hasMax && m_maxAge > 0;
    AgeRange range;
    if (lowest && highest) {
        range.min = std::min(m_minAge, m_maxAge);
        range.max = std::max(m_minAge, m_maxAge);
    } else if (lowest) {
        range.min = m_minAge;
    } else if (highest) {
        range.max = m_maxAge;
    }
    return range;
}

QString AgeBandPopoverModel::preview() const
{
    return MeetAgeSettingsModel::bandTitle(customRange());
}

} // namespace qvl
