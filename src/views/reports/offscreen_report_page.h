#pragma once

// A report laid out at a chosen width without being shown: load a document,
// measure its layout for the column planner, and print it as PDF. Every step
// is asynchronous with a time limit and answers its callback exactly once.
// Main thread only. The order of use is load, measure, makePDF, close.

#include "reports/columns/column_page_planner.h"
#include "views/reports/report_column_print_error.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include <QWebEngineView>

namespace qvl {

class ReportPageSource;

class OffscreenReportPage : public QObject {
    Q_OBJECT
public:
    using LoadDone = std::function<void(std::optional<ReportColumnPrintError>)>;
    using MeasureDone = std::function<void(std::variant<ColumnPagePlanner::Geometry, ReportColumnPrintError>)>;
    using PdfDone = std::function<void(std::variant<QByteArray, ReportColumnPrintError>)>;

    // `width` in layout pixels, raised to at least 60 (not a number: 60).
    explicit OffscreenReportPage(double width, QObject* parent = nullptr);
    ~OffscreenReportPage() override;

    double width() const { return m_width; }

    // Time limits of the three steps (30 s, 30 s, 60 s unless changed).
    std::chrono::milliseconds loadLimit{30000};
    std::chrono::milliseconds measureLimit{30000};
    std::chrono::milliseconds pdfLimit{60000};
    // A page with nothing laid out measures as a failure unless this is set
    // (a report's body may be empty; its header never is).
    bool acceptsEmptyLayout = false;

    // Loads the document; the callback gets no error once it has loaded.
    void load(const QString& html, LoadDone done);
    // Runs `script` (the measurer unless given) in the page's isolated
    // world; it must answer the geometry as JSON text.
    void measure(MeasureDone done, const QString& script = measuringScript());
    // The page as one PDF page `pageHeight` layout pixels high (at least the
    // measured content bottom), at the page's width, 0.75 pt per pixel.
    void makePDF(double pageHeight, PdfDone done);
    // Detaches the page; later answers of the engine are ignored. Harmless
    // twice.
    void close();

    static QString measuringScript();

    QWebEngineView* view() const { return m_view; }

private:
    void finishLoad(std::optional<ReportColumnPrintError> outcome);

    double m_width;
    QPointer<QWebEngineView> m_view;
    std::unique_ptr<ReportPageSource> m_source;
    LoadDone m_loadDone;
};

} // namespace qvl
