/*
 * Builds the editor's fields and plugs the journal's model and editor into the shared list page. A
 * change made in a field goes straight through the editor model to the store, with no save step.
 * The way back is refresh(), which reads the stored entry and fills the fields without setting off
 * new writes. The page itself adds only names, texts and the list of shown entries to the frame.
 */
#include "views/training/journal/journal_view.h"

#include "model/dates.h"
#include "model/localization.h"
#include "store/store_face.h"
#include "ui/field_text.h"
#include "ui/kit_style.h"
#include "ui/page_environment.h"
#include "views/training/season/season_setup_form_model.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qvl {

// ----- the editor --------------------------------------------------------------------------

JournalEntryEditor::JournalEntryEditor(StoreFace& store, const QUuid& entryID, double zoom, QWidget* parent)
    : ListPageEditor(parent), m_model(store, entryID)
{
    setObjectName(QStringLiteral("journalEntryEditor"));
    // The font, margins and widths are worked out from the zoom once, here; refresh() does not
    // touch them.
    setFont(kit::font(kit::bodySize, zoom));
    auto* column = new QVBoxLayout(this);
    const int pad = kit::zoomedPixels(12, zoom);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(kit::zoomedPixels(8, zoom));

    auto* row = new QHBoxLayout;
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("journalDatePicker"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(screenDateFormat());
    m_date->setAccessibleName(localized(QStringLiteral("Date")));
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("journalTitleField"));
    m_title->setPlaceholderText(localized(QStringLiteral("Title")));
    m_category = new QLineEdit(this);
    m_category->setObjectName(QStringLiteral("journalCategoryField"));
    m_category->setPlaceholderText(localized(QStringLiteral("Category")));
    m_category->setMaximumWidth(kit::zoomedPixels(180, zoom));
    row->addWidget(m_date);
    row->addWidget(m_title, 1);
    row->addWidget(m_category);
    column->addLayout(row);

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("journalTextEditor"));
    m_text->setAccessibleName(localized(QStringLiteral("Text")));
    column->addWidget(m_text, 1);

    // The line edits use textEdited, which Qt emits for the user's typing but not for setText.
    // dateChanged and textChanged also fire when code sets the value, so refresh() has to block
    // those two itself.
    connect(m_date, &QDateEdit::dateChanged, this, [this](const QDate& day) { m_model.setDay(day); });
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString& t) { m_model.setTitle(t); });
    connect(m_category, &QLineEdit::textEdited, this, [this](const QString& t) { m_model.setCategory(t); });
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] { m_model.setText(m_text->toPlainText()); });
    // Comes last, since it fills all four fields and they must exist by then.
    refresh();
}

void JournalEntryEditor::refresh()
{
    const JournalEntry entry = m_model.entry();
    {
        // Without the block, showing the stored day would come back through setDay() as an edit.
        const QSignalBlocker block(m_date);
        m_date->setDate(SeasonSetupFormModel::shownDay(entry.date));
    }
    showStoredText(m_title, entry.title);
    showStoredText(m_category, entry.category);
    // setPlainText moves the cursor to the start and clears the undo history, so it runs only when
    // the text differs. After typing, the stored text already equals the field and the cursor
    // stays put.
    if (m_text->toPlainText() != entry.text) {
        const QSignalBlocker block(m_text);
        m_text->setPlainText(entry.text);
    }
}

// ----- the page ----------------------------------------------------------------------------

JournalView::JournalView(const PageEnvironment& environment) : JournalView(environment.store) { }

// The editor type named in recordPlugs has to stay JournalEntryEditor, because editor() casts the
// shown editor to it without a check.
JournalView::JournalView(StoreFace& store, QWidget* parent)
    : ListPageFrame({QStringLiteral("journalView"), QStringLiteral("journalListColumn"), QStringLiteral("journalList"),
                     QStringLiteral("journalBottomBar"), 6, 300},
                    {QStringLiteral("book"), &JournalPageModel::emptyTitle, &JournalPageModel::emptyMessage,
                     QStringLiteral("addJournalEntryButton"), QStringLiteral("duplicateJournalEntriesButton"),
                     QStringLiteral("deleteJournalEntriesButton"), QStringLiteral("Title, text or category"),
                     QStringLiteral("journalSearchField")},
                    m_model, parent, recordPlugs<JournalEntryEditor>(m_model, &JournalPageModel::shownEntries)),
      m_model(store)
{
    // Called from the body because the base class is built before m_model; only here is the model
    // constructed and ready to be read.
    start();
}

} // namespace qvl
