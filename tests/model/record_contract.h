#pragma once

// Checks shared by the record tests: given one readable JSON object that sets
// every key of a record, each required key must fail the record when it is
// missing, null or of another JSON type; each optional key reads as absent
// when missing or null and is then written back without its key; unknown keys
// are ignored; and the full object is written back exactly as read.

#include "model/json_coding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// Each group of record tests keeps its helpers in a namespace of its own, so
// that helpers of the same name in one test program never replace each other.
namespace qvl::test {
inline namespace results_checks {

inline QString jsonText(const QJsonValue& v)
{
    if (v.isObject())
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    if (v.isArray())
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact));
}

// A value of another JSON type than `v`.
inline QJsonValue otherJsonType(const QJsonValue& v)
{
    if (v.isString())
        return 7;
    if (v.isDouble())
        return QStringLiteral("7");
    if (v.isBool())
        return QStringLiteral("true");
    if (v.isArray())
        return QJsonObject{};
    return QJsonArray{};
}

// Compact JSON text, for comparisons whose failures read well.
inline std::string compact(const QJsonValue& v)
{
    return jsonText(v).toStdString();
}

inline std::vector<std::string> sortedKeys(QStringList keys)
{
    keys.sort();
    keys.removeDuplicates();
    std::vector<std::string> out;
    for (const QString& k : keys)
        out.push_back(k.toStdString());
    return out;
}

template <typename T>
void expectRecordContract(const QJsonObject& full, const QStringList& required, const QStringList& optional)
{
    ASSERT_EQ(sortedKeys(full.keys()), sortedKeys(required + optional)) << "the sample must set every key";

    T record;
    ASSERT_NO_THROW(record = T::fromJson(full)) << jsonText(full).toStdString();
    EXPECT_EQ(compact(record.toJson()), compact(full));

    for (const QString& key : required) {
        SCOPED_TRACE(key.toStdString());
        QJsonObject missing = full;
        missing.remove(key);
        EXPECT_THROW(T::fromJson(missing), JsonReadError);
        QJsonObject null = full;
        null.insert(key, QJsonValue::Null);
        EXPECT_THROW(T::fromJson(null), JsonReadError);
        QJsonObject wrong = full;
        wrong.insert(key, otherJsonType(full.value(key)));
        EXPECT_THROW(T::fromJson(wrong), JsonReadError);
    }

    for (const QString& key : optional) {
        SCOPED_TRACE(key.toStdString());
        QJsonObject expected = full;
        expected.remove(key);
        for (const QJsonValue& absent : {QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonValue::Null)}) {
            QJsonObject input = full;
            if (absent.isNull())
                input.insert(key, QJsonValue::Null);
            else
                input.remove(key);
            T read;
            ASSERT_NO_THROW(read = T::fromJson(input));
            EXPECT_EQ(compact(read.toJson()), compact(expected));
            EXPECT_EQ(read, T::fromJson(expected));
            EXPECT_NE(read, record);
        }
        QJsonObject wrong = full;
        wrong.insert(key, otherJsonType(full.value(key)));
        EXPECT_THROW(T::fromJson(wrong), JsonReadError);
    }

    QJsonObject extra = full;
    extra.insert(QStringLiteral("someFutureKey"), QJsonArray{1, QStringLiteral("x")});
    EXPECT_EQ(T::fromJson(extra), record);
    EXPECT_EQ(compact(T::fromJson(extra).toJson()), compact(full));

    EXPECT_THROW(T::fromJson(QJsonArray{}), JsonReadError);
    EXPECT_THROW(T::fromJson(QJsonValue(QJsonValue::Null)), JsonReadError);
}

// A new record writes exactly its required keys; `expected` gives the values
// of every key except those that are fresh on each new record (ids, dates),
// which are listed in `fresh` and only checked to be present.
template <typename T>
void expectNewRecord(const QJsonObject& expected, const QStringList& freshKeys, const QStringList& required)
{
    const T made{};
    const QJsonObject written = made.toJson().toObject();
    EXPECT_EQ(sortedKeys(written.keys()), sortedKeys(required));
    QJsonObject stable = written;
    for (const QString& key : freshKeys)
        stable.remove(key);
    EXPECT_EQ(compact(stable), compact(expected));
    // Dates of new records are whole seconds, so a new record survives a
    // write and a read unchanged.
    EXPECT_EQ(T::fromJson(written), made);
}

} // namespace results_checks
} // namespace qvl::test

namespace qvl {

// Records print as their JSON in test failures.
template <JsonRecord R>
void PrintTo(const R& record, std::ostream* os)
{
    try {
        *os << test::compact(record.toJson());
    } catch (const JsonWriteError&) {
        *os << "(a record that cannot be written)";
    }
}

} // namespace qvl
