// Photos of practice sheets are picked or pasted by the user: the loader
// must take any bytes (PNG, JPEG, TIFF, GIF, BMP, HEIC, PDF or none of them)
// without reading out of bounds or allocating for a size a header merely
// declares, and whatever it returns stays within the pixel bound.

#include "fuzz/fuzz_target.h"

#include "platform/photo/image_loading.h"

QVL_FUZZ_TARGET(practice_image)
{
    const std::optional<QImage> image = qvl::loadUprightImage(qvl::fuzz::bytesOf(data, size));
    if (image) {
        QVL_FUZZ_CHECK(!image->isNull());
        QVL_FUZZ_CHECK(qint64(image->width()) * image->height() <= qvl::kMaxPhotoPixels);
    }
    return 0;
}
