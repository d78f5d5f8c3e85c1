#pragma once

// Reads the text of a DSV-Standard list into a document. Lenient: only a text
// without a FORMAT line and a version other than 6, 7 or 8 are refused
// (ReadError); lines of unknown elements are counted into the warnings.

#include "formats/dsv/dsv_document.h"
#include "formats/dsv/dsv_format.h"

#include <QString>

#include <vector>

namespace qvl::dsv {

std::vector<Record> splitRecords(QStringView text);
// The first non-empty line, comments removed, begins with FORMAT and has a colon.
bool looksLikeDSVText(QStringView text);
// Throws ReadError.
Document parseDocument(QStringView text);

} // namespace qvl::dsv
