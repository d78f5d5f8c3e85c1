#include "formats/sibling/zk_meet.h"

#include "formats/common/strict_values.h"
#include "model/dates.h"
#include "model/json_budget.h"
#include "platform/error.h"
#include "store/zip_archive_reader.h"

#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QJsonObject>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace qvl {

namespace zk_meet {
namespace {

// A value of the wrong type somewhere in the document.
struct WrongType {};

// The reference instant of date numbers, 2001-01-01 00:00:00 UTC, in
// milliseconds since 1970.
constexpr qint64 referenceMSecs = 978307200000LL;
// Dive sheet blobs are small; a larger one is not read at all.
constexpr qsizetype maxBlobCharacters = 16 * 1024 * 1024;

bool present(const QJsonObject& o, const char* key, QJsonValue& out)
{
    out = o.value(QLatin1String(key));
    return !(out.isUndefined() || out.isNull());
}

std::optional<QString> text(const QJsonObject& o, const char* key)
{
    QJsonValue v;
    if (!present(o, key, v))
        return std::nullopt;
    if (!v.isString())
        throw WrongType{};
    return v.toString();
}

qint64 integerValue(const QJsonValue& v)
{
    if (!v.isDouble())
        throw WrongType{};
    // The JSON reader keeps whole numbers that fit 64 bits as exact integers
    // (8.0 included, which it cannot tell from 8); anything else is no integer.
    const QCborValue c = QCborValue::fromJsonValue(v);
    if (!c.isInteger())
        throw WrongType{};
    return c.toInteger();
}

std::optional<qint64> integer(const QJsonObject& o, const char* key)
{
    QJsonValue v;
    if (!present(o, key, v))
        return std::nullopt;
    return integerValue(v);
}

double numberValue(const QJsonValue& v)
{
    if (!v.isDouble())
        throw WrongType{};
    const double d = v.toDouble();
    if (!std::isfinite(d))
        throw WrongType{};
    return d;
}

std::optional<double> number(const QJsonObject& o, const char* key)
{
    QJsonValue v;
    if (!present(o, key, v))
        return std::nullopt;
    return numberValue(v);
}

std::optional<bool> boolean(const QJsonObject& o, const char* key)
{
    QJsonValue v;
    if (!present(o, key, v))
        return std::nullopt;
    if (!v.isBool())
        throw WrongType{};
    return v.toBool();
}

std::optional<QDateTime> date(const QJsonObject& o, const char* key)
{
    QJsonValue v;
    if (!present(o, key, v))
        return std::nullopt;
    return ZKMeet::decodeDate(v);
}

QJsonObject objectValue(const QJsonValue& v)
{
    if (!v.isObject())
        throw WrongType{};
    return v.toObject();
}

// The bytes of records one decode may still make. Every list of the
// document draws on it, so nested lists cannot multiply what the value
// budget allows; set at the start of each decode.
thread_local qsizetype recordBytesLeft = 0;

Error tooLarge()
{
    return Error(QStringLiteral("The meet file is too large to read."),
                 QStringLiteral("It holds more records than any meet needs; it was not imported."));
}

template <typename T, typename Decode>
std::optional<std::vector<T>> list(const QJsonObject& o, const char* key, Decode decode)
{
    QJsonValue v;
    if (!present(o, key, v))
        return std::nullopt;
    if (!v.isArray())
        throw WrongType{};
    const QJsonArray array = v.toArray();
    // Grown as elements are read: the array's length comes from the file.
    std::vector<T> out;
    for (const QJsonValue& element : array) {
        if (recordBytesLeft < qsizetype(sizeof(T)))
            throw tooLarge();
        recordBytesLeft -= qsizetype(sizeof(T));
        out.push_back(decode(element));
    }
    return out;
}

ZKEntry entryFrom(const QJsonValue& value)
{
    const QJsonObject o = objectValue(value);
    ZKEntry e;
    e.eventIndex = integer(o, "eventIndex");
    e.seedTime = number(o, "seedTime");
    e.seedCourse = text(o, "seedCourse");
    e.convertedTime = number(o, "convertedTime");
    e.isExhibition = boolean(o, "isExhibition");
    e.isAlternate = boolean(o, "isAlternate");
    e.scratchStatus = text(o, "scratchStatus");
    e.assignedHeat = integer(o, "assignedHeat");
    e.assignedLane = integer(o, "assignedLane");
    e.relayLeg = integer(o, "relayLeg");
    e.relayTeamLetter = text(o, "relayTeamLetter");
    e.relayTeamAbbr = text(o, "relayTeamAbbr");
    e.relayRound = text(o, "relayRound");
    e.isBonus = boolean(o, "isBonus");
    return e;
}

ZKResult resultFrom(const QJsonValue& value)
{
    const QJsonObject o = objectValue(value);
    ZKResult r;
    r.round = text(o, "round");
    r.heat = integer(o, "heat");
    r.lane = integer(o, "lane");
    r.finishTime = number(o, "finishTime");
    r.padTime = number(o, "padTime");
    r.place = integer(o, "place");
    r.points = number(o, "points");
    r.status = text(o, "status");
    r.dqCode = text(o, "dqCode");
    r.reactionTime = number(o, "reactionTime");
    r.splits = list<double>(o, "splits", numberValue);
    r.athleteLastName = text(o, "athleteLastName");
    r.athleteFirstName = text(o, "athleteFirstName");
    r.athleteTeamAbbr = text(o, "athleteTeamAbbr");
    r.relayTeamLetter = text(o, "relayTeamLetter");
    r.relayTeamAbbr = text(o, "relayTeamAbbr");
    return r;
}

ZKDiveSheet diveSheetFrom(const QJsonValue& value)
{
    const QJsonObject o = objectValue(value);
    ZKDiveSheet s;
    s.athleteFirstName = text(o, "athleteFirstName");
    s.athleteLastName = text(o, "athleteLastName");
    s.athleteTeamAbbr = text(o, "athleteTeamAbbr");
    s.order = integer(o, "order");
    s.dataBlob = text(o, "dataBlob");
    return s;
}

ZKEvent eventFrom(const QJsonValue& value)
{
    const QJsonObject o = objectValue(value);
    ZKEvent e;
    e.orderNumber = integer(o, "orderNumber");
    e.eventNumber = integer(o, "eventNumber");
    e.name = text(o, "name");
    e.gender = text(o, "gender");
    e.category = text(o, "category");
    e.ageGroup = text(o, "ageGroup");
    e.distance = integer(o, "distance");
    e.stroke = text(o, "stroke");
    e.divingBoard = text(o, "divingBoard");
    e.numDives = integer(o, "numDives");
    e.roundFormat = text(o, "roundFormat");
    e.minAge = integer(o, "minAge");
    e.maxAge = integer(o, "maxAge");
    e.eventType = text(o, "eventType");
    e.stableID = text(o, "stableID");
    e.swimOffParentKey = text(o, "swimOffParentKey");
    e.results = list<ZKResult>(o, "results", resultFrom);
    e.relaySeedEntries = list<ZKEntry>(o, "relaySeedEntries", entryFrom);
    e.diveSheets = list<ZKDiveSheet>(o, "diveSheets", diveSheetFrom);
    return e;
}

ZKAthlete athleteFrom(const QJsonValue& value)
{
    const QJsonObject o = objectValue(value);
    ZKAthlete a;
    a.firstName = text(o, "firstName");
    a.lastName = text(o, "lastName");
    a.preferredName = text(o, "preferredName");
    a.gender = text(o, "gender");
    a.birthDate = date(o, "birthDate");
    a.age = integer(o, "age");
    a.year = text(o, "year");
    a.registrationID = text(o, "registrationID");
    a.citizenOf = text(o, "citizenOf");
    a.entries = list<ZKEntry>(o, "entries", entryFrom);
    return a;
}

ZKTeam teamFrom(const QJsonValue& value)
{
    const QJsonObject o = objectValue(value);
    ZKTeam t;
    t.abbreviation = text(o, "abbreviation");
    t.name = text(o, "name");
    t.shortName = text(o, "shortName");
    t.lsc = text(o, "lsc");
    t.coach = text(o, "coach");
    t.address = text(o, "address");
    t.city = text(o, "city");
    t.state = text(o, "state");
    t.zip = text(o, "zip");
    t.email = text(o, "email");
    t.phone = text(o, "phone");
    t.athletes = list<ZKAthlete>(o, "athletes", athleteFrom);
    return t;
}

ZKSession sessionFrom(const QJsonValue& value)
{
    const QJsonObject o = objectValue(value);
    ZKSession s;
    s.name = text(o, "name");
    s.sessionNumber = integer(o, "sessionNumber");
    s.date = date(o, "date");
    s.startTime = date(o, "startTime");
    s.warmupTime = date(o, "warmupTime");
    s.sessionType = text(o, "sessionType");
    s.maxIndivPerAthlete = integer(o, "maxIndivPerAthlete");
    s.maxRelayPerAthlete = integer(o, "maxRelayPerAthlete");
    s.maxCombinedPerAthlete = integer(o, "maxCombinedPerAthlete");
    s.eventIndices = list<qint64>(o, "eventIndices", integerValue);
    return s;
}

ZKMeet meetFrom(const QJsonObject& o)
{
    ZKMeet m;
    m.name = text(o, "name");
    m.facility = text(o, "facility");
    m.address = text(o, "address");
    m.city = text(o, "city");
    m.state = text(o, "state");
    m.zip = text(o, "zip");
    m.startDate = date(o, "startDate");
    m.endDate = date(o, "endDate");
    m.ageUpDate = date(o, "ageUpDate");
    m.entryDeadline = date(o, "entryDeadline");
    m.hostLSC = text(o, "hostLSC");
    m.hostTeam = text(o, "hostTeam");
    m.sanction = text(o, "sanction");
    m.meetType = text(o, "meetType");
    m.course = text(o, "course");
    m.meetClass = text(o, "meetClass");
    m.numLanes = integer(o, "numLanes");
    m.altitude = integer(o, "altitude");
    m.events = list<ZKEvent>(o, "events", eventFrom);
    m.sessions = list<ZKSession>(o, "sessions", sessionFrom);
    m.teams = list<ZKTeam>(o, "teams", teamFrom);
    return m;
}

ZKDiveSheetData::Dive diveFrom(const QJsonValue& value)
{
    const QJsonObject o = objectValue(value);
    ZKDiveSheetData::Dive d;
    d.round = integer(o, "round");
    d.code = text(o, "code");
    d.voluntary = boolean(o, "voluntary");
    return d;
}

// The quick path: the document's bytes walked once, each record filled as
// its members go by, with no JSON tree in between. It decides only what it
// is sure Qt's reader would decide the same way: plain escapes, well-formed
// UTF-8, numbers whose integer-or-not reading is certain, no repeated keys,
// every value of the type its field wants. Anything else, an error included,
// gives up (Unsure) and the tree reader decides, so documents read exactly
// as before.
struct Unsure {};

class QuickReader {
public:
    QuickReader(const char* begin, const char* end) : p_(begin), end_(end) {}

