#pragma once

// The choices of the age band popover: open, one of the system's bands, or a
// custom range from a lowest and a highest age. It only chooses; the host
// writes the range. The highest age never rests on 109, the value with which
// events record no upper limit.

#include "model/age_group_system.h"
#include "views/meets/stepper_range.h"

#include <QString>

#include <optional>
#include <vector>

namespace qvl {

class AgeBandPopoverModel {
public:
    static constexpr StepperRange minRange{1, 119};
    static constexpr StepperRange maxRange{1, 359};

    AgeBandPopoverModel(AgeGroupSystem system, bool isRelay, std::optional<AgeRange> current = std::nullopt);

    const AgeGroupSystem& system() const { return m_system; }
    // The relay bands for relays when the system has some, else its bands.
    std::vector<AgeRange> bands() const;
    // A band's button title: "✓ " before the band equal to the current range.
    QString bandButtonTitle(const AgeRange& band) const;

    bool hasMin() const { return m_hasMin; }
    bool hasMax() const { return m_hasMax; }
    qint64 minAge() const { return m_minAge; }
    qint64 maxAge() const { return m_maxAge; }
    void setHasMin(bool on) { m_hasMin = on; }
    void setHasMax(bool on) { m_hasMax = on; }
    void setMinAge(qint64 age) { m_minAge = age; }
    // 109 moves on at once: to 108 from above, else to 110.
    void setMaxAge(qint64 age);
    void stepMin(bool up) { setMinAge(minRange.stepped(m_minAge, up)); }
    void stepMax(bool up) { setMaxAge(maxRange.stepped(m_maxAge, up)); }

    // The custom controls' range; ends the wrong way round are swapped.
    AgeRange customRange() const;
    // "Open" or the custom range's label.
    QString preview() const;

private:
    AgeGroupSystem m_system;
    bool m_isRelay;
    std::optional<AgeRange> m_current;
    bool m_hasMin = true;
    bool m_hasMax = true;
    qint64 m_minAge = 9;
    qint64 m_maxAge = 10;
};

} // namespace qvl
