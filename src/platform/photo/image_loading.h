#pragma once

// Photos and scans of practice sheets as upright pictures at their full
// size: PNG, JPEG, TIFF, GIF, BMP (their stored orientation applied), HEIC
// and HEIF (the primary image, rotated and mirrored as stored) and the first
// page of a PDF (drawn at 300 dots per inch on white). The files are picked
// or pasted by the user and so untrusted: a picture whose header declares
// more than `kMaxPhotoPixels` pixels is refused before anything is decoded.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace qvl {

inline constexpr qint64 kMaxPhotoPixels = 100'000'000;

// None when the bytes are no picture this program reads, or too large.
std::optional<QImage> loadUprightImage(const QByteArray& bytes);
// The file's picture; none also when the file cannot be read.
std::optional<QImage> loadUprightImageFile(const QString& path);

} // namespace qvl
