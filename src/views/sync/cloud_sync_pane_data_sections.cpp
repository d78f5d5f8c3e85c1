// The sections of the sync page about the data: what sync holds back, cannot
// read or keeps from a newer version, its messages, the copies it kept,
// what syncs, the synced database and what happens while sync is off.

#include "views/sync/cloud_sync_pane.h"

#include "model/json_coding.h"
#include "model/localization.h"
#include "store/store_face.h"
#include "ui/file_dialog_folders.h"
#include "ui/brand_palette.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "ui/page_buttons.h"
#include "ui/page_scroll_area.h"
#include "ui/symbol_icon.h"
#include "ui/zoom_environment.h"
#include "ui/zoomed_modifiers.h"
#include "views/sync/cloud_sync_alerts.h"
#include "views/sync/cloud_sync_pane_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace qvl {

namespace cloud_sync_pane_data_sections {
namespace {

// A conflict copy's row: its context menu offers the same two actions.
class CopyRow : public QFrame {
public:
    // Both callbacks are taken by value and moved in, so the row owns them together with the menu
    // texts and needs nothing from its builder later. An empty callback is accepted: the menu
    // entry still shows, but choosing it does nothing.
    CopyRow(std::function<void()> restore, std::function<void()> discard, QString restoreText, QString discardText,
            QWidget* parent)
        : QFrame(parent), m_restore(std::move(restore)), m_discard(std::move(discard)),
          m_restoreText(std::move(restoreText)), m_discardText(std::move(discardText))
    {
    }

protected:
    // Builds the menu afresh at each request and waits in exec for the choice, then runs the
    // matching callback. The same callbacks go to the row's visible buttons in buildCopies, so
    // menu and buttons act alike.
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        QMenu menu(this);
        QAction* restore = menu.addAction(cloud_sync_pane_widgets::buttonText(m_restoreText));
        QAction* discard = menu.addAction(cloud_sync_pane_widgets::buttonText(m_discardText));
        // exec returns null when the menu is closed without a choice. Null matches neither action,
        // so dismissing the menu leaves the copy as it is.
        QAction* chosen = menu.exec(event->globalPos());
        if (chosen == restore && m_restore)
            m_restore();
        else if (chosen == discard && m_discard)
            m_discard();
    }

private:
    std::function<void()> m_restore;
    std::function<void()> m_discard;
    QString m_restoreText;
    QString m_discardText;
};

} // namespace
} // namespace cloud_sync_pane_data_sections

// Gives null when the model has no held deletion, before any widget is made, so an absent section
// leaves nothing behind in the parent. The other builders that can return null follow the same
// order.
QWidget* CloudSyncPane::buildHeld(QWidget* parent)
{
    const std::optional<CloudSyncHeldCard> held = m_model.heldCard();
    if (!held)
        return nullptr;
    // The subtitle argument stays empty because the subtitle is set separately through
    // setRecordSubtitle.
    FormCard* card = addCard(held->title, QString(), parent);
    card->setRecordSubtitle(held->subtitle);
    QVBoxLayout* content = card->contentLayout();
    content->setSpacing(10);
    content->addWidget(cloud_sync_pane_widgets::textLabel(held->message, pageFont(TextStyle::callout, 12), card));
    QHBoxLayout* buttons = cloud_sync_pane_widgets::buttonRow(content);
    // The handlers capture just the page, not the held deletion, which is a local copy that ends
    // with this function. A click therefore acts on what the model holds at that moment, not on
    // what was drawn.
    buttons->addWidget(cloud_sync_pane_widgets::makeButton(held->allow, card, [this] { m_model.allowHeldDeletion(); }));
    buttons->addWidget(cloud_sync_pane_widgets::makeButton(held->keep, card, [this] { m_model.putHeldDeletionBack(); }));
    buttons->addStretch(1);
    return card;
}

