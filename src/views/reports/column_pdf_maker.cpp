/*
 * Turns a report's header and body HTML into one PDF through a chain of asynchronous steps. A run
 * object loads, measures and prints the header, then does the same for the body, laying it out a
 * second time if its content is wider than the column. The measurements are cut into strips, a
 * skeleton with rules and footers is painted, and the two printed pages are stamped onto it as
 * forms, clipped and shifted per strip. Success and failure leave through one exit, which closes
 * the pages and calls back.
 */
#include "views/reports/column_pdf_maker.h"

#include "reports/columns/column_page_geometry.h"
#include "reports/columns/column_page_planner.h"
#include "views/reports/offscreen_report_page.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPdfWriter>
#include <QPointer>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cmath>
#include <memory>
#include <set>
#include <sstream>

namespace qvl {

QString columnTooWideWarning()
{
    return QStringLiteral(
        "A table is too wide for this many columns and is cut at the column's edge — try fewer columns or Landscape.");
}

namespace {

using Geometry = ColumnPagePlanner::Geometry;

// The engine prints 0.75 points per layout pixel.
constexpr double pointsPerPixel = 0.75;

// Formats a number for a PDF content stream, which takes neither exponents nor a decimal comma:
// 1/0.75 becomes 1.3333 whatever the global locale is.
std::string number(double v)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed);
    out.precision(4);
    out << v;
    return out.str();
}

// A printed page ready to be drawn into the output. The source document stays with its form
// because copied streams can still be read from it while the output is written. The box corners
// are in points.
struct LoadedPage {
    std::unique_ptr<QPDF> pdf;
    QPDFObjectHandle form;
    double llx = 0, lly = 0, urx = 0, ury = 0;
};

// The first page of `data` as a form in `out`; none when unreadable.
std::optional<LoadedPage> loadFirstPage(const QByteArray& data, const char* name, QPDF& out)
{
    LoadedPage page;
    page.pdf = std::make_unique<QPDF>();
    page.pdf->setSuppressWarnings(true);
    // The bytes are read in place, so `data` must outlive the returned page. Bytes that cannot be
    // parsed raise an exception, which compose turns into a failure; none is returned only for a
    // document without pages.
    page.pdf->processMemoryFile(name, data.constData(), size_t(data.size()));
    auto pages = QPDFPageDocumentHelper(*page.pdf).getAllPages();
    if (pages.empty())
        return std::nullopt;
    const QPDFObjectHandle::Rectangle box = pages.front().getMediaBox().getArrayAsRectangle();
    page.llx = box.llx;
    page.lly = box.lly;
    page.urx = box.urx;
    page.ury = box.ury;
    page.form = out.copyForeignObject(pages.front().getFormXObjectForPage());
    return page;
}

// The tops of the text lines of a one-page PDF printed by the engine, in
// layout pixels from the page's top, grouped as the measured ones are.
std::vector<double> printedTextTops(const QByteArray& pdf)
{
    QByteArray bytes = pdf;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
        return {};
    std::vector<double> tops;
    for (const QPolygonF& line : document.getAllText(0).bounds())
        tops.push_back(line.boundingRect().top() / pointsPerPixel);
    return ColumnPagePlanner::groupedTops(std::move(tops));
}

// One run: its off-screen pages live until the run ends.
class ColumnRun : public QObject {
public:
    // m_geometry is built from m_job, not from the moved-from parameter, which works only while
    // m_job is declared before it.
    ColumnRun(ReportColumnPrintJob job, QSizeF paper, ColumnPDFDone done, ColumnPDFLimits limits)
        : m_job(std::move(job))
        , m_geometry(m_job.columns, m_job.landscape, paper)
        , m_done(std::move(done))
        , m_limits(limits)
    {
    }

    // Runs the header's steps, each started from the callback of the one before, then hands over
    // to layOutBody. The callbacks hold a bare `this`; the run stays alive for them because its
    // deletion is scheduled only in end().
    void start()
    {
        m_header = newPage(m_geometry.headerLayoutWidth);
        m_header->load(m_job.headerHTML, [this](auto e) {
            if (e)
                return fail(*e);
            m_header->measure([this](auto r) {
                if (auto* e = std::get_if<ReportColumnPrintError>(&r))
                    return fail(*e);
                m_headerGeometry = std::get<Geometry>(r);
                // Printed down to the larger of the two measured bottoms, because compose clips a
                // band bodyBottom high out of this page and rejects a print that is shorter.
                m_header->makePDF(std::max(m_headerGeometry.contentBottom, m_headerGeometry.bodyBottom), [this](auto p) {
                    if (auto* e = std::get_if<ReportColumnPrintError>(&p))
                        return fail(*e);
                    m_headerPDF = std::get<QByteArray>(p);
                    layOutBody(m_geometry.bodyLayoutWidth, false);
                });
            });
        });
    }

private:
    OffscreenReportPage* newPage(double width)
    {
        auto* page = new OffscreenReportPage(width, this);
        page->loadLimit = m_limits.load;
        page->measureLimit = m_limits.measure;
        page->pdfLimit = m_limits.pdf;
        return page;
    }

