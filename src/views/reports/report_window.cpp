/*
 * Shows one finished report in a web view and passes it on to a printer, a PDF, HTML or CSV file,
 * or the clipboard. A report with a column job prints and saves from a separately prepared PDF,
 * which is kept for the paper it was made for; other reports go through the web engine, once the
 * page has loaded and with the zoom set to one. Both ways finish in callbacks, which hold a
 * QPointer to the window because it may be gone by then. Open windows are kept in one list, and
 * closed ones are deleted when the next report opens.
 */
#include "views/reports/report_window.h"

#include "model/preferences.h"
#include "ui/file_dialog_folders.h"
#include "model/text_fields.h"
#include "platform/user_defaults.h"
#include "reports/output/html_report.h"
#include "views/reports/report_page_layout.h"
#include "views/reports/report_web_engine.h"

#include <QApplication>
#include <QBoxLayout>
#include <QBuffer>
#include <QClipboard>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <QCloseEvent>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace qvl {

namespace {

// The list holds guarded pointers, so a window deleted elsewhere leaves a null entry rather than a
// dangling one. Such entries stay until openReportWindow clears them out.
QList<QPointer<ReportWindow>>& openWindows()
{
    static QList<QPointer<ReportWindow>> windows;
    return windows;
}

// Writes atomically; the error text when it fails.
std::optional<QString> writeFile(const QString& path, const QByteArray& bytes)
{
    // An early return leaves the function without commit, and QSaveFile then drops its temporary
    // file, so an existing file at the path keeps its old content.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // A short write counts as a failure too, as does the -1 that write returns on an error.
    if (file.write(bytes) != bytes.size())
        return file.errorString();
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

// Shown by printColumns and savePDF when one of them is asked for while m_preparingColumns is
// still set.
QString stillPreparing()
{
    return QStringLiteral("Columns are still being prepared — try again in a moment.");
}

// The size a report window was last closed at, one for each orientation, so
// that a wide report does not open at a portrait report's width.
QString sizeKey(bool landscape)
{
    return landscape ? QStringLiteral("reportWindow.landscapeSize") : QStringLiteral("reportWindow.portraitSize");
}

// Work that lasts longer than this shows its progress in the status line.
constexpr int kProgressDelayMs = 500;

} // namespace

// All texts are made from the report up front, so the report and the preferences need not outlive
// the constructor, and viewing, saving and copying use the same HTML. An empty m_csv means no CSV
// button; an empty m_columnJob means printing through the web engine.
ReportWindow::ReportWindow(const HTMLReport& report, const QString& databaseName, const Preferences& preferences,
                           QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_title(report.title)
    , m_html(report.html(databaseName, preferences))
    , m_csv(report.csvText())
    , m_columnJob(report.printHTML(databaseName, preferences))
{
    setWindowTitle(m_title);
    setMinimumSize(760, 560);
    m_landscape = report.landscapeApplies();
    // A size never stored reads as invalid and gives way to 1100 or 900 by 720. A stored one is
    // raised to the minimum set above: 600 by 800 opens as 760 by 800.
    const QSize remembered = UserDefaults::standard().value(sizeKey(m_landscape)).toSize();
    resize(remembered.isValid() ? remembered.expandedTo(minimumSize()) : QSize(m_landscape ? 1100 : 900, 720));
    // Esc and Ctrl+W close the window, as they close the program's other
    // windows.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }

    // Saved reports go to the database's report folder when one is set,
    // else where the last file of the same kind went, never into the folder
    // the program was started from.
    chooseSaveFile = [this, folder = preferences.reportExportDirectory](const QString& title, const QString& name,
                                                                         const QString& suffix) -> std::optional<QString> {
        const QString kind = FileDialogFolders::kindOf({suffix});
        const QString path = QFileDialog::getSaveFileName(this, title, FileDialogFolders::startPath(kind, name, folder),
                                                          QStringLiteral("*.") + suffix);
        // A cancelled dialog gives an empty path and returns before remember, so it does not
        // change the folder the next dialog starts in.
        if (path.isEmpty())
            return std::nullopt;
        FileDialogFolders::remember(kind, path);
        return path;
    };
    // The dialog writes its choices into the caller's printer, which is where the print methods
    // then read the layout, the output format and the file name.
    askPrinter = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(10);
    auto* titleLabel = new QLabel(m_title, bar);
    titleLabel->setObjectName(QStringLiteral("reportTitle"));
    // Keeps characters such as < in a title from being read as markup.
    titleLabel->setTextFormat(Qt::PlainText);
    QFont titleFont = titleLabel->font();
    titleFont.setPointSizeF(13);
    titleFont.setBold(true);
    titleLabel->setFont(titleFont);
    // A long title wraps onto more lines rather than being cut off by the
    // buttons.
    // (The policy first: setting one afterwards would drop the
    // height-for-width that word wrap asks for.)
    titleLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    titleLabel->setWordWrap(true);
    row->addWidget(titleLabel, 1);
    m_statusLabel = new QLabel(bar);
    m_statusLabel->setTextFormat(Qt::PlainText);
    QFont small = m_statusLabel->font();
    small.setPointSizeF(10);
    m_statusLabel->setFont(small);
    m_statusLabel->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(m_statusLabel);
    // Each button's object name is its visible text, so changing a label also changes the name it
    // is found by.
    const auto button = [&](const QString& text, const char* icon, void (ReportWindow::*action)()) {
        auto* b = new QPushButton(QIcon::fromTheme(QLatin1String(icon)), text, bar);
        b->setObjectName(text);
        connect(b, &QPushButton::clicked, this, action);
        row->addWidget(b);
        return b;
    };
    button(QStringLiteral("Print"), "document-print", &ReportWindow::printReport);
    button(QStringLiteral("Save PDF"), "document-save", &ReportWindow::savePDF);
    button(QStringLiteral("Save HTML"), "text-html", &ReportWindow::saveHTML);
    if (!m_csv.isEmpty())
        button(QStringLiteral("Save CSV"), "x-office-spreadsheet", &ReportWindow::saveCSV)
            ->setToolTip(QStringLiteral("Save the report's tables as a spreadsheet (CSV)"));
    button(QStringLiteral("Copy"), "edit-copy", &ReportWindow::copyHTML);
    column->addWidget(bar);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);

    m_view = new QWebEngineView(this);
    // The page must use the shared report profile, because the handler for the scheme of m_source
    // is installed there.
    m_view->setPage(new QWebEnginePage(reportWebProfile(), m_view));
    // The source keeps the HTML available at its address until it is destroyed, so it lives in a
    // member and is made before the load starts.
    m_source = std::make_unique<ReportPageSource>(m_html);
    // The result is ignored: a failed load releases the waiting work as well, which then reports
    // its own outcome. The list is moved out before it runs, so work that calls whenLoaded again
    // cannot change the list being walked, and a second loadFinished finds nothing to repeat.
    connect(m_view, &QWebEngineView::loadFinished, this, [this](bool) {
        m_loaded = true;
        auto waiting = std::move(m_afterLoad);
        m_afterLoad.clear();
        for (auto& work : waiting)
            work();
    });
    m_view->load(m_source->url());
    column->addWidget(m_view, 1);
}

// Defined here, where ReportPageSource is a complete type, as deleting it through its unique_ptr
// requires.
ReportWindow::~ReportWindow() = default;

// Only the key of this window's orientation is written, so closing a landscape report leaves the
// remembered portrait size alone.
void ReportWindow::closeEvent(QCloseEvent* event)
{
    UserDefaults::standard().setValue(sizeKey(m_landscape), size());
    QWidget::closeEvent(event);
}

// Fits the window to the screen, centres it over the other window, or over the free screen area
// when there is none, and then shifts it back onto the screen. Call it before show, so that the
// window does not jump.
void ReportWindow::placeOver(const QWidget* other)
{
    const QRect area = other ? other->frameGeometry()
                             : (screen() ? screen()->availableGeometry() : QRect(QPoint(0, 0), size()));
    QScreen* shown = other && other->screen() ? other->screen() : screen();
    // The minimum size is applied last and so wins on a screen smaller than 760 by 560.
    QSize wanted = size();
    if (shown)
        wanted = wanted.boundedTo(shown->availableGeometry().size()).expandedTo(minimumSize());
    resize(wanted);
    QRect frame(QPoint(0, 0), wanted);
    frame.moveCenter(area.center());
    if (shown) {
        // Whole on the screen when the window it covers is partly off it.
        const QRect screenArea = shown->availableGeometry();
        // QRect's right() is left + width - 1, hence the + 1: on a screen from 0 to 1919 a window
        // 900 wide may start at 0 to 1020. When the window is wider than the screen the upper
        // limit would fall below the lower one, which std::clamp does not allow, so std::max
        // raises it and the left edge stays visible.
        frame.moveLeft(std::clamp(frame.left(), screenArea.left(), std::max(screenArea.left(), screenArea.right() - frame.width() + 1)));
        frame.moveTop(std::clamp(frame.top(), screenArea.top(), std::max(screenArea.top(), screenArea.bottom() - frame.height() + 1)));
    }
    move(frame.topLeft());
}

// Shows the text only if the same work is still running after the delay. Each start takes a new
// number, and the timer compares it: if run 3 was started and the counter has reached 4, the text
// is dropped.
void ReportWindow::showProgressAfterDelay(const QString& text)
{
    const quint64 run = ++m_progressRun;
    QPointer<ReportWindow> self(this);
    QTimer::singleShot(kProgressDelayMs, this, [self, run, text] {
        if (self && self->m_progressRun == run)
            self->setStatus(text);
    });
}

void ReportWindow::endProgress(const QString& status)
{
    // Raising the counter outdates a timer still pending, which would otherwise write its progress
    // text over the final status.
    ++m_progressRun;
    setStatus(status);
}

// Runs the work at once when the page has loaded, else keeps it, in order, for loadFinished.
// Callers must therefore be ready for both an immediate and a later call.
void ReportWindow::whenLoaded(std::function<void()> work)
{
    if (m_loaded)
        work();
    else
        m_afterLoad.push_back(std::move(work));
}

QString ReportWindow::status() const
{
    return m_statusLabel->text();
}

// Goes through the label and the signal together, so that listeners hear of every text set here,
// including an empty one that clears the line.
void ReportWindow::setStatus(const QString& status)
{
    m_statusLabel->setText(status);
    Q_EMIT statusChanged(status);
}

void ReportWindow::printReport()
{
    if (m_columnJob)
        printColumns();
    else
        printPlain();
}

// Sets the view to zoom 1 and hands the work a function that puts the user's zoom back. The work
// has to call it when its output is finished, not when it returns, since the web engine delivers
// later.
void ReportWindow::atZoomOne(const std::function<void(std::function<void()>)>& work)
{
    // Saved only when nothing is saved yet: if the view was at 1.5 and a second job starts during
    // the first, its zoom of 1.0 does not replace the 1.5.
    if (!m_zoomToRestore)
        m_zoomToRestore = m_view->zoomFactor();
    m_view->setZoomFactor(1.0);
    QPointer<ReportWindow> self(this);
    work([self] {
        // The first restore clears the saved zoom, so a further one does nothing, and a window
        // already gone is left out.
        if (!self || !self->m_zoomToRestore)
            return;
        self->m_view->setZoomFactor(*self->m_zoomToRestore);
        self->m_zoomToRestore.reset();
    });
}

void ReportWindow::printPlain()
{
    // Shared rather than local, because the web engine prints after this method has returned and
    // needs the printer until printFinished.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setPageLayout(reportPageLayout());
    printer->setDocName(m_title);
    if (!askPrinter(*printer))
        return;
    // Page setup in the dialog becomes the layout of every report.
    reportPageLayout() = printer->pageLayout();
    // Printing to a file writes the web engine's own PDF, as Save PDF does:
    // text stays text and the page is laid out for the chosen paper, where
    // painting the page onto the printer would make one picture per page.
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
        // Target and layout are copied out, as the job may wait for the page to load and the
        // printer is not kept for it.
        const QString target = printer->outputFileName();
        const QPageLayout layout = printer->pageLayout();
        QPointer<ReportWindow> self(this);
        showProgressAfterDelay(QStringLiteral("Printing…"));
        whenLoaded([self, target, layout] {
            if (!self)
                return;
            self->atZoomOne([self, target, layout](std::function<void()> restore) {
                self->m_view->page()->printToPdf(
                    [self, target, restore](const QByteArray& pdf) {
                        restore();
                        if (!self)
                            return;
                        // printToPdf reports failure by handing over empty data, so this is
                        // checked before a file is written.
                        if (pdf.isEmpty()) {
                            self->endProgress(QStringLiteral("Print failed: the web view made no PDF"));
                            return;
                        }
                        const auto failed = writeFile(target, pdf);
                        self->endProgress(failed ? QStringLiteral("Print failed: ") + *failed
                                                 : QStringLiteral("Printed to ") + QFileInfo(target).fileName());
                    },
                    layout);
            });
        });
        return;
    }
    showProgressAfterDelay(QStringLiteral("Printing…"));
    QPointer<ReportWindow> self(this);
    whenLoaded([this, printer, self] {
        atZoomOne([this, printer, self](std::function<void()> restore) {
            // The handler has to disconnect itself, but its connection exists only once connect
            // has returned; the shared holder lets it read the value later. Without that, each
            // print would also run the handlers of earlier ones.
            auto connection = std::make_shared<QMetaObject::Connection>();
            *connection = connect(m_view, &QWebEngineView::printFinished, this,
                                  [printer, restore, connection, self](bool ok) {
                                      QObject::disconnect(*connection);
                                      restore();
                                      if (!self)
                                          return;
                                      // A note shown before the print (one column instead of
                                      // three) stays; only the progress text goes.
                                      const QString kept =
                                          self->status() == QStringLiteral("Printing…") ? QString() : self->status();
                                      self->endProgress(ok ? kept : QStringLiteral("Printing failed"));
                                  });
            m_view->print(printer.get());
        });
    });
}

