/*
 * Turns the XML property list of a bundle into a map of its text values, and writes such a map
 * back. Reading moves one stream reader strictly forward: the plist element, its dictionary, then
 * keys and values in pairs. Both helpers leave the reader on the last token they took, so the
 * steps must stay in this order. Input that departs from this shape gives no map at all, not a
 * partial one.
 */
#include "update/info_plist.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace qvl {

namespace {

constexpr qsizetype kMaxInfoPlistBytes = 64 * 1024;

// Skips the element the reader stands on, however deep; false on a damaged
// document.
bool skipElement(QXmlStreamReader& reader)
{
    // The start tag already read counts as one open element. For an array holding one integer the
    // depth goes 1, 2, 1, 0, and the reader stops on the array's own end tag.
    int depth = 1;
    while (depth > 0 && !reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement)
            ++depth;
        else if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    return !reader.hasError() && depth == 0;
}

// Moves to the next start or end element; false at the end or on an error.
bool nextElement(QXmlStreamReader& reader)
{
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement || token == QXmlStreamReader::EndElement)
            return true;
        // Comments and blank text are passed over, but loose text between elements ends the read.
        if (token == QXmlStreamReader::Characters && !reader.isWhitespace())
            return false;
    }
    return false;
}

} // namespace

std::optional<QMap<QString, QString>> readInfoPlist(const QByteArray& xml)
{
    if (xml.size() > kMaxInfoPlistBytes)
        return std::nullopt;
    QXmlStreamReader reader(xml);
    if (!nextElement(reader) || !reader.isStartElement() || reader.name() != QLatin1String("plist"))
        return std::nullopt;
    if (!nextElement(reader) || !reader.isStartElement() || reader.name() != QLatin1String("dict"))
        return std::nullopt;
    QMap<QString, QString> values;
    for (;;) {
        if (!nextElement(reader))
            return std::nullopt;
        // Values are consumed together with their end tags, so an end tag met here can only be the
        // dictionary's own.
        if (reader.isEndElement())
            break;  // the end of the dictionary
        if (reader.name() != QLatin1String("key"))
            return std::nullopt;
        const QString key = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (reader.hasError() || !nextElement(reader) || !reader.isStartElement())
            return std::nullopt;
        if (reader.name() == QLatin1String("string")) {
            const QString value = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            if (reader.hasError())
                return std::nullopt;
            values.insert(key, value);
        } else {
            // When a key is repeated, the last entry counts: a later number or array also drops an
            // earlier text value.
            values.remove(key);
            if (!skipElement(reader))
                return std::nullopt;
        }
    }
    // Only the end of the plist element may follow.
    if (!nextElement(reader) || !reader.isEndElement() || reader.name() != QLatin1String("plist"))
        return std::nullopt;
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError() && reader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        return std::nullopt;
    return values;
}

QByteArray writeInfoPlist(const QMap<QString, QString>& values)
{
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("plist"));
    writer.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    writer.writeStartElement(QStringLiteral("dict"));
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        writer.writeTextElement(QStringLiteral("key"), it.key());
        writer.writeTextElement(QStringLiteral("string"), it.value());
    }
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();
    return out;
}

} // namespace qvl
