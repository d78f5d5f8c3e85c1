#pragma once

// The Meets page: the list column (search, data-window line with "Show
// earlier meets", the meets, and the bottom bar) beside the editor of the
// single selected meet, or a placeholder. Everything it shows comes from
// `MeetsPageModel`; the widget lays it out and binds it. Main thread only.

#include "ui/list_inspector_page.h"
#include "views/meets/meet_editor.h"
#include "views/meets/meets_page_model.h"

#include <QPointer>

class QCheckBox;
class QPushButton;
class QToolButton;

namespace qvl {

class DataWindowShowingLine;
class EventsFileReadingRow;
class SearchField;

class MeetsView : public ListInspectorPage {
    Q_OBJECT
public:
    MeetsView(StoreFace& store, PageNavigation& navigation, DataWindowStore& dataWindow, UserDefaults& defaults,
              QWidget* parent = nullptr);

    MeetsPageModel& model() { return m_model; }

    // ----- parts, for tests -----
    SearchField* searchField() const { return m_search; }
    DataWindowShowingLine* dataWindowLine() const { return m_line; }
    QCheckBox* showEarlierBox() const { return m_showEarlier; }
    QPushButton* addButton() const { return m_add; }
    QToolButton* duplicateButton() const { return m_duplicate; }
    QToolButton* deleteButton() const { return m_delete; }
    // Null while the import is not available.
    QPushButton* eventsFromFileButton() const { return m_eventsFromFile; }
    // Shown while an events file is read; null with the button.
    EventsFileReadingRow* eventsFileReadingRow() const { return m_eventsReadingRow; }
    // Null while the placeholder shows.
    MeetEditor* editor() const { return m_editor; }

protected:
    void buildAboveList(QWidget* column, QVBoxLayout* layout, int margin) override;
    void buildBottomBar(QWidget* bar, QHBoxLayout* row) override;
    void refreshPage() override;
    QSet<QUuid> selection() const override { return m_model.selection(); }
    void selectionChosen(const QSet<QUuid>& ids) override { m_model.setSelection(ids); }
    void openRow(const QUuid& id) override { m_model.selectOnly({id}); }
    void deleteRows(const QSet<QUuid>& ids) override { m_model.deleteMeets(ids); }
    void fillContextMenu(QMenu& menu, const QSet<QUuid>& ids) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Folds the list or shows it again as the room the page is given
    // allows.
    void fitToRoom();
    void refreshDetail();
    // Whether the list shows beside the meet's editor.
    bool listShownNow() const;
    void runEventsFromFile();
    void presentEventsSheet();

    MeetsPageModel m_model;
    SearchField* m_search = nullptr;
    DataWindowShowingLine* m_line = nullptr;
    QCheckBox* m_showEarlier = nullptr;
    QPushButton* m_add = nullptr;
    QToolButton* m_duplicate = nullptr;
    QToolButton* m_delete = nullptr;
    QPushButton* m_eventsFromFile = nullptr;
    EventsFileReadingRow* m_eventsReadingRow = nullptr;
    QPointer<MeetEditor> m_editor;
    // A page too narrow for the list and the editor side by side folds the
    // list while a meet is edited, until the editor's list button shows it.
    // The version of the model's listing the list shows.
    quint64 m_shownListing = 0;
    bool m_narrow = false;
    bool m_narrowListShown = false;
    // What holds the page: a scroll area's viewport keeps the page as wide
    // as its least width, so the page's own width never drops below it.
    QPointer<QWidget> m_holder;
};

} // namespace qvl
