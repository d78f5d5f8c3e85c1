/*
 * Turns a built report into plain text and either checks it against a stored golden file or
 * replaces that file, depending on an environment variable.
 */
#include "reports/report_goldens_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qvl::test {

bool updatingGoldens()
{
    // Unset, or set to anything but the number 1, means comparing.
    return qEnvironmentVariableIntValue("QVL_UPDATE_GOLDENS") == 1;
}

QByteArray readGoldenFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeGoldenFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed assertion leaves only this function, so the caller carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

QByteArray reportBodyText(const HTMLReport& report)
{
    QString text = QStringLiteral("title: ") + report.title + QStringLiteral("\nsubtitle: ") + report.subtitle
        + QStringLiteral("\nlandscape: ") + (report.landscape ? QStringLiteral("yes") : QStringLiteral("no"))
        + QLatin1Char('\n');
    for (const QString& part : report.parts)
        text += part + QLatin1Char('\n');
    return text.toUtf8();
}

void compareWithGolden(const QString& path, const QByteArray& actual)
{
    if (updatingGoldens()) {
        writeGoldenFile(path, actual);
        return;
    }
    // A missing golden reads as empty text and so differs from a built report. Both sides become
    // std::string so that a failure prints readable text.
    EXPECT_EQ(QString::fromUtf8(actual).toStdString(), QString::fromUtf8(readGoldenFile(path)).toStdString())
        << "golden " << path.toStdString();
}

} // namespace qvl::test
