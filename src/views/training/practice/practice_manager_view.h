#pragma once

// The practice manager page: the header bar (team scope, month navigation,
// Today, the data-window line with "Show all", the More menu) over the month
// calendar beside the day panel. It lays out and binds
// `PracticeManagerModel`; the sheets it opens are those registered with
// `setPracticeSheetMaker`.

#include "views/training/practice/practice_manager_model.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QScrollArea;
class QSplitter;
class QToolButton;

namespace qvl {

class CoalescedCall;
class DataWindowShowingLine;
class PracticeDayPanel;
class PracticeMonthCalendar;
class UIScale;
struct PageEnvironment;

class PracticeManagerView : public QWidget {
    Q_OBJECT
public:
    PracticeManagerView(const PageEnvironment& environment, PracticeManagerModel::ReportOpener opener,
                        QWidget* parent = nullptr);
    PracticeManagerView(StoreFace& store, DataWindowStore& dataWindow, UIScale* scale,
                        PracticeManagerModel::ReportOpener opener, QWidget* parent = nullptr);
    ~PracticeManagerView() override;

    PracticeManagerModel& model() { return m_model; }
    QComboBox* scopePicker() const { return m_scope; }
    QLabel* monthLabel() const { return m_monthTitle; }
    QToolButton* previousButton() const { return m_previous; }
    QToolButton* nextButton() const { return m_next; }
    QCheckBox* showAllBox() const { return m_showAll; }
    DataWindowShowingLine* windowLine() const { return m_line; }
    QToolButton* moreButton() const { return m_more; }
    QMenu* moreMenu() const { return m_moreMenu; }
    PracticeMonthCalendar* calendar() const { return m_calendar; }
    PracticeDayPanel* dayPanel() const { return m_day; }
    QSplitter* splitter() const { return m_split; }

    // Redraws everything from the model and the store now.
    void refresh();

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();
    void buildMoreMenu();
    void applyZoom();
    void present(const PracticeSheetRequest& request);
    double zoom() const;

    PracticeManagerModel m_model;
    UIScale* m_scale;
    std::unique_ptr<CoalescedCall> m_refreshLater;
    QComboBox* m_scope = nullptr;
    std::vector<PracticeTeamScope> m_scopeTags;
    QToolButton* m_previous = nullptr;
    QLabel* m_monthTitle = nullptr;
    QToolButton* m_next = nullptr;
    QToolButton* m_today = nullptr;
    QCheckBox* m_showAll = nullptr;
    DataWindowShowingLine* m_line = nullptr;
    QToolButton* m_more = nullptr;
    QMenu* m_moreMenu = nullptr;
    QAction* m_multiDay = nullptr;
    QAction* m_clear = nullptr;
    QAction* m_printWeek = nullptr;
    QAction* m_printMonth = nullptr;
    QAction* m_templates = nullptr;
    QWidget* m_header = nullptr;
    QList<QWidget*> m_headerDividers;
    QSplitter* m_split = nullptr;
    bool m_restyling = false;
    QScrollArea* m_calendarScroll = nullptr;
    PracticeMonthCalendar* m_calendar = nullptr;
    PracticeDayPanel* m_day = nullptr;
};

} // namespace qvl
