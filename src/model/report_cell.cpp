/*
 * Escapes text for HTML in a single pass over the input, so the ampersand of an entity it has just
 * added is not escaped a second time.
 */
#include "model/report_cell.h"

namespace qvl {

QString escapedHtml(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'"':
            out += QLatin1String("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace qvl
