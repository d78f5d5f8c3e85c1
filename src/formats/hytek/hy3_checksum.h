#pragma once

#include <QString>

namespace qvl {

// The two checksum characters of a line's 128-column body (record code
// included): the codes of the characters at even 0-based positions once and
// of those at odd positions twice, the total divided by 21 (remainder
// dropped) plus 205, written as its units digit followed by its tens digit.
// A character of the Windows code page counts with its byte there (š as
// 0x9A, é as 0xE9); any other character with its first code point.
QString hy3LineChecksum(const QString& body);

} // namespace qvl
