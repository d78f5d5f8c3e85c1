#pragma once

// The JSON rules of every stored record live here, so that records only name
// their keys and types:
//  - records are read strictly: a required key must be present with a value of
//    its type; an optional key may be missing or null; the first failure fails
//    the whole record (and the record that holds it);
//  - a key a reader does not know is not read, but while a document is read
//    (JsonUnknownContent below) every such key is noted with its place, and so
//    is an enumeration text that is none of its raw values: a document holding
//    either was written by a newer version, and writing it back would lose them;
//  - writers write every required key and an optional key only when it holds a
//    value, never a null;
//  - UUIDs are 36-character upper-case text (lower case is accepted on read);
//  - dates are ISO 8601 in UTC with whole seconds ("2024-03-09T17:05:00Z");
//    a date read with a part of a second is noted as a newer version's, as
//    is a value a lenient read falls back from;
//  - bytes are padded standard Base64;
//  - enumerations are stored as their raw value text;
//  - a number that is not finite cannot be written: the write fails, naming
//    the record kind and field.

#include "model/json_tree.h"
#include "platform/error.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <type_traits>
#include <vector>

namespace qvl {

// A value could not be read. `where()` names the innermost record kind and key
// ("Athlete.gender"), empty when the failure was not inside a record.
class JsonReadError : public Error {
public:
    explicit JsonReadError(QString reason, QString where = {});
    const QString& reason() const noexcept { return m_reason; }
    const QString& where() const noexcept { return m_where; }

private:
    QString m_reason;
    QString m_where;
};

// A value could not be written (a number that is not finite, a map key that
// cannot be a JSON key). `where()` names the innermost record kind and field.
class JsonWriteError : public Error {
public:
    explicit JsonWriteError(QString reason, QString where = {});
    const QString& reason() const noexcept { return m_reason; }
    const QString& where() const noexcept { return m_where; }

private:
    QString m_reason;
    QString m_where;
};

// ---------------------------------------------------------------------------
// What a document holds that this version cannot keep: a member that no
// reader asks for, or an enumeration text that is none of its raw values.
// Either one is what a newer version wrote, and a write of the values read
// would lose it without a word.
//
// A JsonUnknownContent collects them while it is alive, for the thread that
// made it (the one made last on a thread collects; the one before it takes
// over again when it goes). Every JsonObjectReader made on that thread notes
// the members of its object that it was not asked for (none when the record
// fails: the keys after its failure were never asked), and each value read
// through a key puts that key in front of what was noted inside it, so that
// a place reads "meets.events.qualifying.newKey". Members holding null, an
// empty text, an empty list or an empty object are not noted: dropping them
// loses nothing. Without a JsonUnknownContent nothing is noted.
class JsonUnknownContent {
public:
    JsonUnknownContent();
    ~JsonUnknownContent();
    JsonUnknownContent(const JsonUnknownContent&) = delete;
    JsonUnknownContent& operator=(const JsonUnknownContent&) = delete;

    // The collector of this thread; null when there is none.
    static JsonUnknownContent* current();
    // Notes, for the collector of this thread if any, that the value being
    // read is one this version does not know (the key it is read under is
    // put in front by the reader around it).
    static void noteUnknownValue();

    // Notes a place inside the value being read.
    void note(QString place);
    // Notes a member no reader asked for, unless its value is empty.
    void noteMember(const QString& name, const QJsonValue& value);
    // A mark of what was noted so far, for under() and keep().
    qsizetype mark() const { return qsizetype(m_pending.size()); }
    // Puts `key` in front of every place noted since `mark` (nothing for an
    // empty key).
    void under(qsizetype mark, QLatin1StringView key) noexcept;
    // The same, and keeps those places once each among places(): for the
    // caller that reads one record of a list (a record may note the same
    // place many times; a list of a million records would otherwise hold a
    // million copies).
    void keep(qsizetype mark, QLatin1StringView key) noexcept;
    // Every place kept, sorted, at most `maxPlaces` of them (one is enough
    // to say a document cannot be written back).
    QStringList places() const;

    static constexpr qsizetype maxPlaces = 100;

    // Puts `key` in front of what the value read under it notes, however
    // the read ends.
    class Under {
    public:
        Under(JsonUnknownContent* found, const char* key) : m_found(found), m_key(key), m_mark(found ? found->mark() : 0) {}
        ~Under()
        {
            if (m_found && m_found->mark() != m_mark)
                m_found->under(m_mark, QLatin1StringView(m_key));
        }
        Under(const Under&) = delete;
        Under& operator=(const Under&) = delete;

