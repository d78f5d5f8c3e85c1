/*
 * Turns RTF bytes into plain text in one pass, giving an empty string for input it refuses. An
 * opening brace saves the current group state on a stack and a closing brace restores it. Literal
 * bytes gather in a buffer and are decoded in runs by the current code page; Unicode escapes and
 * breaks go straight to the output, but only after the buffer is emptied, which keeps the text in
 * order. A failure at any step discards the whole text, not just the rest.
 */
#include "platform/rtf/plain_text.h"
#include "platform/hex_digit.h"

#include <QSet>
#include <QStringDecoder>

#include <optional>
#include <vector>

namespace qvl {

namespace plain_text {
namespace {

// Windows-1252's characters for bytes 0x80 to 0x9F (0 where it has none);
// the other bytes are their Latin-1 code points.
constexpr char16_t cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// A group starts with a copy of its parent's state and its changes end at its closing brace. In
// {\fonttbl{\f0 Arial;}} the inner group is skipped because it inherits the flag.
struct GroupState {
    bool skip = false;
    int unicodeSkip = 1; // \ucN: fallback characters after each \uN
};

// Good for one run, as position and output are not reset. The input is held by reference and must
// outlive the reader.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : m_in(bytes) {}

    std::optional<QString> run()
    {
        if (!m_in.startsWith("{\\rtf"))
            return std::nullopt;
        std::vector<GroupState> stack;
        GroupState state;
        bool started = false;
        while (m_pos < m_in.size()) {
            const char c = m_in.at(m_pos);
            if (c == '{') {
                ++m_pos;
                if (started && stack.empty())
                    return std::nullopt; // text after the document's group
                started = true;
                if (int(stack.size()) >= rtf::maxGroupDepth)
                    return std::nullopt;
                if (!flush())
                    return std::nullopt;
                stack.push_back(state);
                // Fallback characters don't reach past a brace; a count left over would swallow
                // real text in the new group.
                m_pendingSkip = 0;
                continue;
            }
            if (c == '}') {
                ++m_pos;
                if (stack.empty())
                    return std::nullopt;
                if (!flush())
                    return std::nullopt;
                state = stack.back();
                stack.pop_back();
                m_pendingSkip = 0;
                continue;
            }
            if (c == '\\') {
                if (!controlSequence(state))
                    return std::nullopt;
                continue;
            }
            ++m_pos;
            // Bare line breaks only lay out the source: they are neither text nor fallback
            // characters.
            if (c == '\r' || c == '\n')
                continue;
            if (m_pendingSkip > 0) {
                --m_pendingSkip;
                continue;
            }
            if (!state.skip)
                m_bytes.append(c);
        }
        // Bytes after the last brace or control word are still in the buffer.
        if (!flush())
            return std::nullopt;
        return m_out;
    }

private:
    // A control word or symbol at m_pos (which holds the backslash).
    bool controlSequence(GroupState& state)
    {
        ++m_pos;
        if (m_pos >= m_in.size())
            return false;
        const char c = m_in.at(m_pos);
        if (!isLetter(c)) {
            ++m_pos;
            if (c == '\'') {
                if (m_pos + 2 > m_in.size())
                    return false;
                const int high = hexDigitValue(m_in.at(m_pos));
                const int low = hexDigitValue(m_in.at(m_pos + 1));
                if (high < 0 || low < 0)
                    return false;
                m_pos += 2;
                if (m_pendingSkip > 0) {
                    --m_pendingSkip;
                    return true;
                }
                if (!state.skip)
                    m_bytes.append(char(high * 16 + low));
                return true;
            }
            // Skips the group whatever word follows, even a destination that is not in the list of
            // skipped ones.
            if (c == '*') {
                state.skip = true;
                return true;
            }
            if (m_pendingSkip > 0) {
                --m_pendingSkip;
                return true;
            }
            if (state.skip)
                return true;
            switch (c) {
            case '\\': case '{': case '}':
                m_bytes.append(c);
                return true;
            case '~':
                return appendText(QString(QChar(0x00A0)));
            case '_':
                return appendText(QString(QChar(0x2011)));
            case '\n': case '\r':
                return appendText(QStringLiteral("\n"));
            default:
                return true; // \- (optional hyphen) and unknown symbols
            }
        }
        const qsizetype start = m_pos;
        while (m_pos < m_in.size() && isLetter(m_in.at(m_pos)) && m_pos - start < 32)
            ++m_pos;
        const QByteArray word = m_in.mid(start, m_pos - start);
        std::optional<qint64> parameter;
        if (m_pos < m_in.size() && (m_in.at(m_pos) == '-' || isDigit(m_in.at(m_pos)))) {
            const bool negative = m_in.at(m_pos) == '-';
            if (negative)
                ++m_pos;
            const qsizetype digits = m_pos;
            qint64 value = 0;
            while (m_pos < m_in.size() && isDigit(m_in.at(m_pos))) {
                // At most ten digits are taken, so the value can't overflow 64 bits; an eleventh
                // fails the document.
                if (m_pos - digits >= 10)
                    return false;
                value = value * 10 + (m_in.at(m_pos) - '0');
                ++m_pos;
            }
            if (m_pos == digits)
                return false;
            parameter = negative ? -value : value;
        }
        // One space ends the word and belongs to it; a second one is text.
        if (m_pos < m_in.size() && m_in.at(m_pos) == ' ')
            ++m_pos;
        return controlWord(word, parameter, state);
    }

