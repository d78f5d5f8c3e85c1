/*
 * Turns the sync model into widgets and passes what the user does back to it. A change in the
 * model sets a pending flag, a zero timer then runs rebuild(), and that asks the model for its
 * visible sections and calls one builder for each. The body is built new each time, so a builder
 * just reads the model's current values and connects signals. What the old widgets alone knew,
 * such as text being typed and the scroll position, is carried over by rebuild(). It ends by
 * bringing the alert in line with the question the model is waiting on.
 */
#include "views/sync/cloud_sync_pane.h"

#include "model/json_coding.h"
#include "model/localization.h"
#include "store/database_store.h"
#include "store/store_presenter.h"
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

// The folder dialog and the signal connections are in place before the first rebuild(). That one
// runs directly rather than through the timer, so the page has its content as soon as it is
// constructed.
CloudSyncPane::CloudSyncPane(CloudSyncSource& source, DatabaseStore& store, QWidget* parent)
    : QWidget(parent), m_model(source, store), m_store(store)
{
    setObjectName(QStringLiteral("cloudSyncPane"));
    setMinimumSize(620, 480);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new PageScrollArea(this);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(m_scroll);

    // The model asks for a folder through this callback and so needs no dialog of its own. One
    // kind string serves both to find the start folder and to remember the choice; with two
    // different strings the remembered folder would not be found again.
    m_model.setFolderChooser([this](const QString& start) -> std::optional<QString> {
        const QString kind = QStringLiteral("syncFolder");
        const QString chosen = QFileDialog::getExistingDirectory(
            this, localized(QStringLiteral("Choose the Sync Folder")), FileDialogFolders::startFolder(kind, start));
        // getExistingDirectory() returns an empty string when the user cancels. That becomes
        // nullopt, and the remembered folder stays as it was.
        if (chosen.isEmpty())
            return std::nullopt;
        FileDialogFolders::remember(kind, chosen);
        return chosen;
    });
    connect(&m_model, &CloudSyncPaneModel::changed, this, &CloudSyncPane::scheduleRebuild);
    // The request is kept as a flag because the service card on the page now is about to be
    // replaced. rebuild() acts on it once the new card exists.
    connect(&m_model, &CloudSyncPaneModel::serviceCardRequested, this, [this] {
        m_scrollToService = true;
        scheduleRebuild();
    });
    rebuild();
}

// Closes an alert that is still up while the pane's members still exist, so the question does not
// stay on screen after the page that asked it.
CloudSyncPane::~CloudSyncPane()
{
    closeConfirmation();
}

// Qt also sends show events when the window system brings a window back, not just when the page is
// switched to. The check keeps appeared() from being called on a model that already counts as on
// screen.
void CloudSyncPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_model.isOnScreen())
        m_model.appeared();
}

// The counterpart of showEvent(): disappeared() goes only to a model that counts as on screen, so
// a hide event without an earlier appearance has no effect on it.
void CloudSyncPane::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_model.isOnScreen())
        m_model.disappeared();
}

void CloudSyncPane::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The builders read palette() once and fix its colours into icons, labels and the banner's
    // style sheet. Those do not follow a switch between light and dark by themselves, so the page
    // is built again.
    if (event->type() == QEvent::PaletteChange)
        scheduleRebuild();
}

// Several changes in one turn of the event loop lead to one rebuild: the first sets the flag and
// starts the timer, the others return here. The delay also matters when the change comes from a
// click on a widget in the body, because its handler can finish before that widget is replaced.
void CloudSyncPane::scheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        // A direct call of rebuild() may have come in between and cleared the flag; the page is
        // then up to date and this timer does nothing.
        if (m_rebuildPending)
            rebuild();
    });
}

FormCard* CloudSyncPane::card(const QString& title) const
{
    // The list holds guarded pointers, so a card that has been deleted reads as null and is passed
    // over.
    for (const QPointer<FormCard>& card : m_cards) {
        if (card && card->property("cardTitle").toString() == title)
            return card;
    }
    return nullptr;
}

