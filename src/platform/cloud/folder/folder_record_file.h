#pragma once

// The record files of the shared folder: one record each, its assets in
// files of their own named by UUID.

#include "platform/cloud/cloud_record.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qvl {

inline constexpr qint64 folderRecordMaxBytes = 2 * 1024 * 1024;
inline constexpr qint64 folderAssetMaxBytes = 64 * 1024 * 1024;

// A record file. Asset fields name files by UUID in `assetsFolder`; a reference
// that is no plain UUID, or a file that is missing, a link or too large, reads
// as an absent field.
QByteArray encodeFolderRecord(const CloudRecord& record, const QList<QString>& assetNames);
std::optional<CloudRecord> parseFolderRecord(const QByteArray& bytes, const QString& assetsFolder);

// What a deletion puts in the records folder, under the name a save of the
// same change would take: two writers under one ID (the program's data, or
// a whole computer, copied) that change one record at the same moment then
// take one name, and the second is refused and made again under the next
// counter, whether each saves or deletes. No line names it and it is no
// record: every reader passes it over as one.
QByteArray encodeFolderDeletionMark(const CloudRecordID& id);
// The record a deletion mark names, when `bytes` is one.
std::optional<CloudRecordID> parseFolderDeletionMark(const QByteArray& bytes);

} // namespace qvl

namespace qvl::folder_cloud_store {

// The asset files a record's fields name.
QStringList assetFilesOf(const CloudRecord& record);

} // namespace qvl::folder_cloud_store
