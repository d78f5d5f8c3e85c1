// Photos of practice sheets read for real: pages drawn by the test at 300
// dots per inch and written as PNG, JPEG (stored turned, with its
// orientation tag), HEIC (encoded with libheif, with a rotation property)
// and PDF, read with Tesseract; and pictures whose headers ask for too much
// refused before they are decoded.

#include "analysis/practice/practice_photo_importer.h"
#include "analysis/practice/practice_text.h"
#include "platform/photo/image_loading.h"
#include "platform/photo/text_recognizer.h"

#include "common/peak_memory.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtEndian>

#include <libheif/heif.h>

#include <zlib.h>

#include <clocale>
#include <fstream>

namespace qvl {
namespace photo_reading_test {
namespace {

namespace P = PracticePhotoImporter;

// A printed practice page: two set lines in a plain sans-serif face.
QImage practicePage(const QStringList& lines = {QStringLiteral("8x100 free on 1:30"), QStringLiteral("400 IM")})
{
    // The baselines fall at y = 180 and 340, so the default two lines leave wide white space below
    // them on the 700 pixel page.
    QImage page(1500, 700, QImage::Format_RGB32);
    page.setDotsPerMeterX(11811); // 300 dpi
    page.setDotsPerMeterY(11811);
    page.fill(Qt::white);
    QPainter painter(&page);
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels keeps the glyphs the same whatever resolution the image claims. At 300 dpi,
    // 64 pixels come to about 15 points.
    font.setPixelSize(64);
    painter.setFont(font);
    painter.setPen(Qt::black);
    int y = 180;
    for (const QString& line : lines) {
        painter.drawText(120, y, line);
        y += 160;
    }
    // Ends the painting before the image is handed back, so the caller gets a page that no painter
    // is still working on.
    painter.end();
    return page;
}

// For JPEG the transformation is stored as the orientation tag and the pixels stay as given. A
// caller who wants an upright result must therefore turn the picture the opposite way first.
QByteArray encoded(const QImage& image, const char* format,
                   QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setTransformation(transformation);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

// Write callback for libheif: `userdata` is the QByteArray given to heif_context_write, and each
// block is added at its end. Answering Ok tells the library to go on.
heif_error appendBytes(heif_context*, const void* data, size_t size, void* userdata)
{
    static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), qsizetype(size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
}

// The picture as HEIC (HEVC), stored with the given orientation property.
QByteArray heic(const QImage& picture, heif_orientation orientation)
{
    // Three bytes a pixel in R, G, B order, the same layout as the interleaved plane filled below,
    // so that whole rows can be copied.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    QByteArray out;
    // Without an HEVC encoder the result is empty, and so it is when encoding fails further down.
    // Callers have to check for that before using the bytes.
    if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code != heif_error_Ok) {
        heif_context_free(context);
        return out;
    }
    heif_encoder_set_lossy_quality(encoder, 90);
    heif_image* image = nullptr;
    heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    // Copied row by row because libheif picks its own stride and QImage pads its rows to four
    // bytes; one copy of the whole block could shear the picture.
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(plane + qsizetype(y) * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
    heif_encoding_options* options = heif_encoding_options_alloc();
    options->image_orientation = orientation;
    if (heif_context_encode_image(context, image, encoder, options, nullptr).code == heif_error_Ok) {
        heif_writer writer{1, &appendBytes};
        heif_context_write(context, &writer, &out);
    }
    // These are C handles with no destructors, so both outcomes of the encoding must pass through
    // here. The context, from which the encoder was obtained, goes last.
    heif_encoding_options_free(options);
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return out;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    // The file is closed when `file` leaves scope, so the bytes have been flushed by the time the
    // caller opens the returned path.
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// The page's two lines as tidied: "8×100" and the single "400 IM" count.
const QString kPageText = QStringLiteral("8\u00D7100 free on 1:30\n400 IM");

// For the default page this is 8 × 100 + 400 = 1200.
qint64 yardsRead(const P::Result& result) { return practiceTextYards(P::tidy(result.text)); }

P::Result readFiles(const QStringList& paths)
{
    TesseractTextRecognizer recognizer;
    return P::recognizeFiles(paths, recognizer);
}

// Builds length, type, data and checksum. The length counts the data alone, while the CRC covers
// type and data: 16 bytes of IDAT data give a length of 16, a CRC over 20 bytes and a chunk of 28.
// Correct checksums matter here, since a reader could otherwise turn the file down for them and
// never get as far as its size.
QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(data.size()), chunk.data());
    QByteArray body = QByteArray(type, 4) + data;
    chunk += body;
    QByteArray crc(4, '\0');
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))), crc.data());
    return chunk + crc;
}

