#pragma once

// Report pages reach the web engine from memory through a scheme of our own
// (no size limit, unlike setHtml's 2 MB), in a profile that refuses every
// other request except `data:` images and runs no page script.

#include <QByteArray>
#include <QString>
#include <QUrl>

class QWebEngineProfile;

namespace qvl {

// The scheme report pages are served under.
inline constexpr const char* reportScheme = "qvl-report";

// Registers the scheme and the shared graphics context the web engine needs.
// Call once before the QApplication is made (the executable and the test
// programs of report windows do).
void prepareReportWebEngine();

// Makes the shared graphics context prepareReportWebEngine put in place, on
// the interface thread, before anything of the web engine starts; the
// profiles here call it. Once is enough, again is harmless.
void makeSharedGraphicsContext();

// The profile report pages load in: off the record, scheme handler and
// request filter installed, page JavaScript off. Made on first use.
QWebEngineProfile* reportWebProfile();

// Serves `html` under a new address until the returned handle is released.
class ReportPageSource {
public:
    explicit ReportPageSource(const QString& html);
    ~ReportPageSource();
    ReportPageSource(const ReportPageSource&) = delete;
    ReportPageSource& operator=(const ReportPageSource&) = delete;

    QUrl url() const { return m_url; }

private:
    QUrl m_url;
};

// Tests: while held, requests for report pages are kept unanswered (a page
// that never finishes loading).
void holdReportPageRequests(bool hold);

} // namespace qvl
