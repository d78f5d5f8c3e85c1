#include "model/team_type_names.h"

namespace qvl {

QString teamTypeDisplayName(TeamType type)
{
    switch (type) {
    case TeamType::ageGroup:
        return QStringLiteral("Age Group Team");
    case TeamType::college:
        return QStringLiteral("College Team");
    case TeamType::highSchool:
        return QStringLiteral("High School Team");
    case TeamType::masters:
        return QStringLiteral("Masters Team");
    case TeamType::recreation:
        return QStringLiteral("Summer Recreation League Team");
    }
    return {};
}

QString registrationTypeDisplayName(RegistrationType type)
{
    switch (type) {
    case RegistrationType::uss:
        return QStringLiteral("USA Swimming");
    case RegistrationType::other:
        return QStringLiteral("Other / No Registration");
    case RegistrationType::australia:
        return QStringLiteral("Swimming Australia");
    case RegistrationType::bcssa:
        return QStringLiteral("BCSSA");
    case RegistrationType::nzsf:
        return QStringLiteral("Swimming New Zealand");
    case RegistrationType::ssa:
        return QStringLiteral("Swimming South Africa");
    case RegistrationType::uk:
        return QStringLiteral("United Kingdom");
    }
    return {};
}

} // namespace qvl
