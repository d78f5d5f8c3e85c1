#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace qvl {

// Reads the members of a zip archive held in memory. Stateless; safe on any
// thread. Member names are returned as data and never used as file paths.
//
// The reader never fails: bytes that are no archive give an empty list, and
// damage gives the members that could be read. In detail:
//  - members come in central-directory order with their full stored names,
//    folder parts included; folder entries, "__MACOSX/" members and "._"
//    resource forks are left out;
//  - a member is left out when its local header is damaged, its data reaches
//    past the end, its method is neither stored (0) nor deflated (8), its
//    deflate stream is broken, does not end or gives nothing, its length
//    differs from the size the directory declares, or its CRC-32 does not
//    match;
//  - a damaged central header ends the list with the members before it;
//  - without an end record (an archive cut short) the local headers are
//    walked from the start instead, up to the first damaged one or the first
//    that defers its sizes to a trailing data descriptor;
//  - a member whose bytes (local header and data) overlap an earlier
//    member's is left out: real archives never share bytes, and sharing is
//    how a small file claims to hold gigabytes;
//  - the members of one archive produce at most maxTotalBytes in all; a
//    member that would pass that limit is left out before anything is
//    allocated for it.
// `members` lists what `entries` would read without inflating anything, and
// `read` inflates one of them within a budget: a reader that needs one
// member pays for that member only.
// ZIP64 records are not read and encryption is not supported.
class ZipArchiveReader {
public:
    struct Entry {
        QString name;     // the full path inside the archive, as stored
        QByteArray data;  // the uncompressed content

        bool operator==(const Entry&) const = default;
    };

    // A member as the archive lists it; `size` is the declared length of its
    // content, which `read` checks.
    struct Member {
        QString name;
        qint64 size = 0;
        qint64 localOffset = 0;
        std::uint16_t method = 0;
        std::uint32_t crc = 0;
        qint64 compressedSize = 0;
    };

    static constexpr qint64 maxTotalBytes = qint64(512) * 1024 * 1024;

    ZipArchiveReader() = delete;

    static std::vector<Entry> entries(const QByteArray& archive);
    static std::vector<Member> members(const QByteArray& archive);
    // How many directory entries `members` and `entries` leave out because
    // their bytes overlap an earlier member's; for readers that refuse such
    // an archive rather than read what is left.
    static qint64 entriesSharingBytes(const QByteArray& archive);
    // The member's content; none when it is damaged (as for `entries`) or
    // declares more than `maxBytes`, which is refused before anything is
    // allocated for it.
    static std::optional<QByteArray> read(const QByteArray& archive, const Member& member, qint64 maxBytes);
    // The first `maxBytes` bytes of the member's content (fewer when it is
    // shorter), unchecked, for telling what it is; none when it cannot be
    // inflated at all.
    static std::optional<QByteArray> prefix(const QByteArray& archive, const Member& member, qint64 maxBytes);
    // Whether the member's content really is longer than `limit` bytes, for
    // telling a member too large to read from one whose declared size is
    // damaged. Inflates and drops what it inflates: no memory for the
    // content. False when it cannot be inflated that far.
    static bool holdsMoreThan(const QByteArray& archive, const Member& member, qint64 limit);
};

} // namespace qvl
