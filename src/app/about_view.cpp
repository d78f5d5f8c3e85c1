/*
 * Builds the Settings & About page as one scrolling column of cards, and keeps lists of its cards,
 * links and paragraphs so that later events can reach them. The add helpers fill those lists while
 * the build methods run; after that, a zoom change goes to the cards, a palette change recolours
 * the title and the secondary labels, and each show rewrites the sync wording. Clicks lead to
 * other pages, to web pages, to the user guide or to the sidebar sheet.
 */
#include "app/about_view.h"

#include "app/about_texts.h"

#include "app/update/software_update_box.h"

#include "app/brand_views.h"
#include "ui/page_navigation.h"
#include "app/sidebar_sections.h"
#include "app/sidebar_customize_sheet.h"
#include "app/web_pages.h"
#include "model/localization.h"
#include "platform/build_info.h"
#include "ui/brand_palette.h"
#include "ui/content_zoom_context_root.h"
#include "ui/form_card.h"
#include "ui/page_buttons.h"
#include "ui/page_scroll_area.h"
#include "ui/symbol_icon.h"
#include "ui/zoom_environment.h"
#include "ui/zoomed_modifiers.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#ifndef QVL_MAKER_NAME
// Used when the build does not set a name. A replacement must be a string literal too, since
// QStringLiteral is applied to it in the acknowledgements.
#define QVL_MAKER_NAME "the Quorvel developers"
#endif

