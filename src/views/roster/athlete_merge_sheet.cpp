#include "views/roster/athlete_merge_sheet.h"

#include "model/localization.h"
#include "views/roster/athlete_merge_pane.h"

namespace qvl {

AthleteMergeSheet::AthleteMergeSheet(StoreFace& store, QList<QUuid> athleteIDs,
                                     std::function<void(const QUuid&)> onMerged, UIScale* scale, QWidget* parent)
    : MergeSheetDialog(new AthleteMergePane(
                           store, std::move(athleteIDs), [this] { dismiss(); },
                           [this](const std::optional<QUuid>& id) { finish(id); }),
                       880, 600, scale, parent),
      m_onMerged(std::move(onMerged))
{
    setObjectName(QStringLiteral("athleteMergeSheet"));
    setWindowTitle(localized(QStringLiteral("Merge Athletes")));
    m_pane = static_cast<AthleteMergePane*>(content());
    // Escape cancels while choosing; once merged it ends the sheet as "Done"
    // does, so the caller always learns the kept athlete.
    setEscapeAction([this] {
        if (m_pane->isShowingSummary())
            m_pane->done();
        else
            m_pane->cancel();
    });
}

void AthleteMergeSheet::finish(const std::optional<QUuid>& survivorID)
{
    if (survivorID && m_onMerged)
        m_onMerged(*survivorID);
    dismiss();
}

} // namespace qvl
