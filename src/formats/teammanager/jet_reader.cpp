#include "formats/teammanager/jet_reader.h"

#include <QDate>

#include <strings.h>
#include <sys/types.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace qvl {

namespace {

constexpr std::int64_t kPageSize = 4096;
constexpr int kMaxDefinitionPages = 4096;
constexpr int kMaxSlots = 2041;
constexpr int kMaxRowColumns = 1024;
constexpr int kMaxRowVariableColumns = 500;
constexpr int kMaxLongValueRows = 4096;
constexpr std::uint32_t kMaxMemoBytes = 0x1000000;
// What visiting one long-value row costs against the text budget.
constexpr std::int64_t kLongValueHopCost = 64;

using Page = std::array<std::uint8_t, kPageSize>;

std::uint16_t u16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t u32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint64_t u64(const std::uint8_t* p) { return std::uint64_t(u32(p)) | (std::uint64_t(u32(p + 4)) << 32); }

bool equalsIgnoringAsciiCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a);
        unsigned char y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return *a == *b;
}

// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

// Text values are UCS-2 little-endian, or, after the mark FF FE, "compressed":
// one byte per unit, with 00 bytes switching between one- and two-byte units.
std::string textToUtf8(const std::uint8_t* data, std::int64_t n)
{
    std::string out;
    if (n <= 0)
        return out;
    out.reserve(std::size_t(n) * 3 / 2 + 1);
    const bool compressed = n >= 2 && data[0] == 0xFF && data[1] == 0xFE;
    std::int64_t i = compressed ? 2 : 0;
    bool oneByte = compressed;
    std::uint32_t pendingHigh = 0;
    auto emit = [&](std::uint32_t unit) {
        if (pendingHigh) {
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (unit - 0xDC00));
                pendingHigh = 0;
                return;
            }
            appendUtf8(out, 0xFFFD);
            pendingHigh = 0;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            pendingHigh = unit;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            appendUtf8(out, 0xFFFD);
        } else if (unit != 0) {
            appendUtf8(out, unit);
        }
    };
    while (i < n) {
        if (compressed && data[i] == 0x00) {
            oneByte = !oneByte;
            ++i;
            continue;
        }
        if (oneByte) {
            emit(data[i]);
            ++i;
        } else {
            if (i + 1 >= n)
                break;
            emit(u16(data + i));
            i += 2;
        }
    }
    if (pendingHigh)
        appendUtf8(out, 0xFFFD);
    return out;
}

void appendNumber(std::string& out, std::int64_t v)
{
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// "%.<precision>g" without the process locale.
std::string generalNumber(double v, int precision)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, precision);
    if (r.ec != std::errc())
        return {};
    return std::string(buf, r.ptr);
}

// Ten-thousandths as "[-]units.dddd"; the magnitude is taken unsigned so the
// most negative value has one too.
std::string currencyText(std::int64_t value)
{
    const bool negative = value < 0;
    const std::uint64_t magnitude = negative ? 0 - std::uint64_t(value) : std::uint64_t(value);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%llu.%04llu", negative ? "-" : "", (unsigned long long)(magnitude / 10000),
                  (unsigned long long)(magnitude % 10000));
    return buf;
}

// Days since 30 December 1899, the fraction being the time of day.
bool dateText(double value, std::string& out)
{
    if (!(value > -657435.0 && value < 2958466.0))
        return false;
    std::int64_t day = std::int64_t(value); // truncates toward zero
    const double fraction = std::fabs(value - double(day));
    std::int64_t seconds = std::int64_t(std::floor(fraction * 86400.0 + 0.5));
    if (seconds >= 86400) {
        seconds -= 86400;
        ++day;
    }
    constexpr qint64 julianDayOf18991230 = 2415019;
    const QDate date = QDate::fromJulianDay(julianDayOf18991230 + day);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", date.month(), date.day(), date.year(),
                  int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
    out = buf;
    return true;
}

} // namespace

// Members of JetDatabase and JetTable, which the reader's header names, so
// they are not file-local: a type of an unnamed namespace in them would give
// those types internal parts.
struct JetColumn {
    char name[64] = {};
    std::uint8_t type = 0;
    std::uint16_t fixedOffset = 0;
    std::uint16_t variableIndex = 0;
    std::uint8_t fixedLength = 0;
    std::uint16_t declaredLength = 0;
    std::uint16_t number = 0;
};

