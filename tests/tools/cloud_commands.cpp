/*
 * Reads a folder and an optional environment from the arguments and appends the store's dump to
 * the output, ended by a line break.
 */
#include "tools/cloud_commands.h"

#include "platform/cloud/folder/folder_cloud_store.h"

#include <QFileInfo>

namespace qvl::tools {

int cloudFolderDump(const QStringList& arguments, QByteArray& out, QByteArray& err)
{
    QString folder;
    QString environment = QStringLiteral("Production");
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // As the last word, with no value after it, the option counts as a plain word, so "F
        // --environment" is a second folder and returns 2.
        if (arguments[i] == QLatin1String("--environment") && i + 1 < arguments.size())
            environment = arguments[++i];
        else if (folder.isEmpty())
            folder = arguments[i];
        else
            return 2;
    }
    if (folder.isEmpty())
        return 2;
    if (!QFileInfo(folder).isDir()) {
        err += folder.toUtf8() + " is not a folder.\n";
        return 2;
    }
    out += FolderCloudStore(folder, environment).dump().toUtf8();
    if (!out.endsWith('\n'))
        out += '\n';
    return 0;
}

} // namespace qvl::tools
