#pragma once

// The editor of one meet: a header with the meet's name, dates and course,
// the hide/show button of the meets list (when the page gives one) and the
// jumps to Entries and Results; a list of seven tabs with badges; and the
// selected tab's content, made afresh whenever a tab is chosen.
//
// Setup, Sessions and Eligibility & Fees are built here. The other tabs'
// editors come from their own areas through `setMeetEditorTabFactory`; a tab
// without a maker shows an empty page.

#include "views/meets/meet_editor_model.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace qvl {

// Makes the content of one tab for the editor's meet; the widget belongs to
// `parent`.
using MeetEditorTabFactory = std::function<QWidget*(MeetEditorModel& editor, double zoom, QWidget* parent)>;
// Installs the maker of tab `tag` (1, 4, 5 or 6); an empty one removes it.
// Main thread, before editors are made.
void setMeetEditorTabFactory(int tag, MeetEditorTabFactory factory);

// The page's "list hidden" flag, which the editor reads and flips.
struct ListHiddenBinding {
    std::function<bool()> get;
    std::function<void(bool)> set;
};

class MeetEditor : public QWidget {
    Q_OBJECT
public:
    MeetEditor(std::unique_ptr<MeetEditorModel> model, std::optional<ListHiddenBinding> listHidden, double zoom,
               QWidget* parent = nullptr);
    ~MeetEditor() override;

    MeetEditorModel& model() const { return *m_model; }
    void refresh();

    // ----- parts, for tests -----
    QToolButton* hideButton() const { return m_hide; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    QPushButton* entriesButton() const { return m_entries; }
    QPushButton* resultsButton() const { return m_results; }
    QPushButton* tabButton(int tag) const;
    QString tabBadge(int tag) const;
    QWidget* content() const { return m_content; }
    int shownTab() const { return m_shownTab; }

private:
    void showTab();
    QWidget* makeContent(int tag);

    std::unique_ptr<MeetEditorModel> m_model;
    std::optional<ListHiddenBinding> m_listHidden;
    double m_zoom;
    QToolButton* m_hide = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QPushButton* m_entries = nullptr;
    QPushButton* m_results = nullptr;
    struct TabRow {
        QPushButton* button;
        QLabel* icon;
        QLabel* title;
        QLabel* badge;
    };
    std::vector<TabRow> m_tabRows;
    QVBoxLayout* m_contentLayout = nullptr;
    QPointer<QWidget> m_content;
    int m_shownTab = -1;
    std::optional<int> m_highlighted;
};

} // namespace qvl
