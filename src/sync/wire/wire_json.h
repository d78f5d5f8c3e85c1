#pragma once

// One synced item as it travels to and from the phone app: a JSON value held
// as a tree of six cases. There is no integer case: every number is a double,
// as the phone app holds it.
//
// The reader and writer are our own rather than QJsonDocument's, because the
// bytes matter: the ledger keeps hashes of what was sent and compares payloads
// byte for byte, so the same value must always give the same text. Objects
// are kept sorted by member name in Unicode code-point order (the byte order
// of their UTF-8), which is the order they are written in.
//
// Payloads come from another device and are untrusted: the reader bounds
// nesting, refuses invalid UTF-8 and numbers beyond the range of a double,
// and never crashes on malformed input.

#include "model/json_coding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUuid>

#include <concepts>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qvl {

struct WireKeySchema;

// Orders member names by Unicode code point (UTF-16 code-unit order would put
// U+E000-U+FFFF after the characters outside the Basic Multilingual Plane).
struct WireKeyLess {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const noexcept;
};

class WireJSON {
public:
    // The cases, in this order.
    enum class Kind { boolean, number, string, array, object, null };

    using Array = std::vector<WireJSON>;
    using Object = std::map<QString, WireJSON, WireKeyLess>;

    // Objects and arrays deeper than this fail to read like any unreadable
    // JSON: the merge, the carrying of unknown members and the normal form
    // recurse through the value.
    static constexpr int maxNestingDepth = 128;
    // The most values (of any case, containers included) one payload may
    // hold; reading stops with `tooManyValuesReason` at the first one past
    // the budget.
    static constexpr qint64 maxValuesPerPayload = 1'000'000;
    static constexpr char tooManyValuesReason[] = "the payload holds more values than its size allows";
    // The budget of this computer's own state files (the identifier map,
    // shadows, the sync state, conflict copies): not a peer's bytes, and as
    // large as the largest database the store opens needs. No state file is
    // read past 1 GiB, and every value takes two bytes of it at least.
    static constexpr qint64 maxValuesPerStateFile = 512LL * 1024 * 1024;
    // The budget of a payload that arrived `compressedBytes` long:
    // proportional to that size, at least enough for any ordinary item, and
    // never above `maxValuesPerPayload`.
    static qint64 valueBudget(qint64 compressedBytes);

    WireJSON() = default; // null
    explicit WireJSON(std::nullptr_t) {}
    explicit WireJSON(bool value) : m_value(value) {}
    explicit WireJSON(double value) : m_value(value) {}
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    explicit WireJSON(I value) : m_value(double(value))
    {
    }
    explicit WireJSON(QString value) : m_value(std::move(value)) {}
    WireJSON(const char*) = delete; // would silently become a bool
    explicit WireJSON(Array value) : m_value(std::move(value)) {}
    explicit WireJSON(Object value) : m_value(std::move(value)) {}

    Kind kind() const noexcept { return Kind(m_value.index()); }
    bool isNull() const noexcept { return kind() == Kind::null; }

    // The content of one case, or null when the value is of another case.
    const bool* ifBool() const noexcept { return std::get_if<bool>(&m_value); }
    const double* ifNumber() const noexcept { return std::get_if<double>(&m_value); }
    const QString* ifString() const noexcept { return std::get_if<QString>(&m_value); }
    const Array* ifArray() const noexcept { return std::get_if<Array>(&m_value); }
    Array* ifArray() noexcept { return std::get_if<Array>(&m_value); }
    const Object* ifObject() const noexcept { return std::get_if<Object>(&m_value); }
    Object* ifObject() noexcept { return std::get_if<Object>(&m_value); }

    // ---- Reading and writing JSON text ------------------------------------

    // Reads UTF-8 JSON text (any JSON value at the top, surrounded by
    // optional white space). A member named twice keeps its last value.
    // Throws JsonReadError: "Unsupported JSON value" for a number beyond the
    // range of a double; other reasons for text that is not JSON, invalid
    // UTF-8, an unpaired surrogate escape or nesting beyond the limit.
    static WireJSON read(QByteArrayView utf8, qint64 maxValues = maxValuesPerPayload);

