/*
 * Joins title and detail once into stored UTF-8 text, which what() points into.
 */
#include "platform/error.h"

namespace qvl {

Error::Error(QString title, QString detail)
    : m_title(std::move(title)), m_detail(std::move(detail))
{
    m_what = (m_detail.isEmpty() ? m_title : m_title + QStringLiteral(": ") + m_detail).toStdString();
}

} // namespace qvl
