/*
 * Builds the Import page and keeps it in step with the ImportPageModel it owns. The constructor
 * lays out the options, cards and busy row, connects the model's and the store's signals, and then
 * runs both refresh methods once by hand. Option widgets write straight into the model's options,
 * and a card click goes to the model's pick. What comes of it returns through the changed signal
 * to refreshState, which shows progress and rebuilds the last import's card. Sheets open on
 * signals from the model, and the meet events sheet reports back through guarded pointers because
 * the page may be gone by then.
 */
#include "views/database/import_view.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "store/store_presenter.h"
#include "ui/brand_palette.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "ui/page_environment.h"
#include "ui/page_scroll_area.h"
#include "ui/symbol_icon.h"
#include "ui/zoomed_font.h"
#include "ui/zoomed_modifiers.h"
#include "views/database/import_meet_events_sheet.h"
#include "views/database/tm_import_sheet.h"
#include "views/database/zephane_choice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace qvl {

namespace import_view {
namespace {

// QLabel's default format guesses, and would render text that looks like HTML as markup. Report
// summaries and exception lines pass through here, so the format is pinned to plain text.
QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Wrapping makes the label's height depend on its width. With secondary set the colour comes from
// the parent's palette, so the parent must not be null.
QLabel* captionLabel(const QString& text, QWidget* parent, bool secondary)
{
    QLabel* label = plainLabel(text, parent);
    label->setWordWrap(true);
    ZoomedFont::apply(label, ZFont::textStyle(TextStyle::caption));
    if (secondary)
        kit::setTextColor(label, kit::secondaryText(parent->palette()));
    return label;
}

// The connection keeps a reference to the bool, so the bool must live as long as the parent that
// serves as its context. The binding runs one way: a change made to the bool elsewhere does not
// move the check mark.
QCheckBox* checkBox(const char* text, bool& bound, QWidget* parent)
{
    auto* box = new QCheckBox(localized(QString::fromUtf8(text)), parent);
    box->setChecked(bound);
    QObject::connect(box, &QCheckBox::toggled, parent, [&bound](bool on) { bound = on; });
    return box;
}

// The pictures shipped lack a few of the cards' symbols; these are the
// nearest ones that are there.
QString standInSymbol(const QString& name)
{
    static const std::pair<const char*, const char*> nearest[] = {
        {"chart.line.uptrend.xyaxis", "chart.bar"},
        {"globe", "doc.text"},
        {"iphone", "square.and.arrow.down.on.square"},
    };
    for (const auto& [wanted, shipped] : nearest) {
        if (name == QLatin1String(wanted))
            return QString::fromLatin1(shipped);
    }
    // An unlisted name comes back unchanged, so the card's second lookup then repeats its first. A
    // listed one is swapped: "globe" becomes "doc.text".
    return name;
}

} // namespace
} // namespace import_view

// ----- cards -------------------------------------------------------------------------

