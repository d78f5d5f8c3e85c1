/*
 * Turns a record's identity and system fields into bytes and back, and edits a record's field
 * list. The encoder writes through putString and putDate; Reader walks the same bytes with one
 * moving position, so both sides must keep the same order. A read that fails gives nothing rather
 * than half a record, and recordFromSystemFields also turns away bytes that describe some other
 * record.
 */
#include "platform/cloud/cloud_record.h"

#include <QStringDecoder>
#include <QtEndian>

#include <cmath>
#include <limits>

namespace qvl {

namespace {

// The system-fields format: "QVSF", a version byte, then length-prefixed
// strings (zone, owner, record name, type, change tag) and two dates as
// milliseconds since the epoch with a presence byte each. Every length is
// checked against what is left, so no input reads past the buffer.
constexpr char magic[] = "QVSF";
// The decoder refuses any other number, so a changed layout needs a new one here.
constexpr quint8 version = 1;
constexpr int maxStringBytes = 4096;
// Lies below the range Reader::date() accepts, so it cannot be mistaken for a real date.
constexpr qint64 noDate = std::numeric_limits<qint64>::min();

// The length counts UTF-8 bytes and is big-endian: "ab" becomes 00 00 00 02 61 62.
void putString(QByteArray& out, const QString& s)
{
    const QByteArray utf8 = s.toUtf8();
    char len[4];
    qToBigEndian<quint32>(quint32(utf8.size()), len);
    out.append(len, 4);
    out.append(utf8);
}

void putDate(QByteArray& out, const QDateTime& d)
{
    char bytes[8];
    // An invalid date still takes eight bytes, so the reader needs no length for it.
    qToBigEndian<qint64>(d.isValid() ? d.toMSecsSinceEpoch() : noDate, bytes);
    out.append(bytes, 8);
}

// Keeps a reference to the bytes, which must outlive it.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes) {}

    bool take(qsizetype n, const char** at)
    {
        // Compares with what is left instead of adding to m_pos, so a huge n cannot overflow. With
        // 10 bytes and m_pos at 8, take(4) finds 2 left and fails without moving.
        if (n < 0 || m_bytes.size() - m_pos < n)
            return false;
        *at = m_bytes.constData() + m_pos;
        m_pos += n;
        return true;
    }
    std::optional<QString> string()
    {
        const char* at = nullptr;
        if (!take(4, &at))
            return std::nullopt;
        const quint32 len = qFromBigEndian<quint32>(at);
        if (len > quint32(maxStringBytes) || !take(qsizetype(len), &at))
            return std::nullopt;
        // Stateless makes a sequence cut off at the end count as an error instead of being held
        // for more input.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The conversion runs as the result becomes a QString, so hasError() has to come after
        // this line.
        QString text = decoder.decode(QByteArrayView(at, qsizetype(len)));
        if (decoder.hasError())
            return std::nullopt;
        return text;
    }
    std::optional<QDateTime> date()
    {
        const char* at = nullptr;
        if (!take(8, &at))
            return std::nullopt;
        const qint64 ms = qFromBigEndian<qint64>(at);
        // Must precede the range check, which would refuse this value. The invalid date returned
        // is a successful read of "no date"; nullopt means failure.
        if (ms == noDate)
            return QDateTime();
        // Outside years 1 … 9999 a date is not one a server wrote.
        constexpr qint64 limit = 253402300799999LL;
        if (ms < -62135596800000LL || ms > limit)
            return std::nullopt;
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    }
    bool atEnd() const { return m_pos == m_bytes.size(); }

private:
    const QByteArray& m_bytes;
    qsizetype m_pos = 0;
};

} // namespace

// The limit counts bytes, not characters: 127 "é" take 254 bytes and pass, 128 take 256 and fail.
bool isValidCloudRecordName(const QString& name)
{
    // A lone surrogate has no UTF-8 form; the encoder would write "?" for it.
    if (name.isEmpty() || !name.isValidUtf16() || name.toUtf8().size() > cloudRecordNameMaxBytes)
        return false;
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString cloudValueKind(const CloudValue& value)
{
    // Indexed by the variant's alternative, so the order must follow CloudValue: a qint64 has
    // index 3 and gives "int64". A new alternative needs its name here too.
    static const char* const names[] = {"bytes", "asset", "date", "int64", "double", "string"};
    return QString::fromLatin1(names[value.index()]);
}

// The pointer leads into the record's own list; adding or removing fields can make it dangle.
const CloudValue* CloudRecord::field(const QString& name) const
{
    for (const auto& f : m_fields) {
        if (f.name == name)
            return &f.value;
    }
    return nullptr;
}

bool CloudRecord::setField(const QString& name, CloudValue value)
{
    // Checked before the list is touched, so a refused value leaves the old one in place.
    if (const auto* d = std::get_if<double>(&value); d && !std::isfinite(*d))
        return false;
    for (auto& f : m_fields) {
        if (f.name == name) {
            f.value = std::move(value);
            return true;
        }
    }
    m_fields.push_back({name, std::move(value)});
    return true;
}

void CloudRecord::removeField(const QString& name)
{
    m_fields.removeIf([&name](const CloudField& f) { return f.name == name; });
}

// Neither the fields nor the two own-save tags are written; a decoded record comes back without
// them.
QByteArray CloudRecord::encodeSystemFields() const
{
    QByteArray out(magic, 4);
    out.append(char(version));
    putString(out, m_id.zone.zoneName);
    putString(out, m_id.zone.ownerName);
    putString(out, m_id.recordName);
    putString(out, m_type);
    putString(out, m_changeTag);
    putDate(out, m_created);
    putDate(out, m_modified);
    return out;
}

std::optional<CloudRecord> decodeCloudSystemFields(const QByteArray& bytes)
{
    Reader in(bytes);
    const char* at = nullptr;
    // The order of the tests matters: `at` points at five readable bytes only once take() has
    // succeeded.
    if (!in.take(5, &at) || QByteArrayView(at, 4) != QByteArrayView(magic, 4) || quint8(at[4]) != version)
        return std::nullopt;
    std::optional<QString> strings[5];
    for (auto& s : strings) {
        s = in.string();
        if (!s)
            return std::nullopt;
    }
    // Names the strings in the order encodeSystemFields wrote them.
    const auto& [zone, owner, name, type, tag] = strings;
    auto created = in.date();
    if (!created)
        return std::nullopt;
    auto modified = in.date();
    // Bytes left over after the second date make the whole input unreadable.
    if (!modified || !in.atEnd())
        return std::nullopt;
    CloudRecord record(CloudRecordID{{*zone, *owner}, *name}, *type);
    record.setSystemFields(*tag, *created, *modified);
    return record;
}

std::optional<CloudRecord> recordFromSystemFields(const std::optional<QByteArray>& bytes, const CloudRecordID& id,
                                                  const QString& recordType)
{
    if (!bytes)
        return std::nullopt;
    auto record = decodeCloudSystemFields(*bytes);
    if (!record || record->recordID() != id || record->recordType() != recordType)
        return std::nullopt;
    return record;
}

} // namespace qvl