// A valid PNG signature and header declaring the size, a few bytes of data.
QByteArray pngDeclaring(quint32 width, quint32 height)
{
    // Width and height take the first eight bytes, big-endian; the bytes not set below stay zero.
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 2; // RGB
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", QByteArray(16, '\0'))
        + pngChunk("IEND", {});
}

// Scans the status file word by word for the resident size, which Linux gives in kB. Where the
// file can't be read the answer is 0, so a difference of two calls is then 0 as well.
qint64 residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            qint64 kb = 0;
            status >> kb;
            return kb;
        }
    }
    return 0;
}

TEST(PhotoReading, LanguagesForTheUsersLanguages)
{
    const QStringList installed{QStringLiteral("deu"), QStringLiteral("eng"), QStringLiteral("fra")};
    // The result keeps the user's order. Japanese has no data in the installed list and drops out,
    // and English is added at the end although nobody asked for it.
    EXPECT_EQ(recognitionLanguages({QStringLiteral("de-DE"), QStringLiteral("fr"), QStringLiteral("ja"),
                                    QStringLiteral("es")},
                                   installed),
              (QStringList{QStringLiteral("deu"), QStringLiteral("fra"), QStringLiteral("eng")}));
    // Underscore and hyphen forms are both understood, and two tags for the same language give one
    // entry.
    EXPECT_EQ(recognitionLanguages({QStringLiteral("en_GB"), QStringLiteral("en")}, installed),
              QStringList{QStringLiteral("eng")});
    // Only the first three count; Spanish data is not installed anyway.
    EXPECT_EQ(recognitionLanguages({QStringLiteral("ja"), QStringLiteral("ko"), QStringLiteral("zh"),
                                    QStringLiteral("de")},
                                   installed),
              QStringList{QStringLiteral("eng")});
    // English is named even when the installed list is empty, so the result is not an empty list.
    EXPECT_EQ(recognitionLanguages({}, {}), QStringList{QStringLiteral("eng")});
    // The reading tests below depend on this data being on the machine.
    EXPECT_TRUE(installedRecognitionLanguages().contains(QStringLiteral("eng")));

    // Data that is not there: the reader says it is not available.
    TesseractTextRecognizer missing({QStringLiteral("qqq")});
    // Caught by hand rather than with EXPECT_THROW because the message is checked too; the
    // ADD_FAILURE line is reached only if nothing was thrown.
    try {
        missing.recognizeLines(practicePage());
        ADD_FAILURE() << "no error";
    } catch (const TextRecognitionError& error) {
        EXPECT_EQ(error.detail(), QStringLiteral("Text recognition isn't available on this computer."));
    }
}

TEST(PhotoReading, PrintedPageReadsItsYardsAndLinesComeUpright)
{
    TesseractTextRecognizer recognizer;
    const std::vector<RecognizedLine> lines = recognizer.recognizeLines(practicePage());
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_GT(lines[0].box.top(), lines[1].box.top()) << "the first line sits higher: y grows upward";
    for (const RecognizedLine& line : lines) {
        // Confidence and box edges are fractions from 0 to 1, not percentages or pixels.
        EXPECT_GE(line.confidence, 0.0);
        EXPECT_LE(line.confidence, 1.0);
        EXPECT_GE(line.box.left(), 0.0);
        EXPECT_LE(line.box.right(), 1.0);
    }
    // The recognizer's own text still has the letter x. The multiplication sign in `kPageText`
    // shows up only once the text has gone through the importer.
    EXPECT_EQ(lines[0].text, QStringLiteral("8x100 free on 1:30"));
    EXPECT_EQ(lines[1].text, QStringLiteral("400 IM"));
    const P::Result result = P::recognize({practicePage()}, recognizer);
    EXPECT_EQ(P::tidy(result.text), kPageText);
    EXPECT_EQ(yardsRead(result), 1200);
    EXPECT_EQ(result.lineCount, 2);
}

