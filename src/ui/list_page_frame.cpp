/*
 * Builds the widgets of a list page and keeps them in step with its `ListPageModel`. `start`
 * connects the change signals of the model and the store to `refresh`, then builds the page.
 * Clicks, typing and menu items only call the model; its `changed` signal leads back through
 * `refresh` to `refreshPage`, which fills the list, enables the buttons and picks the detail the
 * model asks for.
 */
#include "ui/list_page_frame.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "ui/alerts.h"
#include "ui/kit_style.h"
#include "ui/search_field.h"
#include "ui/symbol_icon.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvl {

QVBoxLayout* ListPageEditor::scrollingColumn(double zoom)
{
    // A widget takes one layout only, so an editor calls this once.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // The content follows the width of the scroll area, so cards stretch with the pane and only
    // the height scrolls.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    const int pad = kit::zoomedPixels(12, zoom);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(pad);
    return column;
}

// Only binds `model`, which may not be constructed yet; nothing here may call it.
ListPageFrame::ListPageFrame(Setup setup, Look look, ListPageModel& model, QWidget* parent, Plugs plugs)
    : ListInspectorPage(std::move(setup), parent), m_look(std::move(look)), m_plugs(std::move(plugs)), m_model(model)
{
    installKitSymbols();
}

// Without a `rows` function the page lists nothing.
QList<ListInspectorPage::Row> ListPageFrame::rows() const
{
    return m_plugs.rows ? m_plugs.rows() : QList<Row>();
}

ListPageEditor* ListPageFrame::makeEditor(const QUuid& id, QWidget* holder)
{
    return m_plugs.makeEditor ? m_plugs.makeEditor(id, zoom(), holder) : nullptr;
}

// The build comes last: it runs the page's own overrides and reads the model, so both must be
// ready by now.
void ListPageFrame::start()
{
    m_model.setConfirm([](const QString& message, const QString& detail) {
        return runConfirmAlert(message, detail, QStringLiteral("Delete"));
    });
    connect(&m_model, &ListPageModel::changed, this, &ListPageFrame::refresh);
    connect(&m_model.store(), &StoreFace::databaseChanged, this, &ListPageFrame::refresh);
    connect(&m_model.store(), &StoreFace::databaseSwitched, this, &ListPageFrame::refresh);
    rebuild();
}

void ListPageFrame::buildBarMore(QWidget*, QHBoxLayout*) { }

void ListPageFrame::buildBarEnd(QWidget*, QHBoxLayout*) { }

void ListPageFrame::fillMoreMenu(QMenu&, const QSet<QUuid>&) { }

void ListPageFrame::refreshMore() { }

