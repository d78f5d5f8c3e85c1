#include "model/json_coding.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace qvl {

namespace {

QString readTitle()
{
    return QStringLiteral("The data could not be read.");
}

QString writeTitle()
{
    return QStringLiteral("The data could not be written.");
}

QString describe(const QString& reason, const QString& where)
{
    return where.isEmpty() ? reason : where + QStringLiteral(": ") + reason;
}

// Integers are accepted when the JSON number has an exact 64-bit value.
bool exactInteger(const QJsonValue& v, qint64* out)
{
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    if (!std::isfinite(d))
        return false;
    // toInteger keeps the exact value of numbers written as integers, even
    // beyond 2^53, and refuses numbers with a fraction.
    constexpr qint64 sentinel = std::numeric_limits<qint64>::min();
    const qint64 i = v.toInteger(sentinel);
    if (i == sentinel) {
        if (d != -9223372036854775808.0)
            return false;
    }
    *out = i;
    return true;
}

} // namespace

JsonReadError::JsonReadError(QString reason, QString where)
    : Error(readTitle(), describe(reason, where)), m_reason(std::move(reason)), m_where(std::move(where))
{
}

JsonWriteError::JsonWriteError(QString reason, QString where)
    : Error(writeTitle(), describe(reason, where)), m_reason(std::move(reason)), m_where(std::move(where))
{
}

bool JsonCoder<bool>::read(const QJsonValue& v)
{
    if (!v.isBool())
        throw JsonReadError(QStringLiteral("expected true or false"));
    return v.toBool();
}

qint64 JsonCoder<qint64>::read(const QJsonValue& v)
{
    qint64 i = 0;
    if (!exactInteger(v, &i))
        throw JsonReadError(QStringLiteral("expected an integer"));
    return i;
}

int JsonCoder<int>::read(const QJsonValue& v)
{
    qint64 i = 0;
    if (!exactInteger(v, &i) || i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
        throw JsonReadError(QStringLiteral("expected an integer"));
    return int(i);
}

double JsonCoder<double>::read(const QJsonValue& v)
{
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        throw JsonReadError(QStringLiteral("expected a number"));
    return v.toDouble();
}

QJsonValue JsonCoder<double>::write(double d)
{
    if (!std::isfinite(d))
        throw JsonWriteError(QStringLiteral("the number is not finite"));
    return QJsonValue(d);
}

QString JsonCoder<QString>::read(const QJsonValue& v)
{
    if (!v.isString())
        throw JsonReadError(QStringLiteral("expected a text"));
    return v.toString();
}

QUuid JsonCoder<QUuid>::read(const QJsonValue& v)
{
    if (!v.isString())
        throw JsonReadError(QStringLiteral("expected a UUID"));
    const auto id = parseUuidText(v.toString());
    if (!id)
        throw JsonReadError(QStringLiteral("\"%1\" is not a UUID").arg(v.toString()));
    return *id;
}

QJsonValue JsonCoder<QUuid>::write(const QUuid& u)
{
    return QJsonValue(uuidText(u));
}

QDateTime JsonCoder<QDateTime>::read(const QJsonValue& v)
{
    if (!v.isString())
        throw JsonReadError(QStringLiteral("expected a date"));
    const auto date = parseIsoDate(v.toString());
    if (!date)
        throw JsonReadError(QStringLiteral("\"%1\" is not an ISO 8601 date").arg(v.toString()));
    return *date;
}

QJsonValue JsonCoder<QDateTime>::write(const QDateTime& d)
{
    if (!d.isValid())
        throw JsonWriteError(QStringLiteral("the date is not valid"));
    return QJsonValue(formatIsoDate(d));
}

QByteArray JsonCoder<QByteArray>::read(const QJsonValue& v)
{
    if (!v.isString())
        throw JsonReadError(QStringLiteral("expected Base64 text"));
    const QByteArray text = v.toString().toLatin1();
    const auto result = QByteArray::fromBase64Encoding(text, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result || text.size() % 4 != 0)
        throw JsonReadError(QStringLiteral("the text is not Base64"));
    return *result;
}

QJsonValue JsonCoder<QByteArray>::write(const QByteArray& b)
{
    return QJsonValue(QString::fromLatin1(b.toBase64()));
}

QStringList JsonCoder<QStringList>::read(const QJsonValue& v)
{
    if (!v.isArray())
        throw JsonReadError(QStringLiteral("expected an array of texts"));
    QStringList out;
    const QJsonArray array = v.toArray();
    out.reserve(array.size());
    for (const QJsonValue& element : array) {
        if (!element.isString())
            throw JsonReadError(QStringLiteral("expected an array of texts"));
        out.append(element.toString());
    }
    return out;
}

QJsonValue JsonCoder<QStringList>::write(const QStringList& list)
{
    return QJsonArray::fromStringList(list);
}

QJsonValue jsonIntegerKey(qint64 key)
{
    return QJsonValue(QString::number(key));
}

qint64 parseJsonIntegerKey(const QString& key)
{
    static const QRegularExpression pattern(QStringLiteral("^-?[0-9]{1,19}$"));
    bool ok = false;
    const qint64 value = pattern.match(key).hasMatch() ? key.toLongLong(&ok) : 0;
    if (!ok)
        throw JsonReadError(QStringLiteral("\"%1\" is not an integer key").arg(key));
    return value;
}

JsonObjectReader::JsonObjectReader(const QJsonValue& value, const char* recordKind)
    : m_kind(recordKind)
{
    if (!value.isObject())
        throw JsonReadError(QStringLiteral("expected an object"), QLatin1String(recordKind));
    m_object = value.toObject();
}

bool JsonObjectReader::isAbsent(const char* key) const
{
    const QJsonValue v = m_object.value(QLatin1String(key));
    return v.isUndefined() || v.isNull();
}

void JsonObjectReader::fail(const char* key, const QString& reason) const
{
    throw JsonReadError(reason, QLatin1String(m_kind) + QLatin1Char('.') + QLatin1String(key));
}

QString JsonObjectWriter::where(const char* key) const
{
    return QLatin1String(m_kind) + QLatin1Char('.') + QLatin1String(key);
}

QString formatIsoDate(const QDateTime& date)
{
    const QDateTime utc = date.toUTC();
    return utc.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) + QLatin1Char('Z');
}