// Cameras tag their photos 72 dpi whatever the sheet, and a hand-held photo
// is never quite straight: taking the tag at its word made the reader expect
// glyphs four times too large and call a tilted page empty.
TEST(PhotoReading, ATiltedPhotoTaggedWithAScreenResolutionIsNotEmpty)
{
    const QImage straight = practicePage();
    // The margin keeps the turned page whole: 1500 × 700 tilted by 7 degrees needs about 1574 ×
    // 878, and the canvas is 1800 × 1000.
    QImage photo(straight.size() + QSize(300, 300), QImage::Format_RGB32);
    photo.fill(Qt::white);
    {
        QPainter painter(&photo);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Moving the origin to the middle of the canvas first makes the page turn about its own
        // centre; it is then drawn from minus half its size.
        painter.translate(photo.width() / 2.0, photo.height() / 2.0);
        painter.rotate(-7);
        painter.drawImage(QPointF(-straight.width() / 2.0, -straight.height() / 2.0), straight);
    }
    for (const int dpi : {72, 96}) {
        // Only the tag changes, to 2835 or 3780 dots per metre; the pixels are the same in both
        // rounds. At 72 dpi the 64 pixel letters pass for 64 points instead of about 15.
        photo.setDotsPerMeterX(qRound(dpi / 0.0254));
        photo.setDotsPerMeterY(qRound(dpi / 0.0254));
        TesseractTextRecognizer recognizer;
        const P::Result result = P::recognize({photo}, recognizer);
        EXPECT_EQ(result.lineCount, 2) << dpi << " dpi";
        EXPECT_TRUE(P::tidy(result.text).contains(QStringLiteral("IM"))) << dpi << " dpi";
    }
}

TEST(PhotoReading, FormatsAndOrientationsReadTheSame)
{
    const QTemporaryDir dir;
    const QImage page = practicePage();
    const QString png = writeFile(dir, QStringLiteral("page.png"), encoded(page, "png"));
    // Stored turned a quarter to the left, tagged to be turned back.
    const QString jpeg = writeFile(dir, QStringLiteral("turned.jpg"),
                                   encoded(page.transformed(QTransform().rotate(-90)), "jpeg",
                                           QImageIOHandler::TransformationRotate90));
    const std::optional<QImage> upright = loadUprightImageFile(jpeg);
    ASSERT_TRUE(upright.has_value());
    // The stored picture is 700 × 1500, so equal sizes show that the quarter turn was applied. A
    // turn the wrong way would have the same size; the text read further down catches that.
    EXPECT_EQ(upright->size(), page.size());

    // Turned left in the pixels and marked for a clockwise quarter turn, so the two cancel out on
    // loading.
    const QByteArray heicBytes = heic(page.transformed(QTransform().rotate(-90)), heif_orientation_rotate_90_cw);
    ASSERT_FALSE(heicBytes.isEmpty()) << "libheif has no HEVC encoder here";
    const QString heicPath = writeFile(dir, QStringLiteral("turned.heic"), heicBytes);
    const std::optional<QImage> heicImage = loadUprightImageFile(heicPath);
    ASSERT_TRUE(heicImage.has_value());
    EXPECT_EQ(heicImage->size(), page.size());

    // Two pages: only the first is read.
    const QString pdfPath = dir.filePath(QStringLiteral("two.pdf"));
    {
        // The inner scope matters: the painter is destroyed before the writer, which completes the
        // PDF before it is read below.
        QPdfWriter pdf(pdfPath);
        // At 300 dpi one image pixel is one unit on the page. A5 landscape is then about 2480 ×
        // 1748 units, so the 1500 × 700 picture fits without scaling.
        pdf.setResolution(300);
        pdf.setPageSize(QPageSize(QPageSize::A5));
        pdf.setPageOrientation(QPageLayout::Landscape);
        QPainter painter(&pdf);
        painter.drawImage(QPoint(0, 0), page);
        // Were this page read as well, its line would turn up in the text and the comparison with
        // `kPageText` would fail.
        pdf.newPage();
        painter.drawImage(QPoint(0, 0), practicePage({QStringLiteral("10x50 kick")}));
    }

    for (const QString& path : {jpeg, heicPath, pdfPath}) {
        SCOPED_TRACE(path.toStdString());
        const P::Result result = readFiles({path});
        EXPECT_EQ(P::tidy(result.text), kPageText);
        EXPECT_EQ(yardsRead(result), 1200);
    }

    // An unreadable file beside a good one: the good one's text.
    const QString junk = writeFile(dir, QStringLiteral("four.png"), QByteArray("\x89PNG", 4));
    // The unreadable file comes first, so its failure must not stop the files after it.
    EXPECT_EQ(P::tidy(readFiles({junk, png}).text), kPageText);
    // With no good file beside it, the same failure reaches the caller as an error.
    try {
        readFiles({junk});
        ADD_FAILURE() << "no error";
    } catch (const P::RecognitionError& error) {
        EXPECT_EQ(error.detail(), QStringLiteral("The image couldn't be read."));
    }
}

