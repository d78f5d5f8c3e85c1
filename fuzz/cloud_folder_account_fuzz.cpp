#include "fuzz/fuzz_target.h"
#include "platform/cloud/folder/folder_account.h"
#include "platform/cloud/folder/folder_log.h"

#include <QJsonDocument>
#include <QJsonObject>

// An account file of the shared sync folder, written by any computer. An
// account that reads has a short name, and the fields it was read from,
// written again, read back as the same account.
QVL_FUZZ_TARGET(cloud_folder_account)
{
    const QByteArray bytes = qvl::fuzz::bytesOf(data, size);
    const auto account = qvl::folder_cloud_store::readAccountFile(bytes);
    if (!account)
        return 0;
    QVL_FUZZ_CHECK(qvl::folder_cloud_store::shortText(account->name));
    QJsonObject o;
    o.insert(QStringLiteral("userRecordName"), account->name);
    if (account->created.isValid())
        o.insert(QStringLiteral("created"), account->created.toString(Qt::ISODateWithMs));
    const auto again = qvl::folder_cloud_store::readAccountFile(QJsonDocument(o).toJson());
    QVL_FUZZ_CHECK(again.has_value());
    QVL_FUZZ_CHECK(again->name == account->name);
    QVL_FUZZ_CHECK(again->created.isValid() == account->created.isValid());
    QVL_FUZZ_CHECK(!account->created.isValid() || again->created == account->created);
    return 0;
}
