#include "views/sync/cloud_sync_pane.h"

#include "model/json_coding.h"
#include "model/localization.h"
#include "store/database_store.h"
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

namespace cloud_sync_pane {
namespace {

const char kButtonText[] = "cloudSyncButtonText";

QColor toneColor(CloudSyncTone tone, const QPalette& palette)
{
    switch (tone) {
    case CloudSyncTone::teal: return kit::accent(palette);
    case CloudSyncTone::amber: return kit::warning(palette);
    case CloudSyncTone::coral: return brandCoral().resolved(palette);
    case CloudSyncTone::red: return kit::isDark(palette) ? onNavyRed() : QColor(208, 49, 45);
    case CloudSyncTone::secondary: return kit::secondaryText(palette);
    }
    return palette.color(QPalette::WindowText);
}

// A wrapping label of plain text: texts here may hold names from other
// devices and files.
QLabel* textLabel(const QString& text, const ZFont& font, QWidget* parent, std::optional<QColor> color = std::nullopt)
{
    QLabel* label = pageLabel(text, font, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (color)
        kit::setTextColor(label, *color);
    return label;
}

QLabel* secondaryLabel(const QString& text, TextStyle style, double size, QWidget* parent)
{
    return textLabel(text, pageFont(style, size), parent, kit::secondaryText(parent->palette()));
}

// The page's zoom: the sections are made before they are placed in it.
double g_zoom = 1.0;

QLabel* symbolLabel(const QString& symbol, const QColor& color, double points, QWidget* parent)
{
    auto* label = new QLabel(parent);
    const int size = kit::zoomedPixels(points, g_zoom);
    label->setPixmap(symbolPixmap(symbol, QSize(size, size), color, parent->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

QString buttonText(QString text)
{
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return text;
}

QPushButton* makeButton(const CloudSyncButton& model, QWidget* parent, std::function<void()> action)
{
    QPushButton* button = model.role == CloudSyncButtonRole::destructive
                              ? kit::destructiveButton(buttonText(model.text), parent)
                              : new QPushButton(buttonText(model.text), parent);
    button->setProperty(kButtonText, model.text);
    ZoomedFont::apply(button, pageFont(TextStyle::body, 13));
    button->setEnabled(model.enabled);
    button->setAutoDefault(model.isDefault);
    button->setDefault(model.isDefault);
    if (!model.help.isEmpty())
        button->setToolTip(model.help.toHtmlEscaped());
    if (!model.symbol.isEmpty())
        button->setIcon(symbolIcon(model.symbol, button->palette()));
    QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] {
        // The action may rebuild the page, this button with it, later.
        if (action)
            action();
    });
    return button;
}

QHBoxLayout* buttonRow(QVBoxLayout* column)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    column->addLayout(row);
    return row;
}

// A conflict copy's row: its context menu offers the same two actions.
class CopyRow : public QFrame {
public:
    CopyRow(std::function<void()> restore, std::function<void()> discard, QString restoreText, QString discardText,
            QWidget* parent)
        : QFrame(parent), m_restore(std::move(restore)), m_discard(std::move(discard)),
          m_restoreText(std::move(restoreText)), m_discardText(std::move(discardText))
    {
    }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        QMenu menu(this);
        QAction* restore = menu.addAction(buttonText(m_restoreText));
        QAction* discard = menu.addAction(buttonText(m_discardText));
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
} // namespace cloud_sync_pane

using namespace cloud_sync_pane;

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

    m_model.setFolderChooser([this](const QString& start) -> std::optional<QString> {
        const QString kind = QStringLiteral("syncFolder");
        const QString chosen = QFileDialog::getExistingDirectory(
            this, localized(QStringLiteral("Choose the Sync Folder")), FileDialogFolders::startFolder(kind, start));
        if (chosen.isEmpty())
            return std::nullopt;
        FileDialogFolders::remember(kind, chosen);
        return chosen;
    });
    connect(&m_model, &CloudSyncPaneModel::changed, this, &CloudSyncPane::scheduleRebuild);
    connect(&m_model, &CloudSyncPaneModel::serviceCardRequested, this, [this] {
        m_scrollToService = true;
        scheduleRebuild();
    });
    rebuild();
}

CloudSyncPane::~CloudSyncPane()
{
    closeConfirmation();
}

void CloudSyncPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_model.isOnScreen())
        m_model.appeared();
}