    void layOutBody(double width, bool widened)
    {
        // On the second attempt this runs inside the first page's measure callback, so that page
        // is only closed here; as a child of the run it is destroyed later.
        if (m_body)
            m_body->close();
        m_body = newPage(width);
        m_body->acceptsEmptyLayout = true;
        m_body->load(m_job.bodyHTML, [this, widened](auto e) {
            if (e)
                return fail(*e);
            m_body->measure([this, widened](auto r) {
                if (auto* e = std::get_if<ReportColumnPrintError>(&r))
                    return fail(*e);
                m_bodyGeometry = std::get<Geometry>(r);
                // An empty report still prints: one page with its header.
                if (!(m_bodyGeometry.contentBottom > 0))
                    return compose(std::nullopt);
                const double width = m_body->width();
                // One pixel of overflow is tolerated. A body 340 wide whose content measures 402.3
                // is laid out again at 403 if widestBodyLayout allows it. With a limit of 380 the
                // second pass runs at 380 and, should the content still measure 402.3, sets the
                // warning instead of trying again.
                if (!widened && width + 1 < m_bodyGeometry.scrollWidth) {
                    const double target =
                        std::min<double>(m_geometry.widestBodyLayout, std::ceil(m_bodyGeometry.scrollWidth));
                    if (width + 1 < target)
                        return layOutBody(target, true);
                    m_warning = columnTooWideWarning();
                } else if (widened && width + 1 < m_bodyGeometry.scrollWidth) {
                    m_warning = columnTooWideWarning();
                }
                m_body->makePDF(m_bodyGeometry.contentBottom, [this](auto p) {
                    if (auto* e = std::get_if<ReportColumnPrintError>(&p))
                        return fail(*e);
                    const QByteArray& pdf = std::get<QByteArray>(p);
                    // Strips are planned from measured positions but cut out of the print, where
                    // lines can sit slightly elsewhere. Matching the geometry to the printed line
                    // tops first keeps a cut from passing through a line of text.
                    m_bodyGeometry = ColumnPagePlanner::alignedToPrint(
                        m_bodyGeometry, ColumnPagePlanner::groupedTops(m_bodyGeometry.textTops), printedTextTops(pdf));
                    compose(pdf);
                });
            });
        });
    }

