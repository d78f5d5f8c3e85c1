// The records of a large document, read straight from their bytes: whatever
// the tree takes, Qt's parser reads as the same object (or the tree reports
// the repeated name that makes Qt keep one value), and what it declines is
// left to Qt.

#include "fuzz/fuzz_target.h"
#include "model/json_tree.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <string_view>

QVL_FUZZ_TARGET(json_tree)
{
    const QByteArray bytes = qvl::fuzz::bytesOf(data, size);
    qvl::JsonTree tree;
    if (!tree.parse(std::string_view(bytes.constData(), size_t(bytes.size()))))
        return 0;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    QVL_FUZZ_CHECK(error.error == QJsonParseError::NoError && document.isObject());
    if (!tree.hasRepeatedName())
        QVL_FUZZ_CHECK(tree.root().toQJsonValue() == QJsonValue(document.object()));
    return 0;
}
