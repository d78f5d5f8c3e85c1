#pragma once

// JSON forms of collections that the record coder has no form for:
//  - SetJson<T>: a set stored as a JSON array. The order of the array carries
//    no meaning and repeated values read back as one; the writer writes the
//    elements in the set's ascending order (which is what records that want
//    a sorted array rely on).
//  - EnumTableJson<K, V>: a table keyed by an enumeration, stored as an array
//    that alternates key and value ([key, value, key, value, ...]). A key
//    that occurs twice keeps its later value; an array of odd length fails.
// Both are records in the coder's sense, so a reader or writer takes them
// like any other value:
//     days = r.valueOr<SetJson<DayOfWeek>>("days", {}).values;
//     w.write("days", SetJson<DayOfWeek>{days});
// A SharedList<T> is read and written as a plain JSON array, as std::vector<T>
// is, so that a record's list can be held either way without changing its
// document.

#include "model/json_coding.h"
#include "model/shared_list.h"

#include <map>
#include <set>

namespace qvl {

template <JsonCodable T>
struct SetJson {
    std::set<T> values;

    bool operator==(const SetJson&) const = default;

    static SetJson fromJson(const QJsonValue& v)
    {
        if (!v.isArray())
            throw JsonReadError(QStringLiteral("expected an array"));
        SetJson out;
        for (const QJsonValue& element : v.toArray())
            out.values.insert(JsonCoder<T>::read(element));
        return out;
    }

    QJsonValue toJson() const
    {
        QJsonArray array;
        for (const T& element : values)
            array.append(JsonCoder<T>::write(element));
        return array;
    }
};

template <JsonCodable K, JsonCodable V>
struct EnumTableJson {
    std::map<K, V> values;

    bool operator==(const EnumTableJson&) const = default;

    static EnumTableJson fromJson(const QJsonValue& v)
    {
        if (!v.isArray())
            throw JsonReadError(QStringLiteral("expected an array of keys and values"));
        const QJsonArray array = v.toArray();
        if (array.size() % 2 != 0)
            throw JsonReadError(QStringLiteral("a key has no value"));
        EnumTableJson out;
        for (qsizetype i = 0; i < array.size(); i += 2)
            out.values.insert_or_assign(JsonCoder<K>::read(array.at(i)), JsonCoder<V>::read(array.at(i + 1)));
        return out;
    }

    QJsonValue toJson() const
    {
        QJsonArray array;
        for (const auto& [key, value] : values) {
            array.append(JsonCoder<K>::write(key));
            array.append(JsonCoder<V>::write(value));
        }
        return array;
    }
};

template <typename T>
struct JsonCoder<SharedList<T>> {
    static SharedList<T> read(const QJsonValue& v)
    {
        if (!v.isArray())
            throw JsonReadError(QStringLiteral("expected an array"));
        SharedList<T> out;
        for (const QJsonValue& element : v.toArray())
            out.append(JsonCoder<T>::read(element));
        return out;
    }
    static QJsonValue write(const SharedList<T>& list)
    {
        QJsonArray array;
        for (const T& element : list)
            array.append(JsonCoder<T>::write(element));
        return array;
    }
};

} // namespace qvl