    // `bodyPDF` is none for a body with nothing laid out.
    void compose(const std::optional<QByteArray>& bodyPDF)
    {
        // s is output points per layout pixel for the body. The header is drawn at one point per
        // pixel, so h is both its height in pixels and the height in points it takes from the
        // first page.
        const double s = m_geometry.drawingScale(m_body->width());
        const double h = std::max(m_headerGeometry.bodyBottom, 0.0);
        std::vector<ColumnPagePlanner::Strip> strips;
        if (bodyPDF)
            strips = ColumnPagePlanner::strips(m_bodyGeometry, m_geometry.columnCount,
                                               m_geometry.firstBandHeight(h, s), m_geometry.laterBandHeight(s));
        const int pages = std::max(ColumnPagePlanner::pageCount(strips), 1);

        // The skeleton: white pages, column rules, page footers, title.
        QByteArray skeleton;
        {
            QBuffer buffer(&skeleton);
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter writer(&buffer);
            // At 72 dots per inch one painter unit is one point, so the geometry's lengths are
            // used unchanged. Painter coordinates grow downwards, while the PDF operators written
            // below count up from the page's bottom.
            writer.setResolution(72);
            writer.setTitle(m_job.title);
            writer.setCreator(QStringLiteral("Quorvel"));
            writer.setPageLayout(QPageLayout(QPageSize(QSizeF(m_geometry.pageWidth, m_geometry.pageHeight),
                                                       QPageSize::Point, QString(), QPageSize::ExactMatch),
                                             QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
            QPainter painter;
            if (!painter.begin(&writer))
                return fail({ReportColumnPrintError::Kind::pdfFailed, QStringLiteral("no context")});
            for (int p = 0; p < pages; ++p) {
                if (p > 0)
                    writer.newPage();
                painter.fillRect(QRectF(0, 0, m_geometry.pageWidth, m_geometry.pageHeight), Qt::white);
                // A rule is drawn to the left of a column only if that column holds a strip on
                // this page, so a page with just its first column filled has none.
                std::set<int> used;
                for (const auto& strip : strips)
                    if (strip.page == p)
                        used.insert(strip.column);
                const double topOffset = p == 0 ? h + ColumnPageGeometry::topMargin : ColumnPageGeometry::topMargin;
                // Set again for each page because drawPageFooter leaves its own pen behind.
                painter.setPen(QPen(QColor::fromRgbF(0.82, 0.82, 0.82), 0.4));
                for (int c = 1; c < m_geometry.columnCount; ++c) {
                    if (!used.count(c))
                        continue;
                    const double x = m_geometry.columnLeft(c) - ColumnPageGeometry::gutter / 2;
                    painter.drawLine(QPointF(x, topOffset), QPointF(x, m_geometry.pageHeight - ColumnPageGeometry::topMargin));
                }
                if (pages > 1)
                    drawPageFooter(painter, p + 1, pages, m_geometry.pageWidth, m_geometry.pageHeight);
            }
            painter.end();
        }

        try {
            QPDF out;
            out.setSuppressWarnings(true);
            out.processMemoryFile("skeleton", skeleton.constData(), size_t(skeleton.size()));
            auto header = loadFirstPage(m_headerPDF, "header", out);
            std::optional<LoadedPage> body;
            if (bodyPDF) {
                body = loadFirstPage(*bodyPDF, "body", out);
                if (!body)
                    return fail({ReportColumnPrintError::Kind::pdfFailed, QStringLiteral("unreadable")});
            }
            if (!header)
                return fail({ReportColumnPrintError::Kind::pdfFailed, QStringLiteral("unreadable")});
            // The print must be as tall as the band cut from it, give or take a pixel. For h =
            // 120, a page of 91.5 points is 122 pixels and passes; one of 60 points is 80 pixels
            // and ends the run.
            const double headerHeightPx = (header->ury - header->lly) / pointsPerPixel;
            if (!(header->urx - header->llx > 0) || headerHeightPx < h - 1)
                return fail({ReportColumnPrintError::Kind::unexpectedPDF, {}});
            if (body) {
                const double bodyHeightPx = (body->ury - body->lly) / pointsPerPixel;
                if (!(body->urx - body->llx > 0) || bodyHeightPx < m_bodyGeometry.contentBottom - 1)
                    return fail({ReportColumnPrintError::Kind::unexpectedPDF, {}});
            }

            auto outPages = QPDFPageDocumentHelper(out).getAllPages();
            for (int p = 0; p < int(outPages.size()); ++p) {
                const double H = m_geometry.pageHeight;
                // Closes the q that is put in front of the skeleton's content below. This undoes
                // any scaling or clipping the skeleton leaves active, so the operators that follow
                // work in plain page coordinates.
                std::string ops = "Q\n";
                // Header, at one point per layout pixel.
                if (p == 0 && h > 0) {
                    // Brings the print's 0.75 points per pixel back to one. With top = 750 and ury
                    // = 91.5 the vertical shift is 750 - 122 = 628, which puts the form's upper
                    // edge at 750.
                    const double k = 1.0 / pointsPerPixel;
                    const double x = ColumnPageGeometry::sideMargin;
                    const double top = H - ColumnPageGeometry::topMargin;
                    ops += "q " + number(x) + " " + number(top - h) + " " + number(m_geometry.contentWidth) + " "
                        + number(h) + " re W n " + number(k) + " 0 0 " + number(k) + " " + number(x - k * header->llx)
                        + " " + number(top - k * header->ury) + " cm /QvlHead Do Q\n";
                }
                const double topOffset = p == 0 ? h + ColumnPageGeometry::topMargin : ColumnPageGeometry::topMargin;
                // Where the next piece goes in each column, counted up from the page's bottom and
                // lowered after each piece. The strips of one column must therefore come in
                // reading order.
                std::vector<double> columnTop(size_t(m_geometry.columnCount), H - topOffset);
                const double k = s / pointsPerPixel;
                for (const auto& strip : strips) {
                    if (strip.page != p)
                        continue;
                    const double x = m_geometry.columnLeft(strip.column);
                    double& y = columnTop[size_t(strip.column)];
                    // Layout position `at` placed at output height `atY`.
                    const auto place = [&](double at, double atY, double height) {
                        // Draws the whole body form, clipped to the band and shifted so that
                        // layout position `at` meets atY. With s = 0.6, k is 0.8; for ury = 900
                        // and at = 200 the point lies at 750 in the form and 600 once scaled, so
                        // atY = 700 needs a shift of 100.
                        ops += "q " + number(x) + " " + number(atY - height) + " " + number(m_geometry.columnWidth)
                            + " " + number(height) + " re W n " + number(k) + " 0 0 " + number(k) + " "
                            + number(x - k * body->llx) + " " + number(atY - k * (body->ury - at * pointsPerPixel))
                            + " cm /QvlBody Do Q\n";
                    };
                    if (strip.repeatHead) {
                        const double hh = s * (strip.repeatHead->headBottom - strip.repeatHead->headTop);
                        if (hh > 0) {
                            place(strip.repeatHead->headTop, y, hh);
                            y -= hh;
                        }
                    }
                    const double bandHeight = s * (strip.bottom - strip.top);
                    if (bandHeight > 0) {
                        place(strip.top, y, bandHeight);
                        y -= bandHeight;
                    }
                }
                QPDFPageObjectHelper& page = outPages[size_t(p)];
                QPDFObjectHandle resources = page.getObjectHandle().getKey("/Resources");
                // An indirect dictionary may be shared between pages, so it is copied before a key
                // is added; a missing one is replaced by an empty one. Copying the XObject
                // dictionary likewise keeps the skeleton's own entries.
                if (resources.isIndirect() || !resources.isDictionary()) {
                    resources = resources.isDictionary() ? resources.shallowCopy() : QPDFObjectHandle::newDictionary();
                    page.getObjectHandle().replaceKey("/Resources", resources);
                }
                QPDFObjectHandle xobjects = resources.getKey("/XObject");
                xobjects = xobjects.isDictionary() ? xobjects.shallowCopy() : QPDFObjectHandle::newDictionary();
                // Each page refers to the same form objects, so header and body are stored once
                // however many strips draw them.
                xobjects.replaceKey("/QvlHead", header->form);
                if (body)
                    xobjects.replaceKey("/QvlBody", body->form);
                resources.replaceKey("/XObject", xobjects);
                page.addPageContents(QPDFObjectHandle::newStream(&out, "q\n"), true);
                page.addPageContents(QPDFObjectHandle::newStream(&out, ops), false);
            }
            QPDFWriter writer(out);
            writer.setOutputMemory();
            writer.setStreamDataMode(qpdf_s_compress);
            writer.write();
            std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
            ColumnPDF result;
            result.data = QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));
            result.warning = m_warning;
            finish(result);
        } catch (const std::exception& e) {
            fail({ReportColumnPrintError::Kind::pdfFailed, QString::fromUtf8(e.what())});
        }
    }

