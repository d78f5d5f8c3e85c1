#include "platform/photo/image_loading.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPdfDocument>

#include <libheif/heif.h>

#include <cmath>
#include <memory>
#include <mutex>

namespace qvl {

namespace image_loading {
namespace {

// Larger files are no photo of a sheet of paper.
constexpr qint64 kMaxFileBytes = 256 * 1024 * 1024;

// No side of a photo within the pixel bound is longer than this, but for a
// strip no photo of a sheet of paper is.
constexpr int kMaxHeifSide = 10'000;
static_assert(qint64(kMaxHeifSide) * kMaxHeifSide == kMaxPhotoPixels);

bool withinPixelBound(qint64 width, qint64 height)
{
    return width >= 1 && height >= 1 && width <= kMaxPhotoPixels && height <= kMaxPhotoPixels
        && width * height <= kMaxPhotoPixels;
}

bool looksLikeHeif(const QByteArray& bytes)
{
    const heif_filetype_result kind =
        heif_check_filetype(reinterpret_cast<const uint8_t*>(bytes.constData()), int(std::min<qsizetype>(bytes.size(), 64)));
    return kind == heif_filetype_yes_supported || kind == heif_filetype_yes_unsupported;
}

std::optional<QImage> loadHeif(const QByteArray& bytes)
{
    const std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(), heif_context_free);
    if (!context)
        return std::nullopt;
    // The primary image's header is checked below, but a grid image is made
    // of tiles that declare sizes of their own: a 500-byte file whose 16 × 32
    // grid names a 29745 × 25344 tile made the decoder take gigabytes. The
    // limit holds for every image in the file, tiles included.
    heif_context_set_maximum_image_size_limit(context.get(), kMaxHeifSide);
    if (heif_context_read_from_memory_without_copy(context.get(), bytes.constData(), size_t(bytes.size()), nullptr).code
        != heif_error_Ok)
        return std::nullopt;
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok || !rawHandle)
        return std::nullopt;
    const std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(rawHandle,
                                                                                         heif_image_handle_release);
    // Checked from the header, before anything is decoded.
    if (!withinPixelBound(heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get())))
        return std::nullopt;
    const std::unique_ptr<heif_decoding_options, decltype(&heif_decoding_options_free)> options(
        heif_decoding_options_alloc(), heif_decoding_options_free);
    if (!options)
        return std::nullopt;
    options->ignore_transformations = 0; // rotation and mirroring applied
    heif_image* rawImage = nullptr;
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGB, options.get()).code
            != heif_error_Ok
        || !rawImage)
        return std::nullopt;
    const std::unique_ptr<heif_image, decltype(&heif_image_release)> image(rawImage, heif_image_release);
    int stride = 0;
    const uint8_t* pixels = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!pixels || !withinPixelBound(width, height) || stride < width * 3)
        return std::nullopt;
    return QImage(pixels, width, height, stride, QImage::Format_RGB888).copy();
}

std::optional<QImage> loadPdfFirstPage(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
        return std::nullopt;
    const QSizeF points = document.pagePointSize(0);
    if (!(points.width() > 0) || !(points.height() > 0))
        return std::nullopt;
    // 300 dots per inch, made smaller when the page would pass the bound.
    double scale = 300.0 / 72.0;
    const double pixels = points.width() * scale * points.height() * scale;
    if (pixels > double(kMaxPhotoPixels))
        scale *= std::sqrt(double(kMaxPhotoPixels) / pixels);
    const QSize size(std::max(1, int(points.width() * scale)), std::max(1, int(points.height() * scale)));
    if (!withinPixelBound(size.width(), size.height()))
        return std::nullopt;
    const QImage rendered = document.render(0, size);
    if (rendered.isNull())
        return std::nullopt;
    // The page's own background may be transparent: paper is white.
    QImage page(rendered.size(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(0, 0, rendered);
    painter.end();
    return page;
}

std::optional<QImage> loadWithReader(const QByteArray& bytes)
{
    // Megabytes one decoded picture may take: room for the largest photo
    // allowed, while a PNG declaring 100000 × 100000 pixels (40 GB) is
    // refused. The limit is the process's; it is set once.
    static std::once_flag limitSet;
    std::call_once(limitSet, [] { QImageReader::setAllocationLimit(512); });
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize declared = reader.size();
    if (declared.isValid() && !withinPixelBound(declared.width(), declared.height()))
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull() || !withinPixelBound(image.width(), image.height()))
        return std::nullopt;
    return image;
}

} // namespace
} // namespace image_loading

std::optional<QImage> loadUprightImage(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() > image_loading::kMaxFileBytes)
        return std::nullopt;
    if (bytes.startsWith("%PDF-"))
        return image_loading::loadPdfFirstPage(bytes);
    if (image_loading::looksLikeHeif(bytes))
        return image_loading::loadHeif(bytes);
    return image_loading::loadWithReader(bytes);
}

std::optional<QImage> loadUprightImageFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > image_loading::kMaxFileBytes)
        return std::nullopt;
    return loadUprightImage(file.readAll());
}

} // namespace qvl