// In points, and as the page size defines it: the layout's orientation is not applied, so turning
// the paper does not change the result.
QSizeF ReportWindow::currentPaper() const
{
    return reportPageLayout().pageSize().size(QPageSize::Point);
}

// Calls done with the column PDF for the current paper, or with the error. It may do so before
// returning, when the stored PDF fits, so callers must set their state beforehand.
void ReportWindow::preparedColumnPDF(std::function<void(std::variant<QByteArray, ReportColumnPrintError>)> done)
{
    QSizeF paper = currentPaper();
    // A paper with a side under 100 points, such as an empty 0 by 0, is replaced by US Letter, 612
    // by 792 points.
    if (std::min(paper.width(), paper.height()) < 100)
        paper = QSizeF(612, 792);
    // Only the last paper's PDF is kept, and a failure is not stored, so the next attempt prepares
    // the columns again.
    if (m_columnPDF && m_columnPDF->first == paper) {
        done(m_columnPDF->second);
        return;
    }
    setStatus(QStringLiteral("Preparing columns…"));
    QPointer<ReportWindow> self(this);
    makeColumnPDF(
        *m_columnJob, paper,
        [self, paper, done](std::variant<ColumnPDF, ReportColumnPrintError> result) {
            if (!self)
                return;
            // The status still reads as preparing here; both callers replace it with their own
            // message.
            if (auto* error = std::get_if<ReportColumnPrintError>(&result)) {
                done(*error);
                return;
            }
            const ColumnPDF& pdf = std::get<ColumnPDF>(result);
            // Stored under the paper the job was started with, as the shared layout may have
            // changed in the meantime.
            self->m_columnPDF = std::make_pair(paper, pdf.data);
            self->setStatus(pdf.warning.value_or(QString()));
            done(pdf.data);
        },
        columnLimits);
}

