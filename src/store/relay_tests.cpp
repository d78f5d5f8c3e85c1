#include "store/relay_tests.h"

#include "model/team_database.h"

#include <algorithm>
#include <limits>

namespace qvl {

namespace {

// Trims only blanks and tabs: the notes are typed text, and other white space
// (a carriage return, say) is kept as the user left it.
QStringView trimSpacesAndTabs(QStringView text)
{
    auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

} // namespace

bool teamsCompatible(qsizetype relayIndex, const SwimResult& result, const TeamDatabase& database)
{
    // A swim without a team matches any result; the results are not read.
    if (!result.teamID)
        return true;
    if (relayIndex < 0 || relayIndex >= database.results.size())
        return false;
    const SwimResult& relay = database.results.at(relayIndex);
    if (!relay.teamID)
        return true;
    return *result.teamID == *relay.teamID;
}

bool hasLegAthletes(const SwimResult& result)
{
    const auto end = result.relayLegs.begin() + std::min<std::size_t>(4, result.relayLegs.size());
    return std::any_of(result.relayLegs.begin(), end, [](const std::optional<QUuid>& slot) { return slot.has_value(); });
}

QString legName(const MeetEntry& entry, qsizetype index)
{
    // No line can name a leg number beyond the integer range.
    if (index == std::numeric_limits<qsizetype>::max())
        return {};
    const QString prefix = QStringLiteral("Leg %1: ").arg(index + 1);
    const QStringView notes(entry.notes);
    for (QStringView line : notes.split(u'\n')) {
        if (line.startsWith(prefix))
            return trimSpacesAndTabs(line.sliced(prefix.size())).toString();
    }
    return {};
}

} // namespace qvl
