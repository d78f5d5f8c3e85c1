#pragma once

#include "views/roster/duplicate_athletes_pane_model.h"
#include "views/roster/merge_sheet_dialog.h"

#include <QUuid>

#include <functional>
#include <optional>

namespace qvl {

class StoreFace;
class DuplicateAthletesPane;
class UIScale;

// The sheet (900 × 620 points times the zoom) around one duplicate athletes
// pane; its "Close" (Escape) closes the sheet. `onMerged` receives the kept
// athlete of each group merged through the athlete merge pane.
class DuplicateAthletesSheet : public MergeSheetDialog {
    Q_OBJECT
public:
    DuplicateAthletesSheet(StoreFace& store, std::optional<QUuid> scopeTeamID,
                           std::function<void(const QUuid&)> onMerged, UIScale* scale = nullptr,
                           QWidget* parent = nullptr, DuplicateAthletesPaneModel::Confirm confirm = {});

    DuplicateAthletesPane* pane() const { return m_pane; }

private:
    DuplicateAthletesPane* m_pane;
};

} // namespace qvl
