/*
 * Writes LENEX as UTF-8 text straight into a buffer, without building a tree first. An element
 * starts with begin, takes its attributes, and is finished either by open, which needs a matching
 * close later, or by end, which leaves it empty. The writer tracks just the depth for indenting,
 * not the names, so correct nesting is up to the caller. The free append functions do the
 * formatting and also serve the helpers that return a QString.
 */
#include "formats/dsv/dsv_lenex_conversion.h"

#include "formats/dsv/dsv_format.h"
#include "formats/dsv/dsv_loading.h"
#include "formats/dsv/dsv_lookups.h"
#include "formats/dsv/dsv_reader.h"
#include "formats/dsv/dsv_writer.h"
#include "model/saturating_arithmetic.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace qvl::dsv {

namespace to_lenex {

void appendIndent(Utf8Buffer& out, int depth)
{
    for (int i = 0; i < depth; ++i)
        out += "  ";
}

// Escapes markup characters and drops control characters, U+FFFE and U+FFFF,
// writing UTF-8 as QString::toUtf8 would for the escaped text: a surrogate
// without its partner (also one that met its partner only once the dropped
// characters between them were gone) becomes '?'.
void appendEscaped(Utf8Buffer& out, QStringView text)
{
    // A high surrogate waiting for its partner, or 0. It is held back because the four UTF-8 bytes
    // need both halves.
    char16_t high = 0;
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        // Tabs and line breaks are dropped here as well, without a space in their place.
        if (c < 0x20 || c == 0xFFFE || c == 0xFFFF)
            continue;
        if (high) {
            if (QChar::isLowSurrogate(c)) {
                // For example, D83C and DFCA join to U+1F3CA, written as F0 9F 8F 8A.
                const char32_t u = QChar::surrogateToUcs4(high, c);
                high = 0;
                out += char(0xF0 | (u >> 18));
                out += char(0x80 | ((u >> 12) & 0x3F));
                out += char(0x80 | ((u >> 6) & 0x3F));
                out += char(0x80 | (u & 0x3F));
                continue;
            }
            // The waiting half stays alone, so it becomes '?', and the current character is then
            // handled normally below; it may itself be a new high surrogate.
            out += '?';
            high = 0;
        }
        switch (c) {
        case u'&': out += "&amp;"; break;
        case u'<': out += "&lt;"; break;
        case u'>': out += "&gt;"; break;
        case u'"': out += "&quot;"; break;
        case u'\'': out += "&apos;"; break;
        default:
            if (c < 0x80) {
                out += char(c);
            } else if (c < 0x800) {
                out += char(0xC0 | (c >> 6));
                out += char(0x80 | (c & 0x3F));
            } else if (QChar::isHighSurrogate(c)) {
                high = c;
            } else if (QChar::isLowSurrogate(c)) {
                out += '?';
            } else {
                out += char(0xE0 | (c >> 12));
                out += char(0x80 | ((c >> 6) & 0x3F));
                out += char(0x80 | (c & 0x3F));
            }
        }
    }
    // The text ended while a high surrogate was still waiting.
    if (high)
        out += '?';
}

void appendNumber(Utf8Buffer& out, qint64 n)
{
    // A qint64 takes at most 20 characters with its sign, so the conversion can't run out of room
    // and error needs no check.
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, n);
    out.append(digits, end - digits);
}

// At least `width` digits, zeros in front; a sign before them.
void appendPadded(Utf8Buffer& out, qint64 n, int width)
{
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, n);
    const char* first = digits;
    // Width counts digits without the sign, so -5 at width 2 gives "-05". Stepping over the sign
    // in the text avoids negating n, which would overflow for the smallest value.
    if (n < 0) {
        out += '-';
        ++first;
    }
    for (qsizetype i = end - first; i < width; ++i)
        out += '0';
    out.append(first, end - first);
}

// Zero, negative, infinite and NaN values count as no time, as does anything above maxTimeSeconds;
// appendLenexTime writes NT for them.
bool hasLenexTime(std::optional<double> seconds)
{
    return seconds && std::isfinite(*seconds) && *seconds > 0 && *seconds <= maxTimeSeconds;
}

void appendLenexTime(Utf8Buffer& out, std::optional<double> seconds)
{
    if (!hasLenexTime(seconds)) {
        out += "NT";
        return;
    }
    // Rounds to whole hundredths before splitting, so carries reach the minutes: 59.996 becomes
    // 6000 and is written 00:01:00.00 rather than with 60 seconds.
    const qint64 h = qint64(std::floor(*seconds * 100 + 0.5));
    appendPadded(out, h / 360000, 2);
    out += ':';
    appendPadded(out, (h / 6000) % 60, 2);
    out += ':';
    appendPadded(out, (h / 100) % 60, 2);
    out += '.';
    appendPadded(out, h % 100, 2);
}

