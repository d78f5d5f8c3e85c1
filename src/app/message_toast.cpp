#include "app/message_toast.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "ui/brand_palette.h"
#include "ui/content_zoom_context_root.h"
#include "ui/symbol_icon.h"
#include "ui/zoom_environment.h"
#include "ui/zoomed_font.h"
#include "ui/zoomed_modifiers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace qvl {

namespace message_toast {
namespace {

constexpr double kCardPadding = 10;
constexpr double kEdgePadding = 16;
constexpr double kCornerRadius = 10;
constexpr double kShadowRadius = 4;
constexpr int kRowSpacing = 8;
constexpr int kTextSpacing = 2;

// The platform's red, for errors.
const BrandColor& systemRed()
{
    static const BrandColor color{QColor(255, 59, 48), QColor(255, 69, 58)};
    return color;
}

ZFont weightedFont(TextStyle style, QFont::Weight weight)
{
    ZFont font = ZFont::textStyle(style);
    font.weight = weight;
    font.base = systemFont(font.size, weight);
    return font;
}

// A rounded card face in the window's colour, with a faint edge.
void paintCardFace(QPainter& p, const QRectF& card, const QPalette& palette)
{
    p.setPen(Qt::NoPen);
    // The shadow: black at 33 % in all, spread over 4 points, no offset.
    for (int i = int(kShadowRadius); i >= 1; --i) {
        QColor shade(0, 0, 0);
        shade.setAlphaF(float(0.33 / kShadowRadius));
        p.setBrush(shade);
        p.drawRoundedRect(card.adjusted(-i, -i, i, i), kCornerRadius + i, kCornerRadius + i);
    }
    // Opaque, so that the page under it never shows through its texts.
    p.setBrush(palette.color(QPalette::Window));
    p.drawRoundedRect(card, kCornerRadius, kCornerRadius);
    QColor edge = palette.color(QPalette::WindowText);
    edge.setAlphaF(0.10f);
    p.setPen(QPen(edge, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius - 0.5, kCornerRadius - 0.5);
}

} // namespace
} // namespace message_toast

// Holds the card with the outer padding and draws the card's face and
// shadow in that padding.
class MessageToast::Frame : public QWidget {
public:
    Frame(QWidget* card, QWidget* parent)
        : QWidget(parent), m_card(card)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        message_toast::paintCardFace(p, QRectF(m_card->geometry()), palette());
    }

private:
    QWidget* m_card;
};

MessageToast::MessageToast(StoreFace& store, UIScale& scale, TaskScheduler& scheduler,
                           ZoomLiveModel* live, QWidget* parent)
    : QWidget(parent), m_store(&store), m_scheduler(scheduler)
{
    setObjectName(QStringLiteral("messageToast"));

    m_card = new QWidget;
    m_frame = new Frame(m_card, nullptr);
    auto* frameLayout = new QVBoxLayout(m_frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(m_card);
    ZoomedPadding::apply(m_frame, kAllEdges, message_toast::kEdgePadding);

    auto* row = new QHBoxLayout(m_card);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(message_toast::kRowSpacing);
    ZoomedPadding::apply(m_card, kAllEdges, message_toast::kCardPadding);

    m_icon = new QLabel(m_card);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(message_toast::kTextSpacing);
    m_title = new QLabel(m_card);
    m_title->setTextFormat(Qt::PlainText);
    ZoomedFont::apply(m_title, message_toast::weightedFont(TextStyle::callout, QFont::DemiBold));
    texts->addWidget(m_title);
    m_detail = new QLabel(m_card);
    m_detail->setTextFormat(Qt::PlainText);
    ZoomedFont::apply(m_detail, ZFont::textStyle(TextStyle::caption));
    texts->addWidget(m_detail);
    row->addLayout(texts);

    m_close = new QToolButton(m_card);
    m_close->setAutoRaise(true);
    m_close->setFocusPolicy(Qt::NoFocus);
    m_close->setToolTip(localized(QStringLiteral("Close")));
    m_close->setAccessibleName(localized(QStringLiteral("Close")));
    row->addWidget(m_close, 0, Qt::AlignVCenter);
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (m_store)
            m_store->clearLastMessage();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ContentZoomContextRoot(scale, m_frame, live, this));

    // Fonts arrive from the zoom roots after the card is made and change
    // with the zoom; the icon and the detail's lines follow them.
    m_icon->installEventFilter(this);
    m_detail->installEventFilter(this);
    m_title->installEventFilter(this);
    m_card->installEventFilter(this);
    if (parent)
        parent->installEventFilter(this);

    connect(&store, &StoreFace::lastMessageChanged, this, &MessageToast::updateFromStore);
    updateColors();
    updateFromStore();
}

MessageToast::~MessageToast()
{
    if (!m_wait || !m_store)
        return;
    m_wait.reset();
    disconnect(m_store, nullptr, this, nullptr);
    waitEnded(m_waitID);
}

std::optional<QUuid> MessageToast::waitingFor() const
{
    if (!m_wait)
        return std::nullopt;
    return m_waitID;
}

QString MessageToast::iconSymbol() const
{
    if (m_isError)
        return QStringLiteral("exclamationmark.triangle.fill");
    return m_isNotice ? QStringLiteral("info.circle") : QStringLiteral("checkmark.circle.fill");
}

