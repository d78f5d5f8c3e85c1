#pragma once

// The direct reader of meet document text, shared by the document's field
// tables: the bytes walked once with no JSON tree in between.

#include <QString>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace qvl::zk_meet {

// The quick path: the document's bytes walked once, each record filled as
// its members go by, with no JSON tree in between. It decides only what it
// is sure Qt's reader would decide the same way: plain escapes, well-formed
// UTF-8, numbers whose integer-or-not reading is certain, no repeated keys,
// every value of the type its field wants. Anything else, an error included,
// gives up (Unsure) and the tree reader decides, so documents read exactly
// as before.
struct Unsure {};

class QuickReader {
public:
    QuickReader(const char* begin, const char* end) : p_(begin), end_(end) {}

    void space()
    {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
            ++p_;
    }
    char peek()
    {
        space();
        if (p_ == end_)
            throw Unsure{};
        return *p_;
    }
    void expect(char c)
    {
        if (peek() != c)
            throw Unsure{};
        ++p_;
    }
    bool atEnd()
    {
        space();
        return p_ == end_;
    }
    // Eats a literal null when it comes next.
    bool null()
    {
        if (peek() != 'n')
            return false;
        word("null");
        return true;
    }
    bool boolean()
    {
        const char c = peek();
        if (c == 't') {
            word("true");
            return true;
        }
        if (c == 'f') {
            word("false");
            return false;
        }
        throw Unsure{};
    }

    // A key made of printable ASCII without escapes, as every key this
    // reader knows is; others are read and checked, and match no field.
    std::string_view key()
    {
        expect('"');
        const char* const start = p_;
        while (p_ < end_ && *p_ != '"' && *p_ != '\\' && uchar(*p_) >= 0x20 && uchar(*p_) < 0x80)
            ++p_;
        if (p_ < end_ && *p_ == '"')
            return std::string_view(start, size_t(p_++ - start));
        // An escape could spell a known key; leave such files to the tree.
        if (p_ < end_ && *p_ == '\\')
            throw Unsure{};
        p_ = start - 1;
        skipString();
        return {};
    }

    QString string()
    {
        expect('"');
        const char* const start = p_;
        bool ascii = true;
        while (p_ < end_ && *p_ != '"' && *p_ != '\\') {
            const uchar c = uchar(*p_);
            if (c < 0x20)
                throw Unsure{};
            if (c >= 0x80) {
                ascii = false;
                utf8Character();
            } else {
                ++p_;
            }
        }
        if (p_ == end_)
            throw Unsure{};
        if (*p_ == '"') {
            const qsizetype n = qsizetype(p_ - start);
            ++p_;
            return ascii ? QString::fromLatin1(start, n) : QString::fromUtf8(start, n);
        }
        // Escapes: the text so far, then run by run.
        QString out = QString::fromUtf8(start, qsizetype(p_ - start));
        while (true) {
            if (p_ == end_)
                throw Unsure{};
            if (*p_ == '"') {
                ++p_;
                return out;
            }
            if (*p_ == '\\') {
                if (end_ - p_ < 2)
                    throw Unsure{};
                const char e = p_[1];
                p_ += 2;
                switch (e) {
                case '"': out += u'"'; break;
                case '\\': out += u'\\'; break;
                case '/': out += u'/'; break;
                case 'b': out += u'\b'; break;
                case 'f': out += u'\f'; break;
                case 'n': out += u'\n'; break;
                case 'r': out += u'\r'; break;
                case 't': out += u'\t'; break;
                case 'u': out += QChar(hex4()); break;
                default: throw Unsure{};
                }
                continue;
            }
            const char* const run = p_;
            while (p_ < end_ && *p_ != '"' && *p_ != '\\') {
                const uchar c = uchar(*p_);
                if (c < 0x20)
                    throw Unsure{};
                if (c >= 0x80)
                    utf8Character();
                else
                    ++p_;
            }
            out += QString::fromUtf8(run, qsizetype(p_ - run));
        }
    }