    private:
        JsonUnknownContent* m_found;
        const char* m_key;
        qsizetype m_mark;
    };

    // The same for one record of a list or one value at the document's
    // root: what it noted is kept (keep()).
    class Kept {
    public:
        Kept(JsonUnknownContent* found, const char* key) : m_found(found), m_key(key), m_mark(found ? found->mark() : 0) {}
        ~Kept()
        {
            if (m_found && m_found->mark() != m_mark)
                m_found->keep(m_mark, QLatin1StringView(m_key));
        }
        Kept(const Kept&) = delete;
        Kept& operator=(const Kept&) = delete;

    private:
        JsonUnknownContent* m_found;
        const char* m_key;
        qsizetype m_mark;
    };

private:
    std::vector<QString> m_pending;
    std::set<QString> m_kept;
    JsonUnknownContent* m_outer;
};

// ---------------------------------------------------------------------------
// Enumerations: each stored enumeration specialises EnumTraits with its cases
// in declaration order and their raw values.

template <typename E>
struct EnumCase {
    E value;
    std::string_view raw;
};

template <typename E>
struct EnumTraits; // specialise: static constexpr const char* typeName; static constexpr std::array<EnumCase<E>, N> cases;

template <typename E>
concept StoredEnum = std::is_enum_v<E> && requires {
    EnumTraits<E>::cases;
    EnumTraits<E>::typeName;
};

template <StoredEnum E>
QString rawValue(E value)
{
    for (const auto& c : EnumTraits<E>::cases) {
        if (c.value == value)
            return QString::fromUtf8(c.raw.data(), qsizetype(c.raw.size()));
    }
    return {};
}

// The exact parse: the case whose raw value equals the text (case-sensitive,
// nothing trimmed), otherwise none. Raw values are UTF-8.
template <StoredEnum E>
std::optional<E> enumFromRaw(QStringView text)
{
    for (const auto& c : EnumTraits<E>::cases) {
        if (text == QString::fromUtf8(c.raw.data(), qsizetype(c.raw.size())))
            return c.value;
    }
    return std::nullopt;
}

template <StoredEnum E>
std::vector<E> allCases()
{
    std::vector<E> out;
    out.reserve(EnumTraits<E>::cases.size());
    for (const auto& c : EnumTraits<E>::cases)
        out.push_back(c.value);
    return out;
}

// The position of a case in declaration order, counted from 0.
template <StoredEnum E>
int caseIndex(E value)
{
    int i = 0;
    for (const auto& c : EnumTraits<E>::cases) {
        if (c.value == value)
            return i;
        ++i;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Value coders. JsonCoder<T>::read throws JsonReadError; ::write throws
// JsonWriteError. Records provide `static T fromJson(const QJsonValue&)` and
// `QJsonValue toJson() const` and are picked up automatically.

template <typename T>
struct JsonCoder;

template <typename T>
concept JsonRecord = requires(const QJsonValue& v, const T& t) {
    { T::fromJson(v) } -> std::same_as<T>;
    { t.toJson() } -> std::convertible_to<QJsonValue>;
};

template <typename T>
concept JsonCodable = requires(const QJsonValue& v, const T& t) {
    { JsonCoder<T>::read(v) } -> std::same_as<T>;
    { JsonCoder<T>::write(t) } -> std::convertible_to<QJsonValue>;
};

// A coder may also read a value of a JsonTree (read(JsonTreeValue)); one
// that does not is given the QJsonValue Qt's parser makes of the same bytes
// (readJsonTree below). Both reads must give the same value or fail alike.

template <>
struct JsonCoder<bool> {
    static bool read(const QJsonValue& v);
    static bool read(JsonTreeValue v);
    static QJsonValue write(bool b) { return QJsonValue(b); }
};

template <>
struct JsonCoder<qint64> {
    static qint64 read(const QJsonValue& v);
    static qint64 read(JsonTreeValue v);
    static QJsonValue write(qint64 i) { return QJsonValue(i); }
};

template <>
struct JsonCoder<int> {
    static int read(const QJsonValue& v);
    static int read(JsonTreeValue v);
    static QJsonValue write(int i) { return QJsonValue(i); }
};

template <>
struct JsonCoder<double> {
    static double read(const QJsonValue& v);
    static double read(JsonTreeValue v);
    static QJsonValue write(double d);
};

template <>
struct JsonCoder<QString> {
    static QString read(const QJsonValue& v);
    static QString read(JsonTreeValue v);
    static QJsonValue write(const QString& s) { return QJsonValue(s); }
};

template <>
struct JsonCoder<QUuid> {
    static QUuid read(const QJsonValue& v);
    static QUuid read(JsonTreeValue v);
    static QJsonValue write(const QUuid& u);
};

template <>
struct JsonCoder<QDateTime> {
    static QDateTime read(const QJsonValue& v);
    static QDateTime read(JsonTreeValue v);
    static QJsonValue write(const QDateTime& d);
};

template <>
struct JsonCoder<QByteArray> {
    static QByteArray read(const QJsonValue& v);
    static QJsonValue write(const QByteArray& b);
};

template <>
struct JsonCoder<QStringList> {
    static QStringList read(const QJsonValue& v);
    static QStringList read(JsonTreeValue v);
    static QJsonValue write(const QStringList& list);
};

template <StoredEnum E>
struct JsonCoder<E> {
    static E read(const QJsonValue& v)
    {
        if (!v.isString())
            throw JsonReadError(QStringLiteral("expected the text of a %1").arg(QLatin1String(EnumTraits<E>::typeName)));
        const auto parsed = enumFromRaw<E>(v.toString());
        if (!parsed) {
            JsonUnknownContent::noteUnknownValue();
            throw JsonReadError(QStringLiteral("\"%1\" is not a %2").arg(v.toString(), QLatin1String(EnumTraits<E>::typeName)));
        }
        return *parsed;
    }
    static E read(JsonTreeValue v)
    {
        if (!v.isString())
            throw JsonReadError(QStringLiteral("expected the text of a %1").arg(QLatin1String(EnumTraits<E>::typeName)));
        // A text without escapes is its UTF-8 bytes, which equal a raw value
        // exactly when the texts are equal.
        if (const std::optional<std::string_view> bytes = v.plainText()) {
            for (const auto& c : EnumTraits<E>::cases) {
                if (*bytes == c.raw)
                    return c.value;
            }
            JsonUnknownContent::noteUnknownValue();
            throw JsonReadError(QStringLiteral("\"%1\" is not a %2").arg(v.toString(), QLatin1String(EnumTraits<E>::typeName)));
        }
        return read(v.toQJsonValue());
    }
    static QJsonValue write(E e) { return QJsonValue(rawValue(e)); }
};

// What a record's fromJson reads: a QJsonValue, or a value of a JsonTree
// for a record that takes one (fromJson(JsonSource)).
class JsonSource {
public:
    template <typename V>
        requires std::is_convertible_v<const V&, QJsonValue>
    JsonSource(const V& value) : m_value(value)
    {
    }
    JsonSource(JsonTreeValue value) : m_tree(value), m_isTree(true) {}

    bool isTree() const { return m_isTree; }
    JsonTreeValue tree() const { return m_tree; }
    const QJsonValue& value() const { return m_value; }

private:
    QJsonValue m_value;
    JsonTreeValue m_tree;
    bool m_isTree = false;
};

// The value of a JsonTree read as T, through the coder's own tree read when
// it has one.
template <typename T>
T readJsonTree(JsonTreeValue v)
{
    if constexpr (requires { JsonCoder<T>::read(v); })
        return JsonCoder<T>::read(v);
    else
        return JsonCoder<T>::read(v.toQJsonValue());
}

template <JsonRecord R>
struct JsonCoder<R> {
    static R read(const QJsonValue& v) { return R::fromJson(v); }
    static R read(JsonTreeValue v)
    {
        if constexpr (requires(const JsonSource& source) { R::fromJson(source); })
            return R::fromJson(JsonSource(v));
        else
            return R::fromJson(v.toQJsonValue());
    }
    static QJsonValue write(const R& r) { return r.toJson(); }
};

template <typename T>
struct JsonCoder<std::vector<T>> {
    static std::vector<T> read(const QJsonValue& v)
    {
        if (!v.isArray())
            throw JsonReadError(QStringLiteral("expected an array"));
        const QJsonArray array = v.toArray();
        std::vector<T> out;
        out.reserve(size_t(array.size()));
        for (const QJsonValue& element : array)
            out.push_back(JsonCoder<T>::read(element));
        return out;
    }
    static std::vector<T> read(JsonTreeValue v)
    {
        if (!v.isArray())
            throw JsonReadError(QStringLiteral("expected an array"));
        std::vector<T> out;
        out.reserve(size_t(v.size())); // elements already read into memory, not a count from the text
        for (const JsonTreeValue element : v.elements())
            out.push_back(readJsonTree<T>(element));
        return out;
    }
    static QJsonValue write(const std::vector<T>& list)
    {
        QJsonArray array;
        for (const T& element : list)
            array.append(JsonCoder<T>::write(element));
        return array;
    }
};

// A map from text: a JSON object whose keys are the map's keys.
template <typename T>
struct JsonCoder<std::map<QString, T>> {
    static std::map<QString, T> read(const QJsonValue& v)
    {
        if (!v.isObject())
            throw JsonReadError(QStringLiteral("expected an object"));
        const QJsonObject object = v.toObject();
        std::map<QString, T> out;
        for (auto it = object.begin(); it != object.end(); ++it)
            out.emplace(it.key(), JsonCoder<T>::read(it.value()));
        return out;
    }
    static QJsonValue write(const std::map<QString, T>& map)
    {
        QJsonObject object;
        for (const auto& [key, value] : map)
            object.insert(key, JsonCoder<T>::write(value));
        return object;
    }
};

// A map from integer: a JSON object whose keys are the integers in decimal.
QJsonValue jsonIntegerKey(qint64 key);
qint64 parseJsonIntegerKey(const QString& key); // throws JsonReadError

template <typename T>
struct JsonCoder<std::map<qint64, T>> {
    static std::map<qint64, T> read(const QJsonValue& v)
    {
        if (!v.isObject())
            throw JsonReadError(QStringLiteral("expected an object"));
        const QJsonObject object = v.toObject();
        std::map<qint64, T> out;
        for (auto it = object.begin(); it != object.end(); ++it)
            out.emplace(parseJsonIntegerKey(it.key()), JsonCoder<T>::read(it.value()));
        return out;
    }
    static QJsonValue write(const std::map<qint64, T>& map)
    {
        QJsonObject object;
        for (const auto& [key, value] : map)
            object.insert(QString::number(key), JsonCoder<T>::write(value));
        return object;
    }
};

// ---------------------------------------------------------------------------
// Reading one record's JSON object.

class JsonObjectReader {
public:
    // Throws JsonReadError when `value` is not a JSON object.
    JsonObjectReader(const JsonSource& value, const char* recordKind);
    // Notes the members no read asked for (JsonUnknownContent), unless the
    // reader is left by an exception.
    ~JsonObjectReader();
    JsonObjectReader(const JsonObjectReader&) = delete;
    JsonObjectReader& operator=(const JsonObjectReader&) = delete;

    // The object as Qt's; made from the tree's bytes on first use when the
    // reader reads a tree. Members read from it directly are not counted as
    // asked for.
    const QJsonObject& object() const;
    const char* recordKind() const { return m_kind; }

    // Every test and read below counts its key as one the reader knows.
    bool contains(const char* key) const
    {
        if (m_isTree)
            return !treeMember(key).isUndefined();
        return !objectMember(key).isUndefined();
    }
    // True when the key is missing or holds null.
    bool isAbsent(const char* key) const;

    // Missing key, null or a value of the wrong form: throws.
    template <JsonCodable T>
    T required(const char* key) const
    {
        if (m_isTree) {
            const JsonTreeValue v = treeMember(key);
            if (v.isUndefined())
                fail(key, QStringLiteral("the key is missing"));
            if (v.isNull())
                fail(key, QStringLiteral("the value is null"));
            return decode<T>(key, v);
        }
        const QJsonValue v = objectMember(key);
        if (v.isUndefined())
            fail(key, QStringLiteral("the key is missing"));
        if (v.isNull())
            fail(key, QStringLiteral("the value is null"));
        return decode<T>(key, v);
    }

    // Missing key or null: none. A value of the wrong form: throws.
    template <JsonCodable T>
    std::optional<T> optional(const char* key) const
    {
        if (m_isTree) {
            const JsonTreeValue v = treeMember(key);
            if (v.isUndefined() || v.isNull())
                return std::nullopt;
            return decode<T>(key, v);
        }
        const QJsonValue v = objectMember(key);
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        return decode<T>(key, v);
    }

    // Missing key or null: the fallback. A value of the wrong form: throws.
    template <JsonCodable T>
    T valueOr(const char* key, T fallback) const
    {
        auto v = optional<T>(key);
        return v ? std::move(*v) : std::move(fallback);
    }

    // Missing key, null or a value of the wrong form: the fallback. For
    // records whose every field has a default and forgives bad values. A
    // value of another form (an object where a text stands, a text where a
    // flag does) is what a newer version wrote: the fallback would be written
    // in its place, so the key is noted (JsonUnknownContent) unless the value
    // is empty.
    template <JsonCodable T>
    T lenient(const char* key, T fallback) const
    {
        const qsizetype mark = m_found ? m_found->mark() : 0;
        try {
            return valueOr<T>(key, fallback); // a copy: the fallback is still needed when the read fails
        } catch (const JsonReadError&) {
            noteFallback(key, mark);
            return fallback;
        }
    }

    [[noreturn]] void fail(const char* key, const QString& reason) const;

private:
    template <JsonCodable T, typename Value>
    T decode(const char* key, const Value& v) const
    {
        const JsonUnknownContent::Under under(m_found, key);
        try {
            if constexpr (std::is_same_v<Value, JsonTreeValue>)
                return readJsonTree<T>(v);
            else
                return JsonCoder<T>::read(v);
        } catch (const JsonReadError& e) {
            if (!e.where().isEmpty())
                throw;
            fail(key, e.reason());
        }
    }

    // The member named `key`, counted as asked for.
    JsonTreeValue treeMember(const char* key) const
    {
        qsizetype position = -1;
        const JsonTreeValue v = m_tree.member(key, &position);
        if (position >= 0)
            markAsked(position);
        return v;
    }
    QJsonValue objectMember(const char* key) const
    {
        const auto found = m_object.constFind(QLatin1StringView(key));
        if (found == m_object.constEnd())
            return QJsonValue(QJsonValue::Undefined);
        markAsked(found - m_object.constBegin());
        return found.value();
    }
    // Members by their position in name order (both forms keep them so).
    void markAsked(qsizetype position) const
    {
        if (position < 64) {
            m_asked |= std::uint64_t(1) << position;
            return;
        }
        const size_t word = size_t(position / 64) - 1;
        if (m_askedBeyond.size() <= word)
            m_askedBeyond.resize(word + 1, 0);
        m_askedBeyond[word] |= std::uint64_t(1) << (position % 64);
    }
    bool wasAsked(qsizetype position) const
    {
        if (position < 64)
            return (m_asked >> position) & 1;
        const size_t word = size_t(position / 64) - 1;
        return word < m_askedBeyond.size() && ((m_askedBeyond[word] >> (position % 64)) & 1);
    }
    void noteMembersNotAsked() const;
    void noteFallback(const char* key, qsizetype mark) const;

    mutable QJsonObject m_object;
    JsonTreeValue m_tree;
    bool m_isTree = false;
    mutable bool m_objectMade = false;
    const char* m_kind;
    JsonUnknownContent* m_found = nullptr;
    int m_exceptionsAtStart = 0;
    mutable std::uint64_t m_asked = 0;
    mutable std::vector<std::uint64_t> m_askedBeyond; // members past the 64th, 64 a word
};

// ---------------------------------------------------------------------------
// Writing one record's JSON object.

class JsonObjectWriter {
public:
    explicit JsonObjectWriter(const char* recordKind) : m_kind(recordKind) {}

    template <JsonCodable T>
    void write(const char* key, const T& value)
    {
        try {
            m_object.insert(QLatin1String(key), JsonCoder<T>::write(value));
        } catch (const JsonWriteError& e) {
            if (!e.where().isEmpty())
                throw;
            throw JsonWriteError(e.reason(), where(key));
        }
    }

    // Written only when it holds a value; never a null.
    template <JsonCodable T>
    void writeOptional(const char* key, const std::optional<T>& value)
    {
        if (value)
            write(key, *value);
    }

    QJsonObject object() const { return m_object; }
    operator QJsonValue() const { return m_object; }

private:
    QString where(const char* key) const;

    QJsonObject m_object;
    const char* m_kind;
};

// Convenience for single values.
template <JsonCodable T>
T readJson(const QJsonValue& v)
{
    return JsonCoder<T>::read(v);
}

template <JsonCodable T>
QJsonValue writeJson(const T& value)
{
    return JsonCoder<T>::write(value);
}

// Dates in the stored form.
QString formatIsoDate(const QDateTime& date);       // "2024-03-09T17:05:00Z"
std::optional<QDateTime> parseIsoDate(QStringView text); // UTC; none when not an ISO 8601 date-time
// The current date and time cut to whole seconds, so a new record written and
// read back equals itself.
QDateTime nowWholeSeconds();

// UUIDs in the stored form.
QString uuidText(const QUuid& id); // upper case, no braces
std::optional<QUuid> parseUuidText(QStringView text);
// The same for ASCII bytes (any other byte is not a digit).
std::optional<QUuid> parseUuidBytes(std::string_view text);

} // namespace qvl
