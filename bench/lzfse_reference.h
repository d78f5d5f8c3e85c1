#pragma once

// The size the LZFSE format's reference encoder packs some bytes to, for
// benchmarks that report our packed size as a share of it. `tool` is the
// reference program (lzfse-check); 0 when it is absent or fails.

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace qvl::bench {

inline qsizetype lzfseReferenceSize(const QByteArray& bytes, const QString& tool)
{
    QTemporaryDir dir;
    if (!QFileInfo(tool).isExecutable() || !dir.isValid())
        return 0;
    QFile in(dir.filePath(QStringLiteral("in")));
    if (!in.open(QIODevice::WriteOnly) || in.write(bytes) != bytes.size())
        return 0;
    in.close();
    QProcess process;
    process.start(tool, {QStringLiteral("--encode"), in.fileName(), dir.filePath(QStringLiteral("out"))});
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return 0;
    return QFileInfo(dir.filePath(QStringLiteral("out"))).size();
}

} // namespace qvl::bench
