#pragma once

// What the Jet reader's own files share: the limits every offset and count
// read from a file is checked against, little-endian reads of its bytes, the
// database and table that the reader's header names, and a row's value as
// text (jet_values.cpp), which stepping through a table's rows
// (jet_reader.cpp) asks for.

#include "formats/teammanager/jet_reader.h"

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace qvl {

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

inline std::uint16_t u16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
inline std::uint32_t u32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
inline std::uint64_t u64(const std::uint8_t* p) { return std::uint64_t(u32(p)) | (std::uint64_t(u32(p + 4)) << 32); }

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

// Renders one column of the row [row, row + len); false for NULL.
bool renderValue(JetTable* t, const JetColumn& c, const std::uint8_t* row, int len, int m, int v, std::string& out);

} // namespace qvl
