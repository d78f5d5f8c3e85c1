#pragma once

#include <QObject>

namespace qvl::test {

// A QObject of a class compiled without run-time type information.
QObject* makeObjectWithoutTypeInformation(QObject* parent);

} // namespace qvl::test