    bool controlWord(const QByteArray& word, std::optional<qint64> parameter, GroupState& state)
    {
        static const QSet<QByteArray> skippedDestinations{
            "fonttbl", "colortbl", "stylesheet", "info",    "pict",    "header",  "headerl", "headerr",
            "headerf", "footer",   "footerl",    "footerr", "footerf", "fldinst", "listtable", "listoverridetable"};
        if (word == "bin") {
            // Binary data: its bytes are never text.
            const qint64 length = parameter.value_or(0);
            // Compared with what is left rather than added to the position, so the jump can't pass
            // the end of the input.
            if (length < 0 || length > m_in.size() - m_pos)
                return false;
            m_pos += length;
            return true;
        }
        if (word == "ansicpg" && parameter) {
            // Bytes gathered so far belong to the old code page and must be decoded before it
            // changes.
            if (!flush())
                return false;
            m_codePage = *parameter;
            return true;
        }
        if (word == "uc") {
            // A missing or out-of-range number leaves the count as it was.
            if (parameter && *parameter >= 0 && *parameter <= 10)
                state.unicodeSkip = int(*parameter);
            return true;
        }
        // Tested before the fallback count, so a destination still hides its group when characters
        // are waiting to be dropped.
        if (skippedDestinations.contains(word)) {
            state.skip = true;
            return true;
        }
        if (m_pendingSkip > 0) {
            --m_pendingSkip;
            return true;
        }
        if (state.skip)
            return true;
        if (word == "u" && parameter) {
            qint64 code = *parameter;
            if (code < 0)
                code += 65536;
            if (code < 0 || code > 0xFFFF)
                return false;
            if (!appendText(QString(QChar(char16_t(code)))))
                return false;
            // Set only for text that is kept; in a skipped group the fallback is dropped with
            // everything else.
            m_pendingSkip = state.unicodeSkip;
            return true;
        }
        if (word == "par" || word == "line")
            return appendText(QStringLiteral("\n"));
        if (word == "tab")
            return appendText(QStringLiteral("\t"));
        // Unknown words, mostly formatting, vanish while the text around them stays.
        return true;
    }

    bool appendText(const QString& text)
    {
        // Earlier bytes must reach the output first, or this text would overtake them.
        if (!flush())
            return false;
        m_out += text;
        return m_out.size() <= rtf::maxOutputChars;
    }

    // The code-page bytes collected so far, as text.
    bool flush()
    {
        if (m_bytes.isEmpty())
            return true;
        QString text;
        // Decoding a run at once lets code pages with several bytes per character work. Zero or a
        // negative number falls back to Windows-1252, as does a page the decoder doesn't know.
        if (m_codePage == 1252 || m_codePage <= 0) {
            text = windows1252(m_bytes);
        } else {
            const QByteArray name = m_codePage == 65001 ? QByteArray("UTF-8") : "windows-" + QByteArray::number(m_codePage);
            QStringDecoder decoder(name.constData());
            text = decoder.isValid() ? QString(decoder.decode(m_bytes)) : windows1252(m_bytes);
        }
        m_bytes.clear();
        m_out += text;
        return m_out.size() <= rtf::maxOutputChars;
    }

    static QString windows1252(const QByteArray& bytes)
    {
        QString text;
        for (const char ch : bytes) {
            // Plain char may be signed, which would make bytes from 0x80 negative and miss the
            // table. Here 0x93 gives U+201C, 0x81 has no character and gives U+FFFD, and 0xE9
            // stays U+00E9.
            const auto b = static_cast<unsigned char>(ch);
            if (b >= 0x80 && b < 0xA0)
                text.append(cp1252High[b - 0x80] ? QChar(cp1252High[b - 0x80]) : QChar(0xFFFD));
            else
                text.append(QChar(char16_t(b)));
        }
        return text;
    }

    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    const QByteArray& m_in;
    qsizetype m_pos = 0;
    QByteArray m_bytes;
    QString m_out;
    qint64 m_codePage = 1252;
    int m_pendingSkip = 0;
};

} // namespace
} // namespace plain_text

QString plainTextFromRTF(const QByteArray& bytes)
{
    // Empty, oversized and malformed input all give the same empty string, so a caller can't tell
    // them from a document without text.
    if (bytes.isEmpty() || bytes.size() > rtf::maxInputBytes)
        return QString();
    plain_text::Reader reader(bytes);
    return reader.run().value_or(QString());
}

} // namespace qvl
