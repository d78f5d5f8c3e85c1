#pragma once

// The Scoring page: a header with the meet picker (and, for a scored meet,
// its format's name), then the "Scoring" empty state, the prompt to score
// an unscored meet, or the scored pane with its toolbar, the team tiles and
// the running score grid. The logic lives in `ScoringPageModel`; this widget
// lays it out and binds it, and rebuilds its content whenever the database,
// the navigation's meet or the zoom changes.

#include "views/scoring/scoring_page_model.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qvl {

class DataWindowStore;
class ScoreGrid;
class WindowedMeetPicker;
struct PageEnvironment;

class MeetScoringView : public QWidget {
    Q_OBJECT
public:
    explicit MeetScoringView(const PageEnvironment& environment);
    MeetScoringView(StoreFace& store, PageNavigation& navigation, DataWindowStore& dataWindow,
                    UserDefaults& defaults, QWidget* parent = nullptr);

    ScoringPageModel& model() { return m_model; }

    // ----- parts, for tests -----
    WindowedMeetPicker* meetPicker() const { return m_picker; }
    QLabel* formatLabel() const { return m_format; }
    QWidget* content() const { return m_content; }
    // The named button of the shown pane; null when it is not shown.
    QPushButton* button(const QString& objectName) const;
    ScoreGrid* grid() const;

protected:
    bool event(QEvent* event) override;

private:
    void scheduleRebuild();
    void rebuild();
    QWidget* makeDisabledPane(QWidget* parent, double zoom);
    QWidget* makeScoredPane(QWidget* parent, double zoom);

    StoreFace& m_store;
    PageNavigation& m_navigation;
    ScoringPageModel m_model;
    WindowedMeetPicker* m_picker = nullptr;
    QLabel* m_format = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QWidget* m_content = nullptr;
    bool m_rebuildPending = false;
};

} // namespace qvl