QToolButton* ListPageFrame::barButton(const QString& symbol, const QString& title, const QString& help,
                                      QWidget* bar) const
{
    auto* button = new QToolButton(bar);
    // The icon takes its colour from the palette at this moment, so a change of colours shows only
    // once the bar is built again.
    button->setIcon(kit::symbol(symbol, bar->palette().color(QPalette::ButtonText)));
    button->setIconSize(QSize(kit::zoomedPixels(14, zoom()), kit::zoomedPixels(14, zoom())));
    button->setAutoRaise(true);
    if (!title.isEmpty()) {
        button->setText(localized(title));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    if (!help.isEmpty())
        button->setToolTip(localized(help));
    if (!m_look.symbolOnlyEdits)
        button->setFont(kit::font(kit::bodySize, zoom()));
    return button;
}

void ListPageFrame::buildAboveList(QWidget* column, QVBoxLayout* layout, int margin)
{
    if (m_look.searchPrompt.isEmpty())
        return;
    auto* holder = new QWidget(column);
    auto* row = new QVBoxLayout(holder);
    row->setContentsMargins(margin, margin, margin, margin);
    m_search = new SearchField(localized(m_look.searchPrompt), holder);
    if (!m_look.searchName.isEmpty())
        m_search->setObjectName(m_look.searchName);
    m_search->setZoom(zoom());
    // The box is new after each rebuild, so it gets the model's text back. This comes before the
    // connection below, so that restoring the text is not taken for typing.
    m_search->setText(m_model.search());
    connect(m_search, &SearchField::textChanged, this, [this](const QString& text) { m_model.setSearch(text); });
    row->addWidget(m_search);
    layout->addWidget(holder);
}

void ListPageFrame::buildBottomBar(QWidget* bar, QHBoxLayout* row)
{
    const bool symbolOnly = m_look.symbolOnlyEdits;
    // `symbolOnlyAdd` counts only together with `symbolOnlyEdits`; alone it leaves the text on
    // Add.
    const bool symbolOnlyAdd = symbolOnly && m_look.symbolOnlyAdd;
    m_add = barButton(QStringLiteral("plus"), symbolOnlyAdd ? QString() : QStringLiteral("Add"), QString(), bar);
    m_add->setObjectName(m_look.addName);
    // A button without text needs its name set here for screen readers.
    if (symbolOnlyAdd)
        m_add->setAccessibleName(localized(QStringLiteral("Add")));
    connect(m_add, &QToolButton::clicked, this, [this] { m_model.add(); });
    row->addWidget(m_add);
    // Without this button `m_duplicate` stays null, which `refreshPage` checks for.
    if (m_look.duplicateButton) {
        m_duplicate = barButton(QStringLiteral("plus.square.on.square"),
                                symbolOnly ? QString() : QStringLiteral("Duplicate"),
                                symbolOnly ? QStringLiteral("Duplicate") : QString(), bar);
        m_duplicate->setObjectName(m_look.duplicateName);
        connect(m_duplicate, &QToolButton::clicked, this, [this] { m_model.duplicateSelection(); });
        row->addWidget(m_duplicate);
    }
    m_delete = barButton(m_look.deleteSymbol, symbolOnly ? QString() : QStringLiteral("Delete"), QString(), bar);
    m_delete->setObjectName(m_look.deleteName);
    if (symbolOnly)
        m_delete->setAccessibleName(localized(QStringLiteral("Delete")));
    connect(m_delete, &QToolButton::clicked, this, [this] { m_model.removeSelection(); });
    row->addWidget(m_delete);
    // What is added before the stretch sits beside the frame's buttons; what comes after it is
    // pushed to the trailing end.
    buildBarMore(bar, row);
    row->addStretch(1);
    buildBarEnd(bar, row);
}

void ListPageFrame::refreshPage()
{
    showRows(rows(), m_model.selection());
    if (m_duplicate)
        m_duplicate->setEnabled(!m_model.selection().isEmpty());
    // Goes by the selected IDs, stored or not: one whose record is gone still enables the button.
    m_delete->setEnabled(!m_model.selection().isEmpty());
    refreshMore();
    switch (m_model.detail()) {
    case ListPageModel::Detail::editor: {
        // Holds a value here, because `detail` answers `editor` only when `editedID` finds the
        // record.
        const QUuid id = *m_model.editedID();
        // The key contains the ID, so another record gets a new editor while a refresh of the same
        // one keeps its widgets, and with them focus and cursor.
        showDetail(QStringLiteral("editor ") + id.toString(), [this, id](QWidget* holder) {
            m_editor = makeEditor(id, holder);
            return m_editor.data();
        });
        // Runs for a kept editor as well as a new one; `m_editor` is null when the page made none.
        if (m_editor)
            m_editor->refresh();
        return;
    }
    case ListPageModel::Detail::multiSelection: {
        const QString title = m_model.multiSelectionTitle();
        // The title is part of the key because it carries the count: going from 2 to 3 selected
        // records changes the key, and the placeholder is made again.
        showPlaceholder(QStringLiteral("multiple ") + title, m_look.symbol, title,
                        ListPageModel::multiSelectionMessage());
        return;
    }
    case ListPageModel::Detail::empty:
        showPlaceholder(QStringLiteral("empty"), m_look.symbol, m_look.emptyTitle(), m_look.emptyMessage());
        return;
    }
}

void ListPageFrame::fillContextMenu(QMenu& menu, const QSet<QUuid>& ids)
{
    // The actions copy `ids`, as they run after this call returns. Edit needs exactly one ID; over
    // empty space the set is empty and both items are disabled.
    menu.addAction(localized(QStringLiteral("Edit")), this, [this, ids] { m_model.edit(ids); })
        ->setEnabled(ids.size() == 1);
    menu.addAction(localized(QStringLiteral("Duplicate")), this, [this, ids] { m_model.duplicate(ids); })
        ->setEnabled(!ids.isEmpty());
    fillMoreMenu(menu, ids);
}

} // namespace qvl