QAbstractButton* CloudSyncPane::button(const QString& text) const
{
    if (!m_body)
        return nullptr;
    // Buttons are matched by the text kept in a property, not by the text they display. A button
    // without that property compares as an empty string, so it is not found by its visible label.
    // When two buttons carry the same text, the first one found is returned.
    for (QAbstractButton* found : m_body->findChildren<QAbstractButton*>()) {
        if (found->property(cloud_sync_pane_widgets::kButtonText).toString() == text)
            return found;
    }
    return nullptr;
}

// Cards made here are the ones card() can find: the title goes into the property it compares, and
// the card into the list it walks. A section's card that is created directly would be missing from
// both.
FormCard* CloudSyncPane::addCard(const QString& title, const QString& subtitle, QWidget* parent)
{
    auto* card = new FormCard(title, subtitle, parent);
    card->setProperty("cardTitle", title);
    card->setZoom(ZoomEnvironment::zoom(this));
    m_cards.append(card);
    return card;
}

// The order matters here: what must survive is read from the old body first, then the new body is
// built and put in place, and only then are text, focus, scroll position and alert restored
// against the new widgets.
void CloudSyncPane::rebuild()
{
    // Cleared before any building, so a change that arrives while the sections are made schedules
    // another rebuild instead of being swallowed by the flag.
    m_rebuildPending = false;
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // A field being typed in survives the rebuild: its text (not stored
    // until editing ends), its cursor and the focus.
    struct Typing {
        QString name;
        QString text;
        int cursor = 0;
    };
    // Only a named line edit inside the current body counts, because the object name is the one
    // thing that links the old field to its replacement. A new text field that should keep its
    // text while being typed in therefore needs an object name.
    std::optional<Typing> typing;
    if (auto* edit = qobject_cast<QLineEdit*>(focusWidget());
        edit && m_body && m_body->isAncestorOf(edit) && !edit->objectName().isEmpty())
        typing = Typing{edit->objectName(), edit->text(), edit->cursorPosition()};
    // Emptied before the builders run, since addCard() appends to the list and buildService() sets
    // the service card again. When that section is not shown the pointer stays null, which the
    // scrolling below relies on.
    m_cards.clear();
    m_serviceCard = nullptr;
    // Set before any section is built, because the builders size the busy bar and the iCloud
    // fields with this shared value.
    cloud_sync_pane_widgets::g_zoom = ZoomEnvironment::zoom(this);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setSpacing(16);
    ZoomedPadding::apply(body, kAllEdges, 20);
    for (CloudSyncSection section : m_model.visibleSections()) {
        // Stays null when a builder has nothing to show, as buildBanner() does without a banner.
        // The column then gets no entry and no extra spacing for that section.
        QWidget* made = nullptr;
        switch (section) {
        case CloudSyncSection::header: made = buildHeader(body); break;
        case CloudSyncSection::status: made = buildStatus(body); break;
        case CloudSyncSection::banner: made = buildBanner(body); break;
        case CloudSyncSection::cloudService: made = buildService(body); break;
        case CloudSyncSection::heldDeletion: made = buildHeld(body); break;
        case CloudSyncSection::unlinked: made = buildUnlinked(body); break;
        case CloudSyncSection::unreadable: made = buildUnreadable(body); break;
        case CloudSyncSection::parked: made = buildParked(body); break;
        case CloudSyncSection::messages: made = buildMessages(body); break;
        case CloudSyncSection::replacedEdits: made = buildCopies(false, body); break;
        case CloudSyncSection::keptJustInCase: made = buildCopies(true, body); break;
        case CloudSyncSection::whatSyncs: made = buildWhatSyncs(body); break;
        case CloudSyncSection::syncedDatabase: made = buildDatabase(body); break;
        case CloudSyncSection::whileOff: made = buildWhileOff(body); break;
        }
        if (made)
            column->addWidget(made);
    }
    column->addStretch(1);
    m_scroll->setContent(body);
    m_body = body;
    if (typing) {
        // The field may be gone or disabled after the change. It then keeps the model's value, and
        // the typed text is dropped.
        if (auto* edit = body->findChild<QLineEdit*>(typing->name); edit && edit->isEnabled()) {
            // setText() moves the cursor to the end, so the old position has to be set after it.
            // It also does not emit textEdited, so putting the text back does not count as typing.
            edit->setText(typing->text);
            edit->setCursorPosition(typing->cursor);
            edit->setFocus(Qt::OtherFocusReason);
        }
    }
    // The exchange comes first in the condition, so the request is used up even when the service
    // card is not on the page. It does not linger and make some later rebuild jump there.
    if (std::exchange(m_scrollToService, false) && m_serviceCard) {
        QPointer<FormCard> target = m_serviceCard;
        // The new body has not been laid out yet, so the card's position is not known until the
        // next turn. The guarded pointer covers another rebuild replacing the card before then.
        QTimer::singleShot(0, this, [this, target] {
            if (target)
                m_scroll->ensureWidgetVisible(target, 0, 20);
        });
    } else {
        // Waits for the same reason: until the layout has run, the scroll bar may not have its new
        // range and would cut the value down. If the new page is shorter, the bar limits the old
        // value to its maximum.
        QTimer::singleShot(0, this, [this, scrolled] { m_scroll->verticalScrollBar()->setValue(scrolled); });
    }
    followConfirmation();
}

