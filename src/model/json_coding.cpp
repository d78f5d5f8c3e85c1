#include "model/json_coding.h"

#include <algorithm>
#include <array>
#include <bit>
#include <exception>

namespace qvl {

namespace json_coding {
namespace {

// A text without the one line break it may end with: the stored forms have
// always taken one there (and only one, and only a line feed).
QStringView withoutFinalLineBreak(QStringView text)
{
    return text.endsWith(u'\n') ? text.chopped(1) : text;
}

bool allAsciiDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The value of `count` ASCII digits at `from`; -1 when they are not there.
int digitsAt(QStringView text, qsizetype from, qsizetype count)
{
    if (from < 0 || from + count > text.size())
        return -1;
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// Whether a date text holds a part of a second that is not zero: the
// stored form keeps whole seconds, so writing the date back would drop it.
bool holdsPartOfASecond(QStringView text)
{
    if (text.size() <= 20 || text[19] != u'.')
        return false;
    for (qsizetype i = 20; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        if (text[i] != u'0')
            return true;
    }
    return false;
}

// The collector of each thread (JsonUnknownContent).
thread_local JsonUnknownContent* currentUnknownContent = nullptr;

// A value whose loss loses nothing: null, or an empty text, list or object.
bool isEmptyValue(JsonTreeValue v)
{
    switch (v.type()) {
    case QJsonValue::Null:
        return true;
    case QJsonValue::String: {
        const std::optional<std::string_view> plain = v.plainText();
        return plain ? plain->empty() : v.toString().isEmpty();
    }
    case QJsonValue::Array:
    case QJsonValue::Object:
        return v.size() == 0;
    default:
        return false;
    }
}

bool isEmptyValue(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Null:
        return true;
    case QJsonValue::String:
        return v.toString().isEmpty();
    case QJsonValue::Array:
        return v.toArray().isEmpty();
    case QJsonValue::Object:
        return v.toObject().isEmpty();
    default:
        return false;
    }
}

} // namespace
} // namespace json_coding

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

// A number of a tree: one written as an integer is that integer; any other
// is judged as the double Qt's parser would have held.
bool exactInteger(JsonTreeValue v, qint64* out)
{
    if (!v.isDouble())
        return false;
    if (v.isInteger(out))
        return true;
    return exactInteger(QJsonValue(v.toDouble()), out);
}

// The text of a short value without escapes, widened into `buffer` for the
// readers of IDs and dates, which take UTF-16: no string is made for it.
constexpr qsizetype shortText = 64;

std::optional<QStringView> widened(JsonTreeValue v, std::array<char16_t, shortText>& buffer)
{
    const std::optional<std::string_view> bytes = v.plainText();
    if (!bytes || qsizetype(bytes->size()) > shortText)
        return std::nullopt;
    for (size_t i = 0; i < bytes->size(); ++i) {
        const unsigned char c = static_cast<unsigned char>((*bytes)[i]);
        if (c >= 0x80)
            return std::nullopt;
        buffer[i] = char16_t(c);
    }
    return QStringView(buffer.data(), qsizetype(bytes->size()));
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

bool JsonCoder<bool>::read(JsonTreeValue v)
{
    if (!v.isBool())
        throw JsonReadError(QStringLiteral("expected true or false"));
    return v.toBool();
}

qint64 JsonCoder<qint64>::read(JsonTreeValue v)
{
    qint64 i = 0;
    if (!exactInteger(v, &i))
        throw JsonReadError(QStringLiteral("expected an integer"));
    return i;
}

int JsonCoder<int>::read(JsonTreeValue v)
{
    qint64 i = 0;
    if (!exactInteger(v, &i) || i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
        throw JsonReadError(QStringLiteral("expected an integer"));
    return int(i);
}

double JsonCoder<double>::read(JsonTreeValue v)
{
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        throw JsonReadError(QStringLiteral("expected a number"));
    return v.toDouble();
}

QString JsonCoder<QString>::read(JsonTreeValue v)
{
    if (!v.isString())
        throw JsonReadError(QStringLiteral("expected a text"));
    return v.toString();
}

QUuid JsonCoder<QUuid>::read(JsonTreeValue v)
{
    if (!v.isString())
        throw JsonReadError(QStringLiteral("expected a UUID"));
    if (const std::optional<std::string_view> text = v.plainText()) {
        if (const auto id = parseUuidBytes(*text))
            return *id;
    }
    return read(v.toQJsonValue()); // the same check again, for its message or a text with escapes
}

QDateTime JsonCoder<QDateTime>::read(JsonTreeValue v)
{
    if (!v.isString())
        throw JsonReadError(QStringLiteral("expected a date"));
    std::array<char16_t, shortText> buffer;
    if (const std::optional<QStringView> text = widened(v, buffer)) {
        if (const auto date = parseIsoDate(*text)) {
            if (json_coding::holdsPartOfASecond(*text))
                JsonUnknownContent::noteUnknownValue();
            return *date;
        }
    }
    return read(v.toQJsonValue());
}

QStringList JsonCoder<QStringList>::read(JsonTreeValue v)
{
    if (!v.isArray())
        throw JsonReadError(QStringLiteral("expected an array of texts"));
    QStringList out;
    out.reserve(v.size()); // elements already read into memory, not a count from the text
    for (const JsonTreeValue element : v.elements()) {
        if (!element.isString())
            throw JsonReadError(QStringLiteral("expected an array of texts"));
        out.append(element.toString());
    }
    return out;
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
    const QString text = v.toString();
    const auto date = parseIsoDate(text);
    if (!date)
        throw JsonReadError(QStringLiteral("\"%1\" is not an ISO 8601 date").arg(text));
    // Read to the millisecond, written to the second: a newer version's
    // finer date would lose its fraction without a word.
    if (json_coding::holdsPartOfASecond(text))
        JsonUnknownContent::noteUnknownValue();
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
    // An optional minus and 1-19 ASCII digits, nothing around them but one
    // line break at the very end, which has always been taken. Checked by
    // hand: every key of a map passes here as a database opens.
    const QStringView form = json_coding::withoutFinalLineBreak(key);
    const qsizetype digits = form.size() - (form.startsWith(u'-') ? 1 : 0);
    bool ok = false;
    const qint64 value = digits >= 1 && digits <= 19 && json_coding::allAsciiDigits(form.right(digits))
        ? key.toLongLong(&ok)
        : 0;
    if (!ok)
        throw JsonReadError(QStringLiteral("\"%1\" is not an integer key").arg(key));
    return value;
}

JsonUnknownContent::JsonUnknownContent() : m_outer(json_coding::currentUnknownContent)
{
    json_coding::currentUnknownContent = this;
}

JsonUnknownContent::~JsonUnknownContent()
{
    json_coding::currentUnknownContent = m_outer;
}

JsonUnknownContent* JsonUnknownContent::current()
{
    return json_coding::currentUnknownContent;
}

void JsonUnknownContent::noteUnknownValue()
{
    if (JsonUnknownContent* found = current())
        found->note(QString());
}

void JsonUnknownContent::note(QString place)
{
    m_pending.push_back(std::move(place));
}

void JsonUnknownContent::noteMember(const QString& name, const QJsonValue& value)
{
    if (!json_coding::isEmptyValue(value))
        note(name);
}

void JsonUnknownContent::under(qsizetype mark, QLatin1StringView key) noexcept
{
    if (key.isEmpty())
        return;
    // Without memory for the longer names the places stay as they are: a
    // place is still there, and it is the place's being there that counts.
    try {
        for (size_t i = size_t(mark); i < m_pending.size(); ++i) {
            QString& place = m_pending[i];
            place = place.isEmpty() ? QString(key) : key + QLatin1Char('.') + place;
        }
    } catch (...) {
    }
}

void JsonUnknownContent::keep(qsizetype mark, QLatin1StringView key) noexcept
{
    under(mark, key);
    try {
        // Past the limit the kept places already tell that there are some.
        for (size_t i = size_t(mark); i < m_pending.size() && qsizetype(m_kept.size()) < maxPlaces; ++i)
            m_kept.insert(std::move(m_pending[i]));
        m_pending.resize(size_t(mark));
    } catch (...) {
        // Left where they are: places() still names them.
    }
}

QStringList JsonUnknownContent::places() const
{
    QStringList out;
    for (const QString& place : m_kept)
        out << place;
    for (const QString& place : m_pending) {
        if (out.size() >= maxPlaces)
            break;
        if (!m_kept.contains(place) && !out.contains(place))
            out << place;
    }
    out.sort();
    return out;
}

JsonObjectReader::JsonObjectReader(const JsonSource& value, const char* recordKind)
    : m_kind(recordKind), m_found(JsonUnknownContent::current()), m_exceptionsAtStart(std::uncaught_exceptions())
{
    if (value.isTree()) {
        if (!value.tree().isObject())
            throw JsonReadError(QStringLiteral("expected an object"), QLatin1String(recordKind));
        m_tree = value.tree();
        m_isTree = true;
        return;
    }
    if (!value.value().isObject())
        throw JsonReadError(QStringLiteral("expected an object"), QLatin1String(recordKind));
    m_object = value.value().toObject();
    m_objectMade = true;
}

const QJsonObject& JsonObjectReader::object() const
{
    if (!m_objectMade) {
        m_object = m_tree.toQJsonValue().toObject();
        m_objectMade = true;
    }
    return m_object;
}

JsonObjectReader::~JsonObjectReader()
{
    // A record left by an exception failed at some key: those after it were
    // never asked for, and are no sign of a newer version.
    if (m_found && std::uncaught_exceptions() == m_exceptionsAtStart)
        noteMembersNotAsked();
}

void JsonObjectReader::noteMembersNotAsked() const
{
    qint64 asked = std::popcount(m_asked);
    for (const std::uint64_t word : m_askedBeyond)
        asked += std::popcount(word);
    try {
        if (m_isTree) {
            const qsizetype count = m_tree.size();
            if (asked == count)
                return;
            for (qsizetype i = 0; i < count; ++i) {
                if (!wasAsked(i) && !json_coding::isEmptyValue(m_tree.memberValue(i))) {
                    const std::string_view name = m_tree.memberName(i);
                    m_found->note(QString::fromUtf8(name.data(), qsizetype(name.size())));
                }
            }
            return;
        }
        if (asked == m_object.size())
            return;
        qsizetype position = 0;
        for (auto it = m_object.constBegin(); it != m_object.constEnd(); ++it, ++position) {
            if (!wasAsked(position))
                m_found->noteMember(it.key(), it.value());
        }
    } catch (...) {
        // Out of memory in a destructor: what was noted so far stays.
    }
}

void JsonObjectReader::noteFallback(const char* key, qsizetype mark) const
{
    // What the read noted itself (an enumeration text none of its raw
    // values) already names the place.
    if (!m_found || m_found->mark() != mark)
        return;
    const bool empty = m_isTree ? json_coding::isEmptyValue(treeMember(key))
                                : json_coding::isEmptyValue(objectMember(key));
    if (!empty)
        m_found->note(QString::fromLatin1(key));
}

bool JsonObjectReader::isAbsent(const char* key) const
{
    if (m_isTree) {
        const JsonTreeValue v = treeMember(key);
        return v.isUndefined() || v.isNull();
    }
    const QJsonValue v = objectMember(key);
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
    // fraction of a second (1-9 digits) and a numeric zone offset (+hh:mm or
    // +hhmm); one line break at the very end has always been taken. Checked
    // by hand, field by field: every date of a database passes here as it
    // opens.
    using json_coding::digitsAt;
    const QStringView form = json_coding::withoutFinalLineBreak(text);
    const auto at = [&](qsizetype i, char16_t c) { return i < form.size() && form[i] == c; };
    if (form.size() < 20 || !at(4, u'-') || !at(7, u'-') || !at(10, u'T') || !at(13, u':') || !at(16, u':'))
        return std::nullopt;
    const int year = digitsAt(form, 0, 4);
    const int month = digitsAt(form, 5, 2);
    const int dayOfMonth = digitsAt(form, 8, 2);
    const int hour = digitsAt(form, 11, 2);
    const int minute = digitsAt(form, 14, 2);
    const int second = digitsAt(form, 17, 2);
    if (year < 0 || month < 0 || dayOfMonth < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    qsizetype i = 19;
    int msec = 0;
    if (at(i, u'.')) {
        const qsizetype first = ++i;
        while (i < form.size() && form[i] >= u'0' && form[i] <= u'9')
            ++i;
        const qsizetype count = i - first;
        if (count < 1 || count > 9)
            return std::nullopt;
        // Milliseconds: the first three digits, padded with zeros.
        for (qsizetype d = 0; d < 3; ++d)
            msec = msec * 10 + (d < count ? form[first + d].unicode() - u'0' : 0);
    }
    int offsetSeconds = 0;
    if (at(i, u'Z')) {
        ++i;
    } else if (at(i, u'+') || at(i, u'-')) {
        const bool west = form[i] == u'-';
        const int hours = digitsAt(form, i + 1, 2);
        i += 3;
        if (at(i, u':'))
            ++i;
        const int minutes = digitsAt(form, i, 2);
        i += 2;
        if (hours < 0 || minutes < 0)
            return std::nullopt;
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        // Offsets past the fourteen hours any zone uses have always been
        // read as no offset at all; kept so that an open reads every date
        // as before.
        constexpr int largestOffset = 14 * 3600;
        if (hours * 3600 + minutes * 60 <= largestOffset)
            offsetSeconds = (hours * 3600 + minutes * 60) * (west ? -1 : 1);
    } else {
        return std::nullopt;
    }
    if (i != form.size())
        return std::nullopt;
    const QDate day(year, month, dayOfMonth);
    const QTime time(hour, minute, second, msec);
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    // Made in UTC straight away: a time zone object per date costs more than
    // the rest of the date's reading.
    const QDateTime result = QDateTime(day, time, Qt::UTC).addSecs(-offsetSeconds);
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
    // Written digit by digit into one string: every ID a sync, an import or a
    // save keys by passes here, and the library's lower-case form would cost
    // a second string for the upper case.
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    QString text(36, Qt::Uninitialized);
    QChar* out = text.data();
    const auto put = [&out](quint64 value, int count) {
        for (int shift = (count - 1) * 4; shift >= 0; shift -= 4)
            *out++ = QChar(digits[(value >> shift) & 0xf]);
    };
    const auto byte = [&id](int i) { return quint64(id.data4[i]); };
    put(id.data1, 8);
    *out++ = u'-';
    put(id.data2, 4);
    *out++ = u'-';
    put(id.data3, 4);
    *out++ = u'-';
    put(byte(0) << 8 | byte(1), 4);
    *out++ = u'-';
    put(byte(2) << 40 | byte(3) << 32 | byte(4) << 24 | byte(5) << 16 | byte(6) << 8 | byte(7), 12);
    return text;
}

namespace json_coding {
namespace {

// The whole text, exactly: ASCII hex digits in groups of 8-4-4-4-12, and
// nothing before or after (QUuid alone would also take braces, or read the
// digits out of a longer text). Checked and read by hand in one pass: every
// ID of a database passes here as it opens.
template <typename Char>
std::optional<QUuid> uuidFrom(const Char* chars, qsizetype size)
{
    constexpr qsizetype length = 36;
    if (size != length || chars[8] != Char('-') || chars[13] != Char('-') || chars[18] != Char('-')
        || chars[23] != Char('-'))
        return std::nullopt;
    // The digits' places in the text, dashes skipped.
    static constexpr std::array<uchar, 32> places = {0,  1,  2,  3,  4,  5,  6,  7,  9,  10, 11, 12, 14, 15, 16, 17,
                                                     19, 20, 21, 22, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35};
    static constexpr std::array<signed char, 128> hex = [] {
        std::array<signed char, 128> values{};
        values.fill(-1);
        for (int c = '0'; c <= '9'; ++c)
            values[size_t(c)] = static_cast<signed char>(c - '0');
        for (int c = 'a'; c <= 'f'; ++c)
            values[size_t(c)] = static_cast<signed char>(c - 'a' + 10);
        for (int c = 'A'; c <= 'F'; ++c)
            values[size_t(c)] = static_cast<signed char>(c - 'A' + 10);
        return values;
    }();
    std::array<uchar, 16> bytes{};
    for (size_t i = 0; i < 16; ++i) {
        const auto high = static_cast<std::make_unsigned_t<Char>>(chars[places[2 * i]]);
        const auto low = static_cast<std::make_unsigned_t<Char>>(chars[places[2 * i + 1]]);
        const int h = high < 128 ? hex[high] : -1;
        const int l = low < 128 ? hex[low] : -1;
        if ((h | l) < 0)
            return std::nullopt;
        bytes[i] = uchar((h << 4) | l);
    }
    // The bytes in the order they are written (RFC 4122), as QUuid::fromRfc4122 reads them.
    const uint data1 = (uint(bytes[0]) << 24) | (uint(bytes[1]) << 16) | (uint(bytes[2]) << 8) | uint(bytes[3]);
    const ushort data2 = ushort((bytes[4] << 8) | bytes[5]);
    const ushort data3 = ushort((bytes[6] << 8) | bytes[7]);
    return QUuid(data1, data2, data3, bytes[8], bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14],
                 bytes[15]);
}

} // namespace
} // namespace json_coding

std::optional<QUuid> parseUuidText(QStringView text)
{
    return json_coding::uuidFrom(text.utf16(), text.size());
}

std::optional<QUuid> parseUuidBytes(std::string_view text)
{
    return json_coding::uuidFrom(text.data(), qsizetype(text.size()));
}

} // namespace qvl
