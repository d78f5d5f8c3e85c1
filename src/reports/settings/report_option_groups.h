#pragma once

// Which groups of report filters a report offers. The Reports page shows
// only these groups' controls, and a filter outside them has no effect on
// the report, whatever the stored filter set holds.

#include <QHash>
#include <QString>

#include <cstdint>
#include <initializer_list>

namespace qvl {

struct ReportSpec;

class ReportOptionGroups {
public:
    enum Member : std::int64_t {
        teams = 1LL << 0,
        singleTeam = 1LL << 1,
        gender = 1LL << 2,
        ageGroup = 1LL << 3,
        inactive = 1LL << 4,
        athleteSort = 1LL << 5,
        eventNumbers = 1LL << 6,
        sessions = 1LL << 7,
        rounds = 1LL << 8,
        strokes = 1LL << 9,
        distances = 1LL << 10,
        relayMode = 1LL << 11,
        resultCourses = 1LL << 12,
        exhibition = 1LL << 13,
        resultStatuses = 1LL << 14,
        entryFlags = 1LL << 15,
        heatParity = 1LL << 16,
        placesPerEvent = 1LL << 17,
        splits = 1LL << 19,
        showConverted = 1LL << 20,
        dateRange = 1LL << 21,
        swimAthleteFilters = 1LL << 23,
        meet = 1LL << 24,
    };

    constexpr ReportOptionGroups() = default;
    constexpr explicit ReportOptionGroups(std::int64_t raw) : m_raw(raw) {}
    constexpr ReportOptionGroups(std::initializer_list<Member> members)
    {
        for (Member m : members)
            m_raw |= m;
    }

    constexpr std::int64_t rawValue() const { return m_raw; }
    constexpr bool isEmpty() const { return m_raw == 0; }
    constexpr bool contains(Member m) const { return (m_raw & m) == m; }
    constexpr bool containsAny(ReportOptionGroups other) const { return (m_raw & other.m_raw) != 0; }
    constexpr void insert(Member m) { m_raw |= m; }
    constexpr void remove(Member m) { m_raw &= ~std::int64_t(m); }

    constexpr ReportOptionGroups unite(ReportOptionGroups o) const { return ReportOptionGroups(m_raw | o.m_raw); }
    constexpr ReportOptionGroups intersect(ReportOptionGroups o) const { return ReportOptionGroups(m_raw & o.m_raw); }
    constexpr ReportOptionGroups subtract(ReportOptionGroups o) const { return ReportOptionGroups(m_raw & ~o.m_raw); }
    constexpr ReportOptionGroups symmetricDifference(ReportOptionGroups o) const
    {
        return ReportOptionGroups(m_raw ^ o.m_raw);
    }

    constexpr bool operator==(const ReportOptionGroups&) const = default;

    // Report id to its groups, for every report of the catalog. Built once,
    // on first use (safe against concurrent first use), and never changed.
    static const QHash<QString, ReportOptionGroups>& table();

private:
    std::int64_t m_raw = 0;
};

inline size_t qHash(ReportOptionGroups groups, size_t seed = 0)
{
    return ::qHash(groups.rawValue(), seed);
}

// The table's groups for the report (singleTeam, gender, ageGroup and
// inactive for an id it lacks), with the date range when the report needs
// dates and without the optional meet when it needs a meet.
ReportOptionGroups reportOptionGroups(const ReportSpec& spec);

} // namespace qvl