namespace qvl {

namespace about_view {
namespace {

constexpr int kBlockSpacing = 16;
constexpr double kPagePadding = 20;
constexpr double kMarkSize = 56;
constexpr int kHeaderSpacing = 14;
constexpr int kLegalLinkSpacing = 14;

QString shortcutText(const QKeySequence& keys)
{
    // NativeText writes the keys the way the platform shows them, unlike the fixed portable form.
    return keys.toString(QKeySequence::NativeText);
}

// The keyboard line with this platform's shortcut texts.
QString keyboardHelpText()
{
    // The template is localized before the keys go in, so the lookup sees the same text on every
    // platform. A single arg call with all the texts fills the placeholders in one pass, so a key
    // text is never itself searched for placeholders. The last three are plus, minus and 0.
    return localized(
               QStringLiteral("Keyboard: %1 save · %2 back up · %3 undo · %4…%5 go to a program · %6 / %7 / %8 zoom "
                              "(or pinch on the trackpad; also the sliders under the sidebar)."))
        .arg(shortcutText(QKeySequence(Qt::CTRL | Qt::Key_S)),
             shortcutText(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B)),
             shortcutText(QKeySequence(Qt::CTRL | Qt::Key_Z)), shortcutText(QKeySequence(Qt::CTRL | Qt::Key_1)),
             shortcutText(QKeySequence(Qt::CTRL | Qt::Key_9)), shortcutText(QKeySequence(Qt::CTRL | Qt::Key_Plus)),
             shortcutText(QKeySequence(Qt::CTRL | Qt::Key_Minus)), shortcutText(QKeySequence(Qt::CTRL | Qt::Key_0)));
}

void setTextColor(QWidget* widget, const QColor& color)
{
    // Works on a copy of the widget's palette, so the other colour roles stay as they were;
    // WindowText is the role a QLabel draws its text with.
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, color);
    widget->setPalette(pal);
}

QVBoxLayout* stack(QWidget* holder, int spacing)
{
    // Giving the holder to the constructor installs the layout on it. The margins are zeroed
    // because the style's default margins would otherwise add to the spacing chosen by the caller.
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace
} // namespace about_view

QString appVersionText(const std::optional<QString>& shortVersion, const std::optional<QString>& buildNumber)
{
    // The two parts fall back separately: version "2.1" without a build number gives "2.1 (1)",
    // and neither gives "0.0 (1)".
    return shortVersion.value_or(QStringLiteral("0.0")) + QStringLiteral(" (") + buildNumber.value_or(QStringLiteral("1"))
        + QLatin1Char(')');
}

QString appVersionText()
{
    const QString version = QCoreApplication::applicationVersion();
    // An empty version is passed on as missing, because value_or replaces only a missing value and
    // an empty one would show as " (1)".
    return appVersionText(version.isEmpty() ? std::nullopt : std::optional<QString>(version),
                          applicationBuildNumber());
}

AboutView::AboutView(StoreFace& store, PageNavigation& navigation, UIScale& scale, QWidget* parent)
    : QWidget(parent), m_store(store), m_navigation(navigation), m_scale(scale)
{
    setObjectName(QStringLiteral("aboutView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new PageScrollArea(this);
    layout->addWidget(m_scroll);

    m_column = new QWidget(this);
    m_column->setObjectName(QStringLiteral("aboutColumn"));
    QVBoxLayout* column = about_view::stack(m_column, about_view::kBlockSpacing);
    ZoomedPadding::apply(m_column, kAllEdges, about_view::kPagePadding);
    // The order of these calls is the order on the page, and also the order in which paragraph()
    // and link() search.
    column->addWidget(buildHeader(m_column));
    column->addWidget(buildSettingsCard(m_column));
    // Not made through addCard, so it is not in m_cards and the zoom loop in event() does not
    // reach it.
    m_softwareUpdate = new SoftwareUpdateBox(AppUpdateController::shared(), m_column);
    column->addWidget(m_softwareUpdate);
    column->addWidget(buildHarnelCard(m_column));
    column->addWidget(buildHelpCard(m_column));
    column->addWidget(buildPrivacyCard(m_column));
    column->addWidget(buildAcknowledgementsCard(m_column));
    // Takes up the spare height, so the cards stay at the top when the page is taller than its
    // content.
    column->addStretch(1);
    m_scroll->setContent(m_column);
    // Has to follow the build methods: it uses m_title and the labels gathered in m_secondary.
    updateColors();
}

AboutView::~AboutView()
{
    // The sheet goes with the page it was shown over.
    delete m_customizeDialog;
}

FormCard* AboutView::addCard(const QString& title, QWidget* parent)
{
    auto* card = new FormCard(title, QString(), parent);
    // The card gets the current zoom here because event() passes on only later changes. A card
    // made without this helper would miss both.
    card->setZoom(ZoomEnvironment::zoom(this));
    m_cards.append(card);
    return card;
}

LinkButton* AboutView::addLink(LinkButton* link)
{
    m_links.append(link);
    return link;
}

QLabel* AboutView::addParagraph(QLabel* label, bool secondary)
{
    label->setWordWrap(true);
    m_paragraphs.append(label);
    // Secondary labels are listed so that updateColors can dim them; the others keep the colour
    // they inherit.
    if (secondary)
        m_secondary.append(label);
    return label;
}

LinkButton* AboutView::link(const QString& text) const
{
    // The whole text must match, and the first match wins. The texts are localized, so a caller
    // has to search for the wording as shown.
    for (LinkButton* candidate : m_links) {
        if (candidate->linkText() == text)
            return candidate;
    }
    return nullptr;
}

QLabel* AboutView::paragraph(const QString& start) const
{
    // Matches by prefix and returns the first hit in build order, so an empty start finds the
    // version line of the header. The title is not in this list.
    for (QLabel* candidate : m_paragraphs) {
        if (candidate->text().startsWith(start))
            return candidate;
    }
    return nullptr;
}

// ----- header ---------------------------------------------------------------------------------

QWidget* AboutView::buildHeader(QWidget* parent)
{
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(about_view::kHeaderSpacing);
    row->addWidget(new BrandMark(about_view::kMarkSize, header), 0, Qt::AlignVCenter);
    auto* lines = new QWidget(header);
    QVBoxLayout* column = about_view::stack(lines, 2);
    // Kept out of addParagraph because updateColors gives it the brand ink instead of the
    // secondary colour. The product name is not localized.
    m_title = pageLabel(QStringLiteral("Quorvel"), pageFont(TextStyle::largeTitle, 26, QFont::Bold), lines);
    column->addWidget(m_title);
    m_version = addParagraph(
        new QLabel(
            localized(QStringLiteral("A Swimming & Diving Team Manager for Linux · version %1")).arg(appVersionText()),
            lines),
        true);
    column->addWidget(m_version);
    column->addWidget(
        addParagraph(pageLabel(localized(QStringLiteral("The computer companion to Harnel for iPhone and iPad.")),
                               pageFont(TextStyle::caption, 10), lines),
                     true));
    // The stretch of 1 hands the remaining width to the text column, leaving the mark at its own
    // size.
    row->addWidget(lines, 1, Qt::AlignVCenter);
    return header;
}

// ----- Settings -------------------------------------------------------------------------------

QWidget* AboutView::buildSettingsCard(QWidget* parent)
{
    FormCard* card = addCard(localized(QStringLiteral("Settings")), parent);
    // Makes a row that opens one page. The inner handler copies the page, since it runs long after
    // this builder has returned, and having this view as its context ends the connection when the
    // view is destroyed.
    const auto selecting = [this, card](const QString& text, const char* symbol, SidebarItem page) {
        LinkButton* row = addLink(new LinkButton(text, QString::fromLatin1(symbol), card));
        connect(row, &QAbstractButton::clicked, this, [this, page] { m_navigation.showPage(page); });
        card->contentLayout()->addWidget(row);
    };
    selecting(localized(QStringLiteral(
                  "Preferences (gender designation, defaults, age-up, age groups, scoring, diving, attendance, "
                  "practice)")),
              "gearshape", SidebarItem::preferences);
    LinkButton* customize
        = addLink(new LinkButton(localized(QStringLiteral("Customize the sidebar (show or hide programs)")),
                                 QStringLiteral("square.grid.2x2"), card));
    // Opens a sheet over the window instead of leaving for another page, so it does not go through
    // the selecting helper.
    connect(customize, &QAbstractButton::clicked, this, [this] { setShowCustomize(true); });
    card->contentLayout()->addWidget(customize);
    selecting(localized(QStringLiteral("Backups, auto-backup and the Harnel exchange folder")), "externaldrive",
              SidebarItem::database);
    selecting(localized(QStringLiteral("Codes (groups, subgroups, school years, meet types)")), "tag",
              SidebarItem::codes);
    // The chosen service picks the words, while a service actually in use counts as sync being on.
    // The two are asked separately because a service can be chosen without being in use.
    const AboutSyncTexts sync = aboutSyncTexts(syncBackendChosen(), syncBackendInUse().has_value());
    // Built by hand instead of with the helper, because updateSyncTexts needs the pointer to
    // rewrite the row later.
    m_syncLink = addLink(new LinkButton(localized(sync.settingsLink), sync.settingsSymbol, card));
    connect(m_syncLink, &QAbstractButton::clicked, this,
            [this] { m_navigation.showPage(SidebarItem::icloudSync); });
    card->contentLayout()->addWidget(m_syncLink);
    return card;
}

// ----- Working with Harnel --------------------------------------------------------------------

QWidget* AboutView::buildHarnelCard(QWidget* parent)
{
    FormCard* card = addCard(localized(QStringLiteral("Working with Harnel (iPhone / iPad)")), parent);
    const AboutSyncTexts sync = aboutSyncTexts(syncBackendChosen(), syncBackendInUse().has_value());
    // Kept in a member for updateSyncTexts. The paragraph below names no service, so it needs no
    // pointer.
    m_harnelText = addParagraph(pageLabel(localized(sync.harnelText), pageFont(TextStyle::callout, 12), card), false);
    card->contentLayout()->addWidget(m_harnelText);
    card->contentLayout()->addWidget(addParagraph(
        pageLabel(localized(QStringLiteral(
                      "Diving dive sheets, bonus entries, relay best times, age-group systems, scoring formats, lane "
                      "configuration, the Zephane setup (.zkx), attendance codes and practice calendars round-trip "
                      "in both directions.")),
                  pageFont(TextStyle::caption, 10), card),
        true));
    return card;
}

// ----- Help -----------------------------------------------------------------------------------

QWidget* AboutView::buildHelpCard(QWidget* parent)
{
    FormCard* card = addCard(localized(QStringLiteral("Help")), parent);
    m_userGuide = new QPushButton(localized(QStringLiteral("Open the user guide")), card);
    // In a dialog, an auto-default button can be pressed by Enter while another control has the
    // focus; this one answers only when used directly.
    m_userGuide->setAutoDefault(false);
    connect(m_userGuide, &QPushButton::clicked, this, [this] { openUserGuideOrAlert(m_store); });
    card->contentLayout()->addWidget(m_userGuide, 0, Qt::AlignLeft);
    card->contentLayout()->addWidget(
        addParagraph(pageLabel(about_view::keyboardHelpText(), pageFont(TextStyle::caption, 10), card), true));
    return card;
}

// ----- Privacy --------------------------------------------------------------------------------

QWidget* AboutView::buildPrivacyCard(QWidget* parent)
{
    FormCard* card = addCard(localized(QStringLiteral("Privacy")), parent);
    const AboutSyncTexts sync = aboutSyncTexts(syncBackendChosen(), syncBackendInUse().has_value());
    m_privacyText = addParagraph(pageLabel(localized(sync.privacyText), pageFont(TextStyle::callout, 12), card), false);
    card->contentLayout()->addWidget(m_privacyText);
    auto* links = new QHBoxLayout;
    links->setSpacing(about_view::kLegalLinkSpacing);
    // A local table whose order is the order of the links in the row.
    const struct {
        QString text;
        WebsitePage page;
    } legal[] = {
        {localized(QStringLiteral("Privacy Policy")), WebsitePage::privacy},
        {localized(QStringLiteral("License Agreement")), WebsitePage::license},
        {localized(QStringLiteral("Terms of Sale")), WebsitePage::terms},
        {localized(QStringLiteral("Refunds")), WebsitePage::refunds},
        {localized(QStringLiteral("Disclaimer")), WebsitePage::disclaimer},
    };
    for (const auto& entry : legal) {
        LinkButton* button = addLink(new LinkButton(entry.text, QString(), pageFont(TextStyle::caption, 10), card));
        // Keeps each link on one line, so that the row does not squeeze its texts into narrow
        // columns.
        button->textLabel()->setWordWrap(false);
        // The table is gone by the time of a click, so the handler holds a copy of the page and
        // not a reference to the entry.
        const WebsitePage page = entry.page;
        connect(button, &QAbstractButton::clicked, this, [this, page] { openWebsitePageOrAlert(page, m_store); });
        links->addWidget(button, 0, Qt::AlignVCenter);
    }
    links->addStretch(1);
    card->contentLayout()->addLayout(links);
    return card;
}

// ----- Acknowledgements -----------------------------------------------------------------------

QWidget* AboutView::buildAcknowledgementsCard(QWidget* parent)
{
    FormCard* card = addCard(localized(QStringLiteral("Acknowledgements")), parent);
    // Each sentence is localized on its own and then joined with spaces, so changing one leaves
    // the translations of the others valid. Names given through %1 go in after the lookup and do
    // not alter the text looked up.
    const QStringList sentences = {
        localized(
            QStringLiteral("Quorvel is an independent product of %1, not affiliated with or endorsed by any company or "
                           "organization named here."))
            .arg(QStringLiteral(QVL_MAKER_NAME)),
        localized(QStringLiteral(
            "Hy-Tek, TEAM MANAGER, MEET MANAGER, HY3, CL2, EV3, HYV, STD and REC are, or may be, trademarks or file "
            "formats of their respective owners and are named for interoperability only.")),
        localized(QStringLiteral("SDIF is published by USA Swimming.")),
        localized(QStringLiteral("Lenex is published by %1.")).arg(QStringLiteral("GeoLogix AG")),
        localized(QStringLiteral(
            "The DSV-Standard is published by the Deutscher Schwimm-Verband (DSV); SPLASH, EasyWk and TeamUnify are "
            "named only to describe file compatibility.")),
        localized(QStringLiteral(
            "NFHS and NCAA scoring tables, NISCA power points and FINA/World Aquatics points are reproduced for the "
            "coach's convenience.")),
        localized(QStringLiteral(
            "Ambrel Points are the Ambrel's own formula, built from World Aquatics' published base times and USA "
            "Swimming's published motivational standards.")),
        localized(QStringLiteral("Dive degree-of-difficulty tables follow the World Aquatics and NFHS DD tables.")),
    };
    card->contentLayout()->addWidget(addParagraph(
        pageLabel(sentences.join(QLatin1Char(' ')), pageFont(TextStyle::caption, 10), card), true));
    card->contentLayout()->addWidget(addParagraph(
        pageLabel(localized(QStringLiteral(
                      "NISCA power points use the NISCA Power Point Tables (2023 revision) published by the National "
                      "Interscholastic Swim Coaches Association. World Aquatics points use the World Aquatics points "
                      "base times (2026).")),
                  pageFont(TextStyle::caption, 10), card),
        true));
    return card;
}

// ----- the customizing sheet ------------------------------------------------------------------

void AboutView::setShowCustomize(bool show)
{
    if (!show) {
        // Accepting the sheet emits finished, whose handler also lowers the flag; the line after
        // covers the case where no sheet is open.
        if (m_customizeDialog)
            m_customizeDialog->accept();
        m_showCustomize = false;
        return;
    }
    m_showCustomize = true;
    // A second request while the sheet is open keeps that sheet instead of stacking another on it.
    if (m_customizeDialog)
        return;
    m_customizeDialog = presentSidebarCustomizeSheet(window(), m_store, m_scale, nullptr, m_customizeSheet);
    // QDialog emits finished for both accept and reject, so the flag follows the sheet however the
    // user closes it.
    connect(m_customizeDialog, &QDialog::finished, this, [this] { m_showCustomize = false; });
}

// ----- zoom and colours -----------------------------------------------------------------------

void AboutView::updateSyncTexts()
{
    // Asks for the service again and rewrites the existing widgets in place, using the same calls
    // as the build methods, so the wording matches that of a newly built page.
    const AboutSyncTexts sync = aboutSyncTexts(syncBackendChosen(), syncBackendInUse().has_value());
    if (m_syncLink) {
        m_syncLink->textLabel()->setText(localized(sync.settingsLink));
        // The visible text sits on the link's inner label, so the name that screen readers
        // announce has to be set along with it.
        m_syncLink->setAccessibleName(localized(sync.settingsLink));
    }
    if (m_harnelText)
        m_harnelText->setText(localized(sync.harnelText));
    if (m_privacyText)
        m_privacyText->setText(localized(sync.privacyText));
}

bool AboutView::event(QEvent* event)
{
    // The service may have been changed on another page since this one was last shown. A change
    // made while the page stays visible appears at the next show.
    if (event->type() == QEvent::Show)
        updateSyncTexts();
    // The zoom event has a type known only at run time and no handler of its own in QWidget, so it
    // is caught here. Both kinds of event still go on to the base class.
    if (event->type() == ZoomEnvironment::changeEventType()) {
        const double zoom = ZoomEnvironment::zoom(this);
        for (FormCard* card : m_cards)
            card->setZoom(zoom);
    }
    return QWidget::event(event);
}

void AboutView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The labels carry colours set explicitly, which do not follow a new palette, so a switch
    // between light and dark has to set them again. The new palettes go to the labels and not to
    // this widget, so the handler does not trigger itself.
    if (event->type() == QEvent::PaletteChange)
        updateColors();
}

void AboutView::updateColors()
{
    about_view::setTextColor(m_title, brandInk().resolved(this));
    // Worked out once from the page's own palette, so the secondary labels share one colour
    // whatever their card's palette holds.
    const QColor secondary = secondaryTextColor(palette());
    for (QLabel* label : m_secondary)
        about_view::setTextColor(label, secondary);
}

} // namespace qvl