void CloudSyncPane::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_model.isOnScreen())
        m_model.disappeared();
}

void CloudSyncPane::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        scheduleRebuild();
}

void CloudSyncPane::scheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_rebuildPending)
            rebuild();
    });
}

FormCard* CloudSyncPane::card(const QString& title) const
{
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
    for (QAbstractButton* found : m_body->findChildren<QAbstractButton*>()) {
        if (found->property(kButtonText).toString() == text)
            return found;
    }
    return nullptr;
}

FormCard* CloudSyncPane::addCard(const QString& title, const QString& subtitle, QWidget* parent)
{
    auto* card = new FormCard(title, subtitle, parent);
    card->setProperty("cardTitle", title);
    card->setZoom(ZoomEnvironment::zoom(this));
    m_cards.append(card);
    return card;
}

void CloudSyncPane::rebuild()
{
    m_rebuildPending = false;
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // A field being typed in survives the rebuild: its text (not stored
    // until editing ends), its cursor and the focus.
    struct Typing {
        QString name;
        QString text;
        int cursor = 0;
    };
    std::optional<Typing> typing;
    if (auto* edit = qobject_cast<QLineEdit*>(focusWidget());
        edit && m_body && m_body->isAncestorOf(edit) && !edit->objectName().isEmpty())
        typing = Typing{edit->objectName(), edit->text(), edit->cursorPosition()};
    m_cards.clear();
    m_serviceCard = nullptr;
    g_zoom = ZoomEnvironment::zoom(this);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setSpacing(16);
    ZoomedPadding::apply(body, kAllEdges, 20);
    for (CloudSyncSection section : m_model.visibleSections()) {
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
        if (auto* edit = body->findChild<QLineEdit*>(typing->name); edit && edit->isEnabled()) {
            edit->setText(typing->text);
            edit->setCursorPosition(typing->cursor);
            edit->setFocus(Qt::OtherFocusReason);
        }
    }
    if (std::exchange(m_scrollToService, false) && m_serviceCard) {
        QPointer<FormCard> target = m_serviceCard;
        QTimer::singleShot(0, this, [this, target] {
            if (target)
                m_scroll->ensureWidgetVisible(target, 0, 20);
        });
    } else {
        QTimer::singleShot(0, this, [this, scrolled] { m_scroll->verticalScrollBar()->setValue(scrolled); });
    }
    followConfirmation();
}

// ----- confirmations ---------------------------------------------------------------

void CloudSyncPane::closeConfirmation()
{
    m_shownConfirmation.reset();
    if (AlertCloser close = std::exchange(m_closeConfirmation, {}))
        close();
}