    static void drawPageFooter(QPainter& painter, int page, int count, double pageWidth, double pageHeight)
    {
        QFont font = painter.font();
        font.setPointSizeF(7.5);
        painter.setFont(font);
        painter.setPen(QColor::fromRgbF(0.45, 0.45, 0.45));
        const QString text = QStringLiteral("Page %1 of %2").arg(page).arg(count);
        // Measured against the PDF device, not the screen, so that the width matches the drawn
        // text; the right alignment depends on it.
        const QFontMetricsF metrics(font, painter.device());
        const double width = metrics.horizontalAdvance(text);
        // Right-aligned at the right margin, centred 18 points above the
        // bottom edge.
        painter.drawText(QPointF(pageWidth - ColumnPageGeometry::sideMargin - width,
                                 pageHeight - 18 + (metrics.ascent() - metrics.descent()) / 2),
                         text);
    }

    void fail(const ReportColumnPrintError& error) { end(error); }
    void finish(const ColumnPDF& pdf) { end(pdf); }

    // The first result wins: m_done is emptied before the callback is called, so a later or nested
    // call returns at once.
    void end(std::variant<ColumnPDF, ReportColumnPrintError> result)
    {
        if (!m_done)
            return;
        if (m_header)
            m_header->close();
        if (m_body)
            m_body->close();
        auto done = std::move(m_done);
        m_done = nullptr;
        // Deferred because this is normally reached from a callback of a page the run owns;
        // deleting at once would destroy that page while its code is still on the stack.
        deleteLater();
        done(std::move(result));
    }

    ReportColumnPrintJob m_job;
    ColumnPageGeometry m_geometry;
    ColumnPDFDone m_done;
    ColumnPDFLimits m_limits;
    QPointer<OffscreenReportPage> m_header;
    QPointer<OffscreenReportPage> m_body;
    Geometry m_headerGeometry;
    Geometry m_bodyGeometry;
    QByteArray m_headerPDF;
    std::optional<QString> m_warning;
};

} // namespace

void makeColumnPDF(const ReportColumnPrintJob& job, QSizeF paper, ColumnPDFDone done, ColumnPDFLimits limits)
{
    auto* run = new ColumnRun(job, paper, std::move(done), limits);
    run->start();
}

} // namespace qvl