// Returns false when the PDF cannot be read or the printer does not start, which makes
// printColumns fall back to one column. A cancelled dialog and a failed file write return true, so
// that no second dialog follows.
bool ReportWindow::printColumnPDF(const QByteArray& pdf, bool landscape)
{
    // The document reads from the buffer and the buffer from these bytes, so they are declared in
    // this order and destroyed in reverse.
    QByteArray bytes = pdf;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    // A copy, so the forced orientation and the zero margins stay out of the layout shared by all
    // reports. The margins are zero because the column PDF's pages already fill the whole sheet.
    QPageLayout layout = reportPageLayout();
    layout.setOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    layout.setMargins(QMarginsF(0, 0, 0, 0));
    printer.setPageLayout(layout);
    printer.setFullPage(true);
    printer.setDocName(m_title);
    if (!askPrinter(printer))
        return true; // the panel ran; the user chose not to print
    // To a file: the column PDF as it is, text and all.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        const auto failed = writeFile(printer.outputFileName(), pdf);
        setStatus(failed ? QStringLiteral("Print failed: ") + *failed
                         : QStringLiteral("Printed to ") + QFileInfo(printer.outputFileName()).fileName());
        return true;
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRect target = printer.pageLayout().fullRectPixels(printer.resolution());
    for (int i = 0; i < document.pageCount(); ++i) {
        // The painter starts on the first page, so only the later ones need a new sheet; asking
        // for one each time would put a blank page in front.
        if (i > 0)
            printer.newPage();
        // Rendered at the printer's resolution, centred, never scaled up
        // beyond the paper.
        const QSizeF points = document.pagePointSize(i);
        // Pixels per point, with the smaller ratio taken so that the whole page fits undistorted.
        // A 612 by 792 page on Letter paper at 600 dpi, 5100 by 6600 pixels, gives 8.33 both ways.
        const double scale = std::min(target.width() / points.width(), target.height() / points.height());
        const QSize size(int(points.width() * scale), int(points.height() * scale));
        const QImage image = document.render(i, size);
        painter.drawImage(QPoint(target.x() + (target.width() - size.width()) / 2,
                                 target.y() + (target.height() - size.height()) / 2),
                          image);
    }
    painter.end();
    return true;
}