    // What reading a text will build, found in one pass over it that builds
    // nothing: its values (counted as `read` counts them; the pass stops
    // once they are past `maxValues`), the element count of each of its
    // arrays in the order they open, and the bytes its tree will take from
    // the allocator as `heldBytes` counts them. Read with it, every array is
    // made at its size and never grows, so a tree takes what was counted
    // and no more, whatever its shape.
    struct Layout {
        qint64 values = 0;
        std::vector<quint32> arraySizes;
        qint64 treeBytes = 0;
    };
    static Layout layout(QByteArrayView utf8, qint64 maxValues = maxValuesPerPayload);
    static WireJSON read(QByteArrayView utf8, const Layout& layout, qint64 maxValues = maxValuesPerPayload);
    // The bytes the value's tree holds from the allocator outside the value
    // itself: its arrays' blocks, its members' nodes and its texts' blocks.
    static qint64 heldBytes(const WireJSON& value);
    // The same, none instead of the error.
    static std::optional<WireJSON> tryRead(QByteArrayView utf8, qint64 maxValues = maxValuesPerPayload) noexcept;

    // Compact UTF-8 JSON with members sorted. Numbers: not finite as 0; whole
    // numbers below 9e15 in magnitude as integers (-0 as 0); any other by the
    // shortest text that reads back as the same double. Never fails.
    QByteArray write() const;

    // ---- Records ----------------------------------------------------------

    // A record's own JSON form as a payload value (dates are already the
    // sync form: UTC, whole seconds, "Z"). None when the record's coder
    // refuses it (a number that is not finite, an invalid date).
    template <JsonCodable T>
    static std::optional<WireJSON> fromRecord(const T& record)
    {
        try {
            return fromJsonValue(JsonCoder<T>::write(record));
        } catch (const Error&) {
            return std::nullopt;
        }
    }

    static WireJSON fromJsonValue(const QJsonValue& value);
    QJsonValue toJsonValue() const;

    // ---- Lenient member readers -------------------------------------------

    // The member of that name, whatever its case (null included); null when
    // this is no object or has no such member.
    const WireJSON* valueForKey(QStringView key) const;
    // The member when it is a text; numbers are not turned into text.
    std::optional<QString> stringForKey(QStringView key) const;
    std::optional<QString> idText() const { return stringForKey(u"id"); }
    // The member read by doubleValue().
    std::optional<double> doubleForKey(QStringView key) const;
    // A Boolean member; a number gives true unless it equals zero (NaN gives
    // true); anything else, text included, gives none.
    std::optional<bool> boolForKey(QStringView key) const;
    // A text member that is a UUID in the 8-4-4-4-12 form (no braces).
    std::optional<QUuid> uuidForKey(QStringView key) const;
    // The same readings of this value itself, for a reader that found its
    // members some other way than by name.
    std::optional<bool> boolValue() const;
    std::optional<QUuid> uuidValue() const;
    // The elements of an array member; an empty list in every other case.
    const Array& arrayForKey(QStringView key) const;

    // A number, or a text read as the C library reads a double in the C
    // locale (decimal or hexadecimal, "inf", "infinity" and "nan" in any
    // case), after trimming spaces and tabs but not line breaks. So it can
    // give NaN and infinities.
    std::optional<double> doubleValue() const;
    // doubleValue() without NaN and infinities: what a record may store.
    std::optional<double> finiteDouble() const;
    std::optional<double> finiteDoubleForKey(QStringView key) const;
    // A finite number below 1e15 in magnitude, rounded half away from zero;
    // or a text of an optional sign and ASCII digits that fits 64 bits.
    std::optional<qint64> intValue() const;

    static WireJSON numberArray(const std::vector<double>& numbers);
    static WireJSON stringArray(const QStringList& texts);

    // ---- Key schemas, merge and normal form (wire_merge.cpp) --------------

    // The outgoing value with the members of `earlier` that `schema` does not
    // know added, nested objects and identified lists followed by the schema.
    WireJSON carryingUnknownKeys(const WireJSON& earlier, const WireKeySchema& schema) const;

    // The remote side wins every conflict on a scalar; a remote deletion of a
    // member wins over a local change; a local deletion wins only where the
    // remote side left the member unchanged. `arrayKeys` names lists merged
    // by position.
    static WireJSON threeWayMerge(const WireJSON& local, const WireJSON* base, const WireJSON& remote,
                                  const QSet<QString>& arrayKeys);
    static Array mergeIdentifiedArrays(const Array& local, const Array& base, const Array& remote,
                                       const QSet<QString>& arrayKeys);

