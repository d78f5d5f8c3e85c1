#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace qvl {

class UIScale;
class ZoomLiveModel;

// The root of a zoomed page. Reads the page zoom context of its environment
// and, for everything inside it:
//  - when the context's factor is scaled, sets the font to the system font of
//    13 × factor;
//  - when a context is present, scales the control size by the factor and
//    makes the factor the zoom;
//  - clears the context, so that a root nested inside does nothing;
//  - while the live model's content ratio is not 1 (a page-area pinch is
//    running), shows the page as rendered, scaled by the ratio from the
//    top-left corner, without laying it out again.
// Without a context it leaves fonts, control sizes and the zoom as they are.
class PageZoomRoot : public QWidget {
    Q_OBJECT
public:
    explicit PageZoomRoot(QWidget* content = nullptr, ZoomLiveModel* live = nullptr,
                          QWidget* parent = nullptr);

    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    // The widget that carries the page's environment; `content` sits in it.
    QWidget* body() const { return m_body; }
    // Whether the pinch preview is drawn over the page.
    bool isPreviewing() const;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Preview;

    void updateEnvironment();
    void updatePreview(double ratio);

    QPointer<ZoomLiveModel> m_live;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
    QPointer<QWidget> m_content;
    Preview* m_preview = nullptr;
};

// The page root applied to a window's page content: sets the page zoom
// context and `uiScaleFactor` from the scale's content factor and puts a
// PageZoomRoot (with the shared live model) inside. Follows every change of
// the content factor.
class AppContentZoomRoot : public QWidget {
    Q_OBJECT
public:
    explicit AppContentZoomRoot(UIScale& scale, QWidget* content = nullptr,
                                ZoomLiveModel* live = nullptr, QWidget* parent = nullptr);

    PageZoomRoot* pageRoot() const { return m_pageRoot; }

private:
    void updateFromScale();

    UIScale& m_scale;
    PageZoomRoot* m_pageRoot;
};

// Gives its content the palette of the scale's colour scheme (light, dark,
// or the application's own when the scheme follows the system), following
// every change of the choice.
class AppColorSchemeRoot : public QWidget {
    Q_OBJECT
public:
    explicit AppColorSchemeRoot(UIScale& scale, QWidget* content = nullptr,
                                QWidget* parent = nullptr);

private:
    void updateFromScale();

    UIScale& m_scale;
};

} // namespace qvl