    void space()
    {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
            ++p_;
    }
    char peek()
    {
        space();
        if (p_ == end_)
            throw Unsure{};
        return *p_;
    }
    void expect(char c)
    {
        if (peek() != c)
            throw Unsure{};
        ++p_;
    }
    bool atEnd()
    {
        space();
        return p_ == end_;
    }
    // Eats a literal null when it comes next.
    bool null()
    {
        if (peek() != 'n')
            return false;
        word("null");
        return true;
    }
    bool boolean()
    {
        const char c = peek();
        if (c == 't') {
            word("true");
            return true;
        }
        if (c == 'f') {
            word("false");
            return false;
        }
        throw Unsure{};
    }

    // A key made of printable ASCII without escapes, as every key this
    // reader knows is; others are read and checked, and match no field.
    std::string_view key()
    {
        expect('"');
        const char* const start = p_;
        while (p_ < end_ && *p_ != '"' && *p_ != '\\' && uchar(*p_) >= 0x20 && uchar(*p_) < 0x80)
            ++p_;
        if (p_ < end_ && *p_ == '"')
            return std::string_view(start, size_t(p_++ - start));
        // An escape could spell a known key; leave such files to the tree.
        if (p_ < end_ && *p_ == '\\')
            throw Unsure{};
        p_ = start - 1;
        skipString();
        return {};
    }