void CloudSyncPane::followConfirmation()
{
    const std::optional<CloudSyncConfirmation> waiting = m_model.confirmation();
    if (waiting && m_shownConfirmation == waiting->kind)
        return;
    closeConfirmation();
    StorePresenter* presenter = m_store.presenter();
    if (!waiting || !presenter)
        return;
    const CloudSyncConfirmationKind kind = waiting->kind;
    m_shownConfirmation = kind;
    QPointer<CloudSyncPane> self(this);
    auto answeredAtOnce = std::make_shared<bool>(false);
    AlertCloser close = presenter->presentAlert(
        waiting->title, waiting->message, alertButtons(waiting->buttons), [self, kind, answeredAtOnce](int chosen) {
            *answeredAtOnce = true;
            if (!self)
                return;
            self->m_closeConfirmation = {};
            self->m_shownConfirmation.reset();
            if (chosen >= 0)
                self->m_model.answerConfirmation(kind, chosen);
            else
                self->m_model.cancelConfirmation(kind);
        },
        this);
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
    layout->addWidget(symbolLabel(header.symbol, kit::accent(palette()), 30, row), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(textLabel(header.title, pageFont(TextStyle::title2, 20, QFont::Bold), row));
    texts->addWidget(secondaryLabel(header.text, TextStyle::callout, 12, row));
    layout->addLayout(texts, 1);
    return row;
}

QWidget* CloudSyncPane::buildStatus(QWidget* parent)
{
    const CloudSyncStatusCard status = m_model.statusCard();
    FormCard* card = addCard(status.title, QString(), parent);
    QVBoxLayout* content = card->contentLayout();
    content->setSpacing(10);

    auto* toggle = new QCheckBox(buttonText(status.switchLabel), card);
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
    statusRow->addWidget(symbolLabel(status.symbol, toneColor(status.symbolTone, palette()), 20, card), 0, Qt::AlignTop);
    auto* statusTexts = new QVBoxLayout;
    statusTexts->setSpacing(2);
    QLabel* statusText = textLabel(status.statusText, pageFont(TextStyle::body, 13, QFont::DemiBold), card);
    statusText->setObjectName(QStringLiteral("statusText"));
    statusTexts->addWidget(statusText);
    if (status.statusDetail) {
        QLabel* detail = secondaryLabel(*status.statusDetail, TextStyle::callout, 12, card);
        detail->setObjectName(QStringLiteral("statusDetail"));
        statusTexts->addWidget(detail);
    }
    statusRow->addLayout(statusTexts, 1);
    if (status.showsActivity) {
        auto* busy = new QProgressBar(card);
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setFixedWidth(kit::zoomedPixels(60, g_zoom));
        statusRow->addWidget(busy, 0, Qt::AlignTop);
    }
    content->addLayout(statusRow);

    content->addWidget(kit::divider(Qt::Horizontal, card));
    auto* account = new QHBoxLayout;
    account->setSpacing(8);
    account->addWidget(symbolLabel(status.accountSymbol, kit::secondaryText(palette()), 16, card), 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(textLabel(status.accountLine, pageFont(TextStyle::callout, 12), card));
    if (!status.databaseLine.isEmpty())
        lines->addWidget(secondaryLabel(status.databaseLine, TextStyle::caption, 10, card));
    account->addLayout(lines, 1);
    if (status.syncNowShown)
        account->addWidget(makeButton(status.syncNow, card, [this] { m_model.syncNow(); }), 0, Qt::AlignTop);
    content->addLayout(account);
    return card;
}

QWidget* CloudSyncPane::buildBanner(QWidget* parent)
{
    const std::optional<CloudSyncBanner> banner = m_model.banner();
    if (!banner)
        return nullptr;
    const QColor tone = toneColor(banner->tone, palette());
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("syncBanner"));
    QColor wash = tone;
    wash.setAlphaF(0.12f);
    QColor edge = tone;
    edge.setAlphaF(0.45f);
    frame->setStyleSheet(QStringLiteral("QFrame#syncBanner { background: %1; border: 1px solid %2; border-radius: 8px; }")
                             .arg(wash.name(QColor::HexArgb), edge.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    row->addWidget(symbolLabel(banner->symbol, tone, 20, frame), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(textLabel(banner->title, pageFont(TextStyle::headline, 13, QFont::DemiBold), frame));
    column->addWidget(textLabel(banner->text, pageFont(TextStyle::callout, 12), frame));
    if (banner->footnote)
        column->addWidget(secondaryLabel(*banner->footnote, TextStyle::caption, 10, frame));
    if (!banner->buttons.isEmpty()) {
        QHBoxLayout* buttons = buttonRow(column);
        for (const CloudSyncBannerButton& b : banner->buttons) {
            const CloudSyncBannerAction action = b.action;
            buttons->addWidget(makeButton(b.button, frame, [this, action] { m_model.performBannerAction(action); }));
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
    m_serviceCard = card;
    QVBoxLayout* content = card->contentLayout();
    content->setSpacing(8);

    auto* pickerRow = new QHBoxLayout;
    pickerRow->setSpacing(8);
    pickerRow->addWidget(textLabel(service.pickerLabel, pageFont(TextStyle::body, 13), card));
    auto* picker = new QComboBox(card);
    picker->setObjectName(QStringLiteral("serviceChoice"));
    auto* items = new QStandardItemModel(picker);
    int selected = -1;
    for (const CloudSyncServiceOption& option : service.options) {
        auto* item = new QStandardItem(option.text);
        item->setData(option.backend, Qt::UserRole);
        item->setEnabled(option.enabled);
        if (option.backend == service.selectedBackend)
            selected = items->rowCount();
        items->appendRow(item);
    }
    picker->setModel(items);
    picker->setCurrentIndex(selected);
    picker->setEnabled(!service.locked);
    ZoomedFont::apply(picker, pageFont(TextStyle::body, 13));
    connect(picker, &QComboBox::activated, this, [this, picker](int index) {
        m_model.setBackend(picker->itemData(index, Qt::UserRole).toString());
    });
    pickerRow->addWidget(picker);
    pickerRow->addStretch(1);
    content->addLayout(pickerRow);

    if (service.folderShown) {
        auto* folderRow = new QHBoxLayout;
        folderRow->setSpacing(8);
        folderRow->addWidget(textLabel(service.folderLabel, pageFont(TextStyle::body, 13), card), 0, Qt::AlignTop);
        QLabel* path = textLabel(service.folderText, pageFont(TextStyle::callout, 12), card);
        path->setObjectName(QStringLiteral("syncFolder"));
        path->setTextInteractionFlags(Qt::TextSelectableByMouse);
        folderRow->addWidget(path, 1);
        CloudSyncButton choose = service.chooseFolder;
        choose.enabled = choose.enabled && !service.locked;
        folderRow->addWidget(makeButton(choose, card, [this] { m_model.chooseFolder(); }), 0, Qt::AlignTop);
        content->addLayout(folderRow);
    }
    if (service.iCloud)
        buildICloudFields(*service.iCloud, card, content);
    QLabel* note = secondaryLabel(service.note, TextStyle::callout, 12, card);
    // The iCloud note ends on the button's own name, "Sign In…", which reads
    // as shortened text; its tooltip shows that nothing was cut.
    note->setToolTip(service.note.toHtmlEscaped());
    content->addWidget(note);
    if (service.lockedText) {
        auto* locked = new QHBoxLayout;
        locked->setSpacing(6);
        locked->addWidget(symbolLabel(QStringLiteral("lock"), kit::secondaryText(palette()), 12, card), 0, Qt::AlignTop);
        locked->addWidget(secondaryLabel(*service.lockedText, TextStyle::caption, 10, card), 1);
        content->addLayout(locked);
    }
    return card;
}

void CloudSyncPane::buildICloudFields(const CloudSyncICloudFields& fields, FormCard* card, QVBoxLayout* content)
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(1, 1);
    const ZFont body = pageFont(TextStyle::body, 13);
    int row = 0;
    const auto addRow = [&](const QString& label, QWidget* field, QWidget* buddy) {
        QLabel* name = textLabel(label, body, card);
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
        edit->setMinimumWidth(kit::zoomedPixels(420, g_zoom));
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
    environment->setCurrentIndex(int(fields.environments.indexOf(fields.environment)));
    environment->setEnabled(fields.fieldsEnabled);
    environment->setToolTip(fields.environmentHelp.toHtmlEscaped());
    ZoomedFont::apply(environment, body);
    connect(environment, &QComboBox::activated, this,
            [this, environment](int index) { m_model.setEnvironment(environment->itemText(index)); });
    addRow(fields.environmentLabel, environment, environment);

    QLineEdit* token = lineEdit(QStringLiteral("iCloudApiToken"), fields.apiToken, QString(),
                                &CloudSyncPaneModel::setApiToken);
    token->setEchoMode(QLineEdit::Password);
    addRow(fields.apiTokenLabel, token, token);
    content->addLayout(grid);

    auto* signInRow = new QHBoxLayout;
    signInRow->setSpacing(10);
    if (fields.signedIn)
        signInRow->addWidget(makeButton(fields.signOut, card, [this] { m_model.signOut(); }), 0, Qt::AlignVCenter);
    else
        signInRow->addWidget(makeButton(fields.signIn, card, [this] { m_model.signIn(); }), 0, Qt::AlignVCenter);
    const QColor lineColor = fields.signedIn ? kit::accent(palette()) : kit::secondaryText(palette());
    signInRow->addWidget(symbolLabel(fields.signedIn ? QStringLiteral("person.crop.circle.badge.checkmark")
                                                     : QStringLiteral("person.crop.circle"),
                                     lineColor, 16, card),
                         0, Qt::AlignVCenter);
    QLabel* line = textLabel(fields.signInLine, pageFont(TextStyle::callout, 12), card);
    line->setObjectName(QStringLiteral("iCloudSignInLine"));
    signInRow->addWidget(line, 1, Qt::AlignVCenter);
    content->addLayout(signInRow);

    if (fields.signInMessage) {
        QLabel* message = fields.signInMessageIsProblem
                              ? textLabel(*fields.signInMessage, pageFont(TextStyle::callout, 12), card,
                                          kit::warning(palette()))
                              : secondaryLabel(*fields.signInMessage, TextStyle::callout, 12, card);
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
        connect(address, &QLineEdit::returnPressed, this, [this] { m_model.usePastedAddress(); });
        pasteRow->addWidget(address, 1);
        pasteRow->addWidget(makeButton(fields.usePasted, card, [this] { m_model.usePastedAddress(); }));
        content->addLayout(pasteRow);
        if (fields.pasteProblem) {
            QLabel* problem = textLabel(*fields.pasteProblem, pageFont(TextStyle::caption, 11), card,
                                        kit::warning(palette()));
            problem->setObjectName(QStringLiteral("iCloudPasteProblem"));
            content->addWidget(problem);
        }
    }
}

QWidget* CloudSyncPane::buildHeld(QWidget* parent)
{
    const std::optional<CloudSyncHeldCard> held = m_model.heldCard();
    if (!held)
        return nullptr;
    FormCard* card = addCard(held->title, QString(), parent);
    card->setRecordSubtitle(held->subtitle);
    QVBoxLayout* content = card->contentLayout();
    content->setSpacing(10);
    content->addWidget(textLabel(held->message, pageFont(TextStyle::callout, 12), card));
    QHBoxLayout* buttons = buttonRow(content);
    buttons->addWidget(makeButton(held->allow, card, [this] { m_model.allowHeldDeletion(); }));
    buttons->addWidget(makeButton(held->keep, card, [this] { m_model.putHeldDeletionBack(); }));
    buttons->addStretch(1);
    return card;
}

QWidget* CloudSyncPane::buildUnlinked(QWidget* parent)
{
    const std::optional<CloudSyncUnlinkedCard> unlinked = m_model.unlinkedCard();
    if (!unlinked)
        return nullptr;
    FormCard* card = addCard(unlinked->title, unlinked->subtitle, parent);
    QVBoxLayout* content = card->contentLayout();
    content->setSpacing(8);
    for (const QString& paragraph : unlinked->paragraphs)
        content->addWidget(textLabel(paragraph, pageFont(TextStyle::callout, 12), card));
    for (const CloudSyncUnlinkedRow& row : unlinked->rows) {
        auto* line = new QHBoxLayout;
        line->addWidget(textLabel(row.title, pageFont(TextStyle::body, 13, QFont::DemiBold), card), 1);
        const SyncDataset dataset = row.dataset;
        line->addWidget(makeButton(row.carryOn, card, [this, dataset] { m_model.carryOnWithLocalData(dataset); }));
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
        if (!std::exchange(first, false))
            content->addWidget(kit::divider(Qt::Horizontal, card));
        content->addWidget(textLabel(block.text, pageFont(TextStyle::callout, 12), card));
        QHBoxLayout* buttons = buttonRow(content);
        const SyncDataset dataset = block.dataset;
        buttons->addWidget(makeButton(block.restore, card, [this, dataset] { m_model.restoreFromCloud(dataset); }));
        buttons->addWidget(makeButton(block.keep, card, [this, dataset] { m_model.keepLocalData(dataset); }));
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
    card->contentLayout()->addWidget(textLabel(parked->text, pageFont(TextStyle::callout, 12), card));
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
        head->addWidget(textLabel(row.title, pageFont(TextStyle::body, 13, QFont::DemiBold), card), 1);
        head->addWidget(secondaryLabel(row.dateText, TextStyle::caption, 10, card), 0, Qt::AlignTop);
        content->addLayout(head);
        content->addWidget(secondaryLabel(row.message, TextStyle::callout, 12, card));
    }
    QHBoxLayout* buttons = buttonRow(content);
    buttons->addStretch(1);
    buttons->addWidget(makeButton(messages->clear, card, [this] { m_model.clearMessages(); }));
    return card;
}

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
        disclosure->setText(buttonText(*copies->disclosureLabel));
        disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        disclosure->setArrowType(copies->expanded ? Qt::DownArrow : Qt::RightArrow);
        disclosure->setAutoRaise(true);
        ZoomedFont::apply(disclosure, pageFont(TextStyle::body, 13));
        disclosure->setCheckable(true);
        disclosure->setChecked(copies->expanded);
        connect(disclosure, &QToolButton::toggled, this, [this](bool open) { m_model.setShowJustInCase(open); });
        content->addWidget(disclosure, 0, Qt::AlignLeft);
    }
    if (!copies->expanded)
        return card;
    for (const CloudSyncCopyRow& row : copies->rows) {
        const ConflictCopy copy = row.copy;
        auto restore = [this, copy] { m_model.requestPutBack(copy); };
        auto discard = [this, copy] { m_model.discard(copy); };
        auto* frame = new CopyRow(restore, discard, row.restore.text, row.discard.text, card);
        auto* line = new QHBoxLayout(frame);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        line->addWidget(symbolLabel(row.symbol, kit::secondaryText(palette()), 16, frame), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(textLabel(row.title, pageFont(TextStyle::body, 13, QFont::DemiBold), frame));
        texts->addWidget(secondaryLabel(row.description, TextStyle::caption, 10, frame));
        line->addLayout(texts, 1);
        line->addWidget(makeButton(row.restore, frame, restore), 0, Qt::AlignTop);
        line->addWidget(makeButton(row.discard, frame, discard), 0, Qt::AlignTop);
        content->addWidget(frame);
    }
    QHBoxLayout* buttons = buttonRow(content);
    buttons->addStretch(1);
    buttons->addWidget(makeButton(copies->deleteAll, card, [this, justInCase] { m_model.requestDeleteAll(justInCase); }));
    return card;
}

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
    const QColor coral = brandCoral().resolved(palette());
    int line = 0;
    for (const CloudSyncDatasetRow& dataset : what.rows) {
        grid->addWidget(symbolLabel(dataset.symbol, kit::accent(palette()), 14, whatCard), line, 0);
        grid->addWidget(textLabel(dataset.name, pageFont(TextStyle::callout, 12), whatCard), line, 1);
        QLabel* count = textLabel(dataset.countText, pageFont(TextStyle::callout, 12, QFont::DemiBold), whatCard);
        count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        count->setWordWrap(false);
        count->setObjectName(QStringLiteral("count.") + rawValue(dataset.dataset));
        if (!dataset.countHelp.isEmpty()) {
            count->setToolTip(dataset.countHelp);
            count->setAccessibleName(dataset.countHelp);
        }
        grid->addWidget(count, line, 2);
        auto* pending = new QWidget(whatCard);
        auto* pendingRow = new QHBoxLayout(pending);
        pendingRow->setContentsMargins(0, 0, 0, 0);
        pendingRow->setSpacing(2);
        if (dataset.pending > 0) {
            pendingRow->addWidget(symbolLabel(QStringLiteral("arrow.up.circle"), coral, 11, pending));
            QLabel* number = textLabel(dataset.pendingText, pageFont(TextStyle::caption, 10), pending, coral);
            number->setWordWrap(false);
            pendingRow->addWidget(number);
            pending->setToolTip(dataset.pendingHelp);
        }
        pending->setObjectName(QStringLiteral("pending.") + rawValue(dataset.dataset));
        grid->addWidget(pending, line, 3);
        QLabel* changed = secondaryLabel(dataset.lastChangeText, TextStyle::caption, 10, whatCard);
        changed->setWordWrap(false);
        changed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(changed, line, 4);
        ++line;
    }
    grid->setColumnStretch(1, 1);
    whatCard->contentLayout()->addLayout(grid);
    layout->addWidget(whatCard, 3, Qt::AlignTop);

    const CloudSyncStaysCard stays = m_model.staysCard();
    FormCard* staysCard = addCard(stays.title, stays.subtitle, row);
    QVBoxLayout* content = staysCard->contentLayout();
    content->setSpacing(6);
    if (stays.emptyText)
        content->addWidget(secondaryLabel(*stays.emptyText, TextStyle::callout, 12, staysCard));
    for (const QString& text : stays.lines) {
        auto* item = new QHBoxLayout;
        item->setSpacing(6);
        item->addWidget(symbolLabel(stays.lineSymbol, kit::secondaryText(palette()), 12, staysCard), 0, Qt::AlignTop);
        item->addWidget(textLabel(text, pageFont(TextStyle::callout, 12), staysCard), 1);
        content->addLayout(item);
    }
    content->addWidget(secondaryLabel(stays.footnote, TextStyle::caption, 10, staysCard));
    layout->addWidget(staysCard, 2, Qt::AlignTop);
    return row;
}

QWidget* CloudSyncPane::buildDatabase(QWidget* parent)
{
    const CloudSyncDatabaseCard database = m_model.databaseCard();
    FormCard* card = addCard(database.title, QString(), parent);
    QVBoxLayout* content = card->contentLayout();
    content->setSpacing(8);
    if (database.boundPath) {
        auto* pathRow = new QHBoxLayout;
        QLabel* path = textLabel(*database.boundPath, pageFont(TextStyle::callout, 12), card);
        path->setObjectName(QStringLiteral("boundPath"));
        path->setTextInteractionFlags(Qt::TextSelectableByMouse);
        pathRow->addWidget(path, 1);
        if (database.showFileShown)
            pathRow->addWidget(makeButton(database.showFile, card, [this] { m_model.showDatabaseFile(); }), 0,
                               Qt::AlignTop);
        content->addLayout(pathRow);
        if (database.activeNote)
            content->addWidget(secondaryLabel(*database.activeNote, TextStyle::caption, 10, card));
        if (database.openSyncedShown || database.syncInsteadShown) {
            QHBoxLayout* buttons = buttonRow(content);
            if (database.openSyncedShown)
                buttons->addWidget(makeButton(database.openSynced, card, [this] { m_model.openSyncedDatabase(); }));
            if (database.syncInsteadShown)
                buttons->addWidget(
                    makeButton(database.syncInstead, card, [this] { m_model.requestSyncThisDatabase(); }));
            buttons->addStretch(1);
        }
    }
    if (database.unboundText)
        content->addWidget(textLabel(*database.unboundText, pageFont(TextStyle::callout, 12), card));
    if (database.safetyBackupText) {
        content->addWidget(kit::divider(Qt::Horizontal, card));
        auto* backup = new QHBoxLayout;
        backup->setSpacing(8);
        backup->addWidget(
            symbolLabel(QStringLiteral("externaldrive.badge.checkmark"), kit::secondaryText(palette()), 14, card), 0,
            Qt::AlignTop);
        backup->addWidget(secondaryLabel(*database.safetyBackupText, TextStyle::caption, 10, card), 1);
        backup->addWidget(makeButton(database.showBackup, card, [this] { m_model.showSafetyBackup(); }), 0, Qt::AlignTop);
        content->addLayout(backup);
    }
    return card;
}

QWidget* CloudSyncPane::buildWhileOff(QWidget* parent)
{
    const std::optional<CloudSyncOffCard> off = m_model.offCard();
    if (!off)
        return nullptr;
    FormCard* card = addCard(off->title, QString(), parent);
    QVBoxLayout* content = card->contentLayout();
    content->setSpacing(8);
    content->addWidget(secondaryLabel(off->text, TextStyle::callout, 12, card));
    if (off->removeStateShown) {
        QHBoxLayout* buttons = buttonRow(content);
        buttons->addStretch(1);
        buttons->addWidget(makeButton(off->removeState, card, [this] { m_model.requestRemoveState(); }));
    }
    return card;
}

} // namespace qvl
