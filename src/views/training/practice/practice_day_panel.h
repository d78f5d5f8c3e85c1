#pragma once

// The right pane of the practice manager: the selected day's date and
// summary, New / Generate / Import, the day's practices (or the empty-day
// placeholder) with the selected practice's text below them, and the action
// bar. It binds the page model and draws what the model derives; every
// command runs the model's operation and then asks the page to redraw.

#include "views/training/practice/practice_manager_model.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>

class QLabel;
class QListView;
class QMenu;
class QPlainTextEdit;
class QToolButton;
class QStackedWidget;

namespace qvl {

class EmptyState;

// The day's entries as list rows, each with its texts; the entry's ID is
// the row's identity.
class PracticeDayListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1 };

    explicit PracticeDayListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    void setRows(const QList<PracticeCalendarEntry>& entries, const QList<PracticeEntryRowTexts>& texts);
    const QList<PracticeCalendarEntry>& entries() const { return m_entries; }
    const PracticeEntryRowTexts& texts(int row) const { return m_texts.at(row); }
    int rowOf(const QUuid& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<PracticeCalendarEntry> m_entries;
    QList<PracticeEntryRowTexts> m_texts;
};

// Draws one practice row: source symbol, title, the detail line (badge,
// group, session, team) and the yards at the trailing edge.
class PracticeEntryDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit PracticeEntryDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

    void setZoom(double zoom) { m_zoom = zoom; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    double m_zoom = 1.0;
};

class PracticeDayPanel : public QWidget {
    Q_OBJECT
public:
    PracticeDayPanel(PracticeManagerModel& model, std::function<void()> changed, QWidget* parent = nullptr);

    void setZoom(double zoom);
    // Redraws everything from the model; `day` are the model's day entries
    // when the caller has them already.
    void refresh();
    void refresh(const QList<PracticeCalendarEntry>& day);

    QLabel* dateLabel() const { return m_date; }
    QLabel* summaryLabel() const { return m_summary; }
    QToolButton* newButton() const { return m_new; }
    QToolButton* generateButton() const { return m_generate; }
    QToolButton* importButton() const { return m_import; }
    QListView* list() const { return m_list; }
    PracticeDayListModel* rows() const { return m_rows; }
    EmptyState* emptyState() const { return m_empty; }
    QPlainTextEdit* preview() const { return m_preview; }
    QToolButton* editButton() const { return m_edit; }
    QToolButton* duplicateButton() const { return m_duplicate; }
    QToolButton* copyButton() const { return m_copy; }
    QToolButton* deleteButton() const { return m_delete; }
    QToolButton* printButton() const { return m_print; }

    // The context menu for the rows it is opened on (empty: empty space).
    void fillContextMenu(QMenu& menu, const QSet<QUuid>& ids);
    // The IDs a context menu at `point` (list viewport coordinates) works on.
    QSet<QUuid> contextTargets(const QPoint& point) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildHeader(QWidget* header);
    void buildActionBar(QWidget* bar);
    void applySelectionToList();
    void listSelectionChanged();
    void run(const std::function<void()>& action);

    PracticeManagerModel& m_model;
    std::function<void()> m_changed;
    double m_zoom = 1.0;
    bool m_applying = false;
    bool m_restyling = false;

    QLabel* m_date = nullptr;
    QLabel* m_summary = nullptr;
    QToolButton* m_new = nullptr;
    QToolButton* m_generate = nullptr;
    QToolButton* m_import = nullptr;
    QStackedWidget* m_content = nullptr;
    EmptyState* m_empty = nullptr;
    QWidget* m_listPane = nullptr;
    QListView* m_list = nullptr;
    PracticeDayListModel* m_rows = nullptr;
    PracticeEntryDelegate* m_delegate = nullptr;
    QWidget* m_previewDivider = nullptr;
    QPlainTextEdit* m_preview = nullptr;
    QToolButton* m_edit = nullptr;
    QToolButton* m_duplicate = nullptr;
    QToolButton* m_copy = nullptr;
    QToolButton* m_delete = nullptr;
    QToolButton* m_print = nullptr;
};

} // namespace qvl