ImportCardButton::ImportCardButton(const ImportCard& card, QWidget* parent) : QAbstractButton(parent), m_card(card)
{
    setObjectName(QStringLiteral("importCard"));
    setCursor(Qt::PointingHandCursor);
    // The title is drawn by a child label and the button's own text stays empty, so assistive
    // tools get the name from here.
    setAccessibleName(card.title);
    // Its height follows its width, so a narrow column gets taller cards
    // rather than cards whose texts are cut.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);
    // No top alignment for the row itself: an aligned layout gets its
    // unwrapped height, squeezing the wrapped texts; the stretch under
    // them keeps them at the top instead.
    m_icon = new QLabel(this);
    // A fixed icon column makes the titles of stacked cards start at the same x, whatever the
    // width of the picture.
    m_icon->setFixedWidth(30);
    m_icon->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    const int iconSize = 22;
    QIcon icon = symbolIcon(card.symbol, brandAccent().resolved(this));
    if (icon.isNull())
        icon = symbolIcon(import_view::standInSymbol(card.symbol), brandAccent().resolved(this));
    m_icon->setPixmap(icon.pixmap(iconSize, iconSize));
    row->addWidget(m_icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = import_view::plainLabel(card.title, this);
    m_title->setWordWrap(true);
    QFont titleFont = m_title->font();
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    m_detail = import_view::captionLabel(card.detail, this, true);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    for (QLabel* label : {m_icon, m_title, m_detail})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The width asked for is at least 220, while the height belongs to the real width. With a layout
// hint of 150 a new card asks for 220 by the height at 220; once laid out at 180 it still asks for
// 220 across, but with the height its texts take at 180.
QSize ImportCardButton::sizeHint() const
{
    // The columns give a card its height from this hint, so once laid out
    // the card asks for the height its texts need at the width it got; the
    // unwrapped texts' width would ask for too little in a narrow column.
    const QSize hint = layout()->sizeHint();
    // A widget that was never resized reports a default width no layout chose. WA_Resized tells
    // that apart from a width the card was really given.
    const int across = width() > 0 && testAttribute(Qt::WA_Resized) ? width() : std::max(hint.width(), 220);
    return {std::max(hint.width(), 220), heightForWidth(across)};
}

void ImportCardButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    // The height in sizeHint depends on the current width, so the parent layout has to ask again
    // when the width changes. A change of height alone is the result of that question, and
    // answering it with another request would set off needless layout passes.
    if (event->size().width() != event->oldSize().width())
        updateGeometry();
}

// 160 is the floor a column can be squeezed to. Three columns with a card in each need 3 x 160
// plus two gaps of 14, that is 508 pixels, before the page has to scroll sideways.
QSize ImportCardButton::minimumSizeHint() const
{
    return {160, heightForWidth(160)};
}

// The layout works out the height with its margins and the wrapped labels. The plain hint serves
// if nothing in the layout depends on width.
int ImportCardButton::heightForWidth(int width) const
{
    return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : layout()->sizeHint().height();
}

// QAbstractButton leaves painting to its subclasses. Only the face and outline are drawn here; the
// labels are child widgets and paint themselves on top. The half-pixel inset keeps the thin
// outline, which is centred on the path, from being cut at the widget's edge.
void ImportCardButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    QColor face = brandSurface().resolved(this);
    // A factor of 108 divides the colour's brightness by 1.08, so 216 becomes 200 while the card
    // is held down.
    if (isDown())
        face = face.darker(108);
    painter.fillPath(path, face);
    // The thicker outline is what shows keyboard focus, as no focus rectangle is drawn.
    painter.setPen(QPen(brandLine().resolved(this), hasFocus() ? 1.5 : 0.5));
    painter.drawPath(path);
}

// ----- the page -----------------------------------------------------------------------

ImportView::ImportView(const PageEnvironment& environment, QWidget* parent)
    : ImportView(environment.store, environment.navigation, environment.dataWindow, parent)
{
}

