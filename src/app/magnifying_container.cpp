/*
 * Shows one content widget at the inherited zoom and font size times a factor. A new resting
 * factor, a live value and changes in the surroundings all end in one method that works out the
 * result afresh. It reads the inherited values from the container but writes to an inner body, so
 * the factor is not multiplied into itself on the next call.
 */
#include "app/magnifying_container.h"

#include "app/pinch_zoom_controller.h"
#include "ui/zoom_environment.h"
#include "ui/zoomed_font.h"

#include <QVBoxLayout>

#include <cmath>

namespace qvl {

MagnifyingContainer::MagnifyingContainer(ZoomTarget target, double factor, QWidget* content,
                                         PinchZoomController* controller, QWidget* parent)
    : QWidget(parent),
      m_controller(controller ? controller : &PinchZoomController::shared()),
      m_zoomTarget(target)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_body = new QWidget(this);
    layout->addWidget(m_body);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);

    m_targetMagnification = factor;
    applyMagnification();
    if (content)
        setContent(content);
    if (m_controller)
        m_controller->registerContainer(this);
}

void MagnifyingContainer::setContent(QWidget* content)
{
    // Passing the current content again must stop here, or it would be scheduled for deletion and
    // then shown.
    if (m_content == content)
        return;
    if (m_content) {
        m_bodyLayout->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = content;
    if (content) {
        m_bodyLayout->addWidget(content, 1);
        ZoomEnvironment::notifyChanged(content);
    }
}

void MagnifyingContainer::setTargetMagnification(double factor)
{
    m_targetMagnification = factor;
    applyMagnification();
}

void MagnifyingContainer::applyLive(double magnification)
{
    m_liveMagnification = magnification;
    applyMagnification();
}

void MagnifyingContainer::finishLive(double factor)
{
    // The live value wins while it is set, so it must go before the new factor is applied.
    m_liveMagnification.reset();
    m_targetMagnification = factor;
    applyMagnification();
}

bool MagnifyingContainer::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange) {
        if (m_controller)
            m_controller->registerContainer(this);
        applyMagnification();
    } else if (event->type() == ZoomEnvironment::changeEventType()
               || event->type() == QEvent::Polish || event->type() == QEvent::FontChange) {
        applyMagnification();
    }
    return QWidget::event(event);
}

void MagnifyingContainer::applyMagnification()
{
    // A magnification scales what the content would look like where the
    // container stands: the zoom and font it inherits, times the factor.
    const double effective = m_liveMagnification.value_or(m_targetMagnification);
    // With an inherited zoom of 1.5 and a factor of 2, the body gets 3.
    const double zoom = ZoomEnvironment::zoom(this) * effective;
    const double fontSize = fontPixelSize(font()) * effective;
    // Laying out again is the costly part; skip changes nobody can see.
    if (m_applied && std::abs(m_applied->first - zoom) <= kZoomFactorTolerance
        && std::abs(m_applied->second - fontSize) < 0.01) {
        m_magnification = effective;
        return;
    }
    // Later calls compare with these last applied values, not the last requested ones, so tiny
    // steps add up until they pass the tolerance.
    m_applied = std::make_pair(zoom, fontSize);
    m_magnification = effective;
    ZoomEnvironment::setZoom(m_body, zoom);
    // When the factor counts as unscaled, the empty font clears the body's own setting and it
    // inherits the container's font again.
    if (isZoomScaled(effective))
        m_body->setFont(systemFont(fontSize));
    else
        m_body->setFont(QFont());
    ZoomEnvironment::notifyChanged(m_body);
}

} // namespace qvl
