#include "store/files/store_file_names.h"

#include "store/files/file_utils.h"

#include <QFileInfo>

namespace qvl {

QString backupTimeStamp(const QDateTime& moment)
{
    return moment.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

QString utcDescription(const QDateTime& moment)
{
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

QString cutToUtf8Bytes(const QString& text, qsizetype maxBytes)
{
    qsizetype bytes = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        const QChar c = text.at(end);
        qsizetype units = 1;
        qsizetype length = 3;
        if (c.unicode() < 0x80) {
            length = 1;
        } else if (c.unicode() < 0x800) {
            length = 2;
        } else if (c.isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate()) {
            units = 2;
            length = 4;
        }
        // A lone surrogate is written as the three bytes of U+FFFD.
        if (bytes + length > maxBytes)
            break;
        bytes += length;
        end += units;
    }
    return text.left(end);
}

QString distinctStampedPath(const QString& folder, const QString& givenPrefix, const QString& suffix,
                            const QDateTime& moment)
{
    const qsizetype fixedBytes = backupTimeStamp(moment).toUtf8().size() + suffix.toUtf8().size();
    const QString prefix = cutToUtf8Bytes(givenPrefix, std::max<qsizetype>(maxFileNameBytes - fixedBytes, 0));
    QDateTime when = moment;
    // Bounded: a folder holding an hour of names for one second is not worth
    // waiting on; the last candidate is then used as it is.
    for (int i = 0; i < 3600; ++i) {
        const QString path = folder + QLatin1Char('/') + prefix + backupTimeStamp(when) + suffix;
        if (!entryExists(path))
            return path;
        when = when.addSecs(1);
    }
    return folder + QLatin1Char('/') + prefix + backupTimeStamp(when) + suffix;
}

} // namespace qvl
