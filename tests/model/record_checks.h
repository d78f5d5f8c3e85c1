#pragma once

// The checks every record test shares: the reading contract of a stored
// record (which keys are required, which optional, what an unknown key or a
// value of another JSON type does), exact round trips through the stored
// form, the keys a new record writes, and the small JSON helpers these
// checks and the tests build on.

#include "common/test_support.h"
#include "model/json_coding.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace qvl::test {

// ----- JSON helpers ------------------------------------------------------------------

// One scalar, array or object written as JSON text.
QJsonValue parseJson(const char* text);
// Compact JSON text, as the document stores it (a scalar inside "[ ]"), or
// "(absent)" for an undefined value; for comparisons whose failures read well.
std::string jsonText(const QJsonValue& v);
// A fixture under tests/fixtures/ parsed as JSON; fails the test when it does
// not parse. `fixtureObject` also fails it when the root is not an object.
QJsonValue fixtureJson(const QString& relative);
QJsonObject fixtureObject(const QString& relative);

// `object` with `key` set to `value`, or without `key`.
QJsonObject with(QJsonObject object, const QString& key, const QJsonValue& value);
// `object` with `key` set to the value that `jsonText` (JSON) writes.
QJsonObject withJson(QJsonObject object, const QString& key, const char* jsonText);
// A bare C string is not taken as a text value by accident: JSON text goes
// through `withJson`.
QJsonObject with(QJsonObject object, const QString& key, const char* value) = delete;
QJsonObject without(QJsonObject object, const QString& key);
// A value of another JSON type than `v` (a flag for a text or a number, a
// text for a flag, an object for an array, an array for an object).
QJsonValue otherJsonType(const QJsonValue& v);
QStringList sortedKeys(const QJsonObject& object);

// A path of object member names and array indices (as decimal text).
using JsonPath = QStringList;
QJsonValue valueAt(const QJsonValue& root, const JsonPath& path);
// A copy of `root` with the member at `path` replaced, or removed when
// `value` is none.
QJsonValue withValueAt(const QJsonValue& root, const JsonPath& path, const std::optional<QJsonValue>& value);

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

// Where a read failed ("Kind.key"), or "<read>" when it did not fail.
template <typename T>
QString failureWhere(const QJsonValue& v)
{
    try {
        (void)T::fromJson(v);
        return QStringLiteral("<read>");
    } catch (const JsonReadError& e) {
        return e.where();
    }
}

// ----- the reading contract ------------------------------------------------------------

// Each listed key of `good` fails the read, at that key, when it is missing
// or null, and fails it when it holds another JSON type.
template <typename T>
void expectKeysRequired(const QJsonObject& good, const QStringList& keys)
{
    ASSERT_TRUE(reads<T>(good)) << failureWhere<T>(good).toStdString();
    for (const QString& key : keys) {
        SCOPED_TRACE("required " + key.toStdString());
        ASSERT_TRUE(good.contains(key)) << "the sample lacks the key";
        const QString at = QLatin1Char('.') + key;
        EXPECT_TRUE(failureWhere<T>(without(good, key)).endsWith(at)) << "missing: " << failureWhere<T>(without(good, key)).toStdString();
        const QJsonObject null = with(good, key, QJsonValue::Null);
        EXPECT_TRUE(failureWhere<T>(null).endsWith(at)) << "null: " << failureWhere<T>(null).toStdString();
        EXPECT_FALSE(reads<T>(with(good, key, otherJsonType(good.value(key))))) << "another type";
    }
}

// Every key of `good` is required.
template <typename T>
void expectKeysRequired(const QJsonObject& good)
{
    expectKeysRequired<T>(good, good.keys());
}

// Each listed key of `good` may be missing or null: the record then reads
// with the field absent, writes back without the key, and differs from the
// record of `good`. A value of another JSON type still fails the read.
template <typename T>
void expectKeysOptional(const QJsonObject& good, const QStringList& keys)
{
    ASSERT_TRUE(reads<T>(good)) << failureWhere<T>(good).toStdString();
    const T record = T::fromJson(good);
    for (const QString& key : keys) {
        SCOPED_TRACE("optional " + key.toStdString());
        ASSERT_TRUE(good.contains(key)) << "the sample lacks the key";
        const QJsonObject missing = without(good, key);
        for (const QJsonObject& input : {missing, with(good, key, QJsonValue::Null)}) {
            ASSERT_TRUE(reads<T>(input)) << failureWhere<T>(input).toStdString();
            const T read = T::fromJson(input);
            EXPECT_EQ(jsonText(read.toJson()), jsonText(missing));
            EXPECT_FALSE(read == record);
        }
        EXPECT_FALSE(reads<T>(with(good, key, otherJsonType(good.value(key))))) << "another type";
    }
}

// The whole contract over `full`, an object that sets every key of the
// record (optional ones included) in its written form: it holds exactly the
// listed keys, reads, and is written back unchanged; the required and
// optional keys follow the two checks above; a key the record does not know
// is ignored and not written back; a value that is not an object fails.
template <typename T>
void expectRecordContract(const QJsonObject& full, const QStringList& required, const QStringList& optional)
{
    QStringList all = required + optional;
    all.sort();
    ASSERT_EQ(sortedKeys(full), all) << "the sample must set every key";
    ASSERT_TRUE(reads<T>(full)) << failureWhere<T>(full).toStdString();
    const T record = T::fromJson(full);
    EXPECT_EQ(jsonText(record.toJson()), jsonText(full));

    expectKeysRequired<T>(full, required);
    expectKeysOptional<T>(full, optional);

    const QJsonObject extra = with(full, QStringLiteral("someFutureKey"), QJsonArray{1, QStringLiteral("x")});
    ASSERT_TRUE(reads<T>(extra));
    EXPECT_TRUE(T::fromJson(extra) == record);
    EXPECT_EQ(jsonText(T::fromJson(extra).toJson()), jsonText(full));

    EXPECT_FALSE(reads<T>(QJsonArray{}));
    EXPECT_FALSE(reads<T>(QJsonValue(QJsonValue::Null)));
}