// ----- confirmations ---------------------------------------------------------------

void CloudSyncPane::closeConfirmation()
{
    // The state is cleared before the closer runs, and the exchange leaves an empty closer behind.
    // Anything that comes back into the pane while the alert closes finds no alert recorded, and
    // the same closer is not run twice.
    m_shownConfirmation.reset();
    if (AlertCloser close = std::exchange(m_closeConfirmation, {}))
        close();
}

// Compares the question the model is waiting on with the alert that is up. The same kind leaves
// the alert alone, so rebuilds during a question do not make it flicker; another kind closes the
// old alert and opens a new one; no question just closes it.
void CloudSyncPane::followConfirmation()
{
    const std::optional<CloudSyncConfirmation> waiting = m_model.confirmation();
    if (waiting && m_shownConfirmation == waiting->kind)
        return;
    closeConfirmation();
    StorePresenter* presenter = m_store.presenter();
    // Without a presenter nothing is recorded as shown, so the next rebuild tries again to put the
    // question up.
    if (!waiting || !presenter)
        return;
    const CloudSyncConfirmationKind kind = waiting->kind;
    // Recorded before the alert is presented, so a rebuild that happens while it is opening sees
    // the question as already shown and does not present it twice.
    m_shownConfirmation = kind;
    QPointer<CloudSyncPane> self(this);
    // Shared with the callback, which can run after this function has returned. It tells whether
    // the answer came while presentAlert() was still running.
    auto answeredAtOnce = std::make_shared<bool>(false);
    AlertCloser close = presenter->presentAlert(
        waiting->title, waiting->message, alertButtons(waiting->buttons), [self, kind, answeredAtOnce](int chosen) {
            *answeredAtOnce = true;
            if (!self)
                return;
            // The alert has been answered, so its closer is dropped before the model hears of it.
            // The model's reaction can lead to a new question, and closing for that must not reach
            // back to this finished alert.
            self->m_closeConfirmation = {};
            self->m_shownConfirmation.reset();
            // A negative index means that the alert ended without a button being chosen, which
            // counts as cancelling.
            if (chosen >= 0)
                self->m_model.answerConfirmation(kind, chosen);
            else
                self->m_model.cancelConfirmation(kind);
        },
        this);
    // An alert answered at once has already cleared the members, and storing its closer now would
    // leave one for an alert that is over. The pane itself may also be gone by this point, hence
    // the test of self before a member is touched.
    if (self && !*answeredAtOnce)
        m_closeConfirmation = std::move(close);
}

// ----- sections ----------------------------------------------------------------------

