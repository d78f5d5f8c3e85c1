/*
 * Converts JSON trees between Qt's values and WireJSON, reads typed values out of them, and
 * compares and hashes them. The readers by key find the member with valueForKey and mostly leave
 * the conversion to the member's own reader, so a missing member and one of an unusable kind both
 * give none. Equality and qHash follow the same rules for composed text and signed zero, and have
 * to change together. WireKeyLess sets the order of names that equality relies on when it walks
 * two objects in step.
 */
#include "sync/wire/wire_json.h"

#include "model/text_fields.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace qvl {

namespace {

// UTF-16 code units mapped so that their order is the order of the code
// points they encode: surrogates (characters beyond U+FFFF) move above
// U+E000-U+FFFF.
inline char32_t codePointOrderUnit(char16_t unit)
{
    // U+FF01 becomes 0xF701 and the lead surrogate of U+1F600, 0xD83D, becomes 0xF83D, so the
    // character beyond U+FFFF sorts last, as its code point does. Units below 0xD800 keep their
    // value.
    if (unit >= 0xD800) {
        if (unit >= 0xE000)
            return char32_t(unit) - 0x800;
        return char32_t(unit) + 0x2000;
    }
    return unit;
}

// Texts made only of characters below U+0300 are in composed form already
// and cannot compose with anything: they need no normalisation.
bool needsNormalization(QStringView text)
{
    // True only means that normalising might change the text; plenty of composed text lies above
    // U+0300 too.
    for (QChar c : text) {
        if (c.unicode() >= 0x300)
            return true;
    }
    return false;
}

// The result depends on the order in which values are mixed in, which suits array elements but not
// object members.
size_t mix(size_t h, size_t v) noexcept
{
    // boost::hash_combine's mixing, widened.
    return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

} // namespace

// Names are compared unit by unit without normalising, so a composed and a decomposed spelling are
// two different keys here, though wireTextsEqual takes them for the same text.
bool WireKeyLess::operator()(QStringView a, QStringView b) const noexcept
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        // The first difference decides. Where two characters share a lead surrogate, their trail
        // surrogates are both moved by the same amount and keep their order.
        if (x != y)
            return codePointOrderUnit(x) < codePointOrderUnit(y);
    }
    // With no difference found, the shorter text is a prefix of the other and sorts first; equal
    // texts give false, as a strict order must.
    return a.size() < b.size();
}

bool wireTextsEqual(QStringView a, QStringView b)
{
    if (a == b)
        return true;
    // Both texts are their own composed form here, so the difference found above is final.
    if (!needsNormalization(a) && !needsNormalization(b))
        return false;
    // If either text may change, both are normalised: "é" as the single U+00E9 needs nothing
    // itself, yet equals "e" followed by U+0301.
    return a.toString().normalized(QString::NormalizationForm_C) == b.toString().normalized(QString::NormalizationForm_C);
}

WireJSON WireJSON::fromJsonValue(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return WireJSON(value.toBool());
    case QJsonValue::Double:
        return WireJSON(value.toDouble());
    case QJsonValue::String:
        return WireJSON(value.toString());
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        Array elements;
        for (const QJsonValue& element : array)
            elements.push_back(fromJsonValue(element));
        return WireJSON(std::move(elements));
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        Object members;
        for (auto it = object.begin(); it != object.end(); ++it)
            members.insert_or_assign(it.key(), fromJsonValue(it.value()));
        return WireJSON(std::move(members));
    }
    // Undefined has no counterpart in WireJSON and becomes null, so the way back through
    // toJsonValue gives Null for it.
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return WireJSON();
}

QJsonValue WireJSON::toJsonValue() const
{
    switch (kind()) {
    case Kind::boolean:
        return QJsonValue(*ifBool());
    case Kind::number:
        return QJsonValue(*ifNumber());
    case Kind::string:
        return QJsonValue(*ifString());
    case Kind::array: {
        QJsonArray array;
        for (const WireJSON& element : *ifArray())
            array.append(element.toJsonValue());
        return array;
    }
    case Kind::object: {
        QJsonObject object;
        for (const auto& [name, member] : *ifObject())
            object.insert(name, member.toJsonValue());
        return object;
    }
    case Kind::null:
        break;
    }
    return QJsonValue(QJsonValue::Null);
}

// The pointer leads into this tree and lasts only while the tree is alive and unchanged. It is
// null for a missing member and for a value that is no object; a member that is JSON null gives a
// pointer to a null value.
const WireJSON* WireJSON::valueForKey(QStringView key) const
{
    const Object* object = ifObject();
    if (!object)
        return nullptr;
    const auto it = object->find(key);
    return it == object->end() ? nullptr : &it->second;
}

// No conversion is made: a member holding the number 5 gives none, not "5".
std::optional<QString> WireJSON::stringForKey(QStringView key) const
{
    const WireJSON* member = valueForKey(key);
    if (!member || !member->ifString())
        return std::nullopt;
    return *member->ifString();
}

std::optional<double> WireJSON::doubleForKey(QStringView key) const
{
    const WireJSON* member = valueForKey(key);
    return member ? member->doubleValue() : std::nullopt;
}

