/*
 * Takes a finished package to disk: saveWithPanel asks the presenter for a path, and its callback
 * writes the bytes through writeFileAtomically, reports a failure and then passes on the outcome.
 */
#include "formats/export/export_save.h"

#include "model/localization.h"

#include <QFileInfo>
#include <QSaveFile>

namespace qvl {

std::optional<QString> exportStartFolder(const Preferences& preferences)
{
    const QString folder = preferences.exportDirectory;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return std::nullopt;
    return folder;
}

std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(data) != data.size()) {
        // The reason is fetched before the write is cancelled, so it describes the failed write
        // itself.
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    // Data may still be buffered after write, so a full disk can first show here; the target is
    // replaced only by this call.
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

void saveWithPanel(const ExportPackage& package, StorePresenter& presenter, const std::optional<QString>& startFolder,
                   std::function<void(const std::optional<QString>& path)> completion)
{
    StorePresenter* warnings = &presenter;
    // The callback may run after this function has returned, so it holds its own copy of the
    // package, while the presenter is held by pointer only.
    presenter.presentSavePanel(
        startFolder.value_or(QString()), package.fileName,
        [package, warnings, completion = std::move(completion)](const std::optional<QString>& path) {
            std::optional<QString> written;
            if (path && !path->isEmpty()) {
                if (const std::optional<QString> failure = writeFileAtomically(*path, package.data)) {
                    warnings->showWarning(localized(QStringLiteral("Couldn't save ")) + QFileInfo(*path).fileName(),
                                          *failure);
                } else {
                    written = path;
                }
            }
            if (completion)
                completion(written);
        });
}

} // namespace qvl