// Draws the paragraphs first and then one line per dataset, so the explanation stands above the
// choices it is about.
QWidget* CloudSyncPane::buildUnlinked(QWidget* parent)
{
    const std::optional<CloudSyncUnlinkedCard> unlinked = m_model.unlinkedCard();
    if (!unlinked)
        return nullptr;
    FormCard* card = addCard(unlinked->title, unlinked->subtitle, parent);
    QVBoxLayout* content = card->contentLayout();
    content->setSpacing(8);
    for (const QString& paragraph : unlinked->paragraphs)
        content->addWidget(cloud_sync_pane_widgets::textLabel(paragraph, pageFont(TextStyle::callout, 12), card));
    for (const CloudSyncUnlinkedRow& row : unlinked->rows) {
        auto* line = new QHBoxLayout;
        line->addWidget(cloud_sync_pane_widgets::textLabel(row.title, pageFont(TextStyle::body, 13, QFont::DemiBold), card), 1);
        // The row is a reference into a local card that is gone when the button is clicked.
        // Copying the dataset lets the handler keep its own value; capturing the row by reference
        // would leave it dangling.
        const SyncDataset dataset = row.dataset;
        line->addWidget(cloud_sync_pane_widgets::makeButton(row.carryOn, card, [this, dataset] { m_model.carryOnWithLocalData(dataset); }));
        content->addLayout(line);
    }
    return card;
}

QWidget* CloudSyncPane::buildUnreadable(QWidget* parent)
{
    const std::optional<CloudSyncUnreadableCard> unreadable = m_model.unreadableCard();
    if (!unreadable)
        return nullptr;
    FormCard* card = addCard(unreadable->title, unreadable->subtitle, parent);
    QVBoxLayout* content = card->contentLayout();
    content->setSpacing(10);
    bool first = true;
    for (const CloudSyncUnreadableBlock& block : unreadable->blocks) {
        // exchange hands back the old value and clears the flag in one step, so the divider is
        // skipped before the first block alone. Three blocks get two dividers, and a single block
        // gets none.
        if (!std::exchange(first, false))
            content->addWidget(kit::divider(Qt::Horizontal, card));
        content->addWidget(cloud_sync_pane_widgets::textLabel(block.text, pageFont(TextStyle::callout, 12), card));
        // The row takes its place in the content layout through this call, as nothing below adds
        // it. It must come after the block's text to appear beneath it.
        QHBoxLayout* buttons = cloud_sync_pane_widgets::buttonRow(content);
        // Copied for the same reason as in buildUnlinked: the handlers outlive the block they were
        // made from.
        const SyncDataset dataset = block.dataset;
        buttons->addWidget(cloud_sync_pane_widgets::makeButton(block.restore, card, [this, dataset] { m_model.restoreFromCloud(dataset); }));
        buttons->addWidget(cloud_sync_pane_widgets::makeButton(block.keep, card, [this, dataset] { m_model.keepLocalData(dataset); }));
        buttons->addStretch(1);
    }
    return card;
}

QWidget* CloudSyncPane::buildParked(QWidget* parent)
{
    const std::optional<CloudSyncParkedCard> parked = m_model.parkedCard();
    if (!parked)
        return nullptr;
    FormCard* card = addCard(parked->title, QString(), parent);
    card->contentLayout()->addWidget(cloud_sync_pane_widgets::textLabel(parked->text, pageFont(TextStyle::callout, 12), card));
    return card;
}

QWidget* CloudSyncPane::buildMessages(QWidget* parent)
{
    const std::optional<CloudSyncMessagesCard> messages = m_model.messagesCard();
    if (!messages)
        return nullptr;
    FormCard* card = addCard(messages->title, QString(), parent);
    QVBoxLayout* content = card->contentLayout();
    content->setSpacing(8);
    for (const CloudSyncMessageRow& row : messages->rows) {
        auto* head = new QHBoxLayout;
        // The stretch gives the title the spare width and pushes the date to the right edge. The
        // date is aligned to the top, so it stays level with the title's first line when the title
        // takes several.
        head->addWidget(cloud_sync_pane_widgets::textLabel(row.title, pageFont(TextStyle::body, 13, QFont::DemiBold), card), 1);
        head->addWidget(cloud_sync_pane_widgets::secondaryLabel(row.dateText, TextStyle::caption, 10, card), 0, Qt::AlignTop);
        content->addLayout(head);
        content->addWidget(cloud_sync_pane_widgets::secondaryLabel(row.message, TextStyle::callout, 12, card));
    }
    QHBoxLayout* buttons = cloud_sync_pane_widgets::buttonRow(content);
    buttons->addStretch(1);
    // One button serves the whole card; the handler carries no message id, so messages cannot be
    // cleared singly from here.
    buttons->addWidget(cloud_sync_pane_widgets::makeButton(messages->clear, card, [this] { m_model.clearMessages(); }));
    return card;
}

