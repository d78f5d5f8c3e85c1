#pragma once

// What the report golden tests share: the text a golden keeps of a built
// report, and comparing with (or, with QVL_UPDATE_GOLDENS=1, rewriting) a
// golden file. Read the diff of rewritten goldens before committing.

#include "reports/output/html_report.h"

#include <QByteArray>
#include <QString>

namespace qvl::test {

// True when the run rewrites the goldens instead of comparing with them.
bool updatingGoldens();

// The whole file, or nothing when it cannot be read.
QByteArray readGoldenFile(const QString& path);

// Writes the file, making its folder first; a failure fails the test.
void writeGoldenFile(const QString& path, const QByteArray& bytes);

// What the builder made, without the page around it: the title, the
// subtitle, the orientation, then one line per body part.
QByteArray reportBodyText(const HTMLReport& report);

// Compares `actual` with the golden at `path`, or rewrites the golden.
void compareWithGolden(const QString& path, const QByteArray& actual);

} // namespace qvl::test
