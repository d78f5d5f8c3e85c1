/*
 * Wraps the content in a PageZoomRoot and publishes the scale's content factor as the page zoom
 * context of this widget, once at construction and again at each change. The scale is held by
 * reference and must outlive the widget.
 */
#include "ui/content_zoom_context_root.h"

#include "ui/ui_scale.h"
#include "ui/zoom_environment.h"
#include "ui/zoom_roots.h"

#include <QVBoxLayout>

namespace qvl {

ContentZoomContextRoot::ContentZoomContextRoot(UIScale& scale, QWidget* content, ZoomLiveModel* live,
                                               QWidget* parent)
    : QWidget(parent), m_scale(scale)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pageRoot = new PageZoomRoot(nullptr, live, this);
    layout->addWidget(m_pageRoot);
    connect(&m_scale, &UIScale::contentFactorChanged, this, &ContentZoomContextRoot::updateFromScale);
    // Runs before the content is added, so the content enters a tree whose context is already set.
    updateFromScale();
    if (content)
        m_pageRoot->setContent(content);
}

void ContentZoomContextRoot::updateFromScale()
{
    // Set before the notice goes out, so that a listener reading it finds the new factor.
    ZoomEnvironment::setPageZoomContext(this, PageZoomContext{m_scale.contentFactor()});
    ZoomEnvironment::notifyChanged(this);
}

} // namespace qvl