void ReportWindow::printColumns()
{
    if (m_preparingColumns) {
        setStatus(stillPreparing());
        return;
    }
    // Set before the call, since a stored PDF makes the callback run within it; set afterwards,
    // the flag would never be cleared and every later attempt would be turned away.
    m_preparingColumns = true;
    QPointer<ReportWindow> self(this);
    preparedColumnPDF([self](std::variant<QByteArray, ReportColumnPrintError> result) {
        if (!self)
            return;
        // Cleared before the print dialog opens and on failure as well, so a new attempt is
        // possible whatever the outcome.
        self->m_preparingColumns = false;
        const bool printed = std::holds_alternative<QByteArray>(result)
            && self->printColumnPDF(std::get<QByteArray>(result), self->m_columnJob->landscape);
        // Reached both when the preparation failed and when the finished PDF could not be printed.
        if (!printed) {
            self->setStatus(QStringLiteral("Columns couldn't be prepared — printing in one column."));
            self->printPlain();
        }
    });
}

// Asks for the path first, so cancelling costs no rendering. The column PDF or the web engine's
// own is then written from a callback, and the status line tells the result.
void ReportWindow::savePDF()
{
    if (m_columnJob && m_preparingColumns) {
        setStatus(stillPreparing());
        return;
    }
    const auto path = chooseSaveFile(QStringLiteral("Save PDF"), sanitizedFileName(m_title) + QStringLiteral(".pdf"),
                                     QStringLiteral("pdf"));
    if (!path)
        return;
    QPointer<ReportWindow> self(this);
    const QString target = *path;
    if (m_columnJob) {
        // As in printColumns, this must come before the call, which may finish at once.
        m_preparingColumns = true;
        preparedColumnPDF([self, target](std::variant<QByteArray, ReportColumnPrintError> result) {
            if (!self)
                return;
            self->m_preparingColumns = false;
            // Unlike printing, saving does not fall back to one column: the error is shown and no
            // file is written.
            if (auto* error = std::get_if<ReportColumnPrintError>(&result)) {
                self->setStatus(QStringLiteral("PDF failed: ") + error->text());
                return;
            }
            const auto failed = writeFile(target, std::get<QByteArray>(result));
            self->setStatus(failed ? QStringLiteral("PDF failed: ") + *failed : QStringLiteral("Saved PDF"));
        });
        return;
    }
    whenLoaded([self, target] {
        if (!self)
            return;
        self->atZoomOne([self, target](std::function<void()> restore) {
        self->m_view->page()->printToPdf(
            [self, target, restore](const QByteArray& pdf) {
                // Comes before the checks, so the zoom is put back on failure too.
                restore();
                if (!self)
                    return;
                if (pdf.isEmpty()) {
                    self->setStatus(QStringLiteral("PDF failed: the web view made no PDF"));
                    return;
                }
                const auto failed = writeFile(target, pdf);
                self->setStatus(failed ? QStringLiteral("PDF failed: ") + *failed : QStringLiteral("Saved PDF"));
            },
            reportPageLayout());
        });
    });
}