QWidget* CloudSyncPane::buildHeader(QWidget* parent)
{
    const CloudSyncHeader header = m_model.header();
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(cloud_sync_pane_widgets::symbolLabel(header.symbol, kit::accent(palette()), 30, row), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(cloud_sync_pane_widgets::textLabel(header.title, pageFont(TextStyle::title2, 20, QFont::Bold), row));
    texts->addWidget(cloud_sync_pane_widgets::secondaryLabel(header.text, TextStyle::callout, 12, row));
    layout->addLayout(texts, 1);
    return row;
}

QWidget* CloudSyncPane::buildStatus(QWidget* parent)
{
    const CloudSyncStatusCard status = m_model.statusCard();
    FormCard* card = addCard(status.title, QString(), parent);
    QVBoxLayout* content = card->contentLayout();
    content->setSpacing(10);

    // The object names in this card identify widgets whose text changes with the state, so they
    // can be found without knowing what they currently say.
    auto* toggle = new QCheckBox(cloud_sync_pane_widgets::buttonText(status.switchLabel), card);
    toggle->setObjectName(QStringLiteral("syncSwitch"));
    toggle->setIcon(symbolIcon(status.switchSymbol, palette()));
    toggle->setChecked(status.switchOn);
    toggle->setEnabled(status.switchEnabled);
    ZoomedFont::apply(toggle, pageFont(TextStyle::headline, 13, QFont::DemiBold));
    // The switch shows what the engine says: a cancelled question leaves it
    // where it was, on the rebuild that follows.
    connect(toggle, &QCheckBox::clicked, this, [this](bool on) { m_model.setSwitch(on); });
    content->addWidget(toggle);

    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    statusRow->addWidget(cloud_sync_pane_widgets::symbolLabel(status.symbol, cloud_sync_pane_widgets::toneColor(status.symbolTone, palette()), 20, card), 0, Qt::AlignTop);
    auto* statusTexts = new QVBoxLayout;
    statusTexts->setSpacing(2);
    QLabel* statusText = cloud_sync_pane_widgets::textLabel(status.statusText, pageFont(TextStyle::body, 13, QFont::DemiBold), card);
    statusText->setObjectName(QStringLiteral("statusText"));
    statusTexts->addWidget(statusText);
    if (status.statusDetail) {
        QLabel* detail = cloud_sync_pane_widgets::secondaryLabel(*status.statusDetail, TextStyle::callout, 12, card);
        detail->setObjectName(QStringLiteral("statusDetail"));
        statusTexts->addWidget(detail);
    }
    statusRow->addLayout(statusTexts, 1);
    // Equal minimum and maximum make the progress bar show movement without a percentage, as the
    // amount of work is not known here.
    if (status.showsActivity) {
        auto* busy = new QProgressBar(card);
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setFixedWidth(kit::zoomedPixels(60, cloud_sync_pane_widgets::g_zoom));
        statusRow->addWidget(busy, 0, Qt::AlignTop);
    }
    content->addLayout(statusRow);

    content->addWidget(kit::divider(Qt::Horizontal, card));
    auto* account = new QHBoxLayout;
    account->setSpacing(8);
    account->addWidget(cloud_sync_pane_widgets::symbolLabel(status.accountSymbol, kit::secondaryText(palette()), 16, card), 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(cloud_sync_pane_widgets::textLabel(status.accountLine, pageFont(TextStyle::callout, 12), card));
    if (!status.databaseLine.isEmpty())
        lines->addWidget(cloud_sync_pane_widgets::secondaryLabel(status.databaseLine, TextStyle::caption, 10, card));
    account->addLayout(lines, 1);
    // The button is left out altogether when the model does not want it shown; whether a shown
    // button can be pressed is part of the button description that is passed along.
    if (status.syncNowShown)
        account->addWidget(cloud_sync_pane_widgets::makeButton(status.syncNow, card, [this] { m_model.syncNow(); }), 0, Qt::AlignTop);
    content->addLayout(account);
    return card;
}

QWidget* CloudSyncPane::buildBanner(QWidget* parent)
{
    const std::optional<CloudSyncBanner> banner = m_model.banner();
    if (!banner)
        return nullptr;
    const QColor tone = cloud_sync_pane_widgets::toneColor(banner->tone, palette());
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("syncBanner"));
    // The background and the edge are the banner's own tone at 12 and 45 percent opacity, so one
    // tone from the model colours the whole frame. HexArgb keeps the alpha in the colour name; the
    // default format would drop it.
    QColor wash = tone;
    wash.setAlphaF(0.12f);
    QColor edge = tone;
    edge.setAlphaF(0.45f);
    // The selector names this one frame. QLabel derives from QFrame, so a plain QFrame rule would
    // also draw the border and background around each label inside the banner.
    frame->setStyleSheet(QStringLiteral("QFrame#syncBanner { background: %1; border: 1px solid %2; border-radius: 8px; }")
                             .arg(wash.name(QColor::HexArgb), edge.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    row->addWidget(cloud_sync_pane_widgets::symbolLabel(banner->symbol, tone, 20, frame), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(cloud_sync_pane_widgets::textLabel(banner->title, pageFont(TextStyle::headline, 13, QFont::DemiBold), frame));
    column->addWidget(cloud_sync_pane_widgets::textLabel(banner->text, pageFont(TextStyle::callout, 12), frame));
    if (banner->footnote)
        column->addWidget(cloud_sync_pane_widgets::secondaryLabel(*banner->footnote, TextStyle::caption, 10, frame));
    if (!banner->buttons.isEmpty()) {
        QHBoxLayout* buttons = cloud_sync_pane_widgets::buttonRow(column);
        for (const CloudSyncBannerButton& b : banner->buttons) {
            // Copied out for the lambda, because the banner is a local value that no longer exists
            // when the button is clicked.
            const CloudSyncBannerAction action = b.action;
            buttons->addWidget(cloud_sync_pane_widgets::makeButton(b.button, frame, [this, action] { m_model.performBannerAction(action); }));
        }
        buttons->addStretch(1);
    }
    row->addLayout(column, 1);
    return frame;
}

QWidget* CloudSyncPane::buildService(QWidget* parent)
{
    const CloudSyncServiceCard service = m_model.serviceCard();
    FormCard* card = addCard(service.title, QString(), parent);
    // Kept as the scroll target for a service card request, which rebuild() handles after the new
    // body is in place.
    m_serviceCard = card;
    QVBoxLayout* content = card->contentLayout();
    content->setSpacing(8);

    auto* pickerRow = new QHBoxLayout;
    pickerRow->setSpacing(8);
    pickerRow->addWidget(cloud_sync_pane_widgets::textLabel(service.pickerLabel, pageFont(TextStyle::body, 13), card));
    auto* picker = new QComboBox(card);
    picker->setObjectName(QStringLiteral("serviceChoice"));
    // The combo box gets an item model of its own so that single options can be disabled: they
    // stay visible in the list but cannot be picked.
    auto* items = new QStandardItemModel(picker);
    int selected = -1;
    for (const CloudSyncServiceOption& option : service.options) {
        auto* item = new QStandardItem(option.text);
        item->setData(option.backend, Qt::UserRole);
        item->setEnabled(option.enabled);
        // rowCount() is read before the item is appended, so it is the row the item is about to
        // get. If the second of three options matches, one row exists at that moment and the
        // selected index is 1. With no match it stays -1 and the box shows no choice.
        if (option.backend == service.selectedBackend)
            selected = items->rowCount();
        items->appendRow(item);
    }
    picker->setModel(items);
    picker->setCurrentIndex(selected);
    picker->setEnabled(!service.locked);
    ZoomedFont::apply(picker, pageFont(TextStyle::body, 13));
    // activated comes from the user's choice alone, so setting the index above does not write the
    // backend back to the model. The backend is read from the item's data, since the visible text
    // is only a label.
    connect(picker, &QComboBox::activated, this, [this, picker](int index) {
        m_model.setBackend(picker->itemData(index, Qt::UserRole).toString());
    });
    pickerRow->addWidget(picker);
    pickerRow->addStretch(1);
    content->addLayout(pickerRow);

    if (service.folderShown) {
        auto* folderRow = new QHBoxLayout;
        folderRow->setSpacing(8);
        folderRow->addWidget(cloud_sync_pane_widgets::textLabel(service.folderLabel, pageFont(TextStyle::body, 13), card), 0, Qt::AlignTop);
        QLabel* path = cloud_sync_pane_widgets::textLabel(service.folderText, pageFont(TextStyle::callout, 12), card);
        path->setObjectName(QStringLiteral("syncFolder"));
        path->setTextInteractionFlags(Qt::TextSelectableByMouse);
        folderRow->addWidget(path, 1);
        // Changed on a copy, so that the lock can be combined with the model's own enabled state:
        // the button works only if the model allows it and the card is not locked.
        CloudSyncButton choose = service.chooseFolder;
        choose.enabled = choose.enabled && !service.locked;
        folderRow->addWidget(cloud_sync_pane_widgets::makeButton(choose, card, [this] { m_model.chooseFolder(); }), 0, Qt::AlignTop);
        content->addLayout(folderRow);
    }
    if (service.iCloud)
        buildICloudFields(*service.iCloud, card, content);
    QLabel* note = cloud_sync_pane_widgets::secondaryLabel(service.note, TextStyle::callout, 12, card);
    // The iCloud note ends on the button's own name, "Sign In…", which reads
    // as shortened text; its tooltip shows that nothing was cut.
    note->setToolTip(service.note.toHtmlEscaped());
    content->addWidget(note);
    if (service.lockedText) {
        auto* locked = new QHBoxLayout;
        locked->setSpacing(6);
        locked->addWidget(cloud_sync_pane_widgets::symbolLabel(QStringLiteral("lock"), kit::secondaryText(palette()), 12, card), 0, Qt::AlignTop);
        locked->addWidget(cloud_sync_pane_widgets::secondaryLabel(*service.lockedText, TextStyle::caption, 10, card), 1);
        content->addLayout(locked);
    }
    return card;
}

// Adds the iCloud rows to the service card from the given fields. The two local helpers capture by
// reference and are used only within this call, while the slots they connect copy what they need,
// because they run long after it has returned.
void CloudSyncPane::buildICloudFields(const CloudSyncICloudFields& fields, FormCard* card, QVBoxLayout* content)
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(1, 1);
    const ZFont body = pageFont(TextStyle::body, 13);
    int row = 0;
    // Both helpers share the row counter, so the order of the addRow() calls is the order on the
    // page. The buddy lets a label's shortcut key move the focus to its field.
    const auto addRow = [&](const QString& label, QWidget* field, QWidget* buddy) {
        QLabel* name = cloud_sync_pane_widgets::textLabel(label, body, card);
        name->setBuddy(buddy);
        grid->addWidget(name, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(field, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
        ++row;
    };
    // The settings are stored when editing ends, not on every key.
    const auto lineEdit = [&](const QString& name, const QString& text, const QString& placeholder,
                              void (CloudSyncPaneModel::*store)(const QString&)) {
        auto* edit = new QLineEdit(text, card);
        edit->setObjectName(name);
        edit->setPlaceholderText(placeholder);
        edit->setEnabled(fields.fieldsEnabled);
        // Room for a container identifier or a token, not the page's width.
        edit->setMinimumWidth(kit::zoomedPixels(420, cloud_sync_pane_widgets::g_zoom));
        ZoomedFont::apply(edit, body);
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, store] { (m_model.*store)(edit->text()); });
        return edit;
    };

    QLineEdit* container = lineEdit(QStringLiteral("iCloudContainer"), fields.containerIdentifier,
                                    fields.containerPlaceholder, &CloudSyncPaneModel::setContainerIdentifier);
    addRow(fields.containerLabel, container, container);

    auto* environment = new QComboBox(card);
    environment->setObjectName(QStringLiteral("iCloudEnvironment"));
    environment->addItems(fields.environments);
    // indexOf() gives -1 when the stored environment is not in the list, and the box then shows no
    // selection instead of a wrong one.
    environment->setCurrentIndex(int(fields.environments.indexOf(fields.environment)));
    environment->setEnabled(fields.fieldsEnabled);
    environment->setToolTip(fields.environmentHelp.toHtmlEscaped());
    ZoomedFont::apply(environment, body);
    connect(environment, &QComboBox::activated, this,
            [this, environment](int index) { m_model.setEnvironment(environment->itemText(index)); });
    addRow(fields.environmentLabel, environment, environment);

    QLineEdit* token = lineEdit(QStringLiteral("iCloudApiToken"), fields.apiToken, QString(),
                                &CloudSyncPaneModel::setApiToken);
    // Hides the characters on screen only; text() still returns the real token, so storing it and
    // carrying it over a rebuild work as for the other fields.
    token->setEchoMode(QLineEdit::Password);
    addRow(fields.apiTokenLabel, token, token);
    content->addLayout(grid);

    auto* signInRow = new QHBoxLayout;
    signInRow->setSpacing(10);
    // Exactly one of the two buttons is built, chosen by the same flag that picks the symbol and
    // its colour below, so the row cannot show a mixed state.
    if (fields.signedIn)
        signInRow->addWidget(cloud_sync_pane_widgets::makeButton(fields.signOut, card, [this] { m_model.signOut(); }), 0, Qt::AlignVCenter);
    else
        signInRow->addWidget(cloud_sync_pane_widgets::makeButton(fields.signIn, card, [this] { m_model.signIn(); }), 0, Qt::AlignVCenter);
    const QColor lineColor = fields.signedIn ? kit::accent(palette()) : kit::secondaryText(palette());
    signInRow->addWidget(cloud_sync_pane_widgets::symbolLabel(fields.signedIn ? QStringLiteral("person.crop.circle.badge.checkmark")
                                                     : QStringLiteral("person.crop.circle"),
                                     lineColor, 16, card),
                         0, Qt::AlignVCenter);
    QLabel* line = cloud_sync_pane_widgets::textLabel(fields.signInLine, pageFont(TextStyle::callout, 12), card);
    line->setObjectName(QStringLiteral("iCloudSignInLine"));
    signInRow->addWidget(line, 1, Qt::AlignVCenter);
    content->addLayout(signInRow);

    if (fields.signInMessage) {
        QLabel* message = fields.signInMessageIsProblem
                              ? cloud_sync_pane_widgets::textLabel(*fields.signInMessage, pageFont(TextStyle::callout, 12), card,
                                          kit::warning(palette()))
                              : cloud_sync_pane_widgets::secondaryLabel(*fields.signInMessage, TextStyle::callout, 12, card);
        message->setObjectName(QStringLiteral("iCloudSignInMessage"));
        content->addWidget(message);
    }
    if (fields.pasteShown) {
        auto* pasteRow = new QHBoxLayout;
        pasteRow->setSpacing(8);
        auto* address = new QLineEdit(fields.pastedAddress, card);
        address->setObjectName(QStringLiteral("iCloudPastedAddress"));
        address->setPlaceholderText(fields.pastePlaceholder);
        address->setAccessibleName(fields.pasteLabel);
        address->setToolTip(fields.pasteLabel.toHtmlEscaped());
        ZoomedFont::apply(address, pageFont(TextStyle::callout, 12));
        // The draft lives in the model, so a rebuild keeps it.
        connect(address, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setPastedAddress(text); });
        // Return and the button lead to the same call. Neither passes the text along, since each
        // edit has already put it into the model.
        connect(address, &QLineEdit::returnPressed, this, [this] { m_model.usePastedAddress(); });
        pasteRow->addWidget(address, 1);
        pasteRow->addWidget(cloud_sync_pane_widgets::makeButton(fields.usePasted, card, [this] { m_model.usePastedAddress(); }));
        content->addLayout(pasteRow);
        // A problem with the pasted address appears only together with the field it is about; when
        // the field is hidden, so is the problem.
        if (fields.pasteProblem) {
            QLabel* problem = cloud_sync_pane_widgets::textLabel(*fields.pasteProblem, pageFont(TextStyle::caption, 11), card,
                                        kit::warning(palette()));
            problem->setObjectName(QStringLiteral("iCloudPasteProblem"));
            content->addWidget(problem);
        }
    }
}

} // namespace qvl
