#pragma once

// Byte fields of the binary Hy-Tek files.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace qvl::hytek {

// The bytes from `offset` (cut at the end of the data) decoded as Latin-1,
// NULs removed, trimmed.
QString latin1Field(QByteArrayView bytes, qsizetype offset, qsizetype length);

// The byte at `offset`, or 0 outside the data.
char byteAt(QByteArrayView bytes, qsizetype offset);

// Printable ASCII cut or padded with spaces on the right to `width`.
QByteArray leftField(const QString& text, int width);

// The set's file name without its last extension.
QString nameWithoutExtension(const QString& fileName);

} // namespace qvl::hytek
