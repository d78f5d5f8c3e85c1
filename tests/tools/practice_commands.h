#pragma once

#include <QStringList>

namespace qvl::tools {

// qvlfmt practice-generate [--date YYYY-MM-DD] [--level RAW] [--focus RAW]
//   [--minutes N] [--target N] [--seed N] [--offset N] [--requests TEXT]
// writes the generated practice as text. Exit 0, or 2 for bad options.
int practiceGenerateCommand(const QStringList& options);

// qvlfmt season-build --start YYYY-MM-DD --end YYYY-MM-DD [--level RAW]
//   [--peak N] [--days 2,3,4,5,6]
// writes the plan's weeks and days. Exit 0, 1 for a season longer than a plan
// may be, 2 for bad options.
int seasonBuildCommand(const QStringList& options);

// qvlfmt photo-read FILE... [--tidy]
// reads the photographed practice sheets with Tesseract and writes the text
// (tidied with --tidy), a blank line and the reader's note. Exit 0, 1 when
// nothing could be read (the message on stderr), 2 for bad options.
int photoReadCommand(const QStringList& options);

} // namespace qvl::tools