// The overload taking a PageEnvironment delegates here. The store, navigation and data window are
// kept as references, so they must outlive the page.
ImportView::ImportView(StoreFace& store, PageNavigation& navigation, DataWindowStore& dataWindow,
                       QWidget* parent)
    : QWidget(parent), m_store(store), m_navigation(navigation), m_dataWindow(dataWindow), m_model(store)
{
    setObjectName(QStringLiteral("importView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Never narrower than the content: the page area scrolls a narrow
    // window sideways rather than cutting the options off.
    auto* scroll = new PageScrollArea(this);
    m_scroll = scroll;
    outer->addWidget(scroll);

    auto* body = new QWidget(scroll);
    m_content = new QVBoxLayout(body);
    m_content->setSpacing(14);
    m_content->setAlignment(Qt::AlignTop);
    ZoomedPadding::apply(body, kAllEdges, 20);

    auto* title = import_view::plainLabel(localized(QStringLiteral("Import")), body);
    ZFont titleFont = ZFont::textStyle(TextStyle::largeTitle);
    titleFont.weight = QFont::DemiBold;
    titleFont.base.setWeight(QFont::DemiBold);
    ZoomedFont::apply(title, titleFont);
    m_content->addWidget(title);
    QLabel* description = import_view::plainLabel(
        localized(QStringLiteral("Everything TEAM MANAGER could read, plus Zephane and Harnel files. Athletes are matched "
                                 "by registration ID + last name, then name + gender (+ team, + birth date); unmatched "
                                 "rows appear as exceptions.")),
        body);
    description->setWordWrap(true);
    kit::setTextColor(description, kit::secondaryText(palette()));
    m_content->addWidget(description);
    // These builders create m_target, m_cards, m_busy and m_busyLine. The refresh calls at the end
    // of the constructor use them without a null check, so the builders have to run first.
    m_content->addWidget(buildOptions());
    m_content->addWidget(buildCards());
    m_content->addWidget(buildBusyRow(body));
    m_content->addStretch(1);
    scroll->setContent(body);

    connect(&m_model, &ImportPageModel::changed, this, &ImportView::refreshState);
    connect(&m_model, &ImportPageModel::eventsRequestChanged, this, &ImportView::showEventsSheet);
    // Queued: the question waits until the run that read the document has
    // returned.
    connect(
        &m_model, &ImportPageModel::zkxPendingChanged, this,
        [this] { askZephaneChoice(m_model, m_store.presenter()); }, Qt::QueuedConnection);
    // The signal carries no sheet model, so it is fetched here, and nothing opens if there is
    // none.
    connect(&m_model, &ImportPageModel::tmSheetRequested, this, [this] {
        if (MdbOptionsSheetModel* sheet = m_model.tmSheet())
            presentMdbOptionsSheet(this, *sheet);
    });
    connect(&m_store, &StoreFace::databaseChanged, this, &ImportView::refreshTargetMeets);
    // A path that arrives while the page is hidden is left pending; showEvent takes it up when the
    // page is next shown.
    connect(&m_store, &StoreFace::pendingImportPathChanged, this, [this] {
        if (isVisible())
            m_model.handlePendingImport();
    });
    // The connections report only later changes, so the first state is filled in by hand.
    refreshTargetMeets();
    refreshState();
}

QWidget* ImportView::buildOptions()
{
    auto* card = new FormCard(QStringLiteral("Options"), QStringLiteral("Applied to every import below"), this);
    // The check boxes keep references into this object long after the function returns, so the
    // model has to go on using the same options object and not replace it with another.
    ImportPageOptions& o = m_model.options();
    // Places the widgets from left to right; the closing stretch takes the spare width so they
    // stay packed at the left.
    auto addRow = [&](std::initializer_list<QWidget*> widgets) {
        auto* row = new QHBoxLayout;
        row->setSpacing(14);
        for (QWidget* w : widgets)
            row->addWidget(w);
        row->addStretch(1);
        card->contentLayout()->addLayout(row);
    };
    addRow({import_view::checkBox("Add new athletes", o.addNewAthletes, card),
            import_view::checkBox("Add new teams", o.addNewTeams, card),
            import_view::checkBox("Match on registration ID", o.matchOnReg, card),
            import_view::checkBox("Include splits", o.includeSplits, card)});
    m_teamCode = new QLineEdit(card);
    m_teamCode->setObjectName(QStringLiteral("onlyTeamCode"));
    m_teamCode->setPlaceholderText(localized(QStringLiteral("Only this team code (blank = all)")));
    ZoomedFrame::apply(m_teamCode, 210, std::nullopt);
    // The text is stored at each keystroke exactly as typed, without trimming or change of case.
    connect(m_teamCode, &QLineEdit::textChanged, this, [this](const QString& text) { m_model.options().onlyTeamCode = text; });
    addRow({import_view::checkBox("Create lead-off times from relay splits", o.createLeadOff, card),
            import_view::checkBox("Skip duplicate results", o.skipDuplicates, card), m_teamCode});
    QLabel* bestTimes = import_view::plainLabel(localized(QStringLiteral("Best times:")), card);
    kit::setTextColor(bestTimes, kit::secondaryText(palette()));
    QCheckBox* byDate = import_view::checkBox("File by swim date", o.btGroupByDate, card);
    byDate->setToolTip(localized(QStringLiteral("Off: put every imported best time in one meet named after the file")));
    // The best-time choices in two lines, so the card fits a laptop's window.
    addRow({bestTimes, import_view::checkBox("Only add times faster than the database", o.btOnlyFaster, card), byDate});
    QLabel* indent = import_view::plainLabel(QString(), card);
    // An empty label as wide as "Best times:" makes the second line's boxes start under the first
    // line's, since both rows use the same spacing. The size hint is used because the label has
    // not been laid out yet.
    indent->setFixedWidth(bestTimes->sizeHint().width());
    addRow({indent, import_view::checkBox("Use seed times when there's no swim", o.btUseSeeds, card),
            import_view::checkBox("Relay times \u2192 relay best times", o.btRelays, card)});
    m_target = new QComboBox(card);
    m_target->setObjectName(QStringLiteral("targetMeet"));
    // The list is refilled whenever the database changes, and the box's width follows its new
    // contents.
    m_target->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated is sent for a choice by the user, not for setCurrentIndex, so refilling the list
    // never writes to the options. An entry without an id has a null QVariant and clears the
    // target, which leaves the meet named in the file.
    connect(m_target, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_target->itemData(index);
        m_model.options().targetMeetID = id.isNull() ? std::nullopt : std::optional<QUuid>(id.toUuid());
    });
    addRow({import_view::plainLabel(localized(QStringLiteral("Import results/entries into")), card), m_target});
    return card;
}

// The row has to end up inside the scrolled body, because refreshState asks the scroll area to
// bring it into view and that works only for widgets within its content.
QWidget* ImportView::buildBusyRow(QWidget* parent)
{
    // Files are read on a worker: the bar moves while the window stays live,
    // and Cancel drops what is still being read.
    m_busy = new QWidget(parent);
    m_busy->setObjectName(QStringLiteral("importingRow"));
    auto* row = new QHBoxLayout(m_busy);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* bar = new QProgressBar(m_busy);
    bar->setObjectName(QStringLiteral("importingProgress"));
    // An empty range turns the bar into a moving busy indicator with no percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    ZoomedFrame::apply(bar, 160, std::nullopt);
    QLabel* label = import_view::plainLabel(localized(QStringLiteral("Importing\u2026")), m_busy);
    label->setObjectName(QStringLiteral("importingLine"));
    m_busyLine = label;
    auto* cancel = new QPushButton(localized(QStringLiteral("Cancel")), m_busy);
    cancel->setObjectName(QStringLiteral("cancelImport"));
    // The click only tells the model. The row is hidden by refreshState, once the model sends
    // changed and is no longer busy.
    connect(cancel, &QPushButton::clicked, this, [this] { m_model.cancelReading(); });
    row->addWidget(bar);
    row->addWidget(label);
    row->addWidget(cancel);
    row->addStretch(1);
    return m_busy;
}

QWidget* ImportView::buildCards()
{
    auto* columns = new QWidget(this);
    auto* row = new QHBoxLayout(columns);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    QVBoxLayout* column[3];
    // The loop variable is a reference to the pointer, so the new layouts are stored in the array
    // itself.
    for (QVBoxLayout*& c : column) {
        c = new QVBoxLayout;
        c->setSpacing(10);
        c->setAlignment(Qt::AlignTop);
        row->addLayout(c, 1);
    }
    // Each card is taken by value because the branch below replaces its texts. Cards that do not
    // match it keep the texts cards() supplied.
    for (ImportCard card : ImportPageModel::cards()) {
        if (card.run == ImportCardRun::lenexOrDSV && card.laterKind == QLatin1String("DSV")) {
            card.title = localized(card.title);
            card.detail = localized(card.detail);
        }
        auto* button = new ImportCardButton(card, columns);
        connect(button, &QAbstractButton::clicked, this, [this, button] { m_model.pick(button->card()); });
        // The clamp keeps the array index in bounds: a column of -1 goes to 0 and one of 5 goes to
        // 2.
        column[std::clamp(card.column, 0, 2)]->addWidget(button);
        // The list is for enabling cards and for the accessor; the buttons belong to the columns
        // widget.
        m_cards.append(button);
    }
    // A shorter column puts its spare height into the stretch rather than into its cards.
    for (QVBoxLayout* c : column)
        c->addStretch(1);
    return columns;
}

void ImportView::refreshTargetMeets()
{
    // The choice is copied before the list is cleared, to be found again by id, since a meet's
    // position may have changed.
    const std::optional<QUuid> chosen = m_model.options().targetMeetID;
    // Clearing and refilling moves the current index; blocking keeps those passing states from
    // being signalled.
    const QSignalBlocker block(m_target);
    m_target->clear();
    int current = 0;
    // With the file's meet first, then A and B, and B chosen, adding B makes the count 3 and
    // current 2. If B is gone, current stays 0. This relies on the entry without an id coming
    // first, because index 0 is then read as no chosen meet.
    for (const auto& [name, id] : m_model.targetMeetChoices()) {
        m_target->addItem(name, id ? QVariant(*id) : QVariant());
        if (id == chosen)
            current = m_target->count() - 1;
    }
    // A chosen meet that was deleted falls back to the meet named in the file.
    if (current == 0)
        m_model.options().targetMeetID.reset();
    m_target->setCurrentIndex(current);
}

void ImportView::refreshState()
{
    // This must be read before the next line shows the row. Later changed signals in the same run
    // find it already shown, so the page scrolls once per run and does not pull the user back.
    // isHidden looks at the row's own state, even when the whole page is not on screen.
    const bool startedNow = m_model.busy() && m_busy->isHidden();
    m_busy->setVisible(m_model.busy());
    m_busyLine->setText(m_model.progressLine().isEmpty() ? localized(QStringLiteral("Importing\u2026"))
                                                         : m_model.progressLine());
    // No second import starts while one runs: a backup's result replaces the
    // database value when it ends.
    for (auto* card : m_cards)
        card->setEnabled(!m_model.busy());
    // The row sits below the cards, out of sight in a short window: a run
    // that starts brings it into view, so the progress is seen.
    if (startedNow) {
        QPointer<ImportView> self(this);
        // The row has only just been shown and has no final place yet, so scrolling waits for the
        // event loop. The run may have ended by then, hence the second look at the row.
        QTimer::singleShot(0, this, [self] {
            if (self && !self->m_busy->isHidden())
                self->m_scroll->ensureWidgetVisible(self->m_busy);
        });
    }
    // The old card leaves the layout at once and is destroyed when control returns to the event
    // loop. It is built anew at each changed signal, so nothing such as a scroll position may be
    // kept in it.
    if (m_lastImport) {
        m_content->removeWidget(m_lastImport);
        m_lastImport->deleteLater();
        m_lastImport = nullptr;
    }
    const std::optional<ImportReport>& report = m_model.report();
    // Without a report there is no card, and m_lastImport stays null for lastImportCard().
    if (!report)
        return;
    auto* card = new FormCard(QStringLiteral("Last import \u2014 ") + report->kind, report->fileName, this);
    card->setObjectName(QStringLiteral("lastImportCard"));
    QLabel* summary = import_view::plainLabel(report->summaryText(), card);
    summary->setObjectName(QStringLiteral("summary"));
    summary->setWordWrap(true);
    QFont medium = summary->font();
    medium.setWeight(QFont::Medium);
    summary->setFont(medium);
    card->contentLayout()->addWidget(summary);
    if (!report->exceptions.isEmpty()) {
        card->contentLayout()->addWidget(
            import_view::captionLabel(localized(QStringLiteral("Exceptions")), card, true));
        auto* scroll = new QScrollArea(card);
        scroll->setObjectName(QStringLiteral("exceptions"));
        // The inner widget has to take the viewport's width, or the wrapped lines would not fit
        // themselves to the card.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* lines = new QWidget(scroll);
        auto* list = new QVBoxLayout(lines);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(2);
        for (const QString& line : report->exceptions)
            list->addWidget(import_view::captionLabel(line, lines, false));
        scroll->setWidget(lines);
        ZoomedFlexibleFrame::Bounds bounds;
        // This is a ceiling, so a long list scrolls inside the card instead of pushing the page
        // down.
        bounds.maxHeight = 140;
        ZoomedFlexibleFrame::apply(scroll, bounds);
        card->contentLayout()->addWidget(scroll);
    }
    card->contentLayout()->addWidget(import_view::captionLabel(
        localized(QStringLiteral("The full log is kept under Database \u25b8 Import Log and on the Import/Export Log report.")),
        card, true));
    // Kept so that the next refresh can remove it. The column holds title 0, description 1,
    // options 2, cards 3 and busy row 4, so the card goes in at 5 and the stretch moves to 6.
    m_lastImport = card;
    // Below the "Importing…" line, above the closing stretch.
    m_content->insertWidget(m_content->indexOf(m_busy) + 1, card);
}

void ImportView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // This also runs when the page is shown again with nothing waiting, so the model decides
    // whether there is a file to take.
    m_model.handlePendingImport();
}

void ImportView::showEventsSheet()
{
    const std::optional<MeetEventsImportRequest>& request = m_model.eventsRequest();
    // The signal can come without a request, or while a sheet is still up; neither may open
    // another one.
    if (!request || m_sheetShown)
        return;
    // Set before the sheet is presented, so a request signal sent during the call is already
    // turned away.
    m_sheetShown = true;
    QPointer<ImportView> self(this);
    presentMeetEventsImportSheet(
        this, m_store, m_navigation, &m_dataWindow, *request,
        [self](const ImportReport& report) {
            if (self)
                self->m_model.meetEventsImportFinished(report);
        },
        [self] {
            if (!self)
                return;
            // The flag goes down before the request is cleared, so that a request signal sent by
            // the clearing can open a new sheet.
            self->m_sheetShown = false;
            self->m_model.clearEventsRequest();
        });
}

} // namespace qvl
