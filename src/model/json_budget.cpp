#include "model/json_budget.h"

#include <algorithm>

namespace qvl {
namespace {

// Walks the text, calling `counted` after every new value or nesting level;
// stops when it returns false.
template <typename Counted>
JsonShape walk(QByteArrayView text, Counted counted)
{
    JsonShape shape;
    int depth = 0;
    bool inString = false;
    bool pendingValue = false; // a value starts after "[", "{" or "," unless the container closes
    const char* p = text.data();
    const char* const end = p + text.size();
    for (; p < end; ++p) {
        const char c = *p;
        if (inString) {
            if (c == '\\')
                ++p; // the escaped character cannot end the string
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            ++shape.strings;
            break;
        case '[':
        case '{':
            ++depth;
            shape.depth = std::max(shape.depth, depth);
            ++shape.values;
            pendingValue = true;
            if (!counted(shape))
                return shape;
            continue;
        case ']':
        case '}':
            depth = std::max(depth - 1, 0);
            pendingValue = false;
            continue;
        case ',':
            pendingValue = true;
            continue;
        case ':':
            ++shape.members;
            continue;
        case ' ':
        case '\t':
        case '\n':
        case '\r':
            continue;
        default:
            break;
        }
        // The first character of a scalar or string after a separator.
        if (pendingValue) {
            pendingValue = false;
            ++shape.values;
            if (!counted(shape))
                return shape;
        }
    }
    return shape;
}

} // namespace

JsonShape measureJson(QByteArrayView text)
{
    return walk(text, [](const JsonShape&) { return true; });
}

JsonShape measureJson(QByteArrayView text, qsizetype maxValues, int maxDepth)
{
    return walk(text, [&](const JsonShape& s) { return s.values <= maxValues && s.depth <= maxDepth; });
}

bool jsonFitsBudget(QByteArrayView text, qsizetype maxValues, int maxDepth)
{
    const JsonShape shape = measureJson(text, maxValues, maxDepth);
    return shape.values <= maxValues && shape.depth <= maxDepth;
}

} // namespace qvl
