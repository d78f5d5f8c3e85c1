/*
 * Assembles a Jet 4 database image in memory from tables, rows and catalog objects collected
 * beforehand. The cell helpers encode single values and the add functions only store their input,
 * so all placing of bytes happens in build(). There, layoutOf() decides where each column lives in
 * a row, Packers put rows into pages, and a table's definition is filled in after its rows because
 * it holds the usage map's pointer. Page numbers are indexes into one growing vector, so pages are
 * appended but never removed.
 */
#include "support/jet_file_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace qvl::test {

namespace {

constexpr int kPage = 4096;

void put16(QByteArray& b, int at, std::uint16_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}
void put32(QByteArray& b, int at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}
QByteArray le16(std::uint16_t v)
{
    QByteArray b(2, '\0');
    put16(b, 0, v);
    return b;
}
QByteArray le32(std::uint32_t v)
{
    QByteArray b(4, '\0');
    put32(b, 0, v);
    return b;
}
QByteArray le64(std::uint64_t v) { return le32(std::uint32_t(v)) + le32(std::uint32_t(v >> 32)); }

QByteArray utf16(const QString& text)
{
    QByteArray out;
    for (QChar c : text)
        out += le16(c.unicode());
    return out;
}

// Bytes a value takes in the fixed area of a row. A Boolean takes none, since its value is a bit
// in the row's mask, and types above 8 also give 0.
int fixedSize(std::uint8_t type)
{
    static constexpr int sizes[] = {0, 0, 1, 2, 4, 8, 4, 8, 8};
    return type <= 8 ? sizes[type] : 0;
}

// Packs rows into pages of type 1 from the page's end downwards.
struct Packer {
    Packer(std::vector<QByteArray>& p, std::uint32_t o) : pages(p), owner(o) {}

    std::vector<QByteArray>& pages;
    std::uint32_t owner;
    // Pages opened by this packer, in ascending order; build() makes the usage map from the data
    // packer's list.
    std::vector<std::uint32_t> used;
    int current = -1;
    int slots = 0;
    // Offset of the lowest row so far on the current page; the next row ends here.
    int low = kPage;

    int newPage()
    {
        pages.emplace_back(kPage, '\0');
        const int n = int(pages.size()) - 1;
        pages[std::size_t(n)][0] = 1;
        pages[std::size_t(n)][1] = 1;
        put32(pages[std::size_t(n)], 4, owner);
        used.push_back(std::uint32_t(n));
        current = n;
        slots = 0;
        low = kPage;
        return n;
    }

    // The row pointer the next row of `length` bytes will get.
    std::uint32_t nextPointer(int length)
    {
        // A row needs its own bytes plus a 2-byte slot in the table growing up from byte 14, so an
        // empty page holds a row of at most 4096 - 16 = 4080 bytes. The limit of 255 slots keeps
        // the slot number within the pointer's low byte.
        if (current < 0 || 14 + 2 * (slots + 1) > low - length || slots >= 255)
            newPage();
        // Page 5, slot 3 gives 5 * 256 + 3 = 1283.
        return std::uint32_t(current) * 256 + std::uint32_t(slots);
    }

    std::uint32_t add(const QByteArray& row, std::uint16_t flags = 0)
    {
        const std::uint32_t pointer = nextPointer(int(row.size()));
        // Taken only after nextPointer(), which may append a page and so move the vector's
        // elements.
        QByteArray& page = pages[std::size_t(current)];
        low -= int(row.size());
        std::memcpy(page.data() + low, row.constData(), std::size_t(row.size()));
        // An offset needs at most 13 bits, which leaves the top three for flags.
        put16(page, 14 + 2 * slots, std::uint16_t(low | flags));
        ++slots;
        put16(page, 12, std::uint16_t(slots));
        return pointer;
    }
};

} // namespace