void ReportWindow::saveHTML()
{
    const auto path = chooseSaveFile(QStringLiteral("Save HTML"), sanitizedFileName(m_title) + QStringLiteral(".html"),
                                     QStringLiteral("html"));
    if (!path)
        return;
    // Writes the stored text and not the web view's page, so it works before the page has loaded.
    const auto failed = writeFile(*path, m_html.toUtf8());
    setStatus(failed ? QStringLiteral("HTML failed: ") + *failed : QStringLiteral("Saved HTML"));
}

void ReportWindow::saveCSV()
{
    const auto path = chooseSaveFile(QStringLiteral("Save CSV"), sanitizedFileName(m_title) + QStringLiteral(".csv"),
                                     QStringLiteral("csv"));
    if (!path)
        return;
    const auto failed = writeFile(*path, m_csv.toUtf8());
    setStatus(failed ? QStringLiteral("CSV failed: ") + *failed : QStringLiteral("Saved CSV"));
}

// The markup goes in under both types, so a program that takes only plain text receives the HTML
// source. The clipboard takes ownership of the data object.
void ReportWindow::copyHTML()
{
    auto* data = new QMimeData;
    data->setHtml(m_html);
    data->setText(m_html);
    QGuiApplication::clipboard()->setMimeData(data);
    setStatus(QStringLiteral("Copied"));
}