void appendAttributes(LenexTextWriter& out, const LenexTextWriter::Attributes& pairs)
{
    for (const auto& [name, value] : pairs)
        out.attribute(name.toLatin1().constData(), value);
}

QString num(qint64 n) { return QString::number(n); }
QString orDefault(const QString& text, const QString& fallback) { return text.isEmpty() ? fallback : text; }

QString padded(qint64 n, int width)
{
    const QString digits = QString::number(n < 0 ? -n : n).rightJustified(width, u'0');
    return n < 0 ? u'-' + digits : digits;
}

} // namespace to_lenex

// --- The XML text -----------------------------------------------------------

LenexTextWriter::LenexTextWriter()
{
    m_buffer += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
}

void LenexTextWriter::begin(const char* name)
{
    to_lenex::appendIndent(m_buffer, m_depth);
    m_buffer += '<';
    m_buffer += name;
}

// An empty value drops the whole attribute, so callers can pass optional values unchecked.
void LenexTextWriter::attribute(const char* name, QStringView value)
{
    if (value.isEmpty())
        return;
    m_buffer += ' ';
    m_buffer += name;
    m_buffer += "=\"";
    to_lenex::appendEscaped(m_buffer, value);
    m_buffer += '"';
}

// Reads the value as Latin-1. It must not be null, as its first character is looked at.
void LenexTextWriter::attribute(const char* name, const char* value)
{
    if (!*value)
        return;
    m_buffer += ' ';
    m_buffer += name;
    m_buffer += "=\"";
    to_lenex::appendEscaped(m_buffer, QString::fromLatin1(value));
    m_buffer += '"';
}

// Unlike the text overloads this writes whatever it gets, 0 included; a caller wanting no
// attribute must not call it.
void LenexTextWriter::attribute(const char* name, qint64 value)
{
    m_buffer += ' ';
    m_buffer += name;
    m_buffer += "=\"";
    to_lenex::appendNumber(m_buffer, value);
    m_buffer += '"';
}

void LenexTextWriter::open()
{
    m_buffer += ">\n";
    ++m_depth;
}

void LenexTextWriter::end()
{
    m_buffer += "/>\n";
}

void LenexTextWriter::close(const char* name)
{
    // The depth drops before indenting, so the closing tag lines up with its opening one; it never
    // falls below 0. The name must be the one given to the matching begin.
    m_depth = std::max(0, m_depth - 1);
    to_lenex::appendIndent(m_buffer, m_depth);
    m_buffer += "</";
    m_buffer += name;
    m_buffer += ">\n";
}

void LenexTextWriter::openElement(const QString& name, const Attributes& attributes)
{
    begin(name.toLatin1().constData());
    to_lenex::appendAttributes(*this, attributes);
    open();
}

void LenexTextWriter::emptyElement(const QString& name, const Attributes& attributes)
{
    begin(name.toLatin1().constData());
    to_lenex::appendAttributes(*this, attributes);
    end();
}

void LenexTextWriter::closeElement(const QString& name)
{
    close(name.toLatin1().constData());
}

QString xmlAttributes(const LenexTextWriter::Attributes& pairs)
{
    LenexTextWriter out;
    // Removes the XML declaration that the constructor puts in, leaving just the attributes. Each
    // begins with a space, as in ' id="5"', so the text can follow an element name directly.
    out.buffer().clear();
    to_lenex::appendAttributes(out, pairs);
    return out.text();
}

QString xmlEscaped(const QString& text)
{
    Utf8Buffer out;
    to_lenex::appendEscaped(out, text);
    return QString::fromUtf8(out.data(), out.size());
}

QString lenexTime(std::optional<double> seconds)
{
    Utf8Buffer text(16);
    to_lenex::appendLenexTime(text, seconds);
    return QString::fromLatin1(text.data(), text.size());
}

QString lenexDate(const std::optional<QDate>& date)
{
    // A missing or invalid date is written as 2000-01-01, so the result always has the form of a
    // date.
    const bool valid = date && date->isValid();
    return to_lenex::padded(valid ? date->year() : 2000, 4) + u'-' + to_lenex::padded(valid ? date->month() : 1, 2) +
           u'-' + to_lenex::padded(valid ? date->day() : 1, 2);
}

} // namespace qvl::dsv
