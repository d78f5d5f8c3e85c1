/*
 * Creates the merge sheets from a page's environment and opens each through one helper, present(),
 * which sets how long they live. The calls return at once; a result arrives later through
 * `onMerged`.
 */
#include "views/roster/roster_merge_sheets.h"

#include "ui/page_environment.h"
#include "views/roster/athlete_merge_sheet.h"
#include "views/roster/duplicate_athletes_sheet.h"
#include "views/roster/team_merge_sheet.h"

namespace qvl {

namespace roster_merge_sheets {
namespace {

// open() does not wait for the user, and the dialog deletes itself on closing, so the returned
// pointer is good only until then.
QDialog* present(QDialog* sheet)
{
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

} // namespace
} // namespace roster_merge_sheets

QDialog* openAthleteMergeSheet(const PageEnvironment& environment, const QList<QUuid>& athleteIDs, QWidget* parent,
                               std::function<void(const QUuid&)> onMerged)
{
    return roster_merge_sheets::present(
        new AthleteMergeSheet(environment.store, athleteIDs, std::move(onMerged), &environment.scale, parent));
}

QDialog* openDuplicateAthletesSheet(const PageEnvironment& environment, const std::optional<QUuid>& scopeTeamID,
                                    QWidget* parent, std::function<void(const QUuid&)> onMerged)
{
    return roster_merge_sheets::present(
        new DuplicateAthletesSheet(environment.store, scopeTeamID, std::move(onMerged), &environment.scale, parent));
}

QDialog* openTeamMergeSheet(const PageEnvironment& environment, const QList<QUuid>& teamIDs, QWidget* parent,
                            std::function<void(const QUuid&)> onMerged)
{
    // The sheet's pane holds the store by reference, so the store has to outlive the open sheet.
    return roster_merge_sheets::present(
        new TeamMergeSheet(environment.store, teamIDs, std::move(onMerged), &environment.scale, parent));
}

} // namespace qvl
