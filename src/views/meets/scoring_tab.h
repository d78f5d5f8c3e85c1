#pragma once

// The "Scoring" tab: the cards "Scoring", "Custom tables" (custom format
// only), "Options" and "Participating teams", and the recalculation row,
// redrawn from the database after every change. The typed table texts live
// in the model, so a redraw keeps them.

#include "views/meets/scoring_editor_model.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace qvl {

class StoreFace;
class MeetEditorModel;

class ScoringTab : public QWidget {
    Q_OBJECT
public:
    ScoringTab(StoreFace& store, const QUuid& meetID, double zoom, QWidget* parent = nullptr);

    void refresh();
    MeetScoringModel& model() { return m_model; }

private:
    MeetScoringModel m_model;
    double m_zoom;
    QVBoxLayout* m_column;
    QPointer<QWidget> m_content;
};

// The maker of the meet editor's "Scoring" tab.
QWidget* makeScoringTab(MeetEditorModel& editor, double zoom, QWidget* parent);

} // namespace qvl