std::optional<QDateTime> parseIsoDate(QStringView text)
{
    // The writer's form, plus what other ISO 8601 writers commonly add: a
    // fraction of a second and a numeric zone offset.
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d{1,9}))?(Z|[+-]\\d{2}:?\\d{2})$"));
    const auto m = pattern.match(text.toString());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const int hour = m.captured(4).toInt();
    const int minute = m.captured(5).toInt();
    const int second = m.captured(6).toInt();
    int msec = 0;
    if (m.hasCaptured(7) && !m.captured(7).isEmpty())
        msec = m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
    const QTime time(hour, minute, second, msec);
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    int offsetSeconds = 0;
    const QString zone = m.captured(8);
    if (zone != QLatin1String("Z")) {
        const QString digits = QString(zone.mid(1)).remove(QLatin1Char(':'));
        const int hours = digits.left(2).toInt();
        const int minutes = digits.mid(2, 2).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSeconds = (hours * 3600 + minutes * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    const QDateTime result = QDateTime(day, time, QTimeZone(offsetSeconds)).toUTC();
    // An offset can carry the instant out of the four-digit years that the
    // writer's form holds; such a date would be written in a form this
    // reader refuses, and its record lost at the next open.
    if (!result.isValid() || result.date().year() < 1 || result.date().year() > 9999)
        return std::nullopt;
    return result;
}

QDateTime nowWholeSeconds()
{
    const qint64 secs = QDateTime::currentSecsSinceEpoch();
    return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
}

QString uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parseUuidText(QStringView text)
{
    // The whole text, exactly: ASCII hex digits in groups of 8-4-4-4-12, and
    // nothing before or after (QUuid alone would also take braces, or read
    // the digits out of a longer text). Checked by hand: every ID of a
    // database passes here as it opens.
    constexpr qsizetype length = 36;
    if (text.size() != length)
        return std::nullopt;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = text[i].unicode();
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return std::nullopt;
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) {
            return std::nullopt;
        }
    }
    return QUuid::fromString(text);
}

} // namespace qvl
