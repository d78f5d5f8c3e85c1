#pragma once

// The Journal page: a search box and the entries it finds, newest first,
// with a bar to add, duplicate and delete, beside the editor of the one
// selected entry (its day, title, category and text) or a placeholder.
// Everything shown comes from journal_page_model.h; the widgets lay it out
// and bind it. Main thread only.

#include "ui/list_page_frame.h"
#include "views/training/journal/journal_page_model.h"

#include <QPointer>

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;

namespace qvl {

struct PageEnvironment;

class JournalEntryEditor : public ListPageEditor {
    Q_OBJECT
public:
    JournalEntryEditor(StoreFace& store, const QUuid& entryID, double zoom, QWidget* parent = nullptr);
    // Shows the stored values; a field keeps its text while it equals them.
    void refresh() override;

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

class JournalView : public ListPageFrame {
    Q_OBJECT
public:
    explicit JournalView(const PageEnvironment& environment);
    explicit JournalView(StoreFace& store, QWidget* parent = nullptr);

    JournalPageModel& model() { return m_model; }
    JournalEntryEditor* editor() const { return static_cast<JournalEntryEditor*>(shownEditor()); }

private:
    JournalPageModel m_model;
};

} // namespace qvl