JetFileWriter::Cell JetFileWriter::boolean(bool value) { return Cell{value, {}}; }
JetFileWriter::Cell JetFileWriter::byte(std::uint8_t v) { return Cell{true, QByteArray(1, char(v))}; }
JetFileWriter::Cell JetFileWriter::integer(std::int16_t v) { return Cell{true, le16(std::uint16_t(v))}; }
JetFileWriter::Cell JetFileWriter::longInt(std::int32_t v) { return Cell{true, le32(std::uint32_t(v))}; }
JetFileWriter::Cell JetFileWriter::currency(std::int64_t v) { return Cell{true, le64(std::uint64_t(v))}; }
JetFileWriter::Cell JetFileWriter::single(float v)
{
    std::uint32_t bits;
    // Copies the bit pattern without converting the number: 1.0f is stored as 00 00 80 3F.
    std::memcpy(&bits, &v, 4);
    return Cell{true, le32(bits)};
}
JetFileWriter::Cell JetFileWriter::real(double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return Cell{true, le64(bits)};
}
JetFileWriter::Cell JetFileWriter::date(double days) { return real(days); }
JetFileWriter::Cell JetFileWriter::binary(const QByteArray& bytes) { return Cell{true, bytes}; }
JetFileWriter::Cell JetFileWriter::text(const QString& t) { return Cell{true, utf16(t)}; }
JetFileWriter::Cell JetFileWriter::rawText(const QByteArray& bytes) { return Cell{true, bytes}; }
JetFileWriter::Cell JetFileWriter::compressedText(const QString& t)
{
    QByteArray out("\xFF\xFE", 2);
    bool oneByte = true;
    for (QChar c : t) {
        // U+0000 goes into a two-byte run, because a zero byte in a one-byte run marks the switch.
        const bool small = c.unicode() > 0 && c.unicode() < 0x100;
        if (small != oneByte) {
            // The same mark switches in both directions: "a", U+0416, "b" become FF FE 61 00 16 04
            // 00 62.
            out += '\0';
            oneByte = small;
        }
        if (oneByte)
            out += char(c.unicode());
        else
            out += le16(c.unicode());
    }
    return Cell{true, out};
}
JetFileWriter::Cell JetFileWriter::memoInline(const QString& t)
{
    const QByteArray data = utf16(t);
    // The top bit of the length marks text that follows in the row itself, after a 12-byte head,
    // so the pointer field stays 0.
    return Cell{true, le32(std::uint32_t(data.size()) | 0x80000000u) + le32(0) + le32(0) + data};
}
// Keeps only the text; build() puts it in a long-value row and stores a 12-byte head in its place.
JetFileWriter::Cell JetFileWriter::memoSingle(const QString& t)
{
    Cell c{true, utf16(t)};
    c.memo = Cell::MemoKind::single;
    return c;
}
// The chunk counts bytes of UTF-16, not characters, and must be above 0 for build() to advance
// through the text. Each part shares its row with a 4-byte link, so 4076 is the largest chunk that
// fits a page.
JetFileWriter::Cell JetFileWriter::memoChain(const QString& t, int chunk, bool corruptSecondPointer)
{
    Cell c{true, utf16(t)};
    c.memo = Cell::MemoKind::chain;
    c.chunk = chunk;
    c.corruptSecondPointer = corruptSecondPointer;
    return c;
}
JetFileWriter::Cell JetFileWriter::memoLoop(std::uint32_t length)
{
    // The row holds these 8 bytes whatever length is declared. Its pointer to itself is known only
    // once build() places it.
    Cell c{true, QByteArray(8, 'x')};
    c.memo = Cell::MemoKind::loop;
    c.declaredLength = length;
    return c;
}

int JetFileWriter::addTable(const QString& name, const QList<Column>& columns)
{
    return addTable(name, columns, TableOptions());
}

// The returned index is what addRow() and addRawRow() take; it stays valid because tables are only
// appended.
int JetFileWriter::addTable(const QString& name, const QList<Column>& columns, const TableOptions& options)
{
    tables_.append(Table{name, columns, options, {}});
    return int(tables_.size()) - 1;
}

// Cells match columns by position. Cells missing at the end count as null, and surplus ones are
// ignored when build() encodes the row.
void JetFileWriter::addRow(int table, const QList<Cell>& cells, std::uint16_t slotFlags)
{
    tables_[table].rows.append(Row{cells, {}, false, slotFlags});
}