    QString string()
    {
        expect('"');
        const char* const start = p_;
        bool ascii = true;
        while (p_ < end_ && *p_ != '"' && *p_ != '\\') {
            const uchar c = uchar(*p_);
            if (c < 0x20)
                throw Unsure{};
            if (c >= 0x80) {
                ascii = false;
                utf8Character();
            } else {
                ++p_;
            }
        }
        if (p_ == end_)
            throw Unsure{};
        if (*p_ == '"') {
            const qsizetype n = qsizetype(p_ - start);
            ++p_;
            return ascii ? QString::fromLatin1(start, n) : QString::fromUtf8(start, n);
        }
        // Escapes: the text so far, then run by run.
        QString out = QString::fromUtf8(start, qsizetype(p_ - start));
        while (true) {
            if (p_ == end_)
                throw Unsure{};
            if (*p_ == '"') {
                ++p_;
                return out;
            }
            if (*p_ == '\\') {
                if (end_ - p_ < 2)
                    throw Unsure{};
                const char e = p_[1];
                p_ += 2;
                switch (e) {
                case '"': out += u'"'; break;
                case '\\': out += u'\\'; break;
                case '/': out += u'/'; break;
                case 'b': out += u'\b'; break;
                case 'f': out += u'\f'; break;
                case 'n': out += u'\n'; break;
                case 'r': out += u'\r'; break;
                case 't': out += u'\t'; break;
                case 'u': out += QChar(hex4()); break;
                default: throw Unsure{};
                }
                continue;
            }
            const char* const run = p_;
            while (p_ < end_ && *p_ != '"' && *p_ != '\\') {
                const uchar c = uchar(*p_);
                if (c < 0x20)
                    throw Unsure{};
                if (c >= 0x80)
                    utf8Character();
                else
                    ++p_;
            }
            out += QString::fromUtf8(run, qsizetype(p_ - run));
        }
    }

    struct Number {
        bool integer = false;
        qint64 whole = 0;
        double value = 0;
    };
    Number number()
    {
        space();
        const char* const start = p_;
        if (p_ < end_ && *p_ == '-')
            ++p_;
        const char* const digits = p_;
        if (p_ < end_ && *p_ == '0')
            ++p_;
        else
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9')
                ++p_;
        const qsizetype digitCount = qsizetype(p_ - digits);
        if (digitCount == 0)
            throw Unsure{};
        bool plain = true;
        if (p_ < end_ && *p_ == '.') {
            plain = false;
            ++p_;
            const char* const fraction = p_;
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9')
                ++p_;
            if (p_ == fraction)
                throw Unsure{};
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            plain = false;
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-'))
                ++p_;
            const char* const exponent = p_;
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9')
                ++p_;
            if (p_ == exponent)
                throw Unsure{};
        }
        Number n;
        if (plain && digitCount <= 18) {
            qint64 v = 0;
            for (const char* d = digits; d < p_; ++d)
                v = v * 10 + (*d - '0');
            n.integer = true;
            n.whole = start == digits ? v : -v;
            n.value = double(n.whole);
            return n;
        }
        double d = 0;
        const auto [end, error] = std::from_chars(start, p_, d);
        if (error != std::errc() || end != p_ || !std::isfinite(d) || d == 0 || std::fabs(d) >= 9007199254740992.0)
            throw Unsure{};
        // Whole numbers are kept as integers however they are written.
        if (std::trunc(d) == d) {
            n.integer = true;
            n.whole = qint64(d);
        }
        n.value = d;
        return n;
    }

