/*
 * Builds the whole widget tree once, in the constructor, and afterwards changes only texts, icons,
 * colours and visibility. refresh() copies the model's state into the widgets and runs on each
 * changed signal; updateColors() recomputes what depends on palette and zoom, and ends by calling
 * refresh(). A palette change reaches updateColors() through changeEvent(), a zoom change through
 * the event filter on the content widget. Clicks are passed to the model and do not close the
 * sheet here; it closes when the model emits dismissRequested or the dialog is rejected.
 */
#include "app/update/update_available_sheet.h"

#include "ui/brand_palette.h"
#include "ui/content_zoom_context_root.h"
#include "ui/form_card.h"
#include "ui/page_buttons.h"
#include "ui/symbol_icon.h"
#include "ui/zoom_environment.h"
#include "ui/zoom_live_model.h"
#include "ui/zoomed_modifiers.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>

namespace qvl {

namespace update_available_sheet {

// The sheet's own colours, one value for each appearance.
const BrandColor& titleTeal()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. The value holds both colours; callers pick one with resolved() for a widget.
    static const BrandColor color{QColor(11, 106, 128), QColor(60, 198, 212)};
    return color;
}

const BrandColor& successGreen()
{
    static const BrandColor color{QColor(19, 116, 63), QColor(78, 211, 154)};
    return color;
}

const BrandColor& warningAmber()
{
    static const BrandColor color{QColor(138, 81, 0), QColor(242, 181, 68)};
    return color;
}

// A label that wraps and never cuts its text; feed and checker texts are
// plain text, never markup.
QLabel* plainLabel(const QString& text, const ZFont& font, QWidget* parent)
{
    QLabel* label = pageLabel(text, font, parent);
    // Left on its automatic format, a QLabel would draw text that looks like HTML as rich text, so
    // a "<b>" in release notes would vanish instead of being shown.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QLabel* iconLabel(QWidget* parent)
{
    // The label starts empty and without a fixed size. updateColors() gives it both through
    // setIcon(), once palette and zoom can be read.
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    return label;
}

// Takes `size` in layout pixels that already include the zoom; the label's device pixel ratio is
// passed along so the symbol suits a dense screen. The label is fixed to the same size, so a call
// with a new size also changes the layout around it.
void setIcon(QLabel* label, const QString& symbol, const QColor& color, int size)
{
    label->setPixmap(symbolPixmap(symbol, QSize(size, size), color, label->devicePixelRatioF()));
    label->setFixedSize(size, size);
}

// The amber notice: the symbol and the text on a tinted, outlined face.
class NoticeBanner : public QWidget {
public:
    explicit NoticeBanner(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Resolved at every paint instead of being stored, so a change of appearance needs nothing
        // more than a repaint.
        const QColor amber = warningAmber().resolved(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = amber;
        fill.setAlphaF(0.12);
        QColor line = amber;
        line.setAlphaF(0.35);
        painter.setPen(QPen(line, 1));
        painter.setBrush(fill);
        // A pen 1 wide is centred on its path. Moving each edge in by half a pixel keeps the line
        // inside the widget: at a width of 100 the path runs from 0.5 to 99.5 and the line covers
        // 0 to 100.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

QPushButton* plainButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    // Only the primary button may take Return, and only where it is the
    // default.
    button->setAutoDefault(false);
    button->setDefault(false);
    ZoomedFont::apply(button, pageFont(TextStyle::body, 13));
    return button;
}

} // namespace update_available_sheet

// Texts passed to the labels here, such as the title, version, notes and kind, are read from the
// model once. Labels created with an empty string get theirs in refresh(), so a text that can
// change while the sheet is open has to be set there.
UpdateAvailableSheet::UpdateAvailableSheet(UpdateSheetModel* model, UIScale& scale, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    // The sheet takes ownership: as a child object the model is deleted together with it. The
    // caller must not delete it or share it with a second sheet.
    m_model->setParent(this);
    setObjectName(QStringLiteral("updateAvailableSheet"));
    setWindowTitle(m_model->title());
    setWindowModality(Qt::WindowModal);

    auto* content = new QWidget;
    m_content = content;
    auto* stack = new QVBoxLayout(content);
    stack->setSpacing(14);
    stack->setContentsMargins(0, 0, 0, 0);
    ZoomedPadding::apply(content, kAllEdges, 22);
    ZoomedFrame::apply(content, 540.0, std::nullopt);

    // 1. Title.
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    m_titleIcon = update_available_sheet::iconLabel(content);
    m_title = pageLabel(m_model->title(), pageFont(TextStyle::title2, 17, QFont::Bold), content);
    titleRow->addWidget(m_titleIcon, 0, Qt::AlignVCenter);
    titleRow->addWidget(m_title, 1, Qt::AlignVCenter);
    stack->addLayout(titleRow);

    // 2. Versions.
    m_version = update_available_sheet::plainLabel(m_model->versionLine(), pageFont(TextStyle::body, 13), content);
    stack->addWidget(m_version);

    // 3. What's new.
    if (m_model->showsNotes()) {
        // The card exists only if the model shows notes at this moment. Otherwise m_notesCard and
        // m_notes stay null for the life of the sheet, and notesCard() and notesLabel() return
        // null.
        auto* card = new FormCard(QStringLiteral("What's new"), QString(), content);
        auto* scroll = new QScrollArea(card);
        // The label follows the width of the viewport and wraps there, which is why the horizontal
        // bar can be off. The vertical bar is permanently on, so the wrapping width does not
        // depend on whether the notes are long enough to scroll.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_notes = update_available_sheet::plainLabel(m_model->notes(), pageFont(TextStyle::callout, 12), scroll);
        m_notes->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        m_notes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        scroll->setWidget(m_notes);
        ZoomedFlexibleFrame::apply(scroll, ZoomedFlexibleFrame::Bounds{{}, {}, {}, {}, {}, 180.0});
        card->contentLayout()->addWidget(scroll);
        m_notesCard = card;
        stack->addWidget(card);
    }

    // 4. What Download & Install will do.
    auto* kindRow = new QHBoxLayout;
    kindRow->setSpacing(6);
    m_kindIcon = update_available_sheet::iconLabel(content);
    m_kind = update_available_sheet::plainLabel(m_model->kindText(), pageFont(TextStyle::caption, 10), content);
    kindRow->addWidget(m_kindIcon, 0, Qt::AlignTop);
    kindRow->addWidget(m_kind, 1);
    stack->addLayout(kindRow);

    // 5. The prepared update, in place or elsewhere.
    m_inPlace = new QWidget(content);
    {
        auto* column = new QVBoxLayout(m_inPlace);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        m_verifiedIcon = update_available_sheet::iconLabel(m_inPlace);
        m_verified = update_available_sheet::plainLabel(m_model->verifiedText(),
                                                        pageFont(TextStyle::callout, 12, QFont::Medium), m_inPlace);
        row->addWidget(m_verifiedIcon, 0, Qt::AlignTop);
        row->addWidget(m_verified, 1);
        column->addLayout(row);
        // Empty until refresh() sets the relaunch text. The box around it is shown only for a
        // section of inPlace, its counterpart m_elsewhere only for elsewhere.
        m_relaunch = update_available_sheet::plainLabel(QString(), pageFont(TextStyle::caption, 10), m_inPlace);
        column->addWidget(m_relaunch);
    }
    stack->addWidget(m_inPlace);
    m_elsewhere = new QWidget(content);
    {
        auto* column = new QVBoxLayout(m_elsewhere);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        m_bannerBox = new update_available_sheet::NoticeBanner(m_elsewhere);
        auto* row = new QHBoxLayout(m_bannerBox);
        row->setSpacing(8);
        ZoomedPadding::apply(m_bannerBox, kAllEdges, 10);
        m_bannerIcon = update_available_sheet::iconLabel(m_bannerBox);
        m_banner = update_available_sheet::plainLabel(QString(), pageFont(TextStyle::callout, 12), m_bannerBox);
        row->addWidget(m_bannerIcon, 0, Qt::AlignTop);
        row->addWidget(m_banner, 1, Qt::AlignTop);
        // The banner is a plain painted widget with no text of its own, so assistive technology
        // gets the sentence as its name. refresh() keeps name and label equal.
        m_bannerBox->setAccessibleName(m_model->bannerText());
        column->addWidget(m_bannerBox);
        m_downloads = update_available_sheet::plainLabel(m_model->downloadsText(), pageFont(TextStyle::callout, 12),
                                                         m_elsewhere);
        column->addWidget(m_downloads);
    }
    stack->addWidget(m_elsewhere);

    // 6. Buttons.
    auto* buttons = new QHBoxLayout;
    m_remind = update_available_sheet::plainButton(QStringLiteral("Remind Me Later"), content);
    m_browser = update_available_sheet::plainButton(QStringLiteral("Open in Browser"), content);
    m_primary = update_available_sheet::plainButton(QString(), content);
    // Sits in the same place as the primary button. refresh() shows exactly one of the two, so the
    // row keeps its right-hand end while a download runs.
    m_progressRow = new QWidget(content);
    {
        auto* row = new QHBoxLayout(m_progressRow);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        m_spinner = new QProgressBar(m_progressRow);
        m_spinner->setRange(0, 0);  // busy, no amount
        m_spinner->setTextVisible(false);
        m_spinner->setFixedWidth(48);
        ZoomedControlSize::apply(m_spinner, ControlSize::small);
        m_progressLabel
            = update_available_sheet::plainLabel(QString(), pageFont(TextStyle::callout, 12), m_progressRow);
        // plainLabel() turned wrapping on; here it goes off again, so that the progress text stays
        // on one line beside the spinner.
        m_progressLabel->setWordWrap(false);
        row->addWidget(m_spinner, 0, Qt::AlignVCenter);
        row->addWidget(m_progressLabel, 0, Qt::AlignVCenter);
    }
    buttons->addWidget(m_remind);
    buttons->addStretch(1);
    buttons->addWidget(m_browser);
    buttons->addWidget(m_primary);
    buttons->addWidget(m_progressRow);
    stack->addLayout(buttons);

    auto* root = new ContentZoomContextRoot(scale, content, &ZoomLiveModel::shared(), this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(root);
    // The dialog takes the size its layout asks for and cannot be resized by hand. Showing or
    // hiding a section, or a new zoom, therefore changes the window's size without further code.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // Icons and the card follow the page zoom the content is shown at.
    content->installEventFilter(this);

    connect(m_remind, &QPushButton::clicked, this, [this] { m_model->remindMeLater(); });
    connect(m_browser, &QPushButton::clicked, this, [this] { m_model->openInBrowser(); });
    connect(m_primary, &QPushButton::clicked, this, [this] { m_model->primaryAction(); });
    // Escape (reject) is Remind Me Later.
    connect(m_model, &UpdateSheetModel::dismissRequested, this, &QDialog::reject);
    connect(m_model, &UpdateSheetModel::changed, this, &UpdateAvailableSheet::refresh);
    // finished is emitted for an accepted dialog as well as a rejected one, so the model hears of
    // both. Slots run in the order they were connected, so this one comes before any handler that
    // the creator of the sheet adds later.
    connect(this, &QDialog::finished, this, [this] { m_model->handleDisappear(); });
    refresh();
    // Must come after every label has been created, since updateColors() uses them without null
    // checks; the notes card is the exception.
    updateColors();
}

void UpdateAvailableSheet::refresh()
{
    // The two boxes exclude each other. A section that is neither inPlace nor elsewhere hides
    // both.
    const auto section = m_model->preparedSection();
    m_inPlace->setVisible(section == UpdateSheetModel::PreparedSection::inPlace);
    m_elsewhere->setVisible(section == UpdateSheetModel::PreparedSection::elsewhere);
    m_relaunch->setText(m_model->relaunchText());
    m_banner->setText(m_model->bannerText());
    m_bannerBox->setAccessibleName(m_model->bannerText());

    const bool downloading = m_model->state() == UpdateSheetModel::State::downloading;
    m_progressRow->setVisible(downloading);
    m_progressLabel->setText(m_model->progressText());
    // The phase texts end with an ellipsis of their own, not a cut.
    m_progressLabel->setToolTip(m_model->progressText());
    m_primary->setVisible(!downloading);
    if (!downloading) {
        QString title = m_model->primaryTitle();
        // A button reads a single "&" as the mark of a shortcut letter and does not draw it.
        // "Download & Install" becomes "Download && Install" and is shown with one "&". replace()
        // edits in place, hence the local copy of the title.
        m_primary->setText(title.replace(u'&', QStringLiteral("&&")));
        m_primary->setIcon(symbolIcon(m_model->primarySymbol(), palette()));
        // Asked again on each refresh, because whether Return may press the button depends on the
        // model's state.
        m_primary->setDefault(m_model->primaryIsDefault());
    } else {
        // The hidden button gives up its default role, so Return has no primary button to press
        // during a download.
        m_primary->setDefault(false);
    }
}

void UpdateAvailableSheet::updateColors()
{
    // Read from the content widget, which sits inside the zoom root; the dialog itself is outside
    // it.
    const double zoom = ZoomEnvironment::zoom(m_content);
    // Turns design sizes into whole pixels at the current zoom. At a zoom of 1.25 the 20-point
    // title icon becomes 25, and the 14-point seal goes from 17.5 to 18.
    auto scaled = [zoom](int points) { return qRound(points * zoom); };
    // The cast gives null for a null pointer, which covers a sheet without notes.
    if (auto* card = qobject_cast<FormCard*>(m_notesCard))
        card->setZoom(zoom);
    const QColor secondary = secondaryTextColor(palette());
    // Copying the label's palette and changing one role leaves its other colours as they are. The
    // change event goes to the label and not to the dialog, so it does not lead back into
    // changeEvent().
    QPalette title = m_title->palette();
    title.setColor(QPalette::WindowText, update_available_sheet::titleTeal().resolved(this));
    m_title->setPalette(title);
    update_available_sheet::setIcon(m_titleIcon, QStringLiteral("arrow.down.circle.fill"),
                                    update_available_sheet::titleTeal().resolved(this), scaled(20));
    for (QLabel* label : {m_kind, m_relaunch}) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, secondary);
        label->setPalette(p);
    }
    update_available_sheet::setIcon(m_kindIcon, m_model->kindSymbol(), secondary, scaled(12));
    QPalette verified = m_verified->palette();
    verified.setColor(QPalette::WindowText, update_available_sheet::successGreen().resolved(this));
    m_verified->setPalette(verified);
    update_available_sheet::setIcon(m_verifiedIcon, QStringLiteral("checkmark.seal.fill"),
                                    update_available_sheet::successGreen().resolved(this), scaled(14));
    update_available_sheet::setIcon(m_bannerIcon, QStringLiteral("folder.badge.questionmark"),
                                    update_available_sheet::warningAmber().resolved(this), scaled(16));
    m_browser->setIcon(symbolIcon(QStringLiteral("globe"), palette()));
    for (QPushButton* button : {m_browser, m_primary})
        button->setIconSize(QSize(scaled(14), scaled(14)));
    // Needed because refresh() builds the primary button's icon from the dialog's palette; without
    // this call the icon would keep its old colour after a change of appearance.
    refresh();
}

bool UpdateAvailableSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content && event->type() == ZoomEnvironment::changeEventType())
        updateColors();
    // The event is observed, not consumed, so the content widget still receives it.
    return QDialog::eventFilter(watched, event);
}

void UpdateAvailableSheet::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // m_title is null until the constructor has built the title row, and updateColors() would
    // dereference it.
    if (event->type() == QEvent::PaletteChange && m_title)
        updateColors();
}

} // namespace qvl