TEST(PhotoReading, BlankPageHasNoWriting)
{
    QImage white(800, 600, QImage::Format_RGB32);
    white.fill(Qt::white);
    TesseractTextRecognizer recognizer;
    try {
        P::recognize({white}, recognizer);
        ADD_FAILURE() << "no error";
    } catch (const P::RecognitionError& error) {
        // The kind tells an empty page from a picture that could not be read.
        EXPECT_EQ(error.kind(), P::RecognitionError::Kind::nothingRecognized);
        EXPECT_EQ(error.detail(), QStringLiteral("No writing was found in the photo. Try a straighter, better-lit "
                                                 "photo with the page filling the frame."));
    }
}

// The process may run in a locale that writes numbers with a decimal comma;
// the reader's own thread reads them in C.
TEST(PhotoReading, CommaLocaleReadsTheSame)
{
    // The pointer returned by setlocale may be overwritten by the next call, so the name is copied
    // before the locale is changed.
    const char* before = std::setlocale(LC_ALL, nullptr);
    const std::string saved = before ? before : "C";
    // A null answer means the locale is not installed and nothing was changed, so skipping here
    // needs no restoring.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "no German locale installed";
    TesseractTextRecognizer recognizer;
    const P::Result result = P::recognize({practicePage()}, recognizer);
    // The locale belongs to the whole process, so it is put back before the result is checked.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(P::tidy(result.text), kPageText);
}

TEST(PhotoReading, HugeDeclaredSizesAreRefusedBeforeDecoding)
{
    const qint64 residentBefore = residentKilobytes();
    // At four bytes a pixel, 100000 × 100000 would take 40 GB, far above the 300 MB allowed on the
    // next line.
    EXPECT_FALSE(loadUprightImage(pngDeclaring(100000, 100000)).has_value());
    EXPECT_LT(residentKilobytes() - residentBefore, 300 * 1024);

    // A HEIC whose header declares 60000 × 60000.
    QByteArray bytes = heic(practicePage(), heif_orientation_normal);
    ASSERT_FALSE(bytes.isEmpty());
    // Finds the type field of the first image size box. Four bytes of type and four of version and
    // flags come before the width, hence offset 8, and the height follows at 12. The index must be
    // above 0 because the box length stands in front of the type.
    const qsizetype ispe = bytes.indexOf("ispe");
    ASSERT_GT(ispe, 0);
    qToBigEndian(quint32(60000), bytes.data() + ispe + 8);
    qToBigEndian(quint32(60000), bytes.data() + ispe + 12);
    EXPECT_FALSE(loadUprightImage(bytes).has_value());
    const long heicRise = test::peakRiseMegabytes([&] { (void)loadUprightImage(bytes); });
    // The lower bound keeps a negative figure from passing as a small rise.
    EXPECT_GE(heicRise, 0);
    EXPECT_LT(heicRise, 100);
    TesseractTextRecognizer recognizer;
    // Through the importer the same refusal becomes an exception instead of an empty optional.
    EXPECT_THROW(P::recognizeImageData(bytes, recognizer), P::RecognitionError);

    // A 16 × 32 grid HEIC whose tile declares 29745 × 25344: the tile is
    // refused too, before the decoder allocates for it.
    QFile grid(QStringLiteral(QVL_FIXTURES_DIR "/../fuzz/practice_image/crashes/heic-grid-tile-declares-29745x25344.heic"));
    ASSERT_TRUE(grid.open(QIODevice::ReadOnly));
    const QByteArray gridBytes = grid.readAll();
    // The tile comes to some 754 million pixels, so even one byte for each would break the 100 MB
    // bound. The picture as a whole is tiny, and a limit on its size alone would let the tile
    // through.
    const long rise = test::peakRiseMegabytes([&] { (void)loadUprightImage(gridBytes); });
    EXPECT_GE(rise, 0);
    EXPECT_LT(rise, 100);
    EXPECT_FALSE(loadUprightImage(gridBytes).has_value());
}

} // namespace
} // namespace photo_reading_test
} // namespace qvl
