#pragma once

// A JSON object read straight from its bytes into one flat table of values,
// for the records of a large document: building Qt's document for each record
// costs more than reading the record itself.
//
// The reader takes only the plain forms a document's writer produces, each
// read exactly as Qt's parser reads it: texts of valid UTF-8 with the short
// escapes and \u escapes (none of them a surrogate, NUL, a noncharacter or
// the byte order mark), names without escapes, integers of up to 18 digits
// (not "-0"), other numbers that are finite, normal and not a negative zero,
// true, false and null, with the four JSON spaces between them. Anything else,
// valid JSON or not, is declined, and the caller reads those bytes with Qt's
// parser as before, so every answer stays Qt's. A name given twice in one
// object is not declined but reported (hasRepeatedName), as Qt would silently
// keep one of the values.

#include <QJsonValue>
#include <QString>

#include <cstdint>
#include <optional>
#include <array>
#include <string_view>
#include <vector>

namespace qvl {

class JsonTree;

// One value of a JsonTree; Undefined for a member that is not there. Valid
// while its tree is neither parsed again nor destroyed.
class JsonTreeValue {
public:
    JsonTreeValue() = default;

    QJsonValue::Type type() const;
    bool isUndefined() const { return type() == QJsonValue::Undefined; }
    bool isNull() const { return type() == QJsonValue::Null; }
    bool isBool() const { return type() == QJsonValue::Bool; }
    bool isDouble() const { return type() == QJsonValue::Double; } // any number, as QJsonValue
    bool isString() const { return type() == QJsonValue::String; }
    bool isArray() const { return type() == QJsonValue::Array; }
    bool isObject() const { return type() == QJsonValue::Object; }

    bool toBool() const;
    // A number written as an integer, with its value in `out`.
    bool isInteger(qint64* out) const;
    double toDouble() const;
    QString toString() const;
    // The text's UTF-8 bytes as written, when it has no escape; else none.
    std::optional<std::string_view> plainText() const;

    // Elements of an array or members of an object; 0 for other values.
    qsizetype size() const;
    // The member of an object named `key`; Undefined when there is none.
    JsonTreeValue member(std::string_view key) const;
    // The same, with the member's position among the object's members in
    // name order (0 to size() - 1) in `position`, or -1 when there is none.
    JsonTreeValue member(std::string_view key, qsizetype* position) const;
    // The same for a name ending in a NUL, usually a literal: where the last
    // object of this tree of as many members asked for the same `key` (by its
    // address) had it, or had it not, is tried first, as records of one list
    // mostly hold the same members.
    JsonTreeValue member(const char* key, qsizetype* position) const;
    // The name and the value of the member at `position` in name order.
    std::string_view memberName(qsizetype position) const;
    JsonTreeValue memberValue(qsizetype position) const;

    // The elements of an array, in order.
    class Elements {
    public:
        class iterator {
        public:
            JsonTreeValue operator*() const { return JsonTreeValue(m_tree, m_index); }
            iterator& operator++();
            bool operator==(const iterator& other) const { return m_index == other.m_index; }

        private:
            friend class Elements;
            iterator(const JsonTree* tree, std::uint32_t index) : m_tree(tree), m_index(index) {}
            const JsonTree* m_tree;
            std::uint32_t m_index;
        };
        iterator begin() const { return iterator(m_tree, m_first); }
        iterator end() const { return iterator(m_tree, m_end); }

    private:
        friend class JsonTreeValue;
        Elements(const JsonTree* tree, std::uint32_t first, std::uint32_t end) : m_tree(tree), m_first(first), m_end(end) {}
        const JsonTree* m_tree;
        std::uint32_t m_first;
        std::uint32_t m_end;
    };
    Elements elements() const; // empty unless an array

    // The same value as Qt's parser makes of its bytes.
    QJsonValue toQJsonValue() const;

private:
    friend class JsonTree;
    std::uint32_t lowerBound(std::string_view key) const;
    std::string_view nameAt(std::uint32_t position) const;
    JsonTreeValue(const JsonTree* tree, std::uint32_t index) : m_tree(tree), m_index(index) {}

    const JsonTree* m_tree = nullptr;
    std::uint32_t m_index = 0;
};

class JsonTree {
public:
    // Reads the object in `bytes` (nothing but JSON spaces around it). False
    // when the bytes are not an object of the forms described above; the
    // tree is then empty. The bytes must outlive the tree's values.
    bool parse(std::string_view bytes);

    // True when some object in the tree gives one name twice.
    bool hasRepeatedName() const { return m_repeatedName; }

    JsonTreeValue root() const { return m_nodes.empty() ? JsonTreeValue() : JsonTreeValue(this, 0); }

private:
    friend class JsonTreeValue;

    enum Flag : std::uint8_t {
        escaped = 1, // a text with at least one escape
        nonAscii = 2,
        integer = 4, // a number written as an integer
    };

    struct Node {
        QJsonValue::Type type = QJsonValue::Null;
        std::uint8_t flags = 0;
        std::uint32_t end = 0;       // one past the last node of this value's subtree
        std::uint32_t textBegin = 0; // texts: inside the quotes; lists and objects: the whole value
        std::uint32_t textEnd = 0;
        std::uint32_t keyBegin = 0;  // the member's name inside its quotes, when in an object
        std::uint32_t keyEnd = 0;
        union {
            qint64 integer;
            double number;
            bool boolean;
            struct {
                std::uint32_t count;       // elements or members
                std::uint32_t sortedFirst; // an object's members by name, in m_sorted
            } container;
        } value{};
    };

    bool parseValue(int depth);
    bool parseText(std::uint32_t* begin, std::uint32_t* end, std::uint8_t* flags);
    bool parseNumber(Node& node);
    bool parseLiteral(std::string_view word);
    void skipSpace()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    std::string_view key(const Node& node) const { return key(node.keyBegin, node.keyEnd); }
    std::string_view key(std::uint32_t begin, std::uint32_t end) const
    {
        return std::string_view(m_base + begin, end - begin);
    }

    const char* m_base = nullptr;
    const char* m_p = nullptr;
    const char* m_end = nullptr;
    std::vector<Node> m_nodes;
    // A member of an object: its node, and its name's first eight bytes as a
    // big-endian number (zeros past a shorter name), which orders the names
    // as their bytes do (a name holds no NUL) without reading them.
    struct Member {
        std::uint64_t prefix;
        std::uint32_t node;
    };
    static std::uint64_t prefixOf(std::string_view name);
    std::uint64_t namePrefix(std::uint32_t begin, std::uint32_t end) const; // of a name in the bytes
    bool memberLess(const Member& a, const Member& b) const;
    bool sameMember(const Member& a, const Member& b) const;

    // Where a name asked for by its address was found last in an object of
    // as many members, by a hash of the two: objects of one kind and size
    // mostly hold the same members.
    struct Hint {
        const char* key = nullptr;
        std::uint32_t count = 0;
        std::uint32_t position = 0; // where the name is or would stand, in name order
    };
    static constexpr size_t hintCount = 512;

    std::vector<Member> m_sorted;  // for each object, its members sorted by name
    std::vector<Member> m_pending; // the members of the objects being read
    mutable std::vector<Hint> m_hints;
    bool m_repeatedName = false;
};

inline QJsonValue::Type JsonTreeValue::type() const
{
    return m_tree ? m_tree->m_nodes[m_index].type : QJsonValue::Undefined;
}

} // namespace qvl
