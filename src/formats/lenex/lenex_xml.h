#pragma once

// The one way LENEX bytes are walked: an event-driven pass over untrusted
// XML that hands each element's start (upper-cased name, attributes) and end
// to the reader in document order. Names are taken as written: "lx:RESULT"
// is an element of its own, not a RESULT. External entities and DTDs are
// never loaded and entity expansion stays bounded.

#include <QByteArray>
#include <QString>
#include <QXmlStreamAttributes>

#include <functional>
#include <optional>

namespace qvl {

// The attributes of one element, looked up by their exact name.
class LenexAttributes {
public:
    explicit LenexAttributes(const QXmlStreamAttributes& attributes) : m_attributes(attributes) {}
    // The value of the attribute with exactly this name; none when absent.
    std::optional<QString> value(QLatin1String name) const;
    // The value, or `fallback` when absent.
    QString text(QLatin1String name, const QString& fallback = {}) const;
    bool has(QLatin1String name) const { return value(name).has_value(); }

private:
    const QXmlStreamAttributes& m_attributes;
};

struct LenexXmlHandlers {
    std::function<void(const QString& upperName, const LenexAttributes& attributes)> start;
    std::function<void(const QString& upperName)> end;
};

// Walks the bytes (decoded as their XML declaration says, UTF-8 without
// one) and calls the handlers up to the end or the first XML error. True
// when the whole document was well-formed.
bool walkLenexXml(const QByteArray& bytes, const LenexXmlHandlers& handlers);

} // namespace qvl