    // Any value, checked as strictly as a read one; nesting is bounded.
    void skip(int depth = 0)
    {
        if (depth > 200)
            throw Unsure{};
        const char c = peek();
        if (c == '"') {
            skipString();
        } else if (c == '{') {
            ++p_;
            if (peek() == '}') {
                ++p_;
                return;
            }
            do {
                skipString();
                expect(':');
                skip(depth + 1);
            } while (comma('}'));
        } else if (c == '[') {
            ++p_;
            if (peek() == ']') {
                ++p_;
                return;
            }
            do
                skip(depth + 1);
            while (comma(']'));
        } else if (c == 't' || c == 'f') {
            boolean();
        } else if (c == 'n') {
            word("null");
        } else {
            number();
        }
    }

    // After a member or element: true at a comma, false at the closing one.
    bool comma(char close)
    {
        const char c = peek();
        ++p_;
        if (c == ',')
            return true;
        if (c == close)
            return false;
        throw Unsure{};
    }

    // The members of an object; `member` reads the value of each key.
    template <typename Member>
    void object(Member&& member)
    {
        expect('{');
        if (peek() == '}') {
            ++p_;
            return;
        }
        do {
            const std::string_view k = key();
            expect(':');
            member(k);
        } while (comma('}'));
    }

    template <typename Element>
    void array(Element&& element)
    {
        expect('[');
        if (peek() == ']') {
            ++p_;
            return;
        }
        do
            element();
        while (comma(']'));
    }

private:
    void word(const char* w)
    {
        const size_t n = std::strlen(w);
        if (size_t(end_ - p_) < n || std::memcmp(p_, w, n) != 0)
            throw Unsure{};
        p_ += n;
    }
    void skipString()
    {
        (void)string();
    }
    char16_t hex4()
    {
        if (end_ - p_ < 4)
            throw Unsure{};
        char16_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *p_++;
            v = char16_t(v << 4);
            if (c >= '0' && c <= '9')
                v |= char16_t(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= char16_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= char16_t(c - 'A' + 10);
            else
                throw Unsure{};
        }
        // Surrogates, paired or not, are left to the tree reader.
        if (v >= 0xD800 && v <= 0xDFFF)
            throw Unsure{};
        return v;
    }
    // One well-formed UTF-8 sequence of two to four bytes: no overlong
    // form, no surrogate, nothing past U+10FFFF.
    void utf8Character()
    {
        const uchar c = uchar(*p_);
        int length = 0;
        char32_t v = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            v = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            v = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            v = c & 0x07;
        } else {
            throw Unsure{};
        }
        if (end_ - p_ < length)
            throw Unsure{};
        for (int i = 1; i < length; ++i) {
            const uchar t = uchar(p_[i]);
            if ((t & 0xC0) != 0x80)
                throw Unsure{};
            v = (v << 6) | (t & 0x3F);
        }
        if ((length == 3 && (v < 0x800 || (v >= 0xD800 && v <= 0xDFFF))) || (length == 4 && (v < 0x10000 || v > 0x10FFFF)))
            throw Unsure{};
        p_ += length;
    }

