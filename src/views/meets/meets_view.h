#pragma once

// The Meets page: the list column (search, data-window line with "Show
// earlier meets", the meets, and the bottom bar) beside the editor of the
// single selected meet, or a placeholder. Everything it shows comes from
// `MeetsPageModel`; the widget lays it out and binds it. Main thread only.

#include "views/meets/meet_editor.h"
#include "views/meets/meets_page_model.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QListWidget;
class QPushButton;
class QToolButton;

namespace qvl {

class DataWindowShowingLine;
class SearchField;

class MeetsView : public QWidget {
    Q_OBJECT
public:
    MeetsView(DatabaseStore& store, NavigationState& navigation, DataWindowStore& dataWindow, UserDefaults& defaults,
              QWidget* parent = nullptr);

    MeetsPageModel& model() { return m_model; }
    // Builds the page again now (done after a change of zoom or colours).
    void rebuild();
    void refresh();

    // ----- parts, for tests -----
    QWidget* listColumn() const { return m_column; }
    SearchField* searchField() const { return m_search; }
    DataWindowShowingLine* dataWindowLine() const { return m_line; }
    QCheckBox* showEarlierBox() const { return m_showEarlier; }
    QListWidget* list() const { return m_list; }
    QPushButton* addButton() const { return m_add; }
    QToolButton* duplicateButton() const { return m_duplicate; }
    QToolButton* deleteButton() const { return m_delete; }
    // Null while the import is not available.
    QPushButton* eventsFromFileButton() const { return m_eventsFromFile; }
    // Null while the placeholder shows.
    MeetEditor* editor() const { return m_editor; }
    QWidget* detail() const { return m_detail; }

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void scheduleRebuild();
    void refreshList(const QList<Meet>& meets);
    void refreshDetail();
    void listSelectionChanged();
    void showContextMenu(const QPoint& position);
    void runEventsFromFile();
    QSet<QUuid> idsAt(const QPoint& position) const;

    MeetsPageModel m_model;
    QWidget* m_body = nullptr;
    QWidget* m_column = nullptr;
    SearchField* m_search = nullptr;
    DataWindowShowingLine* m_line = nullptr;
    QCheckBox* m_showEarlier = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_add = nullptr;
    QToolButton* m_duplicate = nullptr;
    QToolButton* m_delete = nullptr;
    QPushButton* m_eventsFromFile = nullptr;
    QWidget* m_divider = nullptr;
    QWidget* m_detailHolder = nullptr;
    QPointer<QWidget> m_detail;
    QPointer<MeetEditor> m_editor;
    std::optional<QUuid> m_detailMeetID;
    QString m_detailPlaceholderKey;
    QList<QStringList> m_shownRows;
    bool m_refreshing = false;
    bool m_rebuildPending = false;
    double m_zoom = 1.0;
};

} // namespace qvl
