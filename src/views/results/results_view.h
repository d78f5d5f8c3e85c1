#pragma once
// The Results page: a header (meet picker, the Key by Event / Browse switch,
// the column lock, the data-window line, the meet's swim counts and the
// Tools menu) and below it keying by event, the browser, or the placeholder
// when no meet is chosen. The meet is the navigation state's; the mode
// starts at Key by Event on every visit and is never saved.
//
// Everything is drawn again from the open database after each change, so
// counts follow every edit, undo and redo. Main thread only.

#include "views/results/results_page_model.h"

#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace qvl {

class ColumnLockButton;
class DataWindowShowingLine;
class DataWindowStore;
class DatabaseStore;
class NavigationState;
class ResultsKeyByEvent;
class UserDefaults;
class WindowedMeetPicker;
struct PageEnvironment;

class ResultsView : public QWidget {
    Q_OBJECT
public:
    ResultsView(DatabaseStore& store, NavigationState& navigation, DataWindowStore& dataWindow,
                QWidget* parent = nullptr, UserDefaults* defaults = nullptr);
    explicit ResultsView(const PageEnvironment& environment);

    ResultsPageModel& model() { return m_model; }
    ResultsMode mode() const { return m_model.mode(); }
    void setMode(ResultsMode mode);
    void rebuild();

    // ----- parts, for tests -----
    WindowedMeetPicker* meetPicker() const { return m_meetPicker; }
    QAbstractButton* modeButton(ResultsMode mode) const;
    QWidget* lockButton() const;
    DataWindowShowingLine* dataWindowLine() const { return m_line; }
    QLabel* countsLabel() const { return m_counts; }
    QToolButton* toolsButton() const { return m_tools; }
    QMenu* toolsMenu() const { return m_toolsMenu; }
    ResultsKeyByEvent* keyByEvent() const;
    QWidget* contentWidget() const { return m_contentWidget; }

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class Content { placeholder, keyByEvent, browse };
    void styleModeButtons();
    void scheduleRebuild();
    void updateHeader();
    void updateContent();

    DatabaseStore& m_store;
    NavigationState& m_navigation;
    DataWindowStore& m_dataWindow;
    UserDefaults* m_defaults;
    ResultsPageModel m_model;
    bool m_rebuildPending = false;
    Content m_content = Content::placeholder;

    WindowedMeetPicker* m_meetPicker;
    QButtonGroup* m_modes;
    QWidget* m_modeBox;
    ColumnLockButton* m_lock;
    DataWindowShowingLine* m_line;
    QLabel* m_counts;
    QToolButton* m_tools;
    QMenu* m_toolsMenu;
    QVBoxLayout* m_contentLayout;
    QWidget* m_contentWidget = nullptr;
};

} // namespace qvl
