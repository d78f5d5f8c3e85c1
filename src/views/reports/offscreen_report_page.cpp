/*
 * Drives a hidden web view through loading, measuring and printing, and turns the engine's replies
 * into a result or an error. Loading keeps its callback in a member that the engine's signals and
 * a timer compete for; measuring and printing each share a small one-shot object with their own
 * timer. Closing gives up the view, but its deletion waits while a print is still running, a state
 * kept in properties on the view itself.
 */
#include "views/reports/offscreen_report_page.h"

#include "views/reports/report_web_engine.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPageLayout>
#include <QPageSize>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <cmath>

namespace qvl {

QString reportMeasuringScriptText();

namespace {

// Lets a completion and a timer race for one caller: the first answer wins,
// later ones find nothing to answer.
template <typename Result>
struct Once {
    std::function<void(Result)> done;

    void answer(Result result)
    {
        if (!done)
            return;
        // Emptied before the call, so a callback that leads back here finds nothing left to
        // answer.
        auto callback = std::move(done);
        done = nullptr;
        callback(std::move(result));
    }
};

template <typename Result>
std::shared_ptr<Once<Result>> startTimed(std::function<void(Result)> done, std::chrono::milliseconds limit,
                                         const QString& label, QObject* context)
{
    auto once = std::make_shared<Once<Result>>();
    once->done = std::move(done);
    // The timer and the engine's callback share ownership of `once`, so whichever comes second
    // still finds it. Destroying `context` cancels the timer, and the timeout answer with it.
    QTimer::singleShot(limit, context, [once, label] {
        once->answer(ReportColumnPrintError{ReportColumnPrintError::Kind::timedOut, label});
    });
    return once;
}

// The PDF is one page exactly the layout's size: no page margins, and forced
// breaks (which column printing honours itself) do not start new pages.
const QString headRule =
    QStringLiteral("@page{margin:0}@media print{.pb{break-after:auto !important;page-break-after:auto !important}}");

} // namespace

// The separate test for not-a-number is needed because std::max(width, 60.0) would return such a
// width unchanged.
OffscreenReportPage::OffscreenReportPage(double width, QObject* parent)
    : QObject(parent)
    , m_width(std::isnan(width) ? 60.0 : std::max(width, 60.0))
{
    m_view = new QWebEngineView();
    m_view->setPage(new QWebEnginePage(reportWebProfile(), m_view));
    // Must be set before show(): the view then counts as shown and gets laid out, yet no window
    // appears.
    m_view->setAttribute(Qt::WA_DontShowOnScreen);
    m_view->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_view->setWindowFlag(Qt::FramelessWindowHint);
    m_view->resize(int(std::ceil(m_width)), 900);
    m_view->page()->setBackgroundColor(Qt::white);
    m_view->show();

    connect(m_view->page(), &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (ok)
            finishLoad(std::nullopt);
        else
            finishLoad(ReportColumnPrintError{ReportColumnPrintError::Kind::loadFailed, QStringLiteral("the page failed to load")});
    });
    // Reports a crashed renderer at once instead of waiting for loadLimit. After loading has been
    // answered this does nothing, and a later step relies on its own timer.
    connect(m_view->page(), &QWebEnginePage::renderProcessTerminated, this, [this] {
        finishLoad(ReportColumnPrintError{ReportColumnPrintError::Kind::loadFailed, QStringLiteral("the web content stopped")});
    });
}

OffscreenReportPage::~OffscreenReportPage()
{
    close();
}

void OffscreenReportPage::finishLoad(std::optional<ReportColumnPrintError> outcome)
{
    if (!m_loadDone)
        return;
    auto done = std::move(m_loadDone);
    m_loadDone = nullptr;
    done(std::move(outcome));
}

void OffscreenReportPage::load(const QString& html, LoadDone done)
{
    if (!m_view) {
        done(ReportColumnPrintError{ReportColumnPrintError::Kind::loadFailed, QStringLiteral("the page is closed")});
        return;
    }
    m_loadDone = std::move(done);
    QString page = html;
    // The rule goes in at the end of the style block that closes the head, after the rules already
    // there. A document without this exact text is loaded unchanged.
    const qsizetype at = page.indexOf(QStringLiteral("</style></head>"));
    if (at >= 0)
        page.insert(at, headRule);
    m_source = std::make_unique<ReportPageSource>(page);
    m_view->page()->load(m_source->url());
    QPointer<OffscreenReportPage> self(this);
    QTimer::singleShot(loadLimit, this, [self] {
        if (self)
            self->finishLoad(ReportColumnPrintError{ReportColumnPrintError::Kind::loadFailed, QStringLiteral("timed out")});
    });
}