// The same rules for the record object at `recordPath` inside `good` (a JSON
// value that `T::fromJson` reads), key by key: a member listed in
// `optionalKeys`, removed or null, still reads and is then not written back;
// any other member, removed or null, fails the read; any member holding
// another JSON type fails the read. Every optional key must be present.
template <typename T>
void expectMemberRules(const QJsonValue& good, const JsonPath& recordPath, const QStringList& optionalKeys)
{
    SCOPED_TRACE(recordPath.join(QLatin1Char('/')).toStdString());
    const QJsonValue recordValue = valueAt(good, recordPath);
    ASSERT_TRUE(recordValue.isObject());
    const QJsonObject record = recordValue.toObject();
    for (const QString& key : optionalKeys)
        EXPECT_TRUE(record.contains(key)) << "the sample lacks optional " << key.toStdString();
    ASSERT_TRUE(reads<T>(good)) << failureWhere<T>(good).toStdString();

    for (auto it = record.begin(); it != record.end(); ++it) {
        const QString key = it.key();
        SCOPED_TRACE(key.toStdString());
        const JsonPath path = recordPath + QStringList{key};
        const bool optional = optionalKeys.contains(key);
        for (const std::optional<QJsonValue>& replacement :
             {std::optional<QJsonValue>{}, std::optional<QJsonValue>{QJsonValue::Null}}) {
            const QJsonValue changed = withValueAt(good, path, replacement);
            if (optional) {
                ASSERT_TRUE(reads<T>(changed)) << failureWhere<T>(changed).toStdString();
                EXPECT_FALSE(valueAt(T::fromJson(changed).toJson(), recordPath).toObject().contains(key));
            } else {
                EXPECT_FALSE(reads<T>(changed));
            }
        }
        EXPECT_FALSE(reads<T>(withValueAt(good, path, otherJsonType(it.value()))));
    }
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
            const QJsonObject changed = asNull ? with(full, key, QJsonValue::Null) : without(full, key);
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

// One value put under one key of a good object, and whether it still reads.
struct ValueCase {
    const char* key;
    const char* value; // JSON text
    bool reads;
};

template <typename T>
void expectValueCases(const QJsonObject& full, std::initializer_list<ValueCase> cases)
{
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        EXPECT_EQ(reads<T>(with(full, QLatin1String(c.key), parseJson(c.value))), c.reads);
    }
}

// ----- round trips ----------------------------------------------------------------------

// Reads `stored`, writes it, and reads that again through the document's
// text: the written JSON equals `stored` key for key and both reads are
// equal. The record read.
template <typename T>
T expectRoundTrip(const QJsonValue& stored)
{
    // A record that does not read ends the test with the reader's reason.
    const T first = T::fromJson(stored);
    const QJsonValue written = first.toJson();
    EXPECT_EQ(jsonText(written), jsonText(stored));
    // Through text too, so the number and date forms survive serialisation.
    const QJsonValue reparsed =
        QJsonDocument::fromJson(QJsonDocument(QJsonArray{written}).toJson()).array().at(0);
    EXPECT_TRUE(T::fromJson(reparsed) == first);
    return first;
}

// `expectRoundTrip` for every record of the non-empty list `listKey` of a
// fixture object.
template <typename T>
std::vector<T> expectFixtureRoundTrip(const QJsonObject& fixture, const char* listKey)
{
    std::vector<T> records;
    const QJsonArray list = fixture.value(QLatin1String(listKey)).toArray();
    EXPECT_FALSE(list.isEmpty()) << listKey;
    for (const QJsonValue& element : list) {
        SCOPED_TRACE(jsonText(element));
        records.push_back(expectRoundTrip<T>(element));
    }
    return records;
}

// ----- new records ---------------------------------------------------------------------

// A new record writes exactly its required keys; `expected` gives the values
// of every key except those that are fresh on each new record (ids, dates),
// which are listed in `freshKeys` and only checked to be present. A new
// record survives a write and a read unchanged.
template <typename T>
void expectNewRecord(const QJsonObject& expected, const QStringList& freshKeys, const QStringList& required)
{
    const T made{};
    const QJsonObject written = made.toJson().toObject();
    QStringList sortedRequired = required;
    sortedRequired.sort();
    EXPECT_EQ(sortedKeys(written), sortedRequired);
    QJsonObject stable = written;
    for (const QString& key : freshKeys)
        stable.remove(key);
    EXPECT_EQ(jsonText(stable), jsonText(expected));
    EXPECT_TRUE(T::fromJson(written) == made);
}

// A new record's written object, with its fresh id checked and replaced by
// "<id>" and the listed date keys checked to lie between `before` and
// `after` (whole seconds) and replaced by "<now>", so that it can be compared
// with a literal.
QJsonObject newRecordShape(const QJsonValue& written, const QDateTime& before, const QDateTime& after,
                           std::initializer_list<const char*> dateKeys = {});

} // namespace qvl::test

namespace qvl {

// Records print as their JSON in test failures.
template <JsonRecord R>
void PrintTo(const R& record, std::ostream* os)
{
    try {
        *os << test::jsonText(record.toJson());
    } catch (const JsonWriteError&) {
        *os << "(a record that cannot be written)";
    }
}

} // namespace qvl
