#pragma once

// The number forms of the Hy-Tek files. Only plain decimal numerals count:
// no exponent, no "inf" or "nan", no hexadecimal, no blanks inside. Integers
// are the model's `parsePlainInteger`.

#include "model/text_fields.h"

#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace qvl::hytek {

// An optional "+" or "-", ASCII digits with at most one ".", at least one
// digit, nothing else. Always finite.
std::optional<double> fileDecimal(QStringView text);

// The ASCII digits of the text in order, read as an integer; none when there
// are none or they leave the 64-bit range.
std::optional<qint64> digitsInteger(QStringView text);

} // namespace qvl::hytek
