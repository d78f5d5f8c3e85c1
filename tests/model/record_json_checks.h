#pragma once

// Checks shared by the record tests: edit one member of a good JSON fixture
// and see whether the record still reads, and what it writes back.

#include "common/test_support.h"
#include "model/json_coding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

namespace qvl::test {

// A path of object member names and array indices (as decimal text).
using JsonPath = QStringList;

QJsonValue valueAt(const QJsonValue& root, const JsonPath& path);
// A copy of `root` with the member at `path` replaced, or removed when
// `value` is none.
QJsonValue withValueAt(const QJsonValue& root, const JsonPath& path, const std::optional<QJsonValue>& value);
// A value of another JSON type than `v` (text for a number, a number for a
// text, an object for an array, ...).
QJsonValue valueOfAnotherJsonType(const QJsonValue& v);
// The fixture file parsed as a JSON object; fails the test when it is not one.
QJsonObject fixtureObject(const QString& relative);

// For every member of the record object at `recordPath` inside `good` (a JSON
// value that `T::fromJson` reads): a member listed in `optionalKeys`, removed
// or null, still reads and is then not written back; any other member,
// removed or null, fails the read; any member holding another JSON type fails
// the read. Every optional key must be present in the fixture.
template <typename T>
void expectMemberRules(const QJsonValue& good, const JsonPath& recordPath, const QStringList& optionalKeys)
{
    SCOPED_TRACE(recordPath.join(QLatin1Char('/')).toStdString());
    const QJsonValue recordValue = valueAt(good, recordPath);
    ASSERT_TRUE(recordValue.isObject());
    const QJsonObject record = recordValue.toObject();
    for (const QString& key : optionalKeys)
        EXPECT_TRUE(record.contains(key)) << "fixture lacks optional " << key.toStdString();
    ASSERT_NO_THROW(T::fromJson(good));

    for (auto it = record.begin(); it != record.end(); ++it) {
        const QString key = it.key();
        SCOPED_TRACE(key.toStdString());
        const JsonPath path = recordPath + QStringList{key};
        const bool optional = optionalKeys.contains(key);
        for (const std::optional<QJsonValue>& replacement : {std::optional<QJsonValue>{}, std::optional<QJsonValue>{QJsonValue::Null}}) {
            const QJsonValue changed = withValueAt(good, path, replacement);
            if (optional) {
                T read;
                ASSERT_NO_THROW(read = T::fromJson(changed));
                EXPECT_FALSE(valueAt(read.toJson(), recordPath).toObject().contains(key));
            } else {
                EXPECT_THROW(T::fromJson(changed), JsonReadError);
            }
        }
        EXPECT_THROW(T::fromJson(withValueAt(good, path, valueOfAnotherJsonType(it.value()))), JsonReadError);
    }
}

// Reads `json`, writes it, and reads that again: both reads are equal and the
// written JSON equals `json` member for member.
template <typename T>
T expectExactRoundTrip(const QJsonValue& json)
{
    const T first = T::fromJson(json);
    const QJsonValue written = first.toJson();
    EXPECT_EQ(written, json) << QJsonDocument(written.toObject()).toJson().toStdString();
    // Through text too, so the number and date forms survive serialisation.
    const QJsonDocument text = QJsonDocument::fromJson(QJsonDocument(written.toObject()).toJson());
    const T second = T::fromJson(text.object());
    EXPECT_TRUE(second == first);
    return first;
}

} // namespace qvl::test