// The bytes need not match the columns: build() skips the encoding but still packs the row and
// applies the slot flags.
void JetFileWriter::addRawRow(int table, const QByteArray& row, std::uint16_t slotFlags)
{
    tables_[table].rows.append(Row{{}, row, true, slotFlags});
}

void JetFileWriter::addCatalogObject(const QString& name, int type, std::optional<std::int32_t> flags)
{
    objects_.append(CatalogObject{name, type, flags});
}

namespace {

// Where each column lives in a row. The vectors run parallel to the column list.
struct Layout {
    std::vector<int> number, variableIndex, fixedOffset;
    std::vector<bool> fixed;
    int variableColumns = 0;
};

// Columns Long, Text, Integer, Memo get fixed offsets 0 and 4 for the two numbers and variable
// indexes 0 and 1 for the other two.
Layout layoutOf(const QList<JetFileWriter::Column>& columns)
{
    Layout l;
    int offset = 0;
    int var = 0;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const auto& c = columns[i];
        const bool fixed = c.fixed.value_or(c.type >= 1 && c.type <= 8);
        l.fixed.push_back(fixed);
        l.number.push_back(c.number.value_or(int(i)));
        if (fixed) {
            l.fixedOffset.push_back(c.fixedOffset.value_or(offset));
            // An explicit offset does not advance the running one, so later columns are placed as
            // if this one took no room.
            if (!c.fixedOffset)
                offset += fixedSize(c.type);
            l.variableIndex.push_back(c.variableIndex.value_or(0));
        } else {
            l.fixedOffset.push_back(c.fixedOffset.value_or(0));
            l.variableIndex.push_back(c.variableIndex.value_or(var));
            if (!c.variableIndex)
                ++var;
            ++l.variableColumns;
        }
    }
    return l;
}

// Builds the definition as one run of bytes, which build() cuts into pages: a 63-byte head, 12
// bytes for each index, 25 for each column, then the names, each behind its length in bytes. The
// size does not depend on the row count or the usage map pointer.
QByteArray definitionBytes(const QList<JetFileWriter::Column>& columns, const Layout& l, int rowCount,
                           int realIndexes, std::uint32_t usageMap)
{
    QByteArray def(63, '\0');
    def[0] = 2;
    def[1] = 1;
    put32(def, 16, std::uint32_t(rowCount));
    put16(def, 43, std::uint16_t(l.variableColumns));
    put16(def, 45, std::uint16_t(columns.size()));
    put32(def, 51, std::uint32_t(realIndexes));
    put32(def, 55, usageMap);
    def += QByteArray(12 * realIndexes, '\0');
    for (qsizetype i = 0; i < columns.size(); ++i) {
        QByteArray e(25, '\0');
        e[0] = char(columns[i].type);
        e[5] = char(l.number[std::size_t(i)] & 0xFF);
        e[7] = char(l.variableIndex[std::size_t(i)] & 0xFF);
        e[15] = l.fixed[std::size_t(i)] ? 1 : 0;
        put16(e, 21, std::uint16_t(l.fixedOffset[std::size_t(i)]));
        put16(e, 23, std::uint16_t(fixedSize(columns[i].type)));
        def += e;
    }
    for (const auto& c : columns) {
        const QByteArray name = utf16(c.name);
        def += le16(std::uint16_t(name.size()));
        def += name;
    }
    return def;
}

// The first page takes 4096 bytes and each further one 4088, behind its own 8-byte head. The
// division rounds up: 8184 bytes fit in 2 pages, 8185 need 3.
int definitionPageCount(int size) { return size <= kPage ? 1 : 1 + (size - kPage + kPage - 9) / (kPage - 8); }

} // namespace