void OffscreenReportPage::measure(MeasureDone done, const QString& script)
{
    using Result = std::variant<ColumnPagePlanner::Geometry, ReportColumnPrintError>;
    auto once = startTimed<Result>(std::move(done), measureLimit, QStringLiteral("measuring"), this);
    if (!m_view) {
        once->answer(ReportColumnPrintError{ReportColumnPrintError::Kind::measureFailed, {}});
        return;
    }
    // Copied so that the callback captures no `this` and can still run after the page object is
    // gone.
    const bool acceptsEmpty = acceptsEmptyLayout;
    m_view->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [once, acceptsEmpty](const QVariant& result) {
        const ReportColumnPrintError failed{ReportColumnPrintError::Kind::measureFailed, {}};
        if (result.typeId() != QMetaType::QString) {
            once->answer(failed);
            return;
        }
        const QJsonDocument json = QJsonDocument::fromJson(result.toString().toUtf8());
        const auto geometry = ColumnPagePlanner::Geometry::fromJson(json.object());
        // A height of 0 passes only when empty layouts are accepted; a negative height or one that
        // is not a number fails either way.
        if (!json.isObject() || !geometry || !(geometry->height > 0 || (acceptsEmpty && geometry->height == 0))) {
            once->answer(failed);
            return;
        }
        once->answer(*geometry);
    });
}

void OffscreenReportPage::makePDF(double pageHeight, PdfDone done)
{
    using Result = std::variant<QByteArray, ReportColumnPrintError>;
    auto once = startTimed<Result>(std::move(done), pdfLimit, QStringLiteral("making the PDF"), this);
    if (!m_view) {
        once->answer(ReportColumnPrintError{ReportColumnPrintError::Kind::pdfFailed, QStringLiteral("the page is closed")});
        return;
    }
    // One CSS pixel is 0.75 pt; the page is exactly the layout's size, so
    // the PDF holds the whole layout on one page, unscaled.
    const double widthPt = std::ceil(m_width) * 0.75;
    // Two pixels to spare: the engine rounds the page to its own units, and a
    // page a fraction short would push the last line onto a second page.
    const double heightPt = (std::max(std::ceil(pageHeight), 1.0) + 2) * 0.75;
    // For a width of 340.2 and a pageHeight of 1000.4 the paper is 341 * 0.75 = 255.75 by 1003 *
    // 0.75 = 752.25 points. ExactMatch keeps it from snapping to a similar standard size.
    const QPageLayout layout(QPageSize(QSizeF(widthPt, heightPt), QPageSize::Point, QString(), QPageSize::ExactMatch),
                             QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point, QMarginsF(0, 0, 0, 0));
    QPointer<QWebEngineView> view = m_view;
    // Set before printing starts, because close() reads it to decide who deletes the view: itself,
    // or the print callback below. It lives on the view since this object may be destroyed first.
    view->setProperty("qvlPrinting", true);
    m_view->page()->printToPdf(
        [once, view](const QByteArray& pdf) {
            // The engine must not lose its page while it prints; a page
            // closed meanwhile goes now.
            if (view) {
                view->setProperty("qvlPrinting", false);
                if (view->property("qvlClosed").toBool())
                    view->deleteLater();
            }
            if (pdf.isEmpty())
                once->answer(ReportColumnPrintError{ReportColumnPrintError::Kind::pdfFailed, QStringLiteral("no PDF data")});
            else
                once->answer(pdf);
        },
        layout);
}

void OffscreenReportPage::close()
{
    if (!m_view)
        return;
    QWebEngineView* view = m_view;
    m_view = nullptr;
    // Stops the page's signals from reaching this object, which matters when the view outlives it
    // to finish a print.
    view->page()->disconnect(this);
    view->hide();
    view->setProperty("qvlClosed", true);
    if (!view->property("qvlPrinting").toBool())
        view->deleteLater();
    // Drops a load that is still waiting, so its timer later finds no callback to call.
    m_loadDone = nullptr;
}

QString OffscreenReportPage::measuringScript()
{
    return reportMeasuringScriptText();
}

} // namespace qvl