std::optional<bool> WireJSON::boolForKey(QStringView key) const
{
    const WireJSON* member = valueForKey(key);
    return member ? member->boolValue() : std::nullopt;
}

// Numbers count as well: 0 and -0.0 are false, 0.5 is true. Text gives none, even "true".
std::optional<bool> WireJSON::boolValue() const
{
    if (const bool* b = ifBool())
        return *b;
    if (const double* n = ifNumber())
        return !(*n == 0); // NaN compares unequal to zero: true
    return std::nullopt;
}

std::optional<QUuid> WireJSON::uuidForKey(QStringView key) const
{
    const WireJSON* member = valueForKey(key);
    return member ? member->uuidValue() : std::nullopt;
}

std::optional<QUuid> WireJSON::uuidValue() const
{
    const QString* text = ifString();
    if (!text)
        return std::nullopt;
    return wireUuid(*text);
}

// Takes digits of either case, where wireOrderIDIn takes upper case only. A text in braces has 38
// characters and fails the length check.
std::optional<QUuid> wireUuid(QStringView text)
{
    if (text.size() != 36)
        return std::nullopt;
    // The digits read as they are checked, in the order the text shows the
    // bytes: a diff reads the ID of every key it compares, and reading the
    // text again through QUuid cost as much as checking it.
    uchar bytes[16] = {};
    // Counts hex digits, not characters: the dashes are skipped without moving it.
    int digit = 0;
    for (qsizetype i = 0; i < 36; ++i) {
        const char16_t c = text[i].unicode();
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return std::nullopt;
            continue;
        }
        uchar value = 0;
        if (c >= u'0' && c <= u'9')
            value = uchar(c - u'0');
        else if (c >= u'a' && c <= u'f')
            value = uchar(c - u'a' + 10);
        else if (c >= u'A' && c <= u'F')
            value = uchar(c - u'A' + 10);
        else
            return std::nullopt;
        // Two digits fill one byte: for "A7" the first leaves 0x0A, and the second shifts that to
        // 0xA0 and adds 7.
        bytes[digit / 2] = uchar(bytes[digit / 2] << 4 | value);
        ++digit;
    }
    // The first three fields are put together with the highest byte first, the order wireUuidText
    // takes them apart in.
    return QUuid(uint(bytes[0]) << 24 | uint(bytes[1]) << 16 | uint(bytes[2]) << 8 | uint(bytes[3]),
                 ushort(bytes[4] << 8 | bytes[5]), ushort(bytes[6] << 8 | bytes[7]), bytes[8], bytes[9], bytes[10],
                 bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
}

QString wireUuidText(const QUuid& id)
{
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    // The bytes in the order the text shows them.
    const uchar bytes[16] = {uchar(id.data1 >> 24), uchar(id.data1 >> 16), uchar(id.data1 >> 8), uchar(id.data1),
                             uchar(id.data2 >> 8),  uchar(id.data2),       uchar(id.data3 >> 8), uchar(id.data3),
                             id.data4[0],           id.data4[1],           id.data4[2],          id.data4[3],
                             id.data4[4],           id.data4[5],           id.data4[6],          id.data4[7]};
    // The text starts uninitialised, so the loop has to fill all 36 places: 32 digits and 4
    // dashes.
    QString text(36, Qt::Uninitialized);
    QChar* out = text.data();
    qsizetype at = 0;
    // Dashes before bytes 4, 6, 8 and 10 land at places 8, 13, 18 and 23, where wireUuid expects
    // them.
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out[at++] = QLatin1Char('-');
        out[at++] = QChar(digits[bytes[i] >> 4]);
        out[at++] = QChar(digits[bytes[i] & 0x0F]);
    }
    return text;
}

const WireJSON::Array& WireJSON::arrayForKey(QStringView key) const
{
    // Returning a reference needs an array that outlives the call. Callers can loop over the
    // result directly, but cannot tell a missing member from an empty array.
    static const Array empty;
    const WireJSON* member = valueForKey(key);
    if (!member || !member->ifArray())
        return empty;
    return *member->ifArray();
}

// Numbers pass through unchecked, so a caller that cannot use infinity or NaN needs finiteDouble.
// Text is read after trimming spaces and tabs; a boolean gives none.
std::optional<double> WireJSON::doubleValue() const
{
    if (const double* n = ifNumber())
        return *n;
    if (const QString* s = ifString()) {
        const QStringView text = trimmedSpacesAndTabsView(*s);
        if (text.isEmpty())
            return std::nullopt;
        return wire_number::readCDouble(text);
    }
    return std::nullopt;
}

