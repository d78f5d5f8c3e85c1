#pragma once

// The frame of a list page whose records are edited beside the list
// (journal, workouts, facilities, practice groups, favorite filters, custom
// age groups): an optional search box
// above the list, the Add, Duplicate and Delete bar below it, the Edit and
// Duplicate items of the context menu, and the detail the page model asks
// for: the editor of the one selected record, the count of several, or the
// page's empty state. The page gives its rows, its editor and anything it
// shows beyond these. Refreshes after every change of the model or of the
// store. Main thread only.

#include "ui/list_inspector_page.h"
#include "ui/list_page_model.h"

#include <QPointer>

class QToolButton;

namespace qvl {

class SearchField;

// The editor beside the list: shows its record as stored again when asked
// (a field keeps its text while it equals the stored value).
class ListPageEditor : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void refresh() = 0;

protected:
    // Makes the editor one scrolling column (its scroll bar always shown, so
    // the width does not jump as cards grow) with 12 points of padding and
    // spacing; the column's widget is the parent for its cards.
    QVBoxLayout* scrollingColumn(double zoom);
};

class ListPageFrame : public ListInspectorPage {
    Q_OBJECT
public:
    // ----- parts, for tests -----
    SearchField* searchField() const { return m_search; }
    QToolButton* addButton() const { return m_add; }
    QToolButton* duplicateButton() const { return m_duplicate; }
    QToolButton* deleteButton() const { return m_delete; }
    void fillMenuForTest(QMenu& menu, const QSet<QUuid>& ids) { fillContextMenu(menu, ids); }

protected:
    // What the frame shows for the page.
    struct Look {
        // The symbol of the empty state and of a multiple selection.
        QString symbol;
        QString (*emptyTitle)();
        QString (*emptyMessage)();
        // The bar's buttons' object names.
        QString addName;
        QString duplicateName;
        QString deleteName;
        // The search box's placeholder (an interface key) and object name;
        // no search box without a placeholder.
        QString searchPrompt = {};
        QString searchName = {};
        // Duplicate and Delete as symbols alone, their names as tooltip and
        // accessible name, and the bar in the page's own font; otherwise
        // every button shows its text in the body font.
        bool symbolOnlyEdits = false;
        // With `symbolOnlyEdits`: Add as a symbol alone too, its name as
        // accessible name.
        bool symbolOnlyAdd = false;
        QString deleteSymbol = QStringLiteral("trash");
        // No Duplicate button when false; the context menu keeps its item.
        bool duplicateButton = true;
    };

    // `model` is the subclass's and need not be built yet: the frame uses it
    // from `start` on.
    ListPageFrame(Setup setup, Look look, ListPageModel& model, QWidget* parent);
    // Asks before deletes, follows the model and the store, and builds the
    // page: the subclass calls it last in its constructor.
    void start();

    // The list's rows, in order.
    virtual QList<Row> rows() const = 0;
    // The rows of `records` (each with an `id`), in their order, with the
    // page model's title and detail texts: what most pages list.
    template <typename Records, typename Record>
    static QList<Row> recordRows(const Records& records, QString (*title)(const Record&),
                                 QString (*detail)(const Record&))
    {
        QList<Row> rows;
        rows.reserve(records.size());
        for (const Record& record : records)
            rows.append({record.id, title(record), detail(record)});
        return rows;
    }
    // The editor of `id`, made in `holder`.
    virtual ListPageEditor* makeEditor(const QUuid& id, QWidget* holder) = 0;
    // The editor shown, if any.
    ListPageEditor* shownEditor() const { return m_editor; }
    // What the page adds: buttons right after the frame's, buttons at the
    // bar's trailing end, context menu items after Duplicate, and what it
    // refreshes before the detail.
    virtual void buildBarMore(QWidget* bar, QHBoxLayout* row);
    virtual void buildBarEnd(QWidget* bar, QHBoxLayout* row);
    virtual void fillMoreMenu(QMenu& menu, const QSet<QUuid>& ids);
    virtual void refreshMore();

    // A button of the bar: `title` shown beside the symbol when given,
    // `help` as its tooltip.
    QToolButton* barButton(const QString& symbol, const QString& title, const QString& help, QWidget* bar) const;

    void buildAboveList(QWidget* column, QVBoxLayout* layout, int margin) override;
    void buildBottomBar(QWidget* bar, QHBoxLayout* row) override;
    void refreshPage() override;
    QSet<QUuid> selection() const override { return m_model.selection(); }
    void selectionChosen(const QSet<QUuid>& ids) override { m_model.setSelection(ids); }
    void openRow(const QUuid& id) override { m_model.edit({id}); }
    void deleteRows(const QSet<QUuid>& ids) override { m_model.remove(ids); }
    void fillContextMenu(QMenu& menu, const QSet<QUuid>& ids) override;

private:
    Look m_look;
    ListPageModel& m_model;
    SearchField* m_search = nullptr;
    QToolButton* m_add = nullptr;
    QToolButton* m_duplicate = nullptr;
    QToolButton* m_delete = nullptr;
    QPointer<ListPageEditor> m_editor;
};

} // namespace qvl
