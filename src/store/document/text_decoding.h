#pragma once

#include <QByteArray>
#include <QString>

namespace qvl {

// Bytes to text as UTF-8. Each ill-formed sequence (its maximal subpart, as
// the Unicode standard recommends) becomes one U+FFFD. Never fails. A
// byte-order mark is kept as U+FEFF.
QString decodeUTF8Repairing(const QByteArray& bytes);

// Bytes of a text file to text: their UTF-8 decoding when they are
// well-formed UTF-8; otherwise their Windows-1252 decoding when every byte is
// defined in Windows-1252 (all but 0x81, 0x8D, 0x8F, 0x90 and 0x9D);
// otherwise decodeUTF8Repairing. Never fails.
QString decodeTextFile(const QByteArray& bytes);

} // namespace qvl
