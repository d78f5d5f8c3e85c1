/*
 * Puts a duplicate athletes pane in a merge sheet dialog and ties the two together: the pane's
 * close callback dismisses the sheet, and Escape goes to the pane's cancel().
 */
#include "views/roster/duplicate_athletes_sheet.h"

#include "model/localization.h"
#include "views/roster/duplicate_athletes_pane.h"

namespace qvl {

DuplicateAthletesSheet::DuplicateAthletesSheet(StoreFace& store, std::optional<QUuid> scopeTeamID,
                                               std::function<void(const QUuid&)> onMerged, UIScale* scale,
                                               QWidget* parent, DuplicateAthletesPaneModel::Confirm confirm)
    : MergeSheetDialog(new DuplicateAthletesPane(store, std::move(scopeTeamID), [this] { dismiss(); },
                                                 std::move(onMerged), std::move(confirm)),
                       900, 620, scale, parent)
{
    setObjectName(QStringLiteral("duplicateAthletesSheet"));
    setWindowTitle(localized(QStringLiteral("Find Duplicate Athletes")));
    // The pane is created in the base class initialiser, before m_pane exists, so it is fetched
    // back from content() here, ahead of the escape action that uses it.
    m_pane = static_cast<DuplicateAthletesPane*>(content());
    setEscapeAction([this] { m_pane->cancel(); });
}

} // namespace qvl
