#pragma once

// The window of one finished report: the page in a web view, and its
// outputs: Print, Save PDF, Save HTML, Save CSV (when the report has tables)
// and Copy. A page set to two or three newspaper columns prints and saves as
// a PDF of column bands, made once per paper size and shared by Print and
// Save PDF; printing falls back to one column when that fails.

#include "reports/columns/report_column_print_job.h"
#include "views/reports/column_pdf_maker.h"

#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPrinter;
class QPushButton;
class QWebEngineView;

namespace qvl {

class HTMLReport;
class ReportPageSource;
struct Preferences;

class ReportWindow : public QWidget {
    Q_OBJECT
public:
    ReportWindow(const HTMLReport& report, const QString& databaseName, const Preferences& preferences,
                 QWidget* parent = nullptr);
    ~ReportWindow() override;

    QString title() const { return m_title; }
    QString html() const { return m_html; }
    QString csv() const { return m_csv; }
    const std::optional<ReportColumnPrintJob>& columnJob() const { return m_columnJob; }
    QString status() const;
    bool preparingColumns() const { return m_preparingColumns; }
    // The page has finished loading.
    bool pageLoaded() const { return m_loaded; }
    QWebEngineView* webView() const { return m_view; }

    // Where a save goes: the title, the suggested file name and the suffix;
    // none when the user cancels. A file dialog unless replaced (tests).
    std::function<std::optional<QString>(const QString&, const QString&, const QString&)> chooseSaveFile;
    // Asks for the printer; false when the user cancels. The print dialog
    // unless replaced (tests).
    std::function<bool(QPrinter&)> askPrinter;
    // Time limits of making the column PDF.
    ColumnPDFLimits columnLimits;

    // Centres the window over `other` (the screen when none), kept on the
    // screen and no larger than it.
    void placeOver(const QWidget* other);

    void printReport();
    void savePDF();
    void saveHTML();
    void saveCSV();
    void copyHTML();
    void printPlain();
    void printColumns();

    // Emitted whenever the status line changes.
Q_SIGNALS:
    void statusChanged(const QString& status);

protected:
    // Remembers the size for the next report of the same orientation.
    void closeEvent(QCloseEvent* event) override;

private:
    void setStatus(const QString& status);
    // Shows `text` in the status line unless the work ends within half a
    // second (endProgress).
    void showProgressAfterDelay(const QString& text);
    void endProgress(const QString& status);
    // The column PDF for the current paper, made now or reused.
    void preparedColumnPDF(std::function<void(std::variant<QByteArray, ReportColumnPrintError>)> done);
    // Prints PDF bytes page by page; false when they are no PDF or no
    // printer was chosen.
    bool printColumnPDF(const QByteArray& pdf, bool landscape);
    // Runs `work` with the page at zoom 1 and puts the zoom back afterwards.
    void atZoomOne(const std::function<void(std::function<void()>)>& work);
    QSizeF currentPaper() const;
    // Runs `work` once the page has finished loading (at once when it has):
    // printing or saving a page still being read would lose its end.
    void whenLoaded(std::function<void()> work);

    QString m_title;
    QString m_html;
    QString m_csv;
    std::optional<ReportColumnPrintJob> m_columnJob;
    std::optional<std::pair<QSizeF, QByteArray>> m_columnPDF;
    bool m_preparingColumns = false;
    std::optional<double> m_zoomToRestore;
    QWebEngineView* m_view = nullptr;
    QLabel* m_statusLabel = nullptr;
    std::unique_ptr<ReportPageSource> m_source;
    bool m_loaded = false;
    bool m_landscape = false;
    quint64 m_progressRun = 0;
    std::vector<std::function<void()>> m_afterLoad;
};

// Opens the report in a window of its own (the size last closed at for its
// orientation, else 1100 wide when landscape applies, else 900; 720 high),
// centred over the active window, and keeps it alive while it is open. Main
// thread only.
ReportWindow* openReportWindow(const HTMLReport& report, const QString& databaseName, const Preferences& preferences);

// The report windows kept alive; a closed one leaves when the next opens.
QList<QPointer<ReportWindow>> reportWindows();

} // namespace qvl
