#pragma once

// Finding a DSV list in the bytes of a file (plain or zipped), decoding it
// and the message for a list that cannot be read. None of these throws.

#include <QByteArray>
#include <QString>

#include <optional>

namespace qvl::dsv {

// Longest list text taken in; a larger list or member is not read.
inline constexpr qsizetype maxListBytes = qsizetype(64) * 1024 * 1024;
// The sniff looks at no more than this many bytes.
inline constexpr qsizetype sniffBytes = 4096;

std::optional<QByteArray> extractListData(const QByteArray& data);
bool looksLikeDSV(const QByteArray& data);
QString decodeText(const QByteArray& data);
// The read error's description for a file that holds a list which cannot be
// read; none for a readable list or for bytes that hold no list.
std::optional<QString> validationMessage(const QByteArray& data);

} // namespace qvl::dsv