    const char* p_;
    const char* const end_;
};

// Which members of one object were read: a key read twice is left to the
// tree reader, which keeps the last.
class Seen {
public:
    void mark(int field)
    {
        const quint64 bit = quint64(1) << field;
        if (bits_ & bit)
            throw Unsure{};
        bits_ |= bit;
    }

private:
    quint64 bits_ = 0;
};

void quickText(QuickReader& r, std::optional<QString>& out)
{
    if (r.null())
        return;
    if (r.peek() != '"')
        throw Unsure{};
    out = r.string();
}

void quickInteger(QuickReader& r, std::optional<qint64>& out)
{
    if (r.null())
        return;
    const QuickReader::Number n = r.number();
    if (!n.integer)
        throw Unsure{};
    out = n.whole;
}

void quickNumber(QuickReader& r, std::optional<double>& out)
{
    if (r.null())
        return;
    out = r.number().value;
}

void quickBoolean(QuickReader& r, std::optional<bool>& out)
{
    if (r.null())
        return;
    out = r.boolean();
}

// Dates keep their leniency: a value of another kind is passed over.
void quickDate(QuickReader& r, std::optional<QDateTime>& out)
{
    if (r.null())
        return;
    const char c = r.peek();
    if (c == '"') {
        out = ZKMeet::decodeDate(QJsonValue(r.string()));
    } else if (c == '-' || (c >= '0' && c <= '9')) {
        const QuickReader::Number n = r.number();
        out = ZKMeet::decodeDate(n.integer ? QJsonValue(n.whole) : QJsonValue(n.value));
    } else {
        r.skip();
    }
}

template <typename T, typename Element>
void quickList(QuickReader& r, std::optional<std::vector<T>>& out, Element&& element)
{
    if (r.null())
        return;
    if (r.peek() != '[')
        throw Unsure{};
    std::vector<T> items;
    r.array([&] {
        if (recordBytesLeft < qsizetype(sizeof(T)))
            throw Unsure{};
        recordBytesLeft -= qsizetype(sizeof(T));
        items.push_back(element(r));
    });
    out = std::move(items);
}

// Reads one object whose fields are named in `keys`; `read(index)` reads
// the value of the key at that index, unknown keys are passed over.
template <size_t N, typename Read>
void quickObject(QuickReader& r, const std::array<std::string_view, N>& keys, Read&& read)
{
    static_assert(N <= 64);
    if (r.peek() != '{')
        throw Unsure{};
    Seen seen;
    r.object([&](std::string_view key) {
        for (size_t i = 0; i < N; ++i) {
            if (keys[i] == key) {
                seen.mark(int(i));
                read(i);
                return;
            }
        }
        r.skip();
    });
}

double quickSplit(QuickReader& r)
{
    std::optional<double> v;
    quickNumber(r, v);
    if (!v)
        throw Unsure{};
    return *v;
}

qint64 quickIndex(QuickReader& r)
{
    std::optional<qint64> v;
    quickInteger(r, v);
    if (!v)
        throw Unsure{};
    return *v;
}

ZKEntry quickEntry(QuickReader& r)
{
    static constexpr std::array<std::string_view, 14> keys{
        "eventIndex", "seedTime", "seedCourse", "convertedTime", "isExhibition", "isAlternate", "scratchStatus",
        "assignedHeat", "assignedLane", "relayLeg", "relayTeamLetter", "relayTeamAbbr", "relayRound", "isBonus"};
    ZKEntry e;
    quickObject(r, keys, [&](size_t i) {
        switch (i) {
        case 0: quickInteger(r, e.eventIndex); break;
        case 1: quickNumber(r, e.seedTime); break;
        case 2: quickText(r, e.seedCourse); break;
        case 3: quickNumber(r, e.convertedTime); break;
        case 4: quickBoolean(r, e.isExhibition); break;
        case 5: quickBoolean(r, e.isAlternate); break;
        case 6: quickText(r, e.scratchStatus); break;
        case 7: quickInteger(r, e.assignedHeat); break;
        case 8: quickInteger(r, e.assignedLane); break;
        case 9: quickInteger(r, e.relayLeg); break;
        case 10: quickText(r, e.relayTeamLetter); break;
        case 11: quickText(r, e.relayTeamAbbr); break;
        case 12: quickText(r, e.relayRound); break;
        default: quickBoolean(r, e.isBonus); break;
        }
    });
    return e;
}

ZKResult quickResult(QuickReader& r)
{
    static constexpr std::array<std::string_view, 16> keys{
        "round", "heat", "lane", "finishTime", "padTime", "place", "points", "status", "dqCode", "reactionTime",
        "splits", "athleteLastName", "athleteFirstName", "athleteTeamAbbr", "relayTeamLetter", "relayTeamAbbr"};
    ZKResult x;
    quickObject(r, keys, [&](size_t i) {
        switch (i) {
        case 0: quickText(r, x.round); break;
        case 1: quickInteger(r, x.heat); break;
        case 2: quickInteger(r, x.lane); break;
        case 3: quickNumber(r, x.finishTime); break;
        case 4: quickNumber(r, x.padTime); break;
        case 5: quickInteger(r, x.place); break;
        case 6: quickNumber(r, x.points); break;
        case 7: quickText(r, x.status); break;
        case 8: quickText(r, x.dqCode); break;
        case 9: quickNumber(r, x.reactionTime); break;
        case 10: quickList<double>(r, x.splits, quickSplit); break;
        case 11: quickText(r, x.athleteLastName); break;
        case 12: quickText(r, x.athleteFirstName); break;
        case 13: quickText(r, x.athleteTeamAbbr); break;
        case 14: quickText(r, x.relayTeamLetter); break;
        default: quickText(r, x.relayTeamAbbr); break;
        }
    });
    return x;
}

ZKDiveSheet quickDiveSheet(QuickReader& r)
{
    static constexpr std::array<std::string_view, 5> keys{"athleteFirstName", "athleteLastName", "athleteTeamAbbr",
                                                          "order", "dataBlob"};
    ZKDiveSheet s;
    quickObject(r, keys, [&](size_t i) {
        switch (i) {
        case 0: quickText(r, s.athleteFirstName); break;
        case 1: quickText(r, s.athleteLastName); break;
        case 2: quickText(r, s.athleteTeamAbbr); break;
        case 3: quickInteger(r, s.order); break;
        default: quickText(r, s.dataBlob); break;
        }
    });
    return s;
}

ZKEvent quickEvent(QuickReader& r)
{
    static constexpr std::array<std::string_view, 19> keys{
        "orderNumber", "eventNumber", "name", "gender", "category", "ageGroup", "distance", "stroke", "divingBoard",
        "numDives", "roundFormat", "minAge", "maxAge", "eventType", "stableID", "swimOffParentKey", "results",
        "relaySeedEntries", "diveSheets"};
    ZKEvent e;
    quickObject(r, keys, [&](size_t i) {
        switch (i) {
        case 0: quickInteger(r, e.orderNumber); break;
        case 1: quickInteger(r, e.eventNumber); break;
        case 2: quickText(r, e.name); break;
        case 3: quickText(r, e.gender); break;
        case 4: quickText(r, e.category); break;
        case 5: quickText(r, e.ageGroup); break;
        case 6: quickInteger(r, e.distance); break;
        case 7: quickText(r, e.stroke); break;
        case 8: quickText(r, e.divingBoard); break;
        case 9: quickInteger(r, e.numDives); break;
        case 10: quickText(r, e.roundFormat); break;
        case 11: quickInteger(r, e.minAge); break;
        case 12: quickInteger(r, e.maxAge); break;
        case 13: quickText(r, e.eventType); break;
        case 14: quickText(r, e.stableID); break;
        case 15: quickText(r, e.swimOffParentKey); break;
        case 16: quickList<ZKResult>(r, e.results, quickResult); break;
        case 17: quickList<ZKEntry>(r, e.relaySeedEntries, quickEntry); break;
        default: quickList<ZKDiveSheet>(r, e.diveSheets, quickDiveSheet); break;
        }
    });
    return e;
}

ZKAthlete quickAthlete(QuickReader& r)
{
    static constexpr std::array<std::string_view, 10> keys{"firstName", "lastName",       "preferredName", "gender",
                                                           "birthDate", "age",            "year",          "registrationID",
                                                           "citizenOf", "entries"};
    ZKAthlete a;
    quickObject(r, keys, [&](size_t i) {
        switch (i) {
        case 0: quickText(r, a.firstName); break;
        case 1: quickText(r, a.lastName); break;
        case 2: quickText(r, a.preferredName); break;
        case 3: quickText(r, a.gender); break;
        case 4: quickDate(r, a.birthDate); break;
        case 5: quickInteger(r, a.age); break;
        case 6: quickText(r, a.year); break;
        case 7: quickText(r, a.registrationID); break;
        case 8: quickText(r, a.citizenOf); break;
        default: quickList<ZKEntry>(r, a.entries, quickEntry); break;
        }
    });
    return a;
}

ZKTeam quickTeam(QuickReader& r)
{
    static constexpr std::array<std::string_view, 12> keys{"abbreviation", "name", "shortName", "lsc",
                                                           "coach",        "address", "city",    "state",
                                                           "zip",          "email", "phone",     "athletes"};
    ZKTeam t;
    quickObject(r, keys, [&](size_t i) {
        switch (i) {
        case 0: quickText(r, t.abbreviation); break;
        case 1: quickText(r, t.name); break;
        case 2: quickText(r, t.shortName); break;
        case 3: quickText(r, t.lsc); break;
        case 4: quickText(r, t.coach); break;
        case 5: quickText(r, t.address); break;
        case 6: quickText(r, t.city); break;
        case 7: quickText(r, t.state); break;
        case 8: quickText(r, t.zip); break;
        case 9: quickText(r, t.email); break;
        case 10: quickText(r, t.phone); break;
        default: quickList<ZKAthlete>(r, t.athletes, quickAthlete); break;
        }
    });
    return t;
}

ZKSession quickSession(QuickReader& r)
{
    static constexpr std::array<std::string_view, 10> keys{
        "name", "sessionNumber", "date", "startTime", "warmupTime", "sessionType", "maxIndivPerAthlete",
        "maxRelayPerAthlete", "maxCombinedPerAthlete", "eventIndices"};
    ZKSession s;
    quickObject(r, keys, [&](size_t i) {
        switch (i) {
        case 0: quickText(r, s.name); break;
        case 1: quickInteger(r, s.sessionNumber); break;
        case 2: quickDate(r, s.date); break;
        case 3: quickDate(r, s.startTime); break;
        case 4: quickDate(r, s.warmupTime); break;
        case 5: quickText(r, s.sessionType); break;
        case 6: quickInteger(r, s.maxIndivPerAthlete); break;
        case 7: quickInteger(r, s.maxRelayPerAthlete); break;
        case 8: quickInteger(r, s.maxCombinedPerAthlete); break;
        default: quickList<qint64>(r, s.eventIndices, quickIndex); break;
        }
    });
    return s;
}

ZKMeet quickMeet(QuickReader& r)
{
    static constexpr std::array<std::string_view, 21> keys{
        "name", "facility", "address", "city", "state", "zip", "startDate", "endDate", "ageUpDate", "entryDeadline",
        "hostLSC", "hostTeam", "sanction", "meetType", "course", "meetClass", "numLanes", "altitude", "events",
        "sessions", "teams"};
    ZKMeet m;
    quickObject(r, keys, [&](size_t i) {
        switch (i) {
        case 0: quickText(r, m.name); break;
        case 1: quickText(r, m.facility); break;
        case 2: quickText(r, m.address); break;
        case 3: quickText(r, m.city); break;
        case 4: quickText(r, m.state); break;
        case 5: quickText(r, m.zip); break;
        case 6: quickDate(r, m.startDate); break;
        case 7: quickDate(r, m.endDate); break;
        case 8: quickDate(r, m.ageUpDate); break;
        case 9: quickDate(r, m.entryDeadline); break;
        case 10: quickText(r, m.hostLSC); break;
        case 11: quickText(r, m.hostTeam); break;
        case 12: quickText(r, m.sanction); break;
        case 13: quickText(r, m.meetType); break;
        case 14: quickText(r, m.course); break;
        case 15: quickText(r, m.meetClass); break;
        case 16: quickInteger(r, m.numLanes); break;
        case 17: quickInteger(r, m.altitude); break;
        case 18: quickList<ZKEvent>(r, m.events, quickEvent); break;
        case 19: quickList<ZKSession>(r, m.sessions, quickSession); break;
        default: quickList<ZKTeam>(r, m.teams, quickTeam); break;
        }
    });
    if (!r.atEnd())
        throw Unsure{};
    return m;
}

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028 || u == 0x2029;
}

