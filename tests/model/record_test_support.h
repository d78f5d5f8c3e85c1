#pragma once

// Shared checks for stored records: the strict key rules every record reader
// follows, written once and run over each record's fixture object.

#include "common/test_support.h"
#include "model/json_coding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

// Each group of record tests keeps its helpers in a namespace of its own, so
// that helpers of the same name in one test program never replace each other.
namespace qvl::test {
inline namespace people_checks {

// One scalar, array or object written in JSON.
inline QJsonValue json(const char* text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + text + "]");
    EXPECT_TRUE(doc.isArray()) << text;
    return doc.array().at(0);
}

inline QString arrayJsonText(const QJsonValue& v)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact));
}

// The top-level object of a fixture under tests/fixtures/model/.
inline QJsonObject modelFixture(const char* name)
{
    const QJsonDocument doc = QJsonDocument::fromJson(readFixture(QStringLiteral("model/") + QLatin1String(name)));
    EXPECT_TRUE(doc.isObject()) << name;
    return doc.object();
}

inline QJsonObject with(QJsonObject object, const char* key, const QJsonValue& value)
{
    object.insert(QLatin1String(key), value);
    return object;
}

inline QJsonObject without(QJsonObject object, const QString& key)
{
    object.remove(key);
    return object;
}

inline QStringList sortedKeys(const QJsonObject& object)
{
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

// A value of another JSON type than `v`.
inline QJsonValue wrongType(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return QJsonValue(7);
    case QJsonValue::Double:
        return QJsonValue(QStringLiteral("7"));
    case QJsonValue::Bool:
        return QJsonValue(QStringLiteral("true"));
    case QJsonValue::Array:
        return QJsonObject{};
    case QJsonValue::Object:
        return QJsonArray{};
    default:
        return QJsonValue(7);
    }
}

template <JsonRecord T>
bool reads(const QJsonValue& v)
{
    try {
        T::fromJson(v);
        return true;
    } catch (const JsonReadError&) {
        return false;
    }
}

// Where a read failed, or "" when it did not fail.
template <JsonRecord T>
QString failureWhere(const QJsonValue& v)
{
    try {
        T::fromJson(v);
        return QStringLiteral("<read>");
    } catch (const JsonReadError& e) {
        return e.where();
    }
}

// The strict key rules, checked over `full`, an object that holds every key
// of the record (optional ones included) in its written form:
//  - it holds exactly the listed keys, reads, and is written back unchanged;
//  - a required key that is missing or null fails the read at that key, and
//    a value of another JSON type fails it too;
//  - an optional key that is missing or null reads as none and is written
//    back without its key; a value of another type fails the read;
//  - a key the record does not know is ignored and not written back.
template <JsonRecord T>
void expectStrictKeys(const QJsonObject& full, const char* kind, QStringList required, QStringList optional)
{
    QStringList all = required + optional;
    all.sort();
    ASSERT_EQ(sortedKeys(full), all) << kind << ": the fixture object must hold every key";
    ASSERT_TRUE(reads<T>(full)) << kind << " " << failureWhere<T>(full).toStdString();
    const T record = T::fromJson(full);
    EXPECT_EQ(record.toJson(), QJsonValue(full)) << kind << " is not written back as read";

    const auto where = [kind](const QString& key) { return QLatin1String(kind) + QLatin1Char('.') + key; };
    for (const QString& key : required) {
        SCOPED_TRACE((QLatin1String(kind) + QStringLiteral(" required ") + key).toStdString());
        EXPECT_EQ(failureWhere<T>(without(full, key)), where(key)) << "missing";
        EXPECT_EQ(failureWhere<T>(with(full, key.toUtf8().constData(), QJsonValue::Null)), where(key)) << "null";
        EXPECT_FALSE(reads<T>(with(full, key.toUtf8().constData(), wrongType(full.value(key))))) << "wrong type";
    }
    for (const QString& key : optional) {
        SCOPED_TRACE((QLatin1String(kind) + QStringLiteral(" optional ") + key).toStdString());
        const QJsonObject missing = without(full, key);
        for (const QJsonObject& variant : {missing, with(full, key.toUtf8().constData(), QJsonValue::Null)}) {
            ASSERT_TRUE(reads<T>(variant)) << failureWhere<T>(variant).toStdString();
            const QJsonValue written = T::fromJson(variant).toJson();
            EXPECT_EQ(written, QJsonValue(missing)) << "absent optional must be written without its key";
            EXPECT_FALSE(T::fromJson(variant) == record);
        }
        EXPECT_FALSE(reads<T>(with(full, key.toUtf8().constData(), wrongType(full.value(key))))) << "wrong type";
    }
    const QJsonObject extra = with(full, "nickname", QJsonValue(QStringLiteral("Sharks")));
    ASSERT_TRUE(reads<T>(extra));
    EXPECT_TRUE(T::fromJson(extra) == record);
    EXPECT_FALSE(T::fromJson(extra).toJson().toObject().contains(QStringLiteral("nickname")));
}

// One value put under one key of a good object, and whether it still reads.
struct ValueCase {
    const char* key;
    const char* value; // JSON
    bool reads;
};

template <JsonRecord T>
void expectValueCases(const QJsonObject& full, std::initializer_list<ValueCase> cases)
{
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        EXPECT_EQ(reads<T>(with(full, c.key, json(c.value))), c.reads);
    }
}

// Every record of a fixture list reads, is written back as stored, and reads
// again equal to itself.
template <JsonRecord T>
std::vector<T> expectFixtureRoundTrip(const QJsonObject& fixture, const char* listKey)
{
    std::vector<T> records;
    const QJsonArray list = fixture.value(QLatin1String(listKey)).toArray();
    EXPECT_FALSE(list.isEmpty()) << listKey;
    for (const QJsonValue& element : list) {
        SCOPED_TRACE(arrayJsonText(element).toStdString());
        if (!reads<T>(element)) {
            ADD_FAILURE() << failureWhere<T>(element).toStdString();
            continue;
        }
        const T record = T::fromJson(element);
        const QJsonValue written = record.toJson();
        EXPECT_EQ(written, element);
        // Through text too, as the document is stored.
        const QJsonValue reparsed = QJsonDocument::fromJson(QJsonDocument(QJsonArray{written}).toJson()).array().at(0);
        EXPECT_TRUE(T::fromJson(reparsed) == record);
        records.push_back(record);
    }
    return records;
}

// A new record's written object, with its fresh id checked and replaced by
// "<id>" and the listed date keys checked to be now (whole seconds) and
// replaced by "<now>", so that it can be compared with a literal.
inline QJsonObject newRecordShape(const QJsonValue& written, const QDateTime& before, const QDateTime& after,
                                  std::initializer_list<const char*> dateKeys = {})
{
    QJsonObject object = written.toObject();
    if (object.contains(QStringLiteral("id"))) {
        EXPECT_TRUE(parseUuidText(object.value(QStringLiteral("id")).toString()).has_value());
        EXPECT_FALSE(parseUuidText(object.value(QStringLiteral("id")).toString())->isNull());
        object.insert(QStringLiteral("id"), QStringLiteral("<id>"));
    }
    for (const char* key : dateKeys) {
        const auto date = parseIsoDate(object.value(QLatin1String(key)).toString());
        EXPECT_TRUE(date.has_value()) << key;
        if (date) {
            EXPECT_GE(*date, before.addMSecs(-before.time().msec())) << key;
            EXPECT_LE(*date, after) << key;
        }
        object.insert(QLatin1String(key), QStringLiteral("<now>"));
    }
    return object;
}

} // namespace people_checks
} // namespace qvl::test
