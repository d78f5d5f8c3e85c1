#include "sync/wire/wire_constants.h"

#include "model/scoring_format.h"

namespace qvl {

const QDateTime& placeholderBirthDate()
{
    static const QDateTime date = QDateTime::fromSecsSinceEpoch(946'728'000, Qt::UTC);
    return date;
}

const QSet<QString>& holderMeetNames()
{
    static const QSet<QString> names{QStringLiteral("Best Times (Harnel)"), QStringLiteral("Imported Best Times")};
    return names;
}

const QSet<QString>& scoringPresetNames()
{
    // The presets are the formats' own stored names, so the two cannot drift
    // apart; the USA Swimming and custom formats are not presets.
    static const QSet<QString> names{
        rawValue(ScoringFormat::ncaaChampionship16), rawValue(ScoringFormat::ncaaChampionship20),
        rawValue(ScoringFormat::ncaaChampionship24), rawValue(ScoringFormat::ncaaChampionship30),
        rawValue(ScoringFormat::ncaaDual),           rawValue(ScoringFormat::nfhsChampionship16),
        rawValue(ScoringFormat::nfhsDual),
    };
    return names;
}

} // namespace qvl
