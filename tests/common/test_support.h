#pragma once

#include <QByteArray>
#include <QString>

namespace qvl::test {

// The folder of checked-in test files.
QString fixturePath(const QString& relative);
QByteArray readFixture(const QString& relative);

} // namespace qvl::test
