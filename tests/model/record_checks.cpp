/*
 * Builds, edits and prints the JSON values that record tests feed to readers and compare. The
 * editing helpers return changed copies, so one sample can serve many cases. Bad input is reported
 * through non-fatal expectations, so a helper still returns a value and the calling test goes on.
 */
#include "record_checks.h"

#include <QJsonParseError>

namespace qvl::test {

QJsonValue parseJson(const char* text)
{
    // Wrapped so that scalars parse too.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + text + "]", &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    // After a failed parse the array is empty and this returns an undefined value.
    return doc.array().at(0);
}

std::string jsonText(const QJsonValue& v)
{
    // Tested first so that an absent key prints differently from a null, which comes out as
    // [null].
    if (v.isUndefined())
        return "(absent)";
    if (v.isObject())
        return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact).toStdString();
    if (v.isArray())
        return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact).toStdString();
    return QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).toStdString();
}

QJsonValue fixtureJson(const QString& relative)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(readFixture(relative), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError)
        << relative.toStdString() << ": " << error.errorString().toStdString();
    if (doc.isArray())
        return doc.array();
    // Also reached when parsing failed, and then gives an empty object.
    return doc.object();
}

QJsonObject fixtureObject(const QString& relative)
{
    const QJsonValue v = fixtureJson(relative);
    // An array root trips this; a fixture that did not parse arrives as an empty object, its
    // failure already recorded.
    EXPECT_TRUE(v.isObject()) << relative.toStdString();
    return v.toObject();
}

QJsonObject with(QJsonObject object, const QString& key, const QJsonValue& value)
{
    object.insert(key, value);
    return object;
}

QJsonObject withJson(QJsonObject object, const QString& key, const char* jsonText)
{
    object.insert(key, parseJson(jsonText));
    return object;
}

QJsonObject without(QJsonObject object, const QString& key)
{
    object.remove(key);
    return object;
}

QJsonValue otherJsonType(const QJsonValue& v)
{
    // Nothing a lenient reader could take for the value it expects (a text
    // "7" for a number, say).
    switch (v.type()) {
    case QJsonValue::String:
    case QJsonValue::Double:
        return QJsonValue(true);
    case QJsonValue::Bool:
        return QJsonValue(QStringLiteral("yes"));
    case QJsonValue::Array:
        return QJsonObject{};
    case QJsonValue::Object:
        return QJsonArray{};
    // Takes null and undefined, for which a text is another type.
    default:
        return QJsonValue(QStringLiteral("?"));
    }
}

QStringList sortedKeys(const QJsonObject& object)
{
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

QJsonValue valueAt(const QJsonValue& root, const JsonPath& path)
{
    // A step that leads nowhere yields undefined instead of failing. In {"a":[5,6]} the path a, 1
    // gives 6, and a, 2 gives undefined.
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
    // The end of the recursion, where the new value takes the old one's place. Removals stop one
    // level earlier, so undefined results only when the caller passes an empty path and no value.
    if (path.isEmpty())
        return value.value_or(QJsonValue::Undefined);
    const QString& step = path.front();
    const JsonPath rest = path.mid(1);
    if (root.isArray()) {
        QJsonArray array = root.toArray();
        const int index = step.toInt();
        // Only the container can drop a member, so removal happens at the last step. Removing a, 0
        // from {"a":[5,6]} makes the inner call return [6], which the outer call stores back under
        // a.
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

QJsonObject newRecordShape(const QJsonValue& written, const QDateTime& before, const QDateTime& after,
                           std::initializer_list<const char*> dateKeys)
{
    QJsonObject object = written.toObject();
    if (object.contains(QStringLiteral("id"))) {
        const auto id = parseUuidText(object.value(QStringLiteral("id")).toString());
        EXPECT_TRUE(id && !id->isNull());
        object.insert(QStringLiteral("id"), QStringLiteral("<id>"));
    }
    for (const char* key : dateKeys) {
        const auto date = parseIsoDate(object.value(QLatin1String(key)).toString());
        EXPECT_TRUE(date.has_value()) << key;
        // The expectation above does not stop the function, so an empty optional must not be
        // dereferenced.
        if (date) {
            // Written dates are whole seconds, so the lower bound drops its milliseconds: with
            // `before` at 12:00:00.700, a record made at 12:00:00.900 and written as 12:00:00
            // still passes.
            EXPECT_GE(*date, before.addMSecs(-before.time().msec())) << key;
            EXPECT_LE(*date, after) << key;
        }
        object.insert(QLatin1String(key), QStringLiteral("<now>"));
    }
    return object;
}

} // namespace qvl::test
