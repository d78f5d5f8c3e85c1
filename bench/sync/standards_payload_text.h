#pragma once

// The standards payload the benchmarks read: one text, so that every
// benchmark of a standards set measures the same bytes.

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QUuid>

// `levels` levels and `entries` entries, each entry a row of its own (an
// event, a gender and an age group) with times for four neighbouring levels.
inline QByteArray standardsEntriesText(int levels, int entries)
{
    QByteArray text = R"({"name":"Wide","levels":[)";
    for (int i = 0; i < levels; ++i)
        text += QStringLiteral(R"(%1{"code":"L%2"})").arg(i ? QStringLiteral(",") : QString()).arg(i + 1).toUtf8();
    text += R"(],"entries":[)";
    const char* const events[] = {"50 Free", "100 Free", "100 Back", "200 IM"};
    for (int e = 0; e < entries; ++e) {
        const int age = 1 + (e / 8) % 4000;
        text += QStringLiteral(R"(%1{"id":"%2","eventName":"%3","gender":"%4","course":"SCY","minAge":%5,"maxAge":%6,"levelTimes":{)")
                    .arg(e ? QStringLiteral(",") : QString())
                    .arg(QUuid::createUuid().toString(QUuid::WithoutBraces))
                    .arg(QLatin1String(events[e % 4]))
                    .arg(QLatin1String((e / 4) % 2 ? "male" : "female"))
                    .arg(age)
                    .arg(age)
                    .toUtf8();
        for (int k = 0; k < 4; ++k)
            text += QStringLiteral(R"(%1"L%2":"%3.00")")
                        .arg(k ? QStringLiteral(",") : QString())
                        .arg((e * 4 + k) % levels + 1)
                        .arg(20 + (e + k) % 70)
                        .toUtf8();
        text += "}}";
    }
    text += "]}";
    return text;
}
