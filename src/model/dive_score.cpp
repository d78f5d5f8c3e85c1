#include "model/dive_score.h"

#include <algorithm>
#include <cmath>

namespace qvl {

double DiveScore::points() const
{
    if (isFailed)
        return 0;
    const size_t n = awards.size();
    if (n == 0)
        return 0;
    // Sheets read from files always hold finite numbers; a value set in memory
    // that is not would make the sort below ill-defined, so it scores nothing.
    if (!std::isfinite(dd) || !std::all_of(awards.begin(), awards.end(), [](double a) { return std::isfinite(a); }))
        return 0;

    std::vector<double> sorted = awards;
    std::sort(sorted.begin(), sorted.end());

    // Extremes are dropped by position, so of several equal extreme awards
    // only as many go as the panel size says.
    const size_t dropEachWay = n <= 3 ? 0 : (n <= 6 ? 1 : 2);
    const size_t kept = n - 2 * dropEachWay;
    double sum = 0;
    for (size_t i = dropEachWay; i < dropEachWay + kept; ++i)
        sum += sorted[i];

    // Four and six judges are scaled to the three-award scale; every other
    // panel size is added as it stands.
    if (n == 4 || n == 6)
        sum = sum * 3 / double(kept);

    const double raw = sum * dd;
    // std::round keeps the value a double (halves away from zero), so no
    // out-of-range integer conversion can happen here.
    const double rounded = std::round(raw * 100) / 100;
    return std::isfinite(rounded) ? rounded : 0;
}

DiveScore DiveScore::fromJson(const JsonSource& v)
{
    JsonObjectReader r(v, "DiveScore");
    DiveScore d;
    d.id = r.required<QUuid>("id");
    d.code = r.required<QString>("code");
    d.dd = r.required<double>("dd");
    d.awards = r.required<std::vector<double>>("awards");
    d.isVoluntary = r.required<bool>("isVoluntary");
    d.isFailed = r.required<bool>("isFailed");
    return d;
}

QJsonValue DiveScore::toJson() const
{
    JsonObjectWriter w("DiveScore");
    w.write("id", id);
    w.write("code", code);
    w.write("dd", dd);
    w.write("awards", awards);
    w.write("isVoluntary", isVoluntary);
    w.write("isFailed", isFailed);
    return w;
}

} // namespace qvl