// Serves two sections of the page: the flag picks which card is asked of the model and later tells
// requestDeleteAll which group is meant. There are three outcomes: null without a card, a card cut
// short when it is collapsed, or the full card with rows and "Delete All".
QWidget* CloudSyncPane::buildCopies(bool justInCase, QWidget* parent)
{
    const std::optional<CloudSyncCopiesCard> copies = justInCase ? m_model.keptJustInCaseCard()
                                                                 : m_model.replacedEditsCard();
    if (!copies)
        return nullptr;
    FormCard* card = addCard(copies->title, copies->subtitle, parent);
    QVBoxLayout* content = card->contentLayout();
    content->setSpacing(8);
    if (copies->disclosureLabel) {
        auto* disclosure = new QToolButton(card);
        disclosure->setObjectName(QStringLiteral("justInCaseDisclosure"));
        disclosure->setText(cloud_sync_pane_widgets::buttonText(*copies->disclosureLabel));
        disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // The arrow is chosen once, from the state at build time. Toggling changes neither it nor
        // the rows here; it just tells the model, and the new state shows when the section is
        // built again.
        disclosure->setArrowType(copies->expanded ? Qt::DownArrow : Qt::RightArrow);
        disclosure->setAutoRaise(true);
        ZoomedFont::apply(disclosure, pageFont(TextStyle::body, 13));
        // The order of these calls matters. setChecked has no effect on a button that is not yet
        // checkable, and connecting before it would make an expanded card emit toggled and call
        // back into the model in the middle of the build.
        disclosure->setCheckable(true);
        disclosure->setChecked(copies->expanded);
        connect(disclosure, &QToolButton::toggled, this, [this](bool open) { m_model.setShowJustInCase(open); });
        content->addWidget(disclosure, 0, Qt::AlignLeft);
    }
    // A collapsed card ends here, without rows or "Delete All". A card that has no disclosure
    // label must therefore come with expanded set to true, its default, or its rows would be
    // hidden with no way to open them.
    if (!copies->expanded)
        return card;
    for (const CloudSyncCopyRow& row : copies->rows) {
        // The handlers below each keep a whole copy of the conflict copy, since the card that
        // holds the row ends with this function. They stay tied to this copy even if the model's
        // list changes before the click.
        const ConflictCopy copy = row.copy;
        auto restore = [this, copy] { m_model.requestPutBack(copy); };
        // Discarding goes straight to the model, while putting back goes through a request that
        // asks first.
        auto discard = [this, copy] { m_model.discard(copy); };
        // The labels and buttons of the row are parented to this frame, not to the card. A right
        // click that they do not handle themselves is passed up to the frame, which opens its
        // menu, so the menu works across the row.
        auto* frame = new cloud_sync_pane_data_sections::CopyRow(restore, discard, row.restore.text, row.discard.text, card);
        auto* line = new QHBoxLayout(frame);
        // Without the layout's default margins the row lines up with the rest of the card's
        // content.
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        line->addWidget(cloud_sync_pane_widgets::symbolLabel(row.symbol, kit::secondaryText(palette()), 16, frame), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(cloud_sync_pane_widgets::textLabel(row.title, pageFont(TextStyle::body, 13, QFont::DemiBold), frame));
        texts->addWidget(cloud_sync_pane_widgets::secondaryLabel(row.description, TextStyle::caption, 10, frame));
        line->addLayout(texts, 1);
        line->addWidget(cloud_sync_pane_widgets::makeButton(row.restore, frame, restore), 0, Qt::AlignTop);
        line->addWidget(cloud_sync_pane_widgets::makeButton(row.discard, frame, discard), 0, Qt::AlignTop);
        content->addWidget(frame);
    }
    QHBoxLayout* buttons = cloud_sync_pane_widgets::buttonRow(content);
    buttons->addStretch(1);
    // Passes on the flag this card was built with, so the question concerns the group whose button
    // was pressed.
    buttons->addWidget(cloud_sync_pane_widgets::makeButton(copies->deleteAll, card, [this, justInCase] { m_model.requestDeleteAll(justInCase); }));
    return card;
}

// Puts two cards side by side in one plain widget, because they form a single section of the page.
// Unlike the builders of optional sections it never returns null.
QWidget* CloudSyncPane::buildWhatSyncs(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    const CloudSyncWhatSyncsCard what = m_model.whatSyncsCard();
    FormCard* whatCard = addCard(what.title, what.subtitle, row);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    // Resolved once for the whole grid against the palette of the moment; a later palette change
    // does not alter this value.
    const QColor coral = brandCoral().resolved(palette());
    int line = 0;
    for (const CloudSyncDatasetRow& dataset : what.rows) {
        grid->addWidget(cloud_sync_pane_widgets::symbolLabel(dataset.symbol, kit::accent(palette()), 14, whatCard), line, 0);
        grid->addWidget(cloud_sync_pane_widgets::textLabel(dataset.name, pageFont(TextStyle::callout, 12), whatCard), line, 1);
        QLabel* count = cloud_sync_pane_widgets::textLabel(dataset.countText, pageFont(TextStyle::callout, 12, QFont::DemiBold), whatCard);
        count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Wrapping is turned off so that a count made of two parts, as the teams row has with
        // teams and athletes, stays on one line.
        count->setWordWrap(false);
        // The name ends in the dataset's raw value, so a label can be found by its dataset rather
        // than by its place in the grid.
        count->setObjectName(QStringLiteral("count.") + rawValue(dataset.dataset));
        if (!dataset.countHelp.isEmpty()) {
            count->setToolTip(dataset.countHelp);
            count->setAccessibleName(dataset.countHelp);
        }
        grid->addWidget(count, line, 2);
        // Made even when nothing is waiting, so the cell and its object name exist in each row.
        // With 3 pending it holds the arrow, the number and a tool tip; with 0 it stays empty and
        // pendingText is not used.
        auto* pending = new QWidget(whatCard);
        auto* pendingRow = new QHBoxLayout(pending);
        pendingRow->setContentsMargins(0, 0, 0, 0);
        pendingRow->setSpacing(2);
        if (dataset.pending > 0) {
            pendingRow->addWidget(cloud_sync_pane_widgets::symbolLabel(QStringLiteral("arrow.up.circle"), coral, 11, pending));
            QLabel* number = cloud_sync_pane_widgets::textLabel(dataset.pendingText, pageFont(TextStyle::caption, 10), pending, coral);
            number->setWordWrap(false);
            pendingRow->addWidget(number);
            pending->setToolTip(dataset.pendingHelp);
        }
        pending->setObjectName(QStringLiteral("pending.") + rawValue(dataset.dataset));
        grid->addWidget(pending, line, 3);
        QLabel* changed = cloud_sync_pane_widgets::secondaryLabel(dataset.lastChangeText, TextStyle::caption, 10, whatCard);
        changed->setWordWrap(false);
        changed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(changed, line, 4);
        // Advances after the five cells are placed, so symbol, name, count, pending and last
        // change of one dataset share a grid row.
        ++line;
    }
    // The name column takes the spare width, which keeps the numbers and dates together at the
    // right edge.
    grid->setColumnStretch(1, 1);
    whatCard->contentLayout()->addLayout(grid);
    // The stretch factors share the width 3 to 2 with the card added below: 1016 pixels less the
    // spacing of 16 give 600 and 400, as long as the minimum widths allow it. Top alignment lets
    // the shorter card keep its own height.
    layout->addWidget(whatCard, 3, Qt::AlignTop);

    const CloudSyncStaysCard stays = m_model.staysCard();
    FormCard* staysCard = addCard(stays.title, stays.subtitle, row);
    QVBoxLayout* content = staysCard->contentLayout();
    content->setSpacing(6);
    // The empty text and the lines are drawn independently; that they exclude each other is up to
    // the model. The footnote follows in either case.
    if (stays.emptyText)
        content->addWidget(cloud_sync_pane_widgets::secondaryLabel(*stays.emptyText, TextStyle::callout, 12, staysCard));
    for (const QString& text : stays.lines) {
        auto* item = new QHBoxLayout;
        item->setSpacing(6);
        item->addWidget(cloud_sync_pane_widgets::symbolLabel(stays.lineSymbol, kit::secondaryText(palette()), 12, staysCard), 0, Qt::AlignTop);
        item->addWidget(cloud_sync_pane_widgets::textLabel(text, pageFont(TextStyle::callout, 12), staysCard), 1);
        content->addLayout(item);
    }
    content->addWidget(cloud_sync_pane_widgets::secondaryLabel(stays.footnote, TextStyle::caption, 10, staysCard));
    layout->addWidget(staysCard, 2, Qt::AlignTop);
    return row;
}

// The card itself is there in any state; its parts depend on what the model fills in. The choice
// between the bound and the unbound text is made there, not here: if both were set, both would be
// drawn.
QWidget* CloudSyncPane::buildDatabase(QWidget* parent)
{
    const CloudSyncDatabaseCard database = m_model.databaseCard();
    FormCard* card = addCard(database.title, QString(), parent);
    QVBoxLayout* content = card->contentLayout();
    content->setSpacing(8);
    // The file button, the note and the two database buttons belong to the bound path. Their flags
    // have no effect without it: openSyncedShown alone, for instance, draws nothing.
    if (database.boundPath) {
        auto* pathRow = new QHBoxLayout;
        QLabel* path = cloud_sync_pane_widgets::textLabel(*database.boundPath, pageFont(TextStyle::callout, 12), card);
        path->setObjectName(QStringLiteral("boundPath"));
        // Lets the user select the path with the mouse to copy it.
        path->setTextInteractionFlags(Qt::TextSelectableByMouse);
        pathRow->addWidget(path, 1);
        if (database.showFileShown)
            pathRow->addWidget(cloud_sync_pane_widgets::makeButton(database.showFile, card, [this] { m_model.showDatabaseFile(); }), 0,
                               Qt::AlignTop);
        content->addLayout(pathRow);
        if (database.activeNote)
            content->addWidget(cloud_sync_pane_widgets::secondaryLabel(*database.activeNote, TextStyle::caption, 10, card));
        // The button row is made just when it will hold at least one button; otherwise an empty
        // row would still take up spacing in the card.
        if (database.openSyncedShown || database.syncInsteadShown) {
            QHBoxLayout* buttons = cloud_sync_pane_widgets::buttonRow(content);
            if (database.openSyncedShown)
                buttons->addWidget(cloud_sync_pane_widgets::makeButton(database.openSynced, card, [this] { m_model.openSyncedDatabase(); }));
            if (database.syncInsteadShown)
                buttons->addWidget(
                    cloud_sync_pane_widgets::makeButton(database.syncInstead, card, [this] { m_model.requestSyncThisDatabase(); }));
            buttons->addStretch(1);
        }
    }
    if (database.unboundText)
        content->addWidget(cloud_sync_pane_widgets::textLabel(*database.unboundText, pageFont(TextStyle::callout, 12), card));
    // Stands outside the bound path's block, so a known backup is shown whether or not a path is.
    // The divider is added in here so that it does not trail the card when there is no backup.
    if (database.safetyBackupText) {
        content->addWidget(kit::divider(Qt::Horizontal, card));
        auto* backup = new QHBoxLayout;
        backup->setSpacing(8);
        backup->addWidget(
            cloud_sync_pane_widgets::symbolLabel(QStringLiteral("externaldrive.badge.checkmark"), kit::secondaryText(palette()), 14, card), 0,
            Qt::AlignTop);
        backup->addWidget(cloud_sync_pane_widgets::secondaryLabel(*database.safetyBackupText, TextStyle::caption, 10, card), 1);
        backup->addWidget(cloud_sync_pane_widgets::makeButton(database.showBackup, card, [this] { m_model.showSafetyBackup(); }), 0, Qt::AlignTop);
        content->addLayout(backup);
    }
    return card;
}

// Shows the text whenever the model has this card, but the button only when removeStateShown is
// set as well, so the card may consist of text alone.
QWidget* CloudSyncPane::buildWhileOff(QWidget* parent)
{
    const std::optional<CloudSyncOffCard> off = m_model.offCard();
    if (!off)
        return nullptr;
    FormCard* card = addCard(off->title, QString(), parent);
    QVBoxLayout* content = card->contentLayout();
    content->setSpacing(8);
    content->addWidget(cloud_sync_pane_widgets::secondaryLabel(off->text, TextStyle::callout, 12, card));
    if (off->removeStateShown) {
        QHBoxLayout* buttons = cloud_sync_pane_widgets::buttonRow(content);
        buttons->addStretch(1);
        // Only raises the question; the state is not removed by this click, but after the
        // confirmation.
        buttons->addWidget(cloud_sync_pane_widgets::makeButton(off->removeState, card, [this] { m_model.requestRemoveState(); }));
    }
    return card;
}

} // namespace qvl
