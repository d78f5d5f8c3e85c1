#pragma once

// The user guide in the program's own web view, so Help answers on a
// computer with no web browser. The guide is a local file; a link that
// leaves it goes to the desktop's browser, and the page runs no script.

#include <QUrl>
#include <QWidget>

class QWebEngineView;

namespace qvl {

class UserGuideWindow : public QWidget {
    Q_OBJECT
public:
    explicit UserGuideWindow(const QString& guidePath, QWidget* parent = nullptr);

    QWebEngineView* webView() const { return m_view; }
    QUrl guideUrl() const { return m_guide; }
    // The guide has finished loading, and whether it loaded.
    bool pageLoaded() const { return m_loaded; }
    bool loadSucceeded() const { return m_succeeded; }

private:
    QWebEngineView* m_view = nullptr;
    QUrl m_guide;
    bool m_loaded = false;
    bool m_succeeded = false;
};

// Shows the guide at `guidePath` in the one guide window, made on first use
// and brought to the front after; false when the file is not there.
bool showUserGuideWindow(const QString& guidePath);
// The open guide window; none when it was never shown or was closed.
UserGuideWindow* userGuideWindow();

} // namespace qvl
