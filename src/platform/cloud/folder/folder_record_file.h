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

} // namespace qvl

namespace qvl::folder_cloud_store {

// The asset files a record's fields name.
QStringList assetFilesOf(const CloudRecord& record);

} // namespace qvl::folder_cloud_store
