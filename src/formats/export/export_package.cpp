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
    // A name that begins with a dot would be saved as a hidden file.
    for (qsizetype i = 0; i < part.size() && part[i] == u'.'; ++i)
        part[i] = u'-';
    return part;
}

} // namespace qvl
