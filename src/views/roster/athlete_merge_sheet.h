#pragma once

#include "views/roster/merge_sheet_dialog.h"

#include <QList>
#include <QUuid>

#include <functional>

namespace qvl {

class AthleteMergePane;
class StoreFace;
class UIScale;

// The sheet (880 × 600 points times the zoom) around one athlete merge pane.
// "Cancel" (Escape) closes it; "Done" after a merge hands the kept athlete's
// ID to `onMerged` and closes it.
class AthleteMergeSheet : public MergeSheetDialog {
    Q_OBJECT
public:
    AthleteMergeSheet(StoreFace& store, QList<QUuid> athleteIDs, std::function<void(const QUuid&)> onMerged,
                      UIScale* scale = nullptr, QWidget* parent = nullptr);

    AthleteMergePane* pane() const { return m_pane; }

private:
    void finish(const std::optional<QUuid>& survivorID);

    AthleteMergePane* m_pane;
    std::function<void(const QUuid&)> m_onMerged;
};

} // namespace qvl
