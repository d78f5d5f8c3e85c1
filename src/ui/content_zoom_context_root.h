#pragma once

#include <QWidget>

namespace qvl {

class PageZoomRoot;
class UIScale;
class ZoomLiveModel;

// What the main window lays over its pages and presents from them (the
// message toast, the customizing sheet): a PageZoomRoot whose page zoom
// context is the scale's content factor, so that its content grows and
// shrinks with the page content and follows the live pinch. Follows every
// change of the content factor. Unlike AppContentZoomRoot it sets no
// `uiScaleFactor`: only pages read that.
class ContentZoomContextRoot : public QWidget {
    Q_OBJECT
public:
    ContentZoomContextRoot(UIScale& scale, QWidget* content, ZoomLiveModel* live = nullptr,
                           QWidget* parent = nullptr);

    PageZoomRoot* pageRoot() const { return m_pageRoot; }

private:
    void updateFromScale();

    UIScale& m_scale;
    PageZoomRoot* m_pageRoot;
};

} // namespace qvl