std::optional<double> WireJSON::finiteDouble() const
{
    const auto value = doubleValue();
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

std::optional<double> WireJSON::finiteDoubleForKey(QStringView key) const
{
    const WireJSON* member = valueForKey(key);
    return member ? member->finiteDouble() : std::nullopt;
}

std::optional<qint64> WireJSON::intValue() const
{
    if (const double* n = ifNumber()) {
        // NaN and infinity have no integer, and the bound keeps the rounded value well inside
        // qint64. It applies to numbers only: text may use the whole qint64 range.
        if (!std::isfinite(*n) || std::fabs(*n) >= 1e15)
            return std::nullopt;
        // 2.5 gives 3 and -2.5 gives -3.
        return qint64(std::round(*n)); // halves away from zero
    }
    if (const QString* s = ifString()) {
        QStringView text = trimmedSpacesAndTabsView(*s);
        bool negative = false;
        // One sign at most is taken off; a second one fails the digit check below. So does a
        // decimal point: the text "12.0" gives none, though the number 12.0 gives 12.
        if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
            negative = text.front() == u'-';
            text = text.sliced(1);
        }
        if (text.isEmpty())
            return std::nullopt;
        // Accumulated as a negative number, whose range is one larger.
        qint64 value = 0;
        for (QChar c : text) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
            const int digit = c.unicode() - u'0';
            // Checked before multiplying, since signed overflow is undefined. Division truncates
            // toward zero, which makes the limit exact: after 922337203685477580 a final 8 still
            // fits and reaches the minimum, while a final 9 gives none.
            if (value < (std::numeric_limits<qint64>::min() + digit) / 10)
                return std::nullopt;
            value = value * 10 - digit;
        }
        if (!negative) {
            // The minimum has no positive counterpart: "-9223372036854775808" is read, the same
            // digits without the minus give none.
            if (value == std::numeric_limits<qint64>::min())
                return std::nullopt;
            value = -value;
        }
        return value;
    }
    return std::nullopt;
}

WireJSON WireJSON::numberArray(const std::vector<double>& numbers)
{
    Array elements;
    elements.reserve(numbers.size());
    for (double n : numbers)
        elements.emplace_back(n);
    return WireJSON(std::move(elements));
}

WireJSON WireJSON::stringArray(const QStringList& texts)
{
    Array elements;
    elements.reserve(size_t(texts.size()));
    for (const QString& t : texts)
        elements.emplace_back(t);
    return WireJSON(std::move(elements));
}

bool operator==(const WireJSON& a, const WireJSON& b)
{
    // Nothing is converted to compare: the number 1 equals neither true nor the text "1".
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case WireJSON::Kind::boolean:
        return *a.ifBool() == *b.ifBool();
    case WireJSON::Kind::number:
        // Compared as doubles: 0.0 equals -0.0, and a tree holding NaN is not equal even to
        // itself.
        return *a.ifNumber() == *b.ifNumber();
    case WireJSON::Kind::string:
        return wireTextsEqual(*a.ifString(), *b.ifString());
    case WireJSON::Kind::array:
        return *a.ifArray() == *b.ifArray();
    case WireJSON::Kind::object: {
        const WireJSON::Object& x = *a.ifObject();
        const WireJSON::Object& y = *b.ifObject();
        // Has to come before the loop, which tests only the first iterator against its end.
        if (x.size() != y.size())
            return false;
        // Both maps are in the same name order.
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j) {
            // Names must match exactly, while string values may differ in how their characters are
            // composed.
            if (i->first != j->first || !(i->second == j->second))
                return false;
        }
        return true;
    }
    case WireJSON::Kind::null:
        return true;
    }
    return false;
}

// Values that compare equal must hash alike, so each case below undoes the differences that
// operator== ignores.
size_t qHash(const WireJSON& value, size_t seed) noexcept
{
    size_t h = mix(seed, size_t(value.kind() == WireJSON::Kind::null ? 0 : int(value.kind()) + 1));
    switch (value.kind()) {
    case WireJSON::Kind::boolean:
        return mix(h, *value.ifBool() ? 1 : 0);
    case WireJSON::Kind::number: {
        const double n = *value.ifNumber();
        // -0.0 has other bits than 0.0 but equals it, so both are hashed as 0.0.
        return mix(h, size_t(std::bit_cast<std::uint64_t>(n == 0 ? 0.0 : n)));
    }
    case WireJSON::Kind::string: {
        const QString& s = *value.ifString();
        // Text that skips normalisation is its own composed form, so both branches hash the same
        // form of equal texts.
        if (!needsNormalization(s))
            return mix(h, qHash(s));
        return mix(h, qHash(s.normalized(QString::NormalizationForm_C)));
    }
    case WireJSON::Kind::array: {
        const WireJSON::Array& elements = *value.ifArray();
        h = mix(h, elements.size());
        for (const WireJSON& element : elements)
            h = mix(h, qHash(element, 0));
        return h;
    }
    case WireJSON::Kind::object: {
        // Summed, so that the order of the members plays no part.
        size_t sum = 0;
        // Each name is mixed with its own member before summing, so exchanging the values of two
        // names alters the terms. Names are hashed as they stand, since equality compares them
        // that way.
        for (const auto& [name, member] : *value.ifObject())
            sum += mix(qHash(name), qHash(member, 0));
        return mix(h, sum);
    }
    case WireJSON::Kind::null:
        return h;
    }
    return h;
}

} // namespace qvl
