#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

namespace qvl {

// The text values of an XML property list whose root is a dictionary
// ("Contents/Info.plist" of a bundle). Values of other types are left out,
// so a key that holds a number reads as missing. None when the bytes are
// more than 64 KiB, are not well-formed XML, or the root is not a dictionary
// with text keys.
std::optional<QMap<QString, QString>> readInfoPlist(const QByteArray& xml);

// An Info.plist holding the given text values, for building bundles.
QByteArray writeInfoPlist(const QMap<QString, QString>& values);

} // namespace qvl
