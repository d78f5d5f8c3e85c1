#pragma once

// Builds SDIF records for tests by placing texts at 1-based columns of a
// 160-column blank line.

#include <QString>

namespace qvl::test {

class SdifLine {
public:
    explicit SdifLine(const QString& code, int width = 160)
        : text_(width, u' ')
    {
        put(1, code);
    }

    SdifLine& put(int column, const QString& value)
    {
        const int at = column - 1;
        if (text_.size() < at + value.size())
            text_.resize(at + value.size(), u' ');
        text_.replace(at, value.size(), value);
        return *this;
    }
    SdifLine& put(int column, const char* value) { return put(column, QString::fromLatin1(value)); }

    SdifLine& cut(int length)
    {
        text_.truncate(length);
        return *this;
    }

    QString text() const { return text_; }
    operator QString() const { return text_; }

private:
    QString text_;
};

inline QString sdifText(std::initializer_list<QString> lines)
{
    QString out;
    for (const QString& l : lines)
        out += l + QStringLiteral("\r\n");
    return out;
}

} // namespace qvl::test
