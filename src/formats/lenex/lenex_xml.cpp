#include "formats/lenex/lenex_xml.h"

#include <QXmlStreamReader>

namespace qvl {

std::optional<QString> LenexAttributes::value(QLatin1String name) const
{
    for (const QXmlStreamAttribute& attribute : m_attributes) {
        if (attribute.qualifiedName() == name)
            return attribute.value().toString();
    }
    return std::nullopt;
}

QString LenexAttributes::text(QLatin1String name, const QString& fallback) const
{
    return value(name).value_or(fallback);
}

bool walkLenexXml(const QByteArray& bytes, const LenexXmlHandlers& handlers)
{
    QXmlStreamReader reader(bytes);
    // Prefixes stay part of the names; the reader's defaults already refuse
    // external entities and cap how far internal ones expand.
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QXmlStreamAttributes attributes = reader.attributes();
            handlers.start(reader.qualifiedName().toString().toUpper(), LenexAttributes(attributes));
            break;
        }
        case QXmlStreamReader::EndElement:
            handlers.end(reader.qualifiedName().toString().toUpper());
            break;
        default:
            break;
        }
    }
    return !reader.hasError();
}

} // namespace qvl
