#pragma once

// Writes small Jet 4 database files for tests of the reader (never part of
// the program). Tables get a catalog entry, a definition (spread over as many
// pages as it needs), a usage map of type 0 or 1 and packed data pages; memo
// values may be inline, one long-value row or a chain of them.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace qvl::test {

class JetFileWriter {
public:
    enum Type : std::uint8_t {
        Boolean = 1, Byte = 2, Integer = 3, Long = 4, Currency = 5, Single = 6, Double = 7,
        DateTime = 8, Binary = 9, Text = 10, Ole = 11, Memo = 12,
    };

    struct Column {
        QString name;
        std::uint8_t type = Text;
        // Fixed-length columns hold types 1-8; the others are variable.
        std::optional<bool> fixed;
        // Left empty, these are assigned in column order.
        std::optional<int> number;
        std::optional<int> variableIndex;
        std::optional<int> fixedOffset;
    };

    // One value: absent (null), or the bytes the row stores (a Boolean's
    // value is its presence). Memo values are built with the memo helpers.
    struct Cell {
        bool present = false;
        QByteArray bytes;
        // For memos stored outside the row: the text to place in long-value
        // rows, and how.
        enum class MemoKind { none, single, chain, loop } memo = MemoKind::none;
        int chunk = 1000;
        std::uint32_t declaredLength = 0;
        bool corruptSecondPointer = false;
    };

    struct TableOptions {
        int usageMapType = 0;
        // Replaces the usage map's row pointer (0 or below 256 = no map).
        std::optional<std::uint32_t> usageMapPointer;
        // Writes the data pages as if another table owned them.
        bool foreignOwner = false;
        std::optional<std::int32_t> flags = 0;
        int catalogType = 1;
        int realIndexes = 0;
        // Every slot of the first data page is set to the first row's offset.
        int aliasSlots = 0;
        // With a usage map of type 1: the table's last data page becomes the
        // file's last page (so cutting the file cuts into it).
        bool lastDataPageAtEnd = false;
    };

    static Cell null() { return {}; }
    static Cell boolean(bool value);
    static Cell byte(std::uint8_t v);
    static Cell integer(std::int16_t v);
    static Cell longInt(std::int32_t v);
    static Cell currency(std::int64_t tenThousandths);
    static Cell single(float v);
    static Cell real(double v);
    static Cell date(double days);
    static Cell binary(const QByteArray& bytes);
    static Cell text(const QString& text);
    // FF FE then one byte per unit, switching to two-byte units for others.
    static Cell compressedText(const QString& text);
    static Cell rawText(const QByteArray& utf16le);
    static Cell memoInline(const QString& text);
    static Cell memoSingle(const QString& text);
    static Cell memoChain(const QString& text, int chunk = 1000, bool corruptSecondPointer = false);
    // A chain whose one row points to itself, declaring `length` bytes.
    static Cell memoLoop(std::uint32_t length);

    int addTable(const QString& name, const QList<Column>& columns);
    int addTable(const QString& name, const QList<Column>& columns, const TableOptions& options);
    void addRow(int table, const QList<Cell>& cells, std::uint16_t slotFlags = 0);
    // A row given byte for byte.
    void addRawRow(int table, const QByteArray& row, std::uint16_t slotFlags = 0);
    // A catalog row that names no table (a query, a relationship, ...).
    void addCatalogObject(const QString& name, int type, std::optional<std::int32_t> flags = 0);

    QByteArray build() const;

private:
    struct Row {
        QList<Cell> cells;
        QByteArray raw;
        bool isRaw = false;
        std::uint16_t slotFlags = 0;
    };
    struct Table {
        QString name;
        QList<Column> columns;
        TableOptions options;
        QList<Row> rows;
    };
    struct CatalogObject {
        QString name;
        int type;
        std::optional<std::int32_t> flags;
    };
    QList<Table> tables_;
    QList<CatalogObject> objects_;
};

// A memory stream over the bytes, for the reader's stream entry; the bytes
// must outlive it.
std::FILE* memoryStream(QByteArray& bytes);

} // namespace qvl::test