QByteArray JetFileWriter::build() const
{
    // Page 1 stays blank and page 2 is reserved for the catalog's definition, so user tables start
    // at page 3.
    std::vector<QByteArray> pages(3, QByteArray(kPage, '\0'));
    std::memcpy(pages[0].data() + 4, "Standard Jet DB", 15);
    put32(pages[0], 20, 1);

    // The catalog's own definition lives on page 2; it names the user
    // tables, so they are laid out first.
    struct Entry {
        QString name;
        int type;
        std::optional<std::int32_t> flags;
        std::uint32_t id;
    };
    std::vector<Entry> catalog{{QStringLiteral("MSysObjects"), 1, std::int32_t(0x80000002), 2}};

    // These moves wait until the catalog is written, since only then is the end of the file known.
    std::vector<std::pair<int, std::uint32_t>> movedToEnd; // (bitmap page, data page)
    // Writes one table in full and returns its first definition page, which becomes the table's Id
    // in the catalog.
    auto writeTable = [&](const QList<Column>& columns, const TableOptions& options, const QList<Row>& rows,
                          std::optional<std::uint32_t> fixedDefinitionPage) -> std::uint32_t {
        const Layout l = layoutOf(columns);
        // Measured with zeros for the row count and pointer, so that the pages can be reserved
        // before the rows are placed.
        const int defSize = int(definitionBytes(columns, l, 0, options.realIndexes, 0).size());
        std::vector<std::uint32_t> defPages;
        if (fixedDefinitionPage) {
            // Used for the catalog alone, whose definition takes 63 + 4 * 25 + 38 = 201 bytes and
            // so fits one page.
            defPages.push_back(*fixedDefinitionPage);
        } else {
            for (int i = 0; i < definitionPageCount(defSize); ++i) {
                pages.emplace_back(kPage, '\0');
                defPages.push_back(std::uint32_t(pages.size() - 1));
            }
        }
        const std::uint32_t tdef = defPages.front();
        // The usage map sits in slot 1 of its page behind a filler row.
        Packer mapPacker{pages, tdef};
        mapPacker.add(QByteArray(4, '\0'));
        const int mapPage = mapPacker.current;
        int bitmapPage = -1;
        if (options.usageMapType == 1) {
            pages.emplace_back(kPage, '\0');
            bitmapPage = int(pages.size()) - 1;
        }
        // Long-value rows have their own packer, so their pages stay out of the usage map and are
        // reached by pointer.
        Packer lv{pages, tdef};
        Packer data{pages, options.foreignOwner ? tdef + 7777 : tdef};

        for (const Row& row : rows) {
            QByteArray bytes = row.raw;
            if (!row.isRaw) {
                // The count stored in the row is the highest column number plus one, not the
                // number of columns: a lone column numbered 9 gives 10 and a mask of 2 bytes.
                int n = 1;
                for (int num : l.number)
                    n = std::max(n, num + 1);
                n = std::min(n, 1024);
                const int m = (n + 7) / 8;
                int fixedArea = 0;
                for (qsizetype i = 0; i < columns.size(); ++i) {
                    if (l.fixed[std::size_t(i)])
                        fixedArea = std::max(fixedArea, l.fixedOffset[std::size_t(i)] + fixedSize(columns[i].type));
                }
                // The fixed area starts zeroed, so a null number differs from a stored 0 only by
                // its mask bit.
                bytes = le16(std::uint16_t(n)) + QByteArray(fixedArea, '\0');
                QByteArray mask(m, '\0');
                std::map<int, QByteArray> variable;
                for (qsizetype i = 0; i < columns.size() && i < row.cells.size(); ++i) {
                    const Cell& cell = row.cells[i];
                    if (!cell.present)
                        continue;
                    const int num = l.number[std::size_t(i)];
                    if (num / 8 < m)
                        mask[num / 8] = char(mask[num / 8] | (1 << (num % 8)));
                    if (l.fixed[std::size_t(i)]) {
                        std::memcpy(bytes.data() + 2 + l.fixedOffset[std::size_t(i)], cell.bytes.constData(),
                                    std::size_t(std::min<qsizetype>(cell.bytes.size(), fixedSize(columns[i].type))));
                        continue;
                    }
                    QByteArray value = cell.bytes;
                    if (cell.memo == Cell::MemoKind::single) {
                        const std::uint32_t p = lv.add(cell.bytes);
                        value = le32(std::uint32_t(cell.bytes.size()) | 0x40000000u) + le32(p) + le32(0);
                    } else if (cell.memo == Cell::MemoKind::chain) {
                        std::vector<QByteArray> parts;
                        for (qsizetype at = 0; at < cell.bytes.size(); at += cell.chunk)
                            parts.push_back(cell.bytes.mid(at, cell.chunk));
                        std::uint32_t next = 0;
                        // Goes from the last part to the first, because each row begins with the
                        // pointer to the part after it. With a chunk of 1000, 2500 bytes are added
                        // as 500, 1000 and 1000, and the final part's link is 0.
                        for (std::size_t k = parts.size(); k-- > 0;) {
                            // 0x100 means slot 0 of page 1, a page without rows.
                            const std::uint32_t link = (k == 0 && cell.corruptSecondPointer) ? 0x100u : next;
                            next = lv.add(le32(link) + parts[k]);
                        }
                        value = le32(std::uint32_t(cell.bytes.size())) + le32(next) + le32(0);
                    } else if (cell.memo == Cell::MemoKind::loop) {
                        // Must be asked with the exact size of the row added next; another size
                        // could make add() open a new page and break the self-reference.
                        const std::uint32_t self = lv.nextPointer(4 + int(cell.bytes.size()));
                        lv.add(le32(self) + cell.bytes);
                        value = le32(cell.declaredLength) + le32(self) + le32(0);
                    }
                    variable[l.variableIndex[std::size_t(i)]] = value;
                }
                // Trailing nulls are left out, while a null before a stored value gets an empty
                // range. With two Text columns, no fixed ones and only the second set, to "ab", v
                // is 2 and the offsets are 2, 2 and 6.
                const int v = variable.empty() ? 0 : variable.rbegin()->first + 1;
                std::vector<int> offsets;
                for (int k = 0; k < v; ++k) {
                    offsets.push_back(int(bytes.size()));
                    auto it = variable.find(k);
                    if (it != variable.end())
                        bytes += it->second;
                }
                offsets.push_back(int(bytes.size()));
                // The offsets go in reverse, end of data first: 6, 2, 2 and then the count 2 in
                // that example. Without variable columns a row has neither.
                if (l.variableColumns > 0) {
                    for (int k = v; k >= 0; --k)
                        bytes += le16(std::uint16_t(offsets[std::size_t(k)]));
                    bytes += le16(std::uint16_t(v));
                }
                bytes += mask;
            }
            data.add(bytes, row.slotFlags);
        }
        if (options.aliasSlots > 0 && !data.used.empty()) {
            QByteArray& page = pages[data.used.front()];
            const std::uint16_t first = std::uint16_t(std::uint8_t(page[14]) | (std::uint8_t(page[15]) << 8));
            // The cap stops the slot table short of the first row: with that row at offset 4000,
            // at most (4000 - 14) / 2 = 1993 slots fit. Rows packed below it may be overwritten.
            const int slots = std::min(options.aliasSlots, ((first & 0x1FFF) - 14) / 2);
            for (int s = 0; s < slots; ++s)
                put16(page, 14 + 2 * s, first);
            put16(page, 12, std::uint16_t(slots));
        }

        if (options.lastDataPageAtEnd && options.usageMapType == 1 && !data.used.empty()) {
            // Left out of the bitmap for now; the bit is set under the new page number after the
            // move.
            movedToEnd.emplace_back(bitmapPage, data.used.back());
            data.used.pop_back();
        }
        // The usage map.
        QByteArray map;
        if (options.usageMapType == 1) {
            map = QByteArray(1, '\1') + le32(std::uint32_t(bitmapPage));
            // Bits count from page 0 of the file and start at byte 4: page 10 is bit 2 of byte 5.
            for (std::uint32_t p : data.used)
                pages[std::size_t(bitmapPage)][4 + int(p / 8)] =
                    char(pages[std::size_t(bitmapPage)][4 + int(p / 8)] | (1 << (p % 8)));
        } else {
            // Bits here count from the table's first data page: pages 7 and 16 take 2 bytes, with
            // bit 0 set in the first and bit 1 in the second. A table without rows gets start page
            // 0 and one zero byte.
            const std::uint32_t first = data.used.empty() ? 0 : data.used.front();
            const std::uint32_t last = data.used.empty() ? 0 : data.used.back();
            QByteArray bitmap(int((last - first) / 8 + 1), '\0');
            for (std::uint32_t p : data.used)
                bitmap[int((p - first) / 8)] = char(bitmap[int((p - first) / 8)] | (1 << ((p - first) % 8)));
            map = QByteArray(1, '\0') + le32(first) + bitmap;
        }
        {
            QByteArray& page = pages[std::size_t(mapPage)];
            // Slot 0 gives the filler row's offset, and the map goes directly below it: a 5-byte
            // map of type 1 starts at 4092 - 5 = 4087.
            const int low = (std::uint8_t(page[14]) | (std::uint8_t(page[15]) << 8)) - int(map.size());
            std::memcpy(page.data() + low, map.constData(), std::size_t(map.size()));
            put16(page, 16, std::uint16_t(low));
            put16(page, 12, 2);
        }
        const std::uint32_t pointer = options.usageMapPointer.value_or(std::uint32_t(mapPage) * 256 + 1);
        const QByteArray def = definitionBytes(columns, l, int(rows.size()), options.realIndexes, pointer);
        std::memcpy(pages[defPages[0]].data(), def.constData(), std::size_t(std::min<qsizetype>(def.size(), kPage)));
        for (std::size_t i = 1; i < defPages.size(); ++i) {
            const qsizetype from = kPage + qsizetype(i - 1) * (kPage - 8);
            QByteArray& page = pages[defPages[i]];
            page[0] = 2;
            page[1] = 1;
            std::memcpy(page.data() + 8, def.constData() + from,
                        std::size_t(std::min<qsizetype>(def.size() - from, kPage - 8)));
        }
        // Must follow the copies, since copying the first page sets its link back to 0. The last
        // page keeps 0.
        for (std::size_t i = 0; i + 1 < defPages.size(); ++i)
            put32(pages[defPages[i]], 4, defPages[i + 1]);
        return tdef;
    };

    for (const Table& t : tables_) {
        const std::uint32_t page = writeTable(t.columns, t.options, t.rows, std::nullopt);
        catalog.push_back(Entry{t.name, t.options.catalogType, t.options.flags, page});
    }
    for (const CatalogObject& o : objects_)
        catalog.push_back(Entry{o.name, o.type, o.flags, 0});

    const QList<Column> catalogColumns{{QStringLiteral("Id"), Long, {}, {}, {}, {}},
                                       {QStringLiteral("Name"), Text, {}, {}, {}, {}},
                                       {QStringLiteral("Type"), Integer, {}, {}, {}, {}},
                                       {QStringLiteral("Flags"), Long, {}, {}, {}, {}}};
    QList<Row> catalogRows;
    for (const Entry& e : catalog) {
        catalogRows.append(Row{{longInt(std::int32_t(e.id)), text(e.name), integer(std::int16_t(e.type)),
                                e.flags ? longInt(*e.flags) : null()},
                               {}, false, 0});
    }
    // The catalog passes through the same code as user tables, with default options.
    writeTable(catalogColumns, TableOptions(), catalogRows, 2u);

    // Only the bitmap names a data page by number, so copying the page and setting its new bit
    // completes the move; the old place stays blank. If several tables ask for this, the last one
    // added ends the file.
    for (const auto& [bitmapPage, page] : movedToEnd) {
        pages.push_back(pages[page]);
        pages[page] = QByteArray(kPage, '\0');
        const std::uint32_t moved = std::uint32_t(pages.size() - 1);
        QByteArray& bitmap = pages[std::size_t(bitmapPage)];
        bitmap[4 + int(moved / 8)] = char(bitmap[4 + int(moved / 8)] | (1 << (moved % 8)));
    }
    QByteArray out;
    out.reserve(qsizetype(pages.size()) * kPage);
    for (const QByteArray& p : pages)
        out += p;
    return out;
}

// The stream reads the array's own buffer, so the array must not be resized while it is open. The
// caller closes it with fclose.
std::FILE* memoryStream(QByteArray& bytes) { return fmemopen(bytes.data(), std::size_t(bytes.size()), "rb"); }

} // namespace qvl::test