// The window has no parent, so the list is what later finds and deletes it. Closing merely hides
// it, and it stays in memory until the next report is opened.
ReportWindow* openReportWindow(const HTMLReport& report, const QString& databaseName, const Preferences& preferences)
{
    auto* window = new ReportWindow(report, databaseName, preferences);
    auto& windows = openWindows();
    windows.append(window);
    // Windows closed since the last report leave the list (and go).
    for (auto it = windows.begin(); it != windows.end();) {
        // The new window is not shown yet and has to be exempted, or it would be removed at once.
        // A minimised window still counts as visible to Qt and stays.
        if (*it && (*it == window || (*it)->isVisible())) {
            ++it;
            continue;
        }
        // A null entry has nothing left to delete and is simply erased; a hidden window goes once
        // control returns to the event loop.
        if (*it)
            (*it)->deleteLater();
        it = windows.erase(it);
    }
    // Centred over the window the report was asked for from.
    QWidget* from = QApplication::activeWindow();
    // With null, placeOver centres on the screen instead.
    if (from == window)
        from = nullptr;
    window->placeOver(from);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

// Returns a copy, which may still hold null entries and closed windows, so callers should test
// each pointer.
QList<QPointer<ReportWindow>> reportWindows()
{
    return openWindows();
}

} // namespace qvl
