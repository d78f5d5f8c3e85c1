#pragma once

// How the Athletes and Teams pages open the roster merge sheets: each shows a
// fresh window-modal sheet over `parent`, at the content zoom, deleted once
// closed, and returns it.

#include <QList>
#include <QUuid>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace qvl {

struct PageEnvironment;

// The athlete merge for the given athletes; `onMerged` receives the kept
// athlete's ID when the user closes the sheet after a merge.
QDialog* openAthleteMergeSheet(const PageEnvironment& environment, const QList<QUuid>& athleteIDs, QWidget* parent,
                               std::function<void(const QUuid&)> onMerged);

// The duplicate athletes of the whole database, or of one team; `onMerged`
// receives the kept athlete of each group merged one by one.
QDialog* openDuplicateAthletesSheet(const PageEnvironment& environment, const std::optional<QUuid>& scopeTeamID,
                                    QWidget* parent, std::function<void(const QUuid&)> onMerged);

// The team merge for the given teams; `onMerged` receives the kept team's ID
// when the sheet ends after a merge and that team still exists.
QDialog* openTeamMergeSheet(const PageEnvironment& environment, const QList<QUuid>& teamIDs, QWidget* parent,
                            std::function<void(const QUuid&)> onMerged);

} // namespace qvl
