/*
 * Cuts text out of fixed byte positions in a record and builds padded fields for writing one.
 * Reads outside the data give an empty value instead of failing.
 */
#include "formats/hytek/internal/binary_fields.h"

#include "model/text_fields.h"

namespace qvl::hytek {

QString latin1Field(QByteArrayView bytes, qsizetype offset, qsizetype length)
{
    if (offset < 0 || offset >= bytes.size() || length <= 0)
        return {};
    const QByteArrayView field = bytes.sliced(offset, std::min(length, bytes.size() - offset));
    QString text = QString::fromLatin1(field.data(), field.size());
    // NULs go before the trim, which does not count them as blanks: "AB \0" would otherwise keep
    // its space.
    text.remove(QChar(u'\0'));
    return text.trimmed();
}

char byteAt(QByteArrayView bytes, qsizetype offset)
{
    return offset >= 0 && offset < bytes.size() ? bytes[offset] : char(0);
}

QByteArray leftField(const QString& text, int width)
{
    QByteArray out = asciiFieldText(text).left(width).toLatin1();
    if (out.size() < width)
        out.append(QByteArray(width - out.size(), ' '));
    return out;
}

QString nameWithoutExtension(const QString& fileName)
{
    const qsizetype slash = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // ".std" and "a.b/std" stay whole; "dir/x.std" gives "dir/x".
    return dot > slash + 1 ? fileName.left(dot) : fileName;
}

} // namespace qvl::hytek
