#pragma once

// The JSON store files of the sibling phone app and the lenient reading all
// of its records use. A value that cannot be read is absent, a record that
// cannot be read is left out of its array, and only a file that is no JSON
// of the expected shape (an envelope with an "items" array, or a bare array)
// gives nothing.

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <vector>

namespace qvl {

// A whole number that fits 64 bits; a fractional number below one billion in
// magnitude, truncated; a text (spaces and tabs trimmed) of an optional sign
// and digits. Anything else is none.
std::optional<qint64> lenientInt(const QJsonObject& object, const QString& key);
// A number; a text (spaces and tabs trimmed) that is a plain finite decimal
// with "." and an optional exponent. Anything else is none.
std::optional<double> lenientDouble(const QJsonObject& object, const QString& key);
// A bool; a whole number (0 false, else true); a text that lower-cased is
// "true", "yes", "1", "false", "no" or "0". Anything else is none.
std::optional<bool> lenientBool(const QJsonObject& object, const QString& key);

// The elements of the array under the key that `decode` reads, in order;
// none when the key holds no array.
template <typename T, typename Decode>
std::optional<std::vector<T>> lenientArray(const QJsonObject& object, const QString& key, Decode decode)
{
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        return std::nullopt;
    std::vector<T> out;
    for (const QJsonValue& element : value.toArray())
        if (std::optional<T> item = decode(element))
            out.push_back(std::move(*item));
    return out;
}

class HRNStoreFile {
public:
    HRNStoreFile() = delete;

    // A date field's value: an internet date-time with a zone (with or
    // without fractional seconds) or a text `parseLenientDate` reads; a
    // number above 10,000,000,000 as milliseconds since 1970, any other as
    // seconds since 2001-01-01 UTC (finite, within years 1 to 9999). Anything
    // else is none: a date nobody can read is not made up.
    static std::optional<QDateTime> decodeDate(const QJsonValue& value);

    // The JSON of a store file (at most the size the caller bounded), or
    // none when it is not JSON. Throws an Error for a file of more than
    // `maxValues` values: parsing costs tens of bytes a value, and a small
    // archive can inflate to a file that is nothing but values.
    static std::optional<QJsonDocument> parse(const QByteArray& bytes);
    static constexpr qsizetype maxValues = 4'000'000;
    // The most memory the records read from one file may take.
    static constexpr qsizetype maxRecordBytes = qsizetype(96) * 1024 * 1024;
    // The longest file text read from a backup archive: room for 32 bytes
    // for each value `maxValues` allows, so that a member that only claims
    // to be large is refused before holding it costs its claim in memory.
    static constexpr qint64 maxDocumentBytes = qint64(128) * 1024 * 1024;
    [[noreturn]] static void throwTooLarge();

    // The records of a store file that `decode` reads, in order: the items of
    // an envelope ({"items": [...]}, its other keys not looked at), else of a
    // bare array; none when the bytes are neither. `dropped`, when given,
    // receives the number of items that could not be read.
    template <typename T, typename Decode>
    static std::optional<std::vector<T>> decodeItems(const QByteArray& bytes, Decode decode,
                                                     qsizetype* dropped = nullptr)
    {
        const std::optional<QJsonDocument> document = parse(bytes);
        if (!document)
            return std::nullopt;
        QJsonArray items;
        if (document->isObject() && document->object().value(QStringLiteral("items")).isArray())
            items = document->object().value(QStringLiteral("items")).toArray();
        else if (document->isArray())
            items = document->array();
        else
            return std::nullopt;
        // Grown as records are read, within the memory one file may take.
        std::vector<T> out;
        qsizetype unread = 0;
        for (const QJsonValue& element : items) {
            if (std::optional<T> item = decode(element)) {
                if (qsizetype(out.size() + 1) > maxRecordBytes / qsizetype(sizeof(T)))
                    throwTooLarge();
                out.push_back(std::move(*item));
            } else {
                ++unread;
            }
        }
        if (dropped)
            *dropped = unread;
        return out;
    }
};

// How the records write a date: an internet date-time in UTC with
// milliseconds.
QString hrnDateText(const QDateTime& date);

} // namespace qvl
