/*
 * Decides what the Entries page displays for a given meet, team and mode. entriesContent picks the
 * kind of content by a chain of tests whose order matters, and entriesEmptyText supplies the words
 * when that kind is an empty page. The counts line is computed separately, by one pass over the
 * meet's indexed entries.
 */
#include "views/entries/entries_page_model.h"

#include "model/database_index.h"
#include "model/localization.h"
#include "model/pluralized_count.h"
#include "model/team_database.h"
#include "views/common/entries_team_picker.h"
#include "views/common/entry_team.h"

namespace qvl {

EntriesCounts entriesCounts(const QUuid& meetID, const std::optional<QUuid>& teamID, const DatabaseIndex& index)
{
    EntriesCounts counts;
    const auto entries = index.entriesByMeet.constFind(meetID);
    if (entries == index.entriesByMeet.cend())
        return counts;
    for (const MeetEntry& entry : *entries) {
        // With no team the first test fails and nothing is skipped, so entries without a team are
        // counted as well.
        if (teamID && entryTeamID(entry, index) != teamID)
            continue;
        // Adds one per entry, not per swimmer: a relay entry with four legs raises the relay count
        // by 1.
        ++(entry.isRelay ? counts.relay : counts.individual);
    }
    return counts;
}

QString entriesCountsLine(const QUuid& meetID, const std::optional<QUuid>& teamID, const DatabaseIndex& index)
{
    const EntriesCounts counts = entriesCounts(meetID, teamID, index);
    const QString line = QString::number(counts.individual) + localized(QStringLiteral(" ind · "))
        + pluralizedCount(counts.relay, localized(QStringLiteral("relay")), localized(QStringLiteral("relays")));
    if (!teamID)
        return line;
    return line + QStringLiteral(" (") + index.teamCode(teamID) + QLatin1Char(')');
}

EntriesContent entriesContent(const std::optional<QUuid>& meetID, const std::optional<QUuid>& teamID,
                              EntriesMode mode, const TeamDatabase& database, const DatabaseIndex& index)
{
    const Meet* meet = index.meet(meetID);
    if (!meet)
        return EntriesContent::chooseMeet;
    if (meet->entryEvents().empty())
        return EntriesContent::noEntryEvents;
    // Tested before the team, because browsing works without one.
    if (mode == EntriesMode::browse)
        return EntriesContent::browse;
    // The view dereferences the team for both results below, so they may be returned only when a
    // team is chosen and exists.
    if (databaseHasTeam(database, teamID))
        return mode == EntriesMode::byEvent ? EntriesContent::byEvent : EntriesContent::byName;
    return EntriesContent::chooseTeam;
}

EntriesEmptyText entriesEmptyText(EntriesContent content, const TeamDatabase& database)
{
    // The keys hold characters outside ASCII, such as "▸", and so are read as UTF-8.
    const auto t = [](const char* key) { return localized(QString::fromUtf8(key)); };
    switch (content) {
    case EntriesContent::chooseMeet:
        return {QStringLiteral("list.bullet.clipboard"), t("Entries"),
                t("Pick a meet and the team you're entering, then declare entries by event or by athlete.")};
    case EntriesContent::noEntryEvents:
        return {QStringLiteral("list.bullet.clipboard"), t("No entry events"),
                t("Add entry events on the meet's Events tab, or import the host's .ev3/.hyv events file under "
                  "Import.")};
    case EntriesContent::chooseTeam:
        // The message depends on the database too: with no teams at all there is nothing to choose
        // above, so it points to the roster.
        return {QStringLiteral("person.3"), t("Pick the team you're entering"),
                database.teams.isEmpty()
                    ? t("Add your team under Roster ▸ Teams first.")
                    : t("Entries are made one team at a time: choose the team above, then an event, then tick its "
                        "athletes.")};
    // These kinds have their own views and get an empty text. Naming them instead of using a
    // default lets the compiler warn when a new kind is not handled.
    case EntriesContent::browse:
    case EntriesContent::byEvent:
    case EntriesContent::byName:
        break;
    }
    return {};
}

} // namespace qvl
