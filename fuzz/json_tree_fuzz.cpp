// The records of a large document, read straight from their bytes: whatever
// the tree takes, Qt's parser reads as the same object (or the tree reports
// the repeated name that makes Qt keep one value), and what it declines is
// left to Qt.

#include "fuzz/fuzz_target.h"
#include "model/json_tree.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <string_view>

namespace json_tree_fuzz {
namespace {

// Each object's members by position (as a record's reader counts the members
// it asked for) are its members by name, each once, with Qt's values.
void checkMembersByPosition(qvl::JsonTreeValue value, const QJsonValue& qt)
{
    if (value.isArray()) {
        qsizetype i = 0;
        for (const qvl::JsonTreeValue element : value.elements())
            checkMembersByPosition(element, qt.toArray().at(i++));
        return;
    }
    if (!value.isObject())
        return;
    const QJsonObject object = qt.toObject();
    QVL_FUZZ_CHECK(value.size() == object.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const std::string_view name = value.memberName(i);
        qsizetype position = -1;
        value.member(name, &position);
        QVL_FUZZ_CHECK(position == i);
        const QJsonValue same = object.value(QString::fromUtf8(name.data(), qsizetype(name.size())));
        QVL_FUZZ_CHECK(value.memberValue(i).toQJsonValue() == same);
        checkMembersByPosition(value.memberValue(i), same);
    }
}

} // namespace
} // namespace json_tree_fuzz

QVL_FUZZ_TARGET(json_tree)
{
    const QByteArray bytes = qvl::fuzz::bytesOf(data, size);
    qvl::JsonTree tree;
    if (!tree.parse(std::string_view(bytes.constData(), size_t(bytes.size()))))
        return 0;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    QVL_FUZZ_CHECK(error.error == QJsonParseError::NoError && document.isObject());
    if (!tree.hasRepeatedName()) {
        QVL_FUZZ_CHECK(tree.root().toQJsonValue() == QJsonValue(document.object()));
        json_tree_fuzz::checkMembersByPosition(tree.root(), QJsonValue(document.object()));
    }
    return 0;
}
