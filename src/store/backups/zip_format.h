#pragma once

// The fixed records of the zip format that both zip readers parse: the end
// of the central directory, the central directory's headers and the local
// headers. Offsets are those of the format; callers check that the bytes are
// there before a record is read.

#include <cstdint>
#include <optional>

namespace qvl::zipformat {

constexpr std::uint32_t localHeaderSignature = 0x04034b50;
constexpr std::uint32_t centralHeaderSignature = 0x02014b50;
constexpr std::uint32_t endRecordSignature = 0x06054b50;
constexpr std::int64_t localHeaderSize = 30;
constexpr std::int64_t centralHeaderSize = 46;
constexpr std::int64_t endRecordSize = 22;
constexpr std::int64_t maxCommentSize = 0xFFFF;
constexpr std::uint16_t encryptedFlag = 0x0001;
constexpr std::uint16_t dataDescriptorFlag = 0x0008;

inline std::uint16_t u16(const unsigned char* p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}

inline std::uint32_t u32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16)
        | (std::uint32_t(p[3]) << 24);
}

struct EndRecord {
    std::uint16_t diskNumber = 0;
    std::uint16_t centralDisk = 0;
    std::uint16_t entriesOnDisk = 0;
    std::uint16_t entryCount = 0;
    std::uint32_t centralSize = 0;
    std::int64_t centralOffset = 0;
};

// The end record at `p` (endRecordSize bytes), none without its signature.
inline std::optional<EndRecord> readEndRecord(const unsigned char* p)
{
    if (u32(p) != endRecordSignature)
        return std::nullopt;
    EndRecord r;
    r.diskNumber = u16(p + 4);
    r.centralDisk = u16(p + 6);
    r.entriesOnDisk = u16(p + 8);
    r.entryCount = u16(p + 10);
    r.centralSize = u32(p + 12);
    r.centralOffset = u32(p + 16);
    return r;
}

struct CentralHeader {
    std::uint16_t versionMadeBy = 0;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::int64_t compressedSize = 0;
    std::int64_t uncompressedSize = 0;
    std::int64_t nameLength = 0;
    std::int64_t extraLength = 0;
    std::int64_t commentLength = 0;
    std::uint32_t externalAttributes = 0;
    std::int64_t localOffset = 0;

    // The whole record with its name, extra field and comment.
    std::int64_t recordSize() const { return centralHeaderSize + nameLength + extraLength + commentLength; }
    // The Unix mode kept in the external attributes by archivers on Unix
    // (0 when the archive was made elsewhere).
    std::uint32_t unixMode() const { return (versionMadeBy >> 8) == 3 ? externalAttributes >> 16 : 0; }
};

// The central header at `p` (centralHeaderSize bytes), none without its
// signature.
inline std::optional<CentralHeader> readCentralHeader(const unsigned char* p)
{
    if (u32(p) != centralHeaderSignature)
        return std::nullopt;
    CentralHeader h;
    h.versionMadeBy = u16(p + 4);
    h.flags = u16(p + 8);
    h.method = u16(p + 10);
    h.crc = u32(p + 16);
    h.compressedSize = u32(p + 20);
    h.uncompressedSize = u32(p + 24);
    h.nameLength = u16(p + 28);
    h.extraLength = u16(p + 30);
    h.commentLength = u16(p + 32);
    h.externalAttributes = u32(p + 38);
    h.localOffset = u32(p + 42);
    return h;
}

struct LocalHeader {
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::int64_t compressedSize = 0;
    std::int64_t uncompressedSize = 0;
    std::int64_t nameLength = 0;
    std::int64_t extraLength = 0;

    // Where the member's data starts, counted from the header.
    std::int64_t dataOffset() const { return localHeaderSize + nameLength + extraLength; }
};

// The local header at `p` (localHeaderSize bytes), none without its
// signature.
inline std::optional<LocalHeader> readLocalHeader(const unsigned char* p)
{
    if (u32(p) != localHeaderSignature)
        return std::nullopt;
    LocalHeader h;
    h.flags = u16(p + 6);
    h.method = u16(p + 8);
    h.crc = u32(p + 14);
    h.compressedSize = u32(p + 18);
    h.uncompressedSize = u32(p + 22);
    h.nameLength = u16(p + 26);
    h.extraLength = u16(p + 28);
    return h;
}

} // namespace qvl::zipformat