    struct Number {
        bool integer = false;
        qint64 whole = 0;
        double value = 0;
    };
    Number number()
    {
        space();
        const char* const start = p_;
        if (p_ < end_ && *p_ == '-')
            ++p_;
        const char* const digits = p_;
        if (p_ < end_ && *p_ == '0')
            ++p_;
        else
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9')
                ++p_;
        const qsizetype digitCount = qsizetype(p_ - digits);
        if (digitCount == 0)
            throw Unsure{};
        bool plain = true;
        if (p_ < end_ && *p_ == '.') {
            plain = false;
            ++p_;
            const char* const fraction = p_;
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9')
                ++p_;
            if (p_ == fraction)
                throw Unsure{};
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            plain = false;
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-'))
                ++p_;
            const char* const exponent = p_;
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9')
                ++p_;
            if (p_ == exponent)
                throw Unsure{};
        }
        Number n;
        if (plain && digitCount <= 18) {
            qint64 v = 0;
            for (const char* d = digits; d < p_; ++d)
                v = v * 10 + (*d - '0');
            n.integer = true;
            n.whole = start == digits ? v : -v;
            n.value = double(n.whole);
            return n;
        }
        double d = 0;
        const auto [end, error] = std::from_chars(start, p_, d);
        if (error != std::errc() || end != p_ || !std::isfinite(d) || d == 0 || std::fabs(d) >= 9007199254740992.0)
            throw Unsure{};
        // Whole numbers are kept as integers however they are written.
        if (std::trunc(d) == d) {
            n.integer = true;
            n.whole = qint64(d);
        }
        n.value = d;
        return n;
    }

    // Any value, checked as strictly as a read one; nesting is bounded.
    void skip(int depth = 0)
    {
        if (depth > 200)
            throw Unsure{};
        const char c = peek();
        if (c == '"') {
            skipString();
        } else if (c == '{') {
            ++p_;
            if (peek() == '}') {
                ++p_;
                return;
            }
            do {
                skipString();
                expect(':');
                skip(depth + 1);
            } while (comma('}'));
        } else if (c == '[') {
            ++p_;
            if (peek() == ']') {
                ++p_;
                return;
            }
            do
                skip(depth + 1);
            while (comma(']'));
        } else if (c == 't' || c == 'f') {
            boolean();
        } else if (c == 'n') {
            word("null");
        } else {
            number();
        }
    }

    // After a member or element: true at a comma, false at the closing one.
    bool comma(char close)
    {
        const char c = peek();
        ++p_;
        if (c == ',')
            return true;
        if (c == close)
            return false;
        throw Unsure{};
    }

    // The members of an object; `member` reads the value of each key.
    template <typename Member>
    void object(Member&& member)
    {
        expect('{');
        if (peek() == '}') {
            ++p_;
            return;
        }
        do {
            const std::string_view k = key();
            expect(':');
            member(k);
        } while (comma('}'));
    }

    template <typename Element>
    void array(Element&& element)
    {
        expect('[');
        if (peek() == ']') {
            ++p_;
            return;
        }
        do
            element();
        while (comma(']'));
    }

private:
    void word(const char* w)
    {
        const size_t n = std::strlen(w);
        if (size_t(end_ - p_) < n || std::memcmp(p_, w, n) != 0)
            throw Unsure{};
        p_ += n;
    }
    void skipString()
    {
        (void)string();
    }
    char16_t hex4()
    {
        if (end_ - p_ < 4)
            throw Unsure{};
        char16_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *p_++;
            v = char16_t(v << 4);
            if (c >= '0' && c <= '9')
                v |= char16_t(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= char16_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= char16_t(c - 'A' + 10);
            else
                throw Unsure{};
        }
        // Surrogates, paired or not, are left to the tree reader.
        if (v >= 0xD800 && v <= 0xDFFF)
            throw Unsure{};
        return v;
    }
    // One well-formed UTF-8 sequence of two to four bytes: no overlong
    // form, no surrogate, nothing past U+10FFFF.
    void utf8Character()
    {
        const uchar c = uchar(*p_);
        int length = 0;
        char32_t v = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            v = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            v = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            v = c & 0x07;
        } else {
            throw Unsure{};
        }
        if (end_ - p_ < length)
            throw Unsure{};
        for (int i = 1; i < length; ++i) {
            const uchar t = uchar(p_[i]);
            if ((t & 0xC0) != 0x80)
                throw Unsure{};
            v = (v << 6) | (t & 0x3F);
        }
        if ((length == 3 && (v < 0x800 || (v >= 0xD800 && v <= 0xDFFF))) || (length == 4 && (v < 0x10000 || v > 0x10FFFF)))
            throw Unsure{};
        p_ += length;
    }

    const char* p_;
    const char* const end_;
};

} // namespace qvl::zk_meet
