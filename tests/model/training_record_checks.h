#pragma once

// Checks shared by the tests of the practice and season records: fixture
// round trips, and the reading rules applied key by key to a full object.

#include "common/test_support.h"
#include "model/json_coding.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <map>
#include <string>

// Each group of record tests keeps its helpers in a namespace of its own, so
// that helpers of the same name in one test program never replace each other.
namespace qvl::test {
inline namespace training_checks {

inline std::string jsonText(const QJsonValue& v)
{
    if (v.isUndefined())
        return "(absent)";
    const QJsonDocument doc = v.isObject() ? QJsonDocument(v.toObject()) : QJsonDocument(QJsonArray{v});
    return doc.toJson(QJsonDocument::Compact).toStdString();
}

inline QJsonValue parseJson(const char* text)
{
    // Wrapped so that scalars parse too.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + text + "]", &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return doc.array().at(0);
}

inline QJsonObject fixtureObject(const QString& name)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(readFixture(QStringLiteral("model/") + name), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << name.toStdString();
    return doc.object();
}

template <typename T>
bool reads(const QJsonValue& v)
{
    try {
        (void)T::fromJson(v);
        return true;
    } catch (const JsonReadError&) {
        return false;
    }
}

// The stored form is written in the writer's own form, so reading and writing
// gives it back key for key, and reading that again gives an equal record.
template <typename T>
void expectRoundTrip(const QJsonValue& stored)
{
    const T first = T::fromJson(stored);
    const QJsonValue written = first.toJson();
    EXPECT_EQ(jsonText(written), jsonText(stored));
    const T second = T::fromJson(written);
    EXPECT_TRUE(second == first);
}

// For a record whose keys take defaults: removing one key (or setting it to
// null) changes only that key's value, to `expected[key]` when given, else to
// the value a new record writes (absent when a new record writes none). Keys
// in `dynamic` (new IDs, the current time) are left to their own tests.
template <typename T>
void expectMissingKeysTakeDefaults(const QJsonObject& full, const std::map<QString, QJsonValue>& expected = {},
                                   const QStringList& dynamic = {})
{
    const QJsonObject fresh = T{}.toJson().toObject();
    for (const QString& key : full.keys()) {
        for (const bool asNull : {false, true}) {
            SCOPED_TRACE(key.toStdString() + (asNull ? " null" : " missing"));
            QJsonObject changed = full;
            if (asNull)
                changed.insert(key, QJsonValue::Null);
            else
                changed.remove(key);
            const QJsonObject written = T::fromJson(changed).toJson().toObject();
            for (const QString& other : full.keys()) {
                if (other != key) {
                    EXPECT_EQ(jsonText(written.value(other)), jsonText(full.value(other))) << other.toStdString();
                }
            }
            if (dynamic.contains(key))
                continue;
            const auto it = expected.find(key);
            const QJsonValue want = it != expected.end() ? it->second : fresh.value(key);
            EXPECT_EQ(jsonText(written.value(key)), jsonText(want));
        }
    }
}

// For a record whose keys are all required: without any one of them, or with
// it null, the record does not read.
template <typename T>
void expectEveryKeyRequired(const QJsonObject& full)
{
    ASSERT_TRUE(reads<T>(full));
    for (const QString& key : full.keys()) {
        SCOPED_TRACE(key.toStdString());
        QJsonObject changed = full;
        changed.remove(key);
        EXPECT_FALSE(reads<T>(changed));
        changed.insert(key, QJsonValue::Null);
        EXPECT_FALSE(reads<T>(changed));
    }
}

// `object` with `key` set to `value` (parsed JSON text).
inline QJsonObject with(QJsonObject object, const char* key, const char* value)
{
    object.insert(QLatin1String(key), parseJson(value));
    return object;
}

} // namespace training_checks
} // namespace qvl::test
