/*
 * Three container widgets turn the interface scale into what the widgets inside them see.
 * AppContentZoomRoot stores the content factor as the page zoom context on itself and notifies its
 * tree; the PageZoomRoot inside reads that context and sets font, control size and zoom on its
 * body widget, where the page sits. During a pinch the live model's ratio drives a scaled picture
 * of the page instead. AppColorSchemeRoot separately applies the palette of the chosen colour
 * scheme.
 */
#include "ui/zoom_roots.h"

#include "ui/appearance.h"
#include "ui/ui_scale.h"
#include "ui/zoom_environment.h"
#include "ui/zoom_live_model.h"
#include "ui/zoomed_font.h"

#include <QPainter>
#include <QVBoxLayout>

namespace qvl {

// Draws the page as it was rendered when the pinch began, scaled by the
// live ratio from the top-left corner.
class PageZoomRoot::Preview : public QWidget {
public:
    explicit Preview(QWidget* parent)
        : QWidget(parent)
    {
        // The preview lies over the page, so mouse events have to pass through to what is below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

    void start(const QPixmap& snapshot)
    {
        m_snapshot = snapshot;
    }

    void setRatio(double ratio)
    {
        m_ratio = ratio;
        update();
    }

    void stop()
    {
        m_snapshot = QPixmap();
        m_ratio = 1.0;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Covers the live page underneath, which would otherwise show beside the picture at a
        // ratio below 1.
        p.fillRect(rect(), palette().window());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.scale(m_ratio, m_ratio);
        p.drawPixmap(QPointF(0, 0), m_snapshot);
    }

private:
    QPixmap m_snapshot;
    double m_ratio = 1.0;
};

PageZoomRoot::PageZoomRoot(QWidget* content, ZoomLiveModel* live, QWidget* parent)
    : QWidget(parent), m_live(live ? live : &ZoomLiveModel::shared())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_body = new QWidget(this);
    layout->addWidget(m_body);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);
    m_preview = new Preview(this);

    connect(m_live, &ZoomLiveModel::contentRatioChanged, this, &PageZoomRoot::updatePreview);
    // Needs the body and the preview to exist, and runs before the content is added so that the
    // page finds its values in place.
    updateEnvironment();
    if (content)
        setContent(content);
}

void PageZoomRoot::setContent(QWidget* content)
{
    if (m_content == content)
        return;
    if (m_content) {
        m_bodyLayout->removeWidget(m_content);
        // The root disposes of content it replaces; deferring the deletion lets a handler of the
        // old page finish if it triggered the change.
        m_content->deleteLater();
    }
    m_content = content;
    if (content) {
        m_bodyLayout->addWidget(content);
        // The values were set on the body earlier, so the new page has to be told to read them.
        ZoomEnvironment::notifyChanged(content);
    }
}

bool PageZoomRoot::isPreviewing() const
{
    return m_preview->isVisibleTo(this);
}

bool PageZoomRoot::event(QEvent* event)
{
    if (event->type() == ZoomEnvironment::changeEventType() || event->type() == QEvent::Polish) {
        // Both go on to the body and the page after this root.
        updateEnvironment();
    } else if (event->type() == QEvent::ParentChange) {
        // New ancestors may carry another context. A parent change does not travel down the tree
        // as the change event does, so the body and page are notified from here.
        updateEnvironment();
        ZoomEnvironment::notifyChanged(m_body);
    }
    return QWidget::event(event);
}

void PageZoomRoot::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_preview->setGeometry(rect());
}

void PageZoomRoot::updateEnvironment()
{
    // Reads from this widget and writes to the body, so repeated updates start from the inherited
    // size and do not add up: regular at 1.2 gives large each time.
    const auto context = ZoomEnvironment::pageZoomContext(this);
    const double factor = context ? context->factor : 1.0;
    const bool scaled = context && isZoomScaled(factor);

    if (scaled)
        m_body->setFont(systemFont(13.0 * factor));
    else
        m_body->setFont(QFont());
    if (context) {
        ZoomEnvironment::setControlSize(
            m_body, scaledControlSize(ZoomEnvironment::controlSize(this), factor));
        ZoomEnvironment::setZoom(m_body, factor);
    } else {
        ZoomEnvironment::setControlSize(m_body, std::nullopt);
        ZoomEnvironment::setZoom(m_body, std::nullopt);
    }
    ZoomEnvironment::setPageZoomContext(m_body, std::nullopt);
    updatePreview(m_live ? m_live->contentRatio() : 1.0);
}

void PageZoomRoot::updatePreview(double ratio)
{
    const bool present = ZoomEnvironment::pageZoomContext(this).has_value();
    if (!present || ratio == 1.0) {
        if (!m_preview->isHidden()) {
            m_preview->hide();
            m_preview->stop();
        }
        return;
    }
    // The page is grabbed once, when the preview starts; later ratios just repaint that picture.
    // An environment update in mid-pinch keeps the old picture.
    if (m_preview->isHidden()) {
        m_preview->start(m_body->grab());
        m_preview->setGeometry(rect());
        m_preview->show();
        m_preview->raise();
    }
    m_preview->setRatio(ratio);
}

// ---------------------------------------------------------------------------

AppContentZoomRoot::AppContentZoomRoot(UIScale& scale, QWidget* content, ZoomLiveModel* live,
                                       QWidget* parent)
    : QWidget(parent), m_scale(scale)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pageRoot = new PageZoomRoot(nullptr, live, this);
    layout->addWidget(m_pageRoot);
    connect(&m_scale, &UIScale::contentFactorChanged, this, &AppContentZoomRoot::updateFromScale);
    updateFromScale();
    if (content)
        m_pageRoot->setContent(content);
}

void AppContentZoomRoot::updateFromScale()
{
    // Both values are stored before the single notification, so its receivers do not read one new
    // and one old value.
    ZoomEnvironment::setUIScaleFactor(this, m_scale.contentFactor());
    ZoomEnvironment::setPageZoomContext(this, PageZoomContext{m_scale.contentFactor()});
    ZoomEnvironment::notifyChanged(this);
}

// ---------------------------------------------------------------------------

AppColorSchemeRoot::AppColorSchemeRoot(UIScale& scale, QWidget* content, QWidget* parent)
    : QWidget(parent), m_scale(scale)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (content)
        layout->addWidget(content);
    connect(&m_scale, &UIScale::preferredColorSchemeChanged, this,
            &AppColorSchemeRoot::updateFromScale);
    updateFromScale();
}

void AppColorSchemeRoot::updateFromScale()
{
    if (const auto scheme = m_scale.colorScheme())
        setPalette(paletteForScheme(scheme));
    else
        setPalette(QPalette()); // the application's own
}

} // namespace qvl
