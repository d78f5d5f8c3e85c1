#include "views/training/journal/journal_view.h"

#include "app/page_router.h"
#include "model/dates.h"
#include "model/localization.h"
#include "store/database_store.h"
#include "ui/alerts.h"
#include "ui/empty_state.h"
#include "ui/kit_style.h"
#include "ui/search_field.h"
#include "ui/symbol_icon.h"
#include "views/training/season/season_setup_form_model.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvl {

namespace journal_view {
namespace {

QToolButton* barButton(const QString& symbol, const QString& title, double zoom, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(kit::symbol(symbol, parent->palette().color(QPalette::ButtonText)));
    button->setIconSize(QSize(kit::zoomedPixels(14, zoom), kit::zoomedPixels(14, zoom)));
    button->setAutoRaise(true);
    button->setText(localized(title));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setFont(kit::font(kit::bodySize, zoom));
    return button;
}

void showText(QLineEdit* field, const QString& text)
{
    if (field->text() == text)
        return;
    const QSignalBlocker block(field);
    field->setText(text);
}

} // namespace
} // namespace journal_view

// ----- the editor --------------------------------------------------------------------------

JournalEntryEditor::JournalEntryEditor(DatabaseStore& store, const QUuid& entryID, double zoom, QWidget* parent)
    : QWidget(parent), m_model(store, entryID)
{
    setObjectName(QStringLiteral("journalEntryEditor"));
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

    connect(m_date, &QDateEdit::dateChanged, this, [this](const QDate& day) { m_model.setDay(day); });
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString& t) { m_model.setTitle(t); });
    connect(m_category, &QLineEdit::textEdited, this, [this](const QString& t) { m_model.setCategory(t); });
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] { m_model.setText(m_text->toPlainText()); });
    refresh();
}

void JournalEntryEditor::refresh()
{
    const JournalEntry entry = m_model.entry();
    {
        const QSignalBlocker block(m_date);
        m_date->setDate(SeasonSetupFormModel::shownDay(entry.date));
    }
    journal_view::showText(m_title, entry.title);
    journal_view::showText(m_category, entry.category);
    if (m_text->toPlainText() != entry.text) {
        const QSignalBlocker block(m_text);
        m_text->setPlainText(entry.text);
    }
}

// ----- the page ----------------------------------------------------------------------------

JournalView::JournalView(const PageEnvironment& environment) : JournalView(environment.store) { }

JournalView::JournalView(DatabaseStore& store, QWidget* parent)
    : ListInspectorPage({QStringLiteral("journalView"), QStringLiteral("journalListColumn"),
                         QStringLiteral("journalList"), QStringLiteral("journalBottomBar"), 6, 300},
                        parent),
      m_model(store)
{
    installKitSymbols();
    m_model.setConfirm([](const QString& message, const QString& detail) {
        return runConfirmAlert(message, detail, QStringLiteral("Delete"));
    });
    connect(&m_model, &JournalPageModel::changed, this, &JournalView::refresh);
    connect(&store, &DatabaseStore::databaseChanged, this, &JournalView::refresh);
    connect(&store, &DatabaseStore::databaseSwitched, this, &JournalView::refresh);
    rebuild();
}

void JournalView::buildAboveList(QWidget* column, QVBoxLayout* layout, int margin)
{
    auto* holder = new QWidget(column);
    auto* row = new QVBoxLayout(holder);
    row->setContentsMargins(margin, margin, margin, margin);
    m_search = new SearchField(localized(QStringLiteral("Title, text or category")), holder);
    m_search->setObjectName(QStringLiteral("journalSearchField"));
    m_search->setZoom(zoom());
    m_search->setText(m_model.search());
    connect(m_search, &SearchField::textChanged, this, [this](const QString& text) { m_model.setSearch(text); });
    row->addWidget(m_search);
    layout->addWidget(holder);
}

void JournalView::buildBottomBar(QWidget* bar, QHBoxLayout* row)
{
    m_add = journal_view::barButton(QStringLiteral("plus"), QStringLiteral("Add"), zoom(), bar);
    m_add->setObjectName(QStringLiteral("addJournalEntryButton"));
    connect(m_add, &QToolButton::clicked, this, [this] { m_model.add(); });
    m_duplicate =
        journal_view::barButton(QStringLiteral("plus.square.on.square"), QStringLiteral("Duplicate"), zoom(), bar);
    m_duplicate->setObjectName(QStringLiteral("duplicateJournalEntriesButton"));
    connect(m_duplicate, &QToolButton::clicked, this, [this] { m_model.duplicateSelection(); });
    m_delete = journal_view::barButton(QStringLiteral("trash"), QStringLiteral("Delete"), zoom(), bar);
    m_delete->setObjectName(QStringLiteral("deleteJournalEntriesButton"));
    connect(m_delete, &QToolButton::clicked, this, [this] { m_model.removeSelection(); });
    row->addWidget(m_add);
    row->addWidget(m_duplicate);
    row->addWidget(m_delete);
    row->addStretch(1);
}

void JournalView::refreshPage()
{
    QList<Row> rows;
    for (const JournalEntry& entry : m_model.shownEntries())
        rows.append({entry.id, JournalPageModel::rowTitle(entry), JournalPageModel::rowDetail(entry)});
    showRows(rows, m_model.selection());
    m_duplicate->setEnabled(!m_model.selection().isEmpty());
    m_delete->setEnabled(!m_model.selection().isEmpty());
    const QString symbol = QStringLiteral("book");
    switch (m_model.detail()) {
    case JournalPageModel::Detail::editor: {
        const QUuid id = *m_model.editedEntry();
        showDetail(QStringLiteral("editor ") + id.toString(), [this, id](QWidget* holder) {
            m_editor = new JournalEntryEditor(m_model.store(), id, zoom(), holder);
            return m_editor.data();
        });
        if (m_editor)
            m_editor->refresh();
        return;
    }
    case JournalPageModel::Detail::multiSelection:
        showDetail(QStringLiteral("multiple ") + m_model.multiSelectionTitle(), [this, symbol](QWidget* holder) {
            auto* state = new EmptyState(symbol, m_model.multiSelectionTitle(),
                                         JournalPageModel::multiSelectionMessage(), holder);
            state->setZoom(zoom());
            return state;
        });
        return;
    case JournalPageModel::Detail::empty:
        showDetail(QStringLiteral("empty"), [this, symbol](QWidget* holder) {
            auto* state =
                new EmptyState(symbol, JournalPageModel::emptyTitle(), JournalPageModel::emptyMessage(), holder);
            state->setZoom(zoom());
            return state;
        });
        return;
    }
}

void JournalView::fillContextMenu(QMenu& menu, const QSet<QUuid>& ids)
{
    menu.addAction(localized(QStringLiteral("Edit")), this, [this, ids] { m_model.edit(ids); })
        ->setEnabled(ids.size() == 1);
    menu.addAction(localized(QStringLiteral("Duplicate")), this, [this, ids] { m_model.duplicate(ids); })
        ->setEnabled(!ids.isEmpty());
}

} // namespace qvl
