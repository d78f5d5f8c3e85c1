#pragma once

#include "ui/zoom_factor.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QVariantAnimation;

namespace qvl {

class ZoomHUDModel;

// The zoom indicator's badge for one target: the model's percentage text in
// a capsule (13-point semibold, padded 12 × 5, a translucent face with a
// faint border and a soft shadow), fading in and out over 0.18 s. Pointer
// events pass through it and assistive technology does not read it.
//
// `attach` places a badge over an area: centred across it, 10 points below
// its top edge, following its size.
class ZoomHUDBadge : public QWidget {
    Q_OBJECT
public:
    ZoomHUDBadge(ZoomTarget target, ZoomHUDModel& model, QWidget* parent = nullptr);

    static ZoomHUDBadge* attach(QWidget* area, ZoomTarget target, ZoomHUDModel& model);

    ZoomTarget target() const { return m_target; }
    // The text drawn now (the last one while fading out); empty when hidden.
    QString text() const { return m_text; }
    // Whether the model has a text for the badge (it is shown or fading in).
    bool isShowing() const { return m_showing; }
    // The opacity the badge draws with (0 to 1).
    double opacity() const { return m_opacity; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateFromModel();
    void place();
    void animateTo(double opacity);

    ZoomTarget m_target;
    QPointer<ZoomHUDModel> m_model;
    QString m_text;
    bool m_showing = false;
    double m_opacity = 0.0;
    QVariantAnimation* m_animation;
};

} // namespace qvl
