#pragma once

// Payloads a peer can make to take the most memory read while passing every
// check a payload has on its own (its packed and unpacked sizes, its values
// and what its tree will take): arrays of two-digit numbers or of texts of
// one length, as many values as a payload may hold and its tree may take.

#include "sync/engine/coach_item_record.h"
#include "sync/wire/wire_json.h"

#include <QByteArray>
#include <QList>

#include <algorithm>

namespace qvl::test {

struct LargePayloadKind {
    const char* name;
    // 0: two-digit numbers; else texts of this many letters.
    int letters = 0;
};

inline const QList<LargePayloadKind>& largePayloadKinds()
{
    static const QList<LargePayloadKind> kinds = {
        {"two-digit numbers", 0},
        {"texts of 40 letters", 40},
        {"texts of 60 letters", 60},
    };
    return kinds;
}

inline qsizetype mostLargePayloadValues(const LargePayloadKind& kind);

// "[37,81,…]" or "["qazw…","…",…]" with `count` elements (a payload holds
// at most `WireJSON::maxValuesPerPayload` values, the array among them),
// by default the most that pass every check. Texts are drawn from a few
// dozen, so that the payload packs about as far as a payload may and the
// folder holds little of it.
inline QByteArray largePayload(const LargePayloadKind& kind, qsizetype count = -1, quint32 seed = 7)
{
    if (count < 0)
        count = mostLargePayloadValues(kind);
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    QList<QByteArray> words;
    for (int w = 0; kind.letters && w < 48; ++w) {
        QByteArray word(kind.letters, 'a');
        for (char& c : word)
            c = char('a' + next() % 26);
        words << word;
    }
    QByteArray text;
    text.reserve(count * (kind.letters ? kind.letters + 3 : 3) + 2);
    text += '[';
    for (qsizetype i = 0; i < count; ++i) {
        if (i)
            text += ',';
        if (kind.letters) {
            text += '"';
            text += words[qsizetype(next() % quint32(words.size()))];
            text += '"';
        } else {
            text += QByteArray::number(10 + next() % 90);
        }
    }
    text += ']';
    return text;
}

// The most elements a payload of `kind` may hold: as many values as a
// payload may, or fewer where its tree would take more than one record may
// read (texts of 40 letters and more), with a little to spare.
inline qsizetype mostLargePayloadValues(const LargePayloadKind& kind)
{
    const qsizetype most = qsizetype(WireJSON::maxValuesPerPayload) - 1;
    constexpr qsizetype sample = 10'000;
    const qint64 perValue = WireJSON::layout(largePayload(kind, sample)).treeBytes / sample + 1;
    return std::min<qsizetype>(most, qsizetype(coachItemParsedMaxBytes / 100 * 97 / perValue));
}

} // namespace qvl::test