void MessageToast::updateFromStore()
{
    const std::optional<StoreMessage> message = m_store ? m_store->lastMessage() : std::nullopt;
    if (!message) {
        // The card leaves: its wait is cut short and, the message being
        // gone, changes nothing.
        m_wait.reset();
        m_shownID.reset();
        hide();
        return;
    }

    m_isError = message->isError;
    m_isNotice = message->isNotice && !message->isError;
    m_fullTitle = message->title;
    m_fullDetail = message->detail;
    // The full texts, whatever the card's width lets it show.
    QString tip = QStringLiteral("<p>") + m_fullTitle.toHtmlEscaped();
    if (!m_fullDetail.isEmpty())
        tip += QStringLiteral("<br>") + m_fullDetail.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    m_card->setToolTip(tip + QStringLiteral("</p>"));
    m_detail->setVisible(!m_fullDetail.isEmpty());
    updateIcon();
    fitDetail();

    // The same message set again keeps its wait; another one starts afresh.
    const bool isNew = m_shownID != message->id;
    m_shownID = message->id;
    if (isNew)
        hideMessageLater(message->id);

    show();
    raise();
    place();
}

void MessageToast::hideMessageLater(const QUuid& id)
{
    m_waitID = id;
    QPointer<MessageToast> self(this);
    m_wait = m_scheduler.schedule(kHideDelay, [self, id] {
        if (!self)
            return;
        self->m_wait.reset();
        self->waitEnded(id);
    });
}

void MessageToast::waitEnded(const QUuid& id)
{
    // Only the wait of the message still on show takes it away.
    if (m_store && m_store->lastMessage() && m_store->lastMessage()->id == id)
        m_store->clearLastMessage();
}

void MessageToast::updateIcon()
{
    // The icon has no font of its own: it takes the size of the text around it.
    const int edge = int(std::lround(fontPixelSize(m_icon->font()) * 1.25));
    const QColor color = m_isError ? message_toast::systemRed().resolved(this)
        : m_isNotice               ? secondaryTextColor(palette())
                                   : brandSuccess().resolved(this);
    m_icon->setPixmap(symbolPixmap(iconSymbol(), QSize(edge, edge), color, devicePixelRatioF()));
    m_icon->setFixedSize(edge, edge);
    const int closeEdge = int(std::lround(fontPixelSize(m_close->font()) * 0.9));
    m_close->setIconSize(QSize(closeEdge, closeEdge));
    m_close->setIcon(symbolIcon(QStringLiteral("xmark"), secondaryTextColor(palette())));
}

void MessageToast::updateColors()
{
    QPalette detail = m_detail->palette();
    detail.setColor(QPalette::WindowText, secondaryTextColor(palette()));
    m_detail->setPalette(detail);
}

void MessageToast::fitDetail()
{
    // The card has no width limit of its own; the texts are cut only where
    // the window's width ends.
    double room = 1e6;
    if (const QWidget* over = parentWidget()) {
        const QMargins outer = m_frame->contentsMargins();
        const QMargins inner = m_card->contentsMargins();
        room = over->width() - outer.left() - outer.right() - inner.left() - inner.right()
            - m_icon->width() - m_close->sizeHint().width() - 2 * message_toast::kRowSpacing;
        room = std::max(room, 80.0);
    }
    m_title->setText(QFontMetricsF(m_title->font()).elidedText(m_fullTitle, Qt::ElideRight, room));
    if (m_fullDetail.isEmpty()) {
        m_detail->clear();
        m_detailLines = 0;
        return;
    }
    const QFont font = m_detail->font();
    const QFontMetricsF metrics(font);
    const QString flat = QString(m_fullDetail).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (metrics.horizontalAdvance(flat) <= room) {
        m_detail->setText(flat);
        m_detailLines = 1;
        return;
    }

    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(room);
        if (lines.size() == 1) {
            // The second line takes the rest, elided at its end.
            lines.append(metrics.elidedText(flat.mid(line.textStart()).trimmed(), Qt::ElideRight, room));
            break;
        }
        lines.append(flat.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    m_detail->setText(lines.join(QLatin1Char('\n')));
    m_detailLines = int(lines.size());
}

void MessageToast::place()
{
    QWidget* over = parentWidget();
    if (!over || !isShowing())
        return;
    QSize size = sizeHint();
    size = size.boundedTo(over->size());
    setGeometry(over->width() - size.width(), over->height() - size.height(), size.width(), size.height());
}

void MessageToast::updateMask()
{
    // Only the card takes clicks; the padding around it lets them through.
    const QRect card(m_card->mapTo(this, QPoint(0, 0)), m_card->size());
    const int shadow = int(message_toast::kShadowRadius) + 1;
    setMask(QRegion(card.adjusted(-shadow, -shadow, shadow, shadow)));
}

bool MessageToast::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // The card's texts changed size (a new message, the zoom's fonts): the
    // toast is no layout's child, so it takes its new size itself.
    if (event->type() == QEvent::LayoutRequest)
        place();
    return handled;
}

bool MessageToast::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == parentWidget() && type == QEvent::Resize) {
        fitDetail();
        place();
    } else if (watched == m_icon && type == QEvent::FontChange) {
        updateIcon();
        place();
    } else if ((watched == m_detail || watched == m_title) && type == QEvent::FontChange) {
        fitDetail();
        place();
    } else if (watched == m_card && (type == QEvent::Resize || type == QEvent::Move)) {
        updateMask();
    } else if (watched == m_card && type == QEvent::PaletteChange) {
        updateColors();
        updateIcon();
    } else if (watched == m_card && type == QEvent::LayoutRequest) {
        place();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qvl