bool isHorizontalSpace(QChar c)
{
    return (c.isSpace() || c == QLatin1Char('\t')) && !isLineBreak(c);
}

// Strict standard base64: only the alphabet and trailing padding, a length
// that is a multiple of four.
std::optional<QByteArray> strictBase64(const QString& blob)
{
    if (blob.size() > maxBlobCharacters || blob.size() % 4 != 0)
        return std::nullopt;
    QByteArray ascii;
    ascii.reserve(blob.size());
    for (QChar c : blob) {
        if (c.unicode() > 0x7F)
            return std::nullopt;
        ascii.append(char(c.unicode()));
    }
    auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

// The bytes of the document a file holds: the first readable member of an
// archive named ".zkx", ".json" or ".bak", else the whole input.
struct DocumentBytes {
    QByteArray bytes;
    QString memberName; // empty for the whole input
};

DocumentBytes documentOf(const QByteArray& bytes)
{
    for (const ZipArchiveReader::Member& member : ZipArchiveReader::members(bytes)) {
        const QString name = member.name.toLower();
        if (!name.endsWith(QLatin1String(".zkx")) && !name.endsWith(QLatin1String(".json"))
            && !name.endsWith(QLatin1String(".bak")))
            continue;
        // A size that large is believed only when the member really holds
        // that much; a damaged size is passed over like other damage.
        if (member.size > ZKMeet::maxDocumentBytes
            && ZipArchiveReader::holdsMoreThan(bytes, member, ZKMeet::maxDocumentBytes)) {
            throw Error(QStringLiteral("The meet file is too large to read."),
                        QStringLiteral("Its meet document is %L1 MB long, more than any meet needs; it was not "
                                       "imported.")
                            .arg(member.size / (1024 * 1024)));
        }
        // A damaged member is passed over, as if the archive did not hold it.
        if (std::optional<QByteArray> document = ZipArchiveReader::read(bytes, member, ZKMeet::maxDocumentBytes))
            return DocumentBytes{std::move(*document), member.name};
    }
    return DocumentBytes{bytes, QString()};
}

// The names of the members of a JSON text's top-level object, in a single
// pass that keeps nothing else; none when the text is no object or breaks
// off. A name written with escapes is taken as written.
std::optional<QSet<QString>> topLevelNames(const QByteArray& json)
{
    const char* p = json.constData();
    const char* const end = p + json.size();
    const auto blanks = [&] {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    };
    // Past a string whose opening quote is at `p`; false when it does not end.
    const auto string = [&] {
        for (++p; p < end; ++p) {
            if (*p == '\\')
                ++p;
            else if (*p == '"') {
                ++p;
                return true;
            }
        }
        return false;
    };
    if (json.startsWith("\xEF\xBB\xBF"))
        p += 3;
    blanks();
    if (p == end || *p != '{')
        return std::nullopt;
    ++p;
    QSet<QString> names;
    for (;;) {
        blanks();
        if (p < end && *p == '}')
            return names;
        if (p == end || *p != '"')
            return std::nullopt;
        const char* from = p + 1;
        if (!string())
            return std::nullopt;
        names.insert(QString::fromUtf8(from, p - 1 - from));
        blanks();
        if (p == end || *p != ':')
            return std::nullopt;
        ++p;
        // The value, whatever it holds, up to the comma or brace that ends it
        // at this level.
        qint64 depth = 0;
        for (;;) {
            if (p == end)
                return std::nullopt;
            const char c = *p;
            if (c == '"') {
                if (!string())
                    return std::nullopt;
                continue;
            }
            if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (depth == 0)
                    break;
                --depth;
            } else if (c == ',' && depth == 0) {
                break;
            }
            ++p;
        }
        if (*p == ',')
            ++p;
    }
}

} // namespace
} // namespace zk_meet

