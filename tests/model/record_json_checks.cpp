/*
 * Reads and edits JSON trees along a path and supplies wrongly typed values, so that the templates
 * in the header can spoil one member at a time. The edits work on copies, so one good fixture
 * serves for many variations.
 */
#include "record_json_checks.h"

namespace qvl::test {

QJsonValue valueAt(const QJsonValue& root, const JsonPath& path)
{
    QJsonValue v = root;
    for (const QString& step : path) {
        if (v.isArray())
            v = v.toArray().at(step.toInt());
        else
            v = v.toObject().value(step);
    }
    return v;
}

QJsonValue withValueAt(const QJsonValue& root, const JsonPath& path, const std::optional<QJsonValue>& value)
{
    // An empty path ends the recursion: the new value stands in for this node. For the path rows,
    // 0 the object level calls the array level, which ends here, and each level then stores the
    // changed child in its own copy.
    if (path.isEmpty())
        return value.value_or(QJsonValue::Undefined);
    const QString& step = path.front();
    const JsonPath rest = path.mid(1);
    if (root.isArray()) {
        QJsonArray array = root.toArray();
        const int index = step.toInt();
        // Only the parent container can remove a member, so removal happens one step before the
        // path runs out.
        if (rest.isEmpty() && !value)
            array.removeAt(index);
        else
            array.replace(index, withValueAt(array.at(index), rest, value));
        return array;
    }
    QJsonObject object = root.toObject();
    if (rest.isEmpty() && !value)
        object.remove(step);
    else
        object.insert(step, withValueAt(object.value(step), rest, value));
    return object;
}

QJsonValue valueOfAnotherJsonType(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return QJsonValue(1);
    case QJsonValue::Double:
        return QJsonValue(QString::number(v.toDouble()));
    case QJsonValue::Bool:
        return QJsonValue(v.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    case QJsonValue::Array:
        return QJsonObject{};
    case QJsonValue::Object:
        return QJsonArray{};
    // Null and Undefined end up here; text differs from both.
    default:
        return QJsonValue(QStringLiteral("?"));
    }
}

QJsonObject fixtureObject(const QString& relative)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(readFixture(relative), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << relative.toStdString();
    EXPECT_TRUE(doc.isObject()) << relative.toStdString();
    return doc.object();
}

} // namespace qvl::test
