#pragma once

// The one way LENEX bytes are walked: an event-driven pass over untrusted
// XML that hands each element's start (upper-cased name, attributes) and end
// to the reader in document order. Names are taken as written: "lx:RESULT"
// is an element of its own, not a RESULT. External entities and DTDs are
// never loaded and entity expansion stays bounded.
//
// Two walkers give the same events. Most files are UTF-8 with plain ASCII
// names, no document type and no entity but the five predefined ones; a
// small walker of our own reads those straight from the bytes, several times
// faster than QXmlStreamReader. On anything outside that plain form (another
// encoding, a DOCTYPE, a processing instruction, prefixed names, blanks or
// control characters in attribute values, any XML error) it stops, and
// QXmlStreamReader walks the document from the start, passing over the
// events already handed on. Whether a document is well-formed, and every
// event before an error, are therefore always QXmlStreamReader's. Both
// refuse a document nesting deeper than maxLenexDepth at the same element.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QXmlStreamAttributes>

#include <functional>
#include <optional>

namespace qvl {

// The deepest nesting any walk follows: far past any meet file's (a results
// file nests about ten deep). A deeper document is refused with an `Error`
// as soon as the walk meets the first element past it, so its memory and
// time stay those of its first few thousand bytes and the walkers' stacks
// stay small whatever the file.
inline constexpr qsizetype maxLenexDepth = 1024;

// The most attributes one element may carry: far past any LENEX element's (a
// meet has a few dozen). A document with an element of more is refused with
// an `Error` before anything is walked.
inline constexpr qsizetype maxLenexAttributes = 128;

// The attributes of one element, looked up by their exact name.
class LenexAttributes {
public:
    // One attribute as the file writes it: its name and its UTF-8 value
    // between the quotes, with `references` when it holds any "&...;".
    struct Raw {
        QByteArrayView name;
        QByteArrayView value;
        bool references = false;
    };

    explicit LenexAttributes(const QXmlStreamAttributes& attributes) : m_qt(&attributes) {}
    LenexAttributes(const Raw* raw, qsizetype count) : m_raw(raw), m_count(count) {}

    // The value of the attribute with exactly this name; none when absent.
    std::optional<QString> value(QLatin1String name) const;
    // The value, or `fallback` when absent.
    QString text(QLatin1String name, const QString& fallback = {}) const;
    bool has(QLatin1String name) const;

    // Every attribute in document order, for comparing the two walkers.
    qsizetype size() const { return m_qt ? m_qt->size() : m_count; }
    QString nameAt(qsizetype index) const;
    QString valueAt(qsizetype index) const;

private:
    const QXmlStreamAttributes* m_qt = nullptr;
    const Raw* m_raw = nullptr;
    qsizetype m_count = 0;
};

struct LenexXmlHandlers {
    std::function<void(const QString& upperName, const LenexAttributes& attributes)> start;
    std::function<void(const QString& upperName)> end;
};

enum class LenexXmlWalk {
    fastest,     // the walker of our own where it can, else QXmlStreamReader
    xmlStreamOnly, // QXmlStreamReader alone, for comparison
};

// Walks the bytes (decoded as their XML declaration says, UTF-8 without
// one) and calls the handlers up to the end or the first XML error. True
// when the whole document was well-formed. Throws `Error` for a document
// nesting deeper than maxLenexDepth or with an element of more than
// maxLenexAttributes attributes.
// Throws the `Error` a walk of these bytes would for an element nesting
// deeper than maxLenexDepth or carrying more than maxLenexAttributes
// attributes, as far as they show it: the first part of a document is
// enough to refuse it without reading the rest. Linear in the bytes.
void checkLenexBounds(QByteArrayView bytes);

bool walkLenexXml(const QByteArray& bytes, const LenexXmlHandlers& handlers,
                  LenexXmlWalk walk = LenexXmlWalk::fastest);

} // namespace qvl
