#pragma once

// The Journal page: a search box and the entries it finds, newest first,
// with a bar to add, duplicate and delete, beside the editor of the one
// selected entry (its day, title, category and text) or a placeholder.
// Everything shown comes from journal_page_model.h; the widgets lay it out
// and bind it. Main thread only.

#include "views/common/list_inspector_page.h"
#include "views/training/journal/journal_page_model.h"

#include <QPointer>

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace qvl {

class SearchField;
struct PageEnvironment;

class JournalEntryEditor : public QWidget {
    Q_OBJECT
public:
    JournalEntryEditor(DatabaseStore& store, const QUuid& entryID, double zoom, QWidget* parent = nullptr);
    // Shows the stored values; a field keeps its text while it equals them.
    void refresh();

    JournalEntryEditorModel& model() { return m_model; }
    QDateEdit* datePicker() const { return m_date; }
    QLineEdit* titleField() const { return m_title; }
    QLineEdit* categoryField() const { return m_category; }
    QPlainTextEdit* textEditor() const { return m_text; }

private:
    JournalEntryEditorModel m_model;
    QDateEdit* m_date;
    QLineEdit* m_title;
    QLineEdit* m_category;
    QPlainTextEdit* m_text;
};

class JournalView : public ListInspectorPage {
    Q_OBJECT
public:
    explicit JournalView(const PageEnvironment& environment);
    explicit JournalView(DatabaseStore& store, QWidget* parent = nullptr);

    JournalPageModel& model() { return m_model; }
    SearchField* searchField() const { return m_search; }
    QToolButton* addButton() const { return m_add; }
    QToolButton* duplicateButton() const { return m_duplicate; }
    QToolButton* deleteButton() const { return m_delete; }
    JournalEntryEditor* editor() const { return m_editor; }
    void fillMenuForTest(QMenu& menu, const QSet<QUuid>& ids) { fillContextMenu(menu, ids); }

protected:
    void buildAboveList(QWidget* column, QVBoxLayout* layout, int margin) override;
    void buildBottomBar(QWidget* bar, QHBoxLayout* row) override;
    void refreshPage() override;
    QSet<QUuid> selection() const override { return m_model.selection(); }
    void selectionChosen(const QSet<QUuid>& ids) override { m_model.setSelection(ids); }
    void openRow(const QUuid& id) override { m_model.edit({id}); }
    void deleteRows(const QSet<QUuid>& ids) override { m_model.remove(ids); }
    void fillContextMenu(QMenu& menu, const QSet<QUuid>& ids) override;

private:
    JournalPageModel m_model;
    SearchField* m_search = nullptr;
    QToolButton* m_add = nullptr;
    QToolButton* m_duplicate = nullptr;
    QToolButton* m_delete = nullptr;
    QPointer<JournalEntryEditor> m_editor;
};

} // namespace qvl
