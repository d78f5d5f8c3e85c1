#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace qvl::test {

// The folder of checked-in test files.
QString fixturePath(const QString& relative);
QByteArray readFixture(const QString& relative);

// Lengths at which a test cuts a file short to see that a reader survives it.
// A zip archive: every length within its first 1 KiB (the first member's
// header) and from 512 bytes before its central directory to its end, and
// every 29th between; a cut between those leaves no end record, which the
// zip reader looks for first, so such cuts all fail alike. An XML document:
// every length within its first `xmlHead` bytes (the declaration, the
// encoding, what a sniff looks at), every length beside a '<' or a '>', and
// every 29th. The readers take XML through a streaming parser that reports
// an element only once its tag is whole, so cuts inside one tag differ only
// in where they fall relative to the tag's ends. Cutting at every byte read
// the same elements dozens of times over, for minutes under the sanitizers.
std::vector<qsizetype> cutLengths(const QByteArray& file, qsizetype xmlHead = 1024);

} // namespace qvl::test
