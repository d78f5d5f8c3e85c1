#pragma once
// The Results page: a header (meet picker, the Key by Event / Browse switch,
// the column lock, the data-window line, the meet's swim counts and the
// Tools menu) and below it keying by event, the browser, or the placeholder
// when no meet is chosen. The meet is the navigation state's; the mode
// starts at Key by Event on every visit and is never saved.
//
// Everything is drawn again from the open database after each change, so
// counts follow every edit, undo and redo. Main thread only.

#include "views/common/meet_page_frame.h"
#include "views/results/results_page_model.h"

class QAbstractButton;
class QMenu;
class QToolButton;

namespace qvl {

class DataWindowShowingLine;
class ResultsKeyByEvent;
struct PageEnvironment;

class ResultsView : public MeetPageFrame {
    Q_OBJECT
public:
    ResultsView(StoreFace& store, PageNavigation& navigation, DataWindowStore& dataWindow,
                QWidget* parent = nullptr, UserDefaults* defaults = nullptr);
    explicit ResultsView(const PageEnvironment& environment);

    ResultsPageModel& model() { return m_model; }
    ResultsMode mode() const { return m_model.mode(); }
    void setMode(ResultsMode mode);
    void rebuild() override;

    // ----- parts, for tests -----
    QAbstractButton* modeButton(ResultsMode mode) const;
    DataWindowShowingLine* dataWindowLine() const { return m_line; }
    QToolButton* toolsButton() const { return m_tools; }
    QMenu* toolsMenu() const { return m_toolsMenu; }
    ResultsKeyByEvent* keyByEvent() const;

protected:
    bool event(QEvent* event) override;

private:
    enum class Content { placeholder, keyByEvent, browse };
    void updateHeader();
    void updateContent();

    ResultsPageModel m_model;
    Content m_content = Content::placeholder;

    DataWindowShowingLine* m_line;
    QToolButton* m_tools;
    QMenu* m_toolsMenu;
};

} // namespace qvl