struct JetTableEntry {
    char name[64] = {};
    std::uint32_t definitionPage = 0;
};

struct JetDatabase {
    std::FILE* file = nullptr;
    std::int64_t fileSize = 0;
    int version = 0;
    std::vector<JetTableEntry> tables;
    // The page last read for a long-value row: memo chains often stay on one
    // page.
    Page cache{};
    std::int64_t cachedPage = -1;

    std::int64_t pageCount() const { return fileSize / kPageSize; }

    bool readPage(std::uint32_t n, std::uint8_t* into)
    {
        if ((std::int64_t(n) + 1) * kPageSize > fileSize)
            return false;
        if (fseeko(file, off_t(std::int64_t(n) * kPageSize), SEEK_SET) != 0)
            return false;
        return std::fread(into, 1, kPageSize, file) == std::size_t(kPageSize);
    }

    const std::uint8_t* cachedRead(std::uint32_t n)
    {
        if (cachedPage == std::int64_t(n))
            return cache.data();
        cachedPage = -1;
        if (!readPage(n, cache.data()))
            return nullptr;
        cachedPage = n;
        return cache.data();
    }
};

struct JetTable {
    JetDatabase* database = nullptr;
    std::uint32_t definitionPage = 0;
    std::vector<JetColumn> columns;
    int variableColumnCount = 0;
    std::int64_t rowCount = 0;
    std::vector<std::uint32_t> dataPages;
    std::int64_t pagePosition = -1;
    Page page{};
    bool pageLoaded = false;
    int slotsOnPage = 0;
    int nextSlot = 0;
    // Where each slot's row ends on the loaded page, worked out once per
    // page: a damaged page may claim thousands of slots.
    std::vector<int> rowEnds;
    bool finished = false;
    std::vector<std::string> values;
    std::vector<char> present;
    std::int64_t cellsUsed = 0;
    std::int64_t textUsed = 0;
    bool overBudget = false;

    bool charge(std::int64_t text)
    {
        textUsed += text;
        if (textUsed > JetReadBudget::maxTextBytes)
            overBudget = true;
        return !overBudget;
    }
};

