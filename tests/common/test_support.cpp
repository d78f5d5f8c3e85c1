#include "common/test_support.h"

#include <QFile>

#include <gtest/gtest.h>

namespace qvl::test {

QString fixturePath(const QString& relative)
{
    return QString::fromUtf8(QVL_FIXTURES_DIR "/") + relative;
}

QByteArray readFixture(const QString& relative)
{
    QFile file(fixturePath(relative));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing fixture " << relative.toStdString();
        return {};
    }
    return file.readAll();
}

} // namespace qvl::test
