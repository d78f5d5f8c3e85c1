#pragma once

// Parsing JSON into Qt's document costs tens of bytes per value, whatever the
// text spent on it: "[0,0,0,…]" inflated from a small archive becomes
// gigabytes. Readers of documents from outside count the values of the text
// first, without building anything, and refuse one that holds more than any
// real document of its kind could.

#include <QByteArrayView>
#include <QtGlobal>

namespace qvl {

struct JsonShape {
    qsizetype values = 0;  // arrays, objects and the scalars inside them, near enough
    int depth = 0;         // the deepest nesting of arrays and objects
    qsizetype strings = 0; // texts, member names among them
    qsizetype members = 0; // members of objects
};

// Measures a JSON text in one pass over its bytes. Strings are skipped with
// their escapes; nothing is checked beyond what counting needs, so malformed
// text is measured too and left for the parser to refuse.
JsonShape measureJson(QByteArrayView text);
// The same, stopping as soon as the text holds more than `maxValues` values
// or nests deeper than `maxDepth`: then what was counted up to there.
JsonShape measureJson(QByteArrayView text, qsizetype maxValues, int maxDepth);

// True when the text holds at most `maxValues` values nested at most
// `maxDepth` deep. Stops counting as soon as either is exceeded.
bool jsonFitsBudget(QByteArrayView text, qsizetype maxValues, int maxDepth = 128);

} // namespace qvl
