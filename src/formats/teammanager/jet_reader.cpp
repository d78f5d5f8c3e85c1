/*
 * Opens a Jet database from a path or a stream, lists its user tables and steps through a table's
 * rows, giving each value out as text. Opening checks the header page, then reads the catalog at
 * page 2 through the same definition parser and row loop that callers use later. Opening a table
 * collects its columns and data page numbers; jetNextRow then walks those pages slot by slot and
 * fills the values that jetValue returns. A table reads through its database's file, so the
 * database must stay open while rows are fetched.
 */
#include "formats/teammanager/jet_reader.h"

#include "formats/teammanager/jet_format.h"

#include <strings.h>
#include <sys/types.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace qvl {

namespace {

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
    // At least one string has ended here, so they match only if both have: "Name" against "Names"
    // compares the terminator with 's' and fails.
    return *a == *b;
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
        // Each continuation page starts with an 8-byte head holding its own next link. Dropping it
        // keeps the definition contiguous, so the offsets below can run across page borders.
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

    // Index records of 12 bytes lie between the fixed head and the 25-byte column records: with 2
    // indexes and 3 columns, the records start at 87 and the names at 162. The 64-bit sum keeps a
    // huge index count from wrapping, so it fails the size check instead.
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
        // Leaves room for the terminator in the 64-byte name. A longer name is cut, but `at` still
        // moves by the full length, or the next name would be read from the wrong place.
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
    // The low byte is the slot and the rest the page: 0x1203 is slot 3 of page 18. A damaged map
    // still returns true, so the table's columns stay available.
    const int slot = int(usageMap & 0xFF);
    if (slot >= u16(mapPage.data() + 12))
        return true;
    const int start = u16(mapPage.data() + 14 + 2 * slot) & 0x1FFF;
    // Rows are packed downwards from the page's end, so a row stops where the previous slot's row
    // starts. With starts 4027 and 3958, slot 1 covers 69 bytes.
    const int end = slot == 0 ? int(kPageSize) : (u16(mapPage.data() + 14 + 2 * (slot - 1)) & 0x1FFF);
    if (end <= start || end > kPageSize)
        return true;
    const std::uint8_t* map = mapPage.data() + start;
    const int length = end - start;
    const std::int64_t pageCount = db->pageCount();
    // Page 0 is the database header and later numbers may lie past the file's end. jetNextRow ends
    // the table at the first page it can't read, so such a number would cut off the rows after it.
    auto add = [&](std::int64_t p) {
        if (p != 0 && p < pageCount)
            t->dataPages.push_back(std::uint32_t(p));
    };
    if (map[0] == 0) {
        if (length < 6)
            return true;
        // Inline form: a first page number, then one bit per page. With first 100, bit 3 of byte 6
        // stands for page 100 + 8 + 3 = 111.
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
            // Indirect form: each entry names a bitmap page whose 4092 bytes after the head cover
            // 32736 pages. The base follows the entry's index, so a skipped entry doesn't shift
            // the pages of later ones.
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

// Gives the caller a table to own, or null if the definition can't be read or its sizes can't be
// allocated. Nothing half-filled gets out, as the unique_ptr frees it on every failure.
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
    // The number must fill the whole text: "12a", an empty string and a value beyond 64 bits all
    // fail.
    return r.ec == std::errc() && r.ptr == end;
}

JetDatabase* openDatabase(std::FILE* file)
{
    JetDatabaseHandle db;
    try {
        db.reset(new JetDatabase);
    } catch (const std::bad_alloc&) {
        // No database holds the file yet, so it has to be closed by hand here.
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

    // The catalog is an ordinary table with a fixed place, so it needs no lookup by name.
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
    // Flags may be absent, in which case that filter is skipped; without the other three no table
    // could be listed or found.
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
                // Tests the top bit of the 32-bit flags, whichever way the text shows it:
                // 2147483648 and -2147483648 both narrow to a negative number, and the entry is
                // skipped.
                if (flagsText && parseInteger(flagsText, flags) && std::int32_t(std::uint32_t(std::uint64_t(flags))) < 0)
                    continue;
            }
            if (!parseInteger(id, idNumber))
                continue;
            JetTableEntry entry;
            std::strncpy(entry.name, name, 63);
            entry.name[63] = '\0';
            // Only the low 24 bits of the id are the page number. Whether that page holds a
            // definition is checked when the table is opened.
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

// Takes the stream over: jetCloseDatabase closes it, so the caller must not. It has to be
// seekable, since its size is found by seeking to the end.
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

// Each call parses the definition afresh and returns a separate cursor with its own budget, placed
// before the first row. If names repeat, the first in catalog order wins.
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

// This is the count stored in the definition, not a count of the rows jetNextRow will give, which
// skips those it can't use.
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

// Moves to the next usable row and returns 1, or returns 0 at the end, on an unreadable page or
// once the budget is spent. Malformed rows are passed over, and after a 0 every later call returns
// 0 too.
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
            // A page of another type or another table's page gets no slots, so the loop goes
            // straight on to the next one.
            const bool ours = t->page[0] == 1 && u32(t->page.data() + 4) == t->definitionPage;
            // The cap keeps the slot array on the page: 14 + 2 * 2041 = 4096.
            t->slotsOnPage = ours ? std::min<int>(u16(t->page.data() + 12), kMaxSlots) : 0;
            t->rowEnds.clear();
            std::set<int> earlierStarts;
            for (int slot = 0; slot < t->slotsOnPage; ++slot) {
                const int start = u16(t->page.data() + 14 + 2 * slot) & 0x1FFF;
                const auto above = earlierStarts.upper_bound(start);
                // A row ends at the nearest higher start among earlier slots, or at the page's
                // end. Starts 4000, 3900, 3900 give ends 4096, 4000, 4000. Slots skipped below
                // count here too, since their starts still bound their neighbours.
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
        // Swapping with an empty string, unlike clear(), gives the memory back, so one long memo
        // doesn't stay allocated for the rest of the table.
        for (std::string& s : t->values)
            std::string().swap(s);

        const std::uint8_t* row = t->page.data() + start;
        const int len = end - start;
        if (len < 4)
            continue;
        const int n = u16(row);
        if (n == 0 || n > kMaxRowColumns)
            continue;
        // One null bit per column, rounded up to bytes: 10 columns take 2. This mask closes the
        // row.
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
            // Before the mask stand the 2-byte count v and v + 1 two-byte offsets. With v = 3 and
            // m = 2 the row needs at least 12 bytes, or reading the offsets would run off its
            // front.
            if (len - m - 4 - 2 * v < 0)
                continue;
        }
        if (t->columns.empty())
            return 1;
        // Charged before rendering and never reset, so the limit covers the whole walk through the
        // table.
        t->cellsUsed += std::int64_t(t->columns.size());
        if (t->cellsUsed > JetReadBudget::maxCells) {
            t->overBudget = true;
            continue;
        }
        try {
            for (std::size_t i = 0; i < t->columns.size(); ++i)
                t->present[i] = renderValue(t, t->columns[i], row, len, m, v, t->values[i]) ? 1 : 0;
        } catch (const std::bad_alloc&) {
            // Running out of memory is reported as an exceeded budget: the loop's next turn ends
            // the table, and jetTableOverBudget tells this from a normal end.
            t->overBudget = true;
            continue;
        }
        if (t->overBudget)
            continue;
        return 1;
    }
}

// Null stands for a NULL value as well as a bad column index. The text belongs to the table and is
// valid only until the next jetNextRow or jetCloseTable, so copy it to keep it.
const char* jetValue(const JetTable* table, int column)
{
    if (!table || column < 0 || column >= int(table->columns.size()) || !table->present[std::size_t(column)])
        return nullptr;
    return table->values[std::size_t(column)].c_str();
}

int jetDatabaseVersion(const JetDatabase* database) { return database ? database->version : -1; }

// Ask this after jetNextRow returns 0, to learn whether the rows were cut short by the limit.
bool jetTableOverBudget(const JetTable* table) { return table && table->overBudget; }

} // namespace qvl