    // The comparison form: identified lists sorted by "id" (stable), except
    // the lists under the preserved member names.
    WireJSON normalized(const QSet<QString>& preservingArrayKeys) const;

    // Every element an object with a text "id"; true for an empty list.
    static bool isIdentifiedObjectArray(const Array& list);
    // The elements that are objects with a text "id", by that id; the first
    // of a repeated id wins. The pointers point into `list`.
    static QHash<QString, const WireJSON*> indexByID(const Array& list);
    static QHash<QString, const WireJSON*> indexByID(Array&&) = delete;

    // Canonically equivalent texts are equal; 0 equals -0; NaN equals
    // nothing; member order plays no part.
    friend bool operator==(const WireJSON& a, const WireJSON& b);

private:
    std::variant<bool, double, QString, Array, Object, std::monostate> m_value{std::monostate{}};
};

// Agrees with ==: texts hash by their composed form, -0 as +0.
size_t qHash(const WireJSON& value, size_t seed = 0) noexcept;

// Texts equal under canonical equivalence (NFC).
bool wireTextsEqual(QStringView a, QStringView b);

// Writes the bytes WireJSON::write() gives for a value, member by member,
// without the value's tree: for the comparison bytes of every record of a
// diff, where building and freeing each payload's tree costs as much as
// writing it. Members must come in WireKeyLess order; one out of order, a
// name given twice or a number that is not finite leaves the writer failed
// (the tree then gives what these bytes cannot: sorted members, the last
// value of a name, the refusal of the number).
class WireJSONWriter {
public:
    // The bytes are written into a buffer each thread keeps from one writer
    // to the next, so that a diff writing tens of thousands of payloads on a
    // thread grows no text byte by byte and allocates nothing but the bytes
    // it takes. A writer made while another is open on the same thread has
    // buffers of its own. A writer stays on the thread that made it.
    WireJSONWriter();
    ~WireJSONWriter();
    WireJSONWriter(const WireJSONWriter&) = delete;
    WireJSONWriter& operator=(const WireJSONWriter&) = delete;

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The next member's name, inside an object (kept to check the order:
    // a literal's text costs nothing to keep).
    void name(const QString& member);
    // The same for a name given as Latin-1 text that outlives the writer (a
    // literal): a plain ASCII name is copied as it stands, with no UTF-16
    // to convert for every member of every record.
    void name(QLatin1StringView member);

    void null();
    void boolean(bool value);
    void number(double value);
    void string(QStringView text);
    // The text wireUuidText gives for the ID, written without making it.
    void uuid(const QUuid& id);

    void fail() { m_failed = true; }
    bool failed() const { return m_failed; }
    // The bytes; none when the writer failed or a container is still open.
    std::optional<QByteArray> take();

    struct Level {
        bool object = false;
        bool empty = true;
        // The last name, in whichever form it was given.
        QString lastName;
        QLatin1StringView lastLatin1;
        bool lastIsLatin1 = false;
    };
    struct Buffers {
        std::string out;
        std::vector<Level> levels;
        bool lent = false;
    };

private:
    void beforeValue();

    Buffers m_own;
    Buffers* m_lender; // the thread's buffers while this writer has them
    std::string& m_out;
    std::vector<Level>& m_levels;
    bool m_afterName = false;
    bool m_failed = false;
};

// parseUuidText and uuidText (the 8-4-4-4-12 form of ASCII hex digits, read
// in any case, written upper-case) with the same answers, for the paths that
// read or write the ID of every record of a dataset: no pattern match, and
// one text made rather than two.
std::optional<QUuid> wireUuid(QStringView text);
QString wireUuidText(const QUuid& id);

// A payload read back as a record through the record's own JSON reader; none
// when the reader refuses it.
template <JsonCodable T>
std::optional<T> decodePayloadRecord(const WireJSON& payload)
{
    try {
        return JsonCoder<T>::read(payload.toJsonValue());
    } catch (const Error&) {
        return std::nullopt;
    }
}

} // namespace qvl
