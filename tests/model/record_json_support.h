#pragma once

// Helpers for the record tests: fixtures as JSON, single-key mutations of a
// good object, and the stored text of a written record.

#include "common/test_support.h"
#include "model/json_coding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

namespace qvl::test::meetrec {

inline QJsonValue fixtureJson(const QString& relative)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(qvl::test::readFixture(relative), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << relative.toStdString() << ": " << error.errorString().toStdString();
    if (document.isArray())
        return document.array();
    return document.object();
}

inline QJsonValue parseJson(const char* text)
{
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

// Compact text with sorted keys: what the document would store.
inline QByteArray storedText(const QJsonValue& value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
}

inline QJsonObject withoutKey(QJsonObject object, const QString& key)
{
    object.remove(key);
    return object;
}

inline QJsonObject withValue(QJsonObject object, const QString& key, const QJsonValue& value)
{
    object.insert(key, value);
    return object;
}

// A value of another JSON type than the one the key holds.
inline QJsonValue wrongTypeFor(const QJsonValue& value)
{
    return value.isBool() ? QJsonValue(QStringLiteral("yes")) : QJsonValue(true);
}

inline bool reads(const std::function<void()>& read)
{
    try {
        read();
        return true;
    } catch (const JsonReadError&) {
        return false;
    }
}

// Every listed key of a good object fails the record when it is missing, null
// or of another type.
template <typename T>
void expectEachKeyRequired(const QJsonObject& good, const QStringList& keys)
{
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        ASSERT_TRUE(good.contains(key)) << "the fixture lacks the key";
        EXPECT_THROW(T::fromJson(withoutKey(good, key)), JsonReadError);
        EXPECT_THROW(T::fromJson(withValue(good, key, QJsonValue())), JsonReadError);
        EXPECT_THROW(T::fromJson(withValue(good, key, wrongTypeFor(good.value(key)))), JsonReadError);
    }
}

// Every listed key of a good object may be missing or null: the record then
// reads with the field absent, so it writes back without the key. A present
// value of another type still fails.
template <typename T>
void expectEachKeyOptional(const QJsonObject& good, const QStringList& keys)
{
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        ASSERT_TRUE(good.contains(key)) << "the fixture lacks the key";
        const QJsonObject without = withoutKey(good, key);
        EXPECT_EQ(storedText(T::fromJson(without).toJson()), storedText(without));
        EXPECT_EQ(storedText(T::fromJson(withValue(good, key, QJsonValue())).toJson()), storedText(without));
        EXPECT_THROW(T::fromJson(withValue(good, key, wrongTypeFor(good.value(key)))), JsonReadError);
    }
}

} // namespace qvl::test::meetrec
