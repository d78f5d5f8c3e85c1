#pragma once

// What a folder's index lets in, shared by the files that fill it: how far
// a line's counter may run ahead, and what records and saves take against
// the index's bound and each writer's share of it.

#include "platform/cloud/folder/folder_index.h"

namespace qvl::folder_index {

// How far one line's counter may run ahead of every counter read before
// it. A writer numbers a change on from its own last one and past what it
// replaces, so an honest line is ahead only by the changes this computer
// has not read yet: never millions. A line further ahead is refused, and
// nothing of it is kept.
inline constexpr qint64 maxCounterStep = qint64(1) << 24;

inline bool plausibleCounter(const folder_cloud_store::FolderIndex& index, const folder_cloud_store::ChangeOrder& order)
{
    return order.writer.isEmpty() || order.counter <= index.maxCounter + maxCounterStep;
}

// What a record and a save line take in the index, near enough: the
// strings (UTF-16) and the nodes that hold them.
inline qint64 recordCost(const QString& name, const QString& tag)
{
    return 192 + 2 * (qint64(name.size()) + qint64(tag.size()));
}
inline qint64 saveCost(const folder_cloud_store::SaveLine& line)
{
    return 96 + 2 * (qint64(line.tag.size()) + qint64(line.base.value_or(QString()).size()));
}

inline void addBytes(folder_cloud_store::FolderIndex& index, folder_cloud_store::ZoneIndex& zone, qint64 bytes)
{
    zone.bytes += bytes;
    index.recordBytes += bytes;
}

// A record of `writer` taken into `zone`: it counts against the writer's
// share as well as the bound.
inline void addRecordBytes(folder_cloud_store::FolderIndex& index, folder_cloud_store::ZoneIndex& zone, const QString& writer, qint64 bytes)
{
    addBytes(index, zone, bytes);
    zone.bytesByWriter[writer] += bytes;
    index.recordBytesByWriter[writer] += bytes;
}

// Everything `zone` took from the bound and from its writers' shares given
// back, before its view is built again from the logs: a log read again from
// its start brings its records in anew, and must find its writer's share as
// it was before they were first read.
inline void giveBack(folder_cloud_store::FolderIndex& index, const folder_cloud_store::ZoneIndex& zone)
{
    index.recordBytes -= zone.bytes;
    for (const auto& [writer, bytes] : zone.bytesByWriter) {
        const auto it = index.recordBytesByWriter.find(writer);
        if (it == index.recordBytesByWriter.end())
            continue;
        it->second -= bytes;
        if (it->second <= 0)
            index.recordBytesByWriter.erase(it);
    }
}

// Room for a new record of `writer`: within the bound, or within the
// writer's own share past it.
inline bool roomFor(const folder_cloud_store::FolderIndex& index, const QString& writer, qint64 cost)
{
    if (index.recordBytes + cost <= folder_cloud_store::maxIndexBytes)
        return true;
    const auto it = index.recordBytesByWriter.find(writer);
    const qint64 own = it == index.recordBytesByWriter.end() ? 0 : it->second;
    return own + cost <= folder_cloud_store::indexBytesPerWriter
           && index.recordBytes + cost
                  <= folder_cloud_store::maxIndexBytes
                         + folder_cloud_store::indexBytesPerWriter * qint64(folder_cloud_store::maxLogsPerFolder);
}

} // namespace qvl::folder_index