QString trimmedHorizontally(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && zk_meet::isHorizontalSpace(text.at(begin)))
        ++begin;
    while (end > begin && zk_meet::isHorizontalSpace(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

std::optional<QDateTime> ZKMeet::decodeDate(const QJsonValue& value)
{
    if (value.isDouble()) {
        const double seconds = value.toDouble();
        // Years 1 to 9999 lie well inside ±1e12 seconds of 2001.
        if (!std::isfinite(seconds) || std::fabs(seconds) > 1e12)
            return std::nullopt;
        const qint64 msecs = qint64(std::llround(seconds * 1000.0)) + zk_meet::referenceMSecs;
        const QDateTime moment = QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc());
        if (!moment.isValid() || moment.date().year() < 1 || moment.date().year() > 9999)
            return std::nullopt;
        return moment;
    }
    if (value.isString()) {
        const QString s = value.toString();
        if (std::optional<QDateTime> iso = strictIsoDateTime(s))
            return iso;
        return parseLenientDate(s);
    }
    return std::nullopt;
}

void ZKMeet::requireWithinBudget(const QByteArray& json)
{
    if (!jsonFitsBudget(json, maxValues))
        throw Error(QStringLiteral("The meet file is too large to read."),
                    QStringLiteral("It holds more than %L1 values, more than any meet needs; it was not imported.")
                        .arg(maxValues));
    zk_meet::recordBytesLeft = maxRecordBytes;
}

std::optional<ZKMeet> ZKMeet::decode(const QByteArray& json)
{
    requireWithinBudget(json);
    try {
        zk_meet::QuickReader reader(json.constData(), json.constData() + json.size());
        return zk_meet::quickMeet(reader);
    } catch (const zk_meet::Unsure&) {
        zk_meet::recordBytesLeft = maxRecordBytes;
    }
    return decodeWithTree(json);
}

std::optional<ZKMeet> ZKMeet::decodeWithTree(const QByteArray& json)
{
    requireWithinBudget(json);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    try {
        return zk_meet::meetFrom(document.object());
    } catch (const zk_meet::WrongType&) {
        return std::nullopt;
    }
}

std::optional<ZKMeet> ZKMeet::read(const QByteArray& bytes)
{
    return decode(zk_meet::documentOf(bytes).bytes);
}

ZKMeet ZKMeet::readMeetDocument(const QByteArray& bytes, const QString& fileName)
{
    const zk_meet::DocumentBytes document = zk_meet::documentOf(bytes);
    const QString notAMeet = QStringLiteral("Not a Zephane meet");
    // Other JSON files of the same family decode as a meet with nothing in
    // it; they are told by their members before anything is decoded.
    if (const std::optional<QSet<QString>> names = zk_meet::topLevelNames(document.bytes)) {
        const bool hasEvents = names->contains(QStringLiteral("events"));
        if (names->contains(QStringLiteral("databaseID"))
            && (names->contains(QStringLiteral("schemaVersion")) || names->contains(QStringLiteral("athletes"))))
            throw Error(notAMeet, QStringLiteral("%1 looks like a team database of this program, not a Zephane meet "
                                                 "document; open it from the File menu instead. Nothing was imported.")
                                      .arg(fileName));
        const bool manifest = document.memberName.section(QLatin1Char('/'), -1).toLower()
                == QLatin1String("manifest.json")
            || (!hasEvents && names->contains(QStringLiteral("entries"))
                && (names->contains(QStringLiteral("app")) || names->contains(QStringLiteral("createdBy"))));
        if (manifest)
            throw Error(notAMeet, QStringLiteral("%1 looks like a Harnel backup (its manifest), not a Zephane meet "
                                                 "document; import it with the Harnel backup card. Nothing was "
                                                 "imported.")
                                      .arg(fileName));
    }
    std::optional<ZKMeet> meet = decode(document.bytes);
    if (!meet)
        throw Error(QStringLiteral("Couldn't read the meet file"),
                    fileName + QStringLiteral(" didn't decode as a Zephane meet."));
    QStringList missing;
    if (!meet->name)
        missing.append(QStringLiteral("\"name\""));
    if (!meet->events)
        missing.append(QStringLiteral("\"events\""));
    if (!missing.isEmpty())
        throw Error(notAMeet, QStringLiteral("%1 is JSON but not a Zephane meet document: it has no %2. Nothing was "
                                             "imported.")
                                  .arg(fileName, missing.join(QStringLiteral(" and "))));
    return std::move(*meet);
}

std::optional<ZKDiveSheetData> ZKDiveSheetData::decode(const QByteArray& json)
{
    ZKMeet::requireWithinBudget(json);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    try {
        ZKDiveSheetData data;
        data.dives = zk_meet::list<Dive>(document.object(), "dives", zk_meet::diveFrom);
        return data;
    } catch (const zk_meet::WrongType&) {
        return std::nullopt;
    }
}

std::map<QString, QStringList> ZKMeet::diveCodesBySheet() const
{
    std::map<QString, QStringList> lists;
    if (!events)
        return lists;
    for (size_t index = 0; index < events->size(); ++index) {
        const ZKEvent& event = (*events)[index];
        if (!event.diveSheets)
            continue;
        for (const ZKDiveSheet& sheet : *event.diveSheets) {
            if (!sheet.dataBlob)
                continue;
            const std::optional<QByteArray> bytes = zk_meet::strictBase64(*sheet.dataBlob);
            if (!bytes)
                continue;
            // A sheet too large to read is passed over like one that does not
            // decode: its diver's list stays empty and the rest are read.
            std::optional<ZKDiveSheetData> data;
            try {
                data = ZKDiveSheetData::decode(*bytes);
            } catch (const Error&) {
                continue;
            }
            if (!data)
                continue;
            std::vector<ZKDiveSheetData::Dive> dives = data->dives.value_or(std::vector<ZKDiveSheetData::Dive>{});
            std::stable_sort(dives.begin(), dives.end(), [](const auto& a, const auto& b) {
                return a.round.value_or(0) < b.round.value_or(0);
            });
            QStringList codes;
            for (const ZKDiveSheetData::Dive& dive : dives) {
                if (!dive.code)
                    continue;
                const QString code = trimmedHorizontally(*dive.code);
                if (code.isEmpty())
                    continue;
                codes.append(code.toUpper() + (dive.voluntary.value_or(false) ? QStringLiteral("V") : QString()));
            }
            if (codes.isEmpty())
                continue;
            lists[diveSheetKey(qint64(index), sheet.athleteLastName, sheet.athleteFirstName, sheet.athleteTeamAbbr)] =
                codes;
        }
    }
    return lists;
}

QString ZKMeet::diveSheetKey(qint64 eventIndex, const std::optional<QString>& lastName,
                             const std::optional<QString>& firstName, const std::optional<QString>& teamAbbr)
{
    return QString::number(eventIndex) + QLatin1Char('|') + lastName.value_or(QString()).toLower() + QLatin1Char('|')
        + firstName.value_or(QString()).toLower() + QLatin1Char('|') + teamAbbr.value_or(QString()).toUpper();
}

Round ZKMeet::round(const std::optional<QString>& resultRound, const std::optional<QString>& eventType)
{
    if (eventType == QStringLiteral("SwimOff"))
        return Round::swimOff;
    if (eventType == QStringLiteral("TimeTrial"))
        return Round::timeTrial;
    const QString trimmed = trimmedHorizontally(resultRound.value_or(QString()));
    if (trimmed.isEmpty() || trimmed.toLower().startsWith(QLatin1String("timed")))
        return Round::final;
    return roundFromCode(trimmed);
}

} // namespace qvl
