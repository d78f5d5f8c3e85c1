#include "formats/export/export_package.h"

#include "model/text_fields.h"

#include <QLocale>

namespace qvl {

QString exportDateStamp(const QDateTime& when)
{
    return QLocale::c().toString(when.toLocalTime(), QStringLiteral("ddMMMyyyy"));
}

QString fileNamePart(const QString& text, int maxCharacters)
{
    const QString cut = maxCharacters < 0 ? text : rawColumnText(text, 0, maxCharacters);
    QString part = sanitizedFileName(cut);
    part.replace(u' ', u'_');
    return part;
}

} // namespace qvl
