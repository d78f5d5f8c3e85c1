#pragma once

#include "ui/zoom_factor.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <utility>

class QVBoxLayout;

namespace qvl {

class PinchZoomController;

// Hosts content at a magnification: the content is laid out at the zoom of
// the magnification (ZoomEnvironment::zoom of everything inside, and the
// system font of 13 × it), filling the container and never scrolling. The
// sidebar hosts its page list in one, with the scale's sidebar factor.
//
// `targetMagnification` is kept while no pinch runs; a sidebar pinch sets a
// live magnification through the pinch controller, with which the container
// registers itself (held weakly) when made and when moved to another parent.
class MagnifyingContainer : public QWidget {
    Q_OBJECT
public:
    MagnifyingContainer(ZoomTarget target, double factor, QWidget* content = nullptr,
                        PinchZoomController* controller = nullptr, QWidget* parent = nullptr);

    ZoomTarget zoomTarget() const { return m_zoomTarget; }
    void setZoomTarget(ZoomTarget target) { m_zoomTarget = target; }

    double targetMagnification() const { return m_targetMagnification; }
    std::optional<double> liveMagnification() const { return m_liveMagnification; }
    // The magnification the content is laid out at now.
    double magnification() const { return m_magnification; }

    // The factor to keep when no pinch runs (an update of the container).
    void setTargetMagnification(double factor);
    // Shows a running pinch's factor.
    void applyLive(double magnification);
    // Ends the live magnification and keeps `factor`.
    void finishLive(double factor);

    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

protected:
    bool event(QEvent* event) override;

private:
    void applyMagnification();

    QPointer<PinchZoomController> m_controller;
    ZoomTarget m_zoomTarget;
    double m_targetMagnification = 1.0;
    std::optional<double> m_liveMagnification;
    double m_magnification = 1.0;
    std::optional<std::pair<double, double>> m_applied; // zoom and font size last given to the body
    QWidget* m_body = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
    QPointer<QWidget> m_content;
};

} // namespace qvl