namespace {

// A row of a page by its slot: start at the masked offset, end at the
// smallest greater start among the slots before it, or the page's end.
bool rowBounds(const std::uint8_t* page, int slot, int& start, int& end)
{
    start = u16(page + 14 + 2 * slot) & 0x1FFF;
    end = int(kPageSize);
    for (int k = 0; k < slot; ++k) {
        const int other = u16(page + 14 + 2 * k) & 0x1FFF;
        if (other > start && other < end)
            end = other;
    }
    return start < end;
}

bool longValueRow(JetDatabase* db, std::uint32_t pointer, const std::uint8_t*& data, int& length)
{
    if (pointer < 256)
        return false;
    const std::uint8_t* page = db->cachedRead(pointer >> 8);
    if (!page || page[0] != 1)
        return false;
    const int slot = int(pointer & 0xFF);
    if (slot >= std::min<int>(u16(page + 12), kMaxSlots))
        return false;
    int start = 0;
    int end = 0;
    if (!rowBounds(page, slot, start, end))
        return false;
    data = page + start;
    length = end - start;
    return true;
}

bool memoText(JetTable* t, const std::uint8_t* data, int size, std::string& out)
{
    if (size < 12)
        return false;
    const std::uint32_t header = u32(data);
    const std::uint32_t length = header & 0x3FFFFFFF;
    if (length > kMaxMemoBytes)
        return false;
    if (!t->charge(length))
        return false;
    std::vector<std::uint8_t> gathered;
    const std::uint32_t pointer = u32(data + 4);
    if (header & 0x80000000u) {
        const std::int64_t n = std::min<std::int64_t>(size - 12, length);
        gathered.assign(data + 12, data + 12 + n);
    } else if (header & 0x40000000u) {
        const std::uint8_t* row = nullptr;
        int rowLength = 0;
        if (longValueRow(t->database, pointer, row, rowLength)) {
            const std::int64_t n = std::min<std::int64_t>(rowLength, length);
            gathered.assign(row, row + n);
        }
    } else if (pointer != 0 && length != 0) {
        std::uint32_t next = pointer;
        for (int hop = 0; hop < kMaxLongValueRows; ++hop) {
            if (!t->charge(kLongValueHopCost))
                return false;
            const std::uint8_t* row = nullptr;
            int rowLength = 0;
            if (!longValueRow(t->database, next, row, rowLength) || rowLength < 4)
                break;
            next = u32(row);
            const std::int64_t n = std::min<std::int64_t>(rowLength - 4, std::int64_t(length) - std::int64_t(gathered.size()));
            gathered.insert(gathered.end(), row + 4, row + 4 + n);
            if (next == 0 || gathered.size() >= length)
                break;
        }
    }
    out = textToUtf8(gathered.data(), std::int64_t(gathered.size()));
    return true;
}

// Renders one column of the row [row, row + len); false for NULL.
bool renderValue(JetTable* t, const JetColumn& c, const std::uint8_t* row, int len, int m, int v, std::string& out)
{
    const int number = c.number;
    const bool present = number / 8 < m && (row[len - m + number / 8] >> (number % 8) & 1);
    if (c.type == 1 && c.fixedLength) {
        out.assign(1, present ? '1' : '0');
        return true;
    }
    if (!present)
        return false;
    out.clear();
    if (c.fixedLength) {
        static constexpr int sizes[] = {0, 0, 1, 2, 4, 8, 4, 8, 8};
        if (c.type < 2 || c.type > 8)
            return false;
        const int size = sizes[c.type];
        if (int(c.fixedOffset) + size > len - 2)
            return false;
        const std::uint8_t* p = row + 2 + c.fixedOffset;
        switch (c.type) {
        case 2:
            appendNumber(out, p[0]);
            return true;
        case 3:
            appendNumber(out, std::int16_t(u16(p)));
            return true;
        case 4:
            appendNumber(out, std::int32_t(u32(p)));
            return true;
        case 5:
            out = currencyText(std::int64_t(u64(p)));
            return true;
        case 6: {
            float f;
            const std::uint32_t bits = u32(p);
            std::memcpy(&f, &bits, 4);
            out = generalNumber(f, 7);
            return !out.empty();
        }
        case 7: {
            double d;
            const std::uint64_t bits = u64(p);
            std::memcpy(&d, &bits, 8);
            out = generalNumber(d, 15);
            return !out.empty();
        }
        case 8: {
            double d;
            const std::uint64_t bits = u64(p);
            std::memcpy(&d, &bits, 8);
            return dateText(d, out);
        }
        default:
            return false;
        }
    }
    if (c.type < 9 || c.type > 12)
        return false;
    if (c.variableIndex >= v)
        return false;
    const int start = u16(row + len - m - 4 - 2 * c.variableIndex);
    const int end = u16(row + len - m - 4 - 2 * (c.variableIndex + 1));
    if (end < start || end > len)
        return true; // inconsistent offsets read as the empty text
    const std::uint8_t* data = row + start;
    const int size = end - start;
    switch (c.type) {
    case 9: {
        static const char hex[] = "0123456789ABCDEF";
        out.reserve(std::size_t(size) * 2);
        for (int i = 0; i < size; ++i) {
            out.push_back(hex[data[i] >> 4]);
            out.push_back(hex[data[i] & 15]);
        }
        return t->charge(2LL * size);
    }
    case 10:
        out = textToUtf8(data, size);
        return t->charge(std::int64_t(out.size()));
    case 12:
        return memoText(t, data, size, out);
    default:
        return false;
    }
}

// Reads the (possibly multi-page) definition of the table at `page` into `t`.
bool readDefinition(JetDatabase* db, std::uint32_t page, JetTable* t)
{
    if (page == 0)
        return false;
    std::vector<std::uint8_t> def(kPageSize);
    if (!db->readPage(page, def.data()) || def[0] != 2)
        return false;
    std::uint32_t next = u32(def.data() + 4);
    Page buf;
    // A chain that comes back to a page it has joined would only repeat
    // itself up to the page cap: it ends there.
    std::set<std::uint32_t> joined{page};
    for (int pages = 1; next != 0 && pages < kMaxDefinitionPages; ++pages) {
        if (!joined.insert(next).second)
            break;
        if (!db->readPage(next, buf.data()))
            return false;
        def.insert(def.end(), buf.begin() + 8, buf.end());
        next = u32(buf.data() + 4);
    }
    const std::int64_t size = std::int64_t(def.size());
    t->database = db;
    t->definitionPage = page;
    t->rowCount = u32(def.data() + 16);
    t->variableColumnCount = u16(def.data() + 43);
    const int columnCount = u16(def.data() + 45);
    const std::uint32_t realIndexes = u32(def.data() + 51);
    const std::uint32_t usageMap = u32(def.data() + 55);
    t->columns.assign(std::size_t(columnCount), JetColumn{});
    t->values.assign(std::size_t(std::max(columnCount, 1)), std::string());
    t->present.assign(std::size_t(std::max(columnCount, 1)), 0);

    std::int64_t at = 63 + 12 * std::int64_t(realIndexes);
    for (JetColumn& c : t->columns) {
        if (at + 25 > size)
            return false;
        const std::uint8_t* e = def.data() + at;
        c.type = e[0];
        c.number = e[5];
        c.variableIndex = e[7];
        c.fixedLength = e[15] & 1;
        c.fixedOffset = u16(e + 21);
        c.declaredLength = u16(e + 23);
        at += 25;
    }
    for (JetColumn& c : t->columns) {
        if (at + 2 > size)
            return false;
        const int length = u16(def.data() + at);
        at += 2;
        if (at + length > size)
            return false;
        const int units = std::min(length / 2, 63);
        for (int i = 0; i < units; ++i) {
            const std::uint16_t unit = u16(def.data() + at + 2 * i);
            c.name[i] = unit < 0x80 ? char(unit) : '?';
        }
        c.name[units] = '\0';
        at += length;
    }

    // The usage map names the data pages; without one the table has no rows.
    if (usageMap < 256 || std::int64_t(usageMap >> 8) >= db->pageCount())
        return true;
    Page mapPage;
    if (!db->readPage(usageMap >> 8, mapPage.data()))
        return true;
    const int slot = int(usageMap & 0xFF);
    if (slot >= u16(mapPage.data() + 12))
        return true;
    const int start = u16(mapPage.data() + 14 + 2 * slot) & 0x1FFF;
    const int end = slot == 0 ? int(kPageSize) : (u16(mapPage.data() + 14 + 2 * (slot - 1)) & 0x1FFF);
    if (end <= start || end > kPageSize)
        return true;
    const std::uint8_t* map = mapPage.data() + start;
    const int length = end - start;
    const std::int64_t pageCount = db->pageCount();
    auto add = [&](std::int64_t p) {
        if (p != 0 && p < pageCount)
            t->dataPages.push_back(std::uint32_t(p));
    };
    if (map[0] == 0) {
        if (length < 6)
            return true;
        const std::int64_t first = u32(map + 1);
        for (int byte = 5; byte < length; ++byte) {
            for (int bit = 0; bit < 8; ++bit) {
                if (map[byte] >> bit & 1)
                    add(first + std::int64_t(byte - 5) * 8 + bit);
            }
        }
    } else if (map[0] == 1) {
        if (length < 5)
            return true;
        const int count = (length - 1) / 4;
        Page bitmap;
        for (int i = 0; i < count; ++i) {
            const std::int64_t base = 32736LL * i;
            if (base >= pageCount)
                break;
            const std::uint32_t bitmapPage = u32(map + 1 + 4 * i);
            if (bitmapPage == 0 || std::int64_t(bitmapPage) >= pageCount || !db->readPage(bitmapPage, bitmap.data()))
                continue;
            for (int byte = 4; byte < kPageSize; ++byte) {
                if (!bitmap[byte])
                    continue;
                for (int bit = 0; bit < 8; ++bit) {
                    if (bitmap[byte] >> bit & 1)
                        add(base + std::int64_t(byte - 4) * 8 + bit);
                }
            }
        }
    }
    return true;
}

JetTable* openDefinition(JetDatabase* db, std::uint32_t page)
{
    try {
        auto t = std::make_unique<JetTable>();
        if (!readDefinition(db, page, t.get()))
            return nullptr;
        return t.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const std::length_error&) {
        return nullptr;
    }
}

// Parses a whole decimal integer as the reader renders them.
bool parseInteger(const char* text, std::int64_t& value)
{
    if (!text)
        return false;
    const char* end = text + std::strlen(text);
    auto r = std::from_chars(text, end, value);
    return r.ec == std::errc() && r.ptr == end;
}

JetDatabase* openDatabase(std::FILE* file)
{
    JetDatabaseHandle db;
    try {
        db.reset(new JetDatabase);
    } catch (const std::bad_alloc&) {
        std::fclose(file);
        return nullptr;
    }
    db->file = file;
    if (fseeko(file, 0, SEEK_END) != 0)
        return nullptr;
    db->fileSize = std::int64_t(ftello(file));
    Page header;
    if (db->fileSize < 0 || !db->readPage(0, header.data()))
        return nullptr;
    if (std::memcmp(header.data() + 4, "Standard Jet DB", 15) != 0 || u32(header.data() + 20) != 1)
        return nullptr;
    db->version = 4;

    JetTableHandle catalog(openDefinition(db.get(), 2));
    if (!catalog)
        return nullptr;
    int nameColumn = -1;
    int typeColumn = -1;
    int flagsColumn = -1;
    int idColumn = -1;
    for (int i = 0; i < int(catalog->columns.size()); ++i) {
        const char* name = catalog->columns[std::size_t(i)].name;
        if (equalsIgnoringAsciiCase(name, "Name"))
            nameColumn = i;
        else if (equalsIgnoringAsciiCase(name, "Type"))
            typeColumn = i;
        else if (equalsIgnoringAsciiCase(name, "Flags"))
            flagsColumn = i;
        else if (equalsIgnoringAsciiCase(name, "Id"))
            idColumn = i;
    }
    if (nameColumn < 0 || typeColumn < 0 || idColumn < 0)
        return nullptr;
    try {
        db->tables.reserve(256);
        while (jetNextRow(catalog.get())) {
            const char* name = jetValue(catalog.get(), nameColumn);
            const char* type = jetValue(catalog.get(), typeColumn);
            const char* id = jetValue(catalog.get(), idColumn);
            std::int64_t typeNumber = 0;
            std::int64_t idNumber = 0;
            if (!name || !type || !id || !parseInteger(type, typeNumber) || typeNumber != 1)
                continue;
            if (name[0] == '~' || strncasecmp(name, "MSys", 4) == 0)
                continue;
            if (flagsColumn >= 0) {
                std::int64_t flags = 0;
                const char* flagsText = jetValue(catalog.get(), flagsColumn);
                if (flagsText && parseInteger(flagsText, flags) && std::int32_t(std::uint32_t(std::uint64_t(flags))) < 0)
                    continue;
            }
            if (!parseInteger(id, idNumber))
                continue;
            JetTableEntry entry;
            std::strncpy(entry.name, name, 63);
            entry.name[63] = '\0';
            entry.definitionPage = std::uint32_t(std::uint64_t(idNumber) & 0xFFFFFF);
            db->tables.push_back(entry);
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return db.release();
}

} // namespace

JetDatabase* jetOpenDatabase(const char* path)
{
    if (!path)
        return nullptr;
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return nullptr;
    return openDatabase(file);
}

JetDatabase* jetOpenDatabaseStream(std::FILE* stream)
{
    if (!stream)
        return nullptr;
    return openDatabase(stream);
}

void jetCloseDatabase(JetDatabase* database)
{
    if (!database)
        return;
    if (database->file)
        std::fclose(database->file);
    delete database;
}

int jetTableCount(const JetDatabase* database) { return database ? int(database->tables.size()) : 0; }

const char* jetTableAt(const JetDatabase* database, int index)
{
    if (!database || index < 0 || index >= int(database->tables.size()))
        return nullptr;
    return database->tables[std::size_t(index)].name;
}

JetTable* jetOpenTable(JetDatabase* database, const char* name)
{
    if (!database || !name)
        return nullptr;
    for (const JetTableEntry& entry : database->tables) {
        if (equalsIgnoringAsciiCase(entry.name, name))
            return openDefinition(database, entry.definitionPage);
    }
    return nullptr;
}

void jetCloseTable(JetTable* table) { delete table; }

int jetColumnCount(const JetTable* table) { return table ? int(table->columns.size()) : 0; }

std::int64_t jetRowCount(const JetTable* table) { return table ? table->rowCount : 0; }

const char* jetColumnAt(const JetTable* table, int index)
{
    if (!table || index < 0 || index >= int(table->columns.size()))
        return nullptr;
    return table->columns[std::size_t(index)].name;
}

int jetColumnType(const JetTable* table, int index)
{
    if (!table || index < 0 || index >= int(table->columns.size()))
        return -1;
    return table->columns[std::size_t(index)].type;
}

int jetNextRow(JetTable* t)
{
    if (!t || t->finished)
        return 0;
    for (;;) {
        if (t->overBudget) {
            t->finished = true;
            return 0;
        }
        if (!t->pageLoaded || t->nextSlot >= t->slotsOnPage) {
            ++t->pagePosition;
            if (t->pagePosition >= std::int64_t(t->dataPages.size())
                || !t->database->readPage(t->dataPages[std::size_t(t->pagePosition)], t->page.data())) {
                t->finished = true;
                t->pageLoaded = false;
                return 0;
            }
            t->pageLoaded = true;
            t->nextSlot = 0;
            const bool ours = t->page[0] == 1 && u32(t->page.data() + 4) == t->definitionPage;
            t->slotsOnPage = ours ? std::min<int>(u16(t->page.data() + 12), kMaxSlots) : 0;
            t->rowEnds.clear();
            std::set<int> earlierStarts;
            for (int slot = 0; slot < t->slotsOnPage; ++slot) {
                const int start = u16(t->page.data() + 14 + 2 * slot) & 0x1FFF;
                const auto above = earlierStarts.upper_bound(start);
                t->rowEnds.push_back(above == earlierStarts.end() ? int(kPageSize) : std::min(*above, int(kPageSize)));
                earlierStarts.insert(start);
            }
            continue;
        }
        const int slot = t->nextSlot++;
        const std::uint16_t entry = u16(t->page.data() + 14 + 2 * slot);
        if (entry & 0x4000)
            continue;
        const int start = entry & 0x1FFF;
        const int end = t->rowEnds[std::size_t(slot)];
        if (start >= end)
            continue;

        std::fill(t->present.begin(), t->present.end(), 0);
        for (std::string& s : t->values)
            std::string().swap(s);

        const std::uint8_t* row = t->page.data() + start;
        const int len = end - start;
        if (len < 4)
            continue;
        const int n = u16(row);
        if (n == 0 || n > kMaxRowColumns)
            continue;
        const int m = (n + 7) / 8;
        if (len < m)
            continue;
        int v = 0;
        if (t->variableColumnCount > 0) {
            if (len - m - 2 < 0)
                continue;
            v = u16(row + len - m - 2);
            if (v > kMaxRowVariableColumns)
                continue;
            if (len - m - 4 - 2 * v < 0)
                continue;
        }
        if (t->columns.empty())
            return 1;
        t->cellsUsed += std::int64_t(t->columns.size());
        if (t->cellsUsed > JetReadBudget::maxCells) {
            t->overBudget = true;
            continue;
        }
        try {
            for (std::size_t i = 0; i < t->columns.size(); ++i)
                t->present[i] = renderValue(t, t->columns[i], row, len, m, v, t->values[i]) ? 1 : 0;
        } catch (const std::bad_alloc&) {
            t->overBudget = true;
            continue;
        }
        if (t->overBudget)
            continue;
        return 1;
    }
}

const char* jetValue(const JetTable* table, int column)
{
    if (!table || column < 0 || column >= int(table->columns.size()) || !table->present[std::size_t(column)])
        return nullptr;
    return table->values[std::size_t(column)].c_str();
}

int jetDatabaseVersion(const JetDatabase* database) { return database ? database->version : -1; }

bool jetTableOverBudget(const JetTable* table) { return table && table->overBudget; }

} // namespace qvl
