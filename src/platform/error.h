#pragma once

#include <QString>
#include <exception>
#include <string>

namespace qvl {

// The one error type of the program: every failure a user may see carries a
// short title and a longer detail. Lower layers throw subclasses; the store
// and the pages turn them into messages.
class Error : public std::exception {
public:
    Error(QString title, QString detail);

    const QString& title() const noexcept { return m_title; }
    const QString& detail() const noexcept { return m_detail; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_title;
    QString m_detail;
    std::string m_what;
};

} // namespace qvl
