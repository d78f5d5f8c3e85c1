#pragma once

// Builds fixed-column test lines: text placed at 1-based columns over blanks.

#include <QString>
#include <QStringList>

namespace qvl::test {

class Hy3Line {
public:
    explicit Hy3Line(const QString& code, int width = 130)
        : text_(width, u' ')
    {
        put(1, code);
    }

    // Places `value` from 1-based column `column`, growing the line if needed.
    Hy3Line& put(int column, const QString& value)
    {
        const int end = column - 1 + int(value.size());
        if (end > text_.size())
            text_.append(QString(end - text_.size(), u' '));
        text_.replace(column - 1, value.size(), value);
        return *this;
    }
    // Right-aligns `value` so that it ends in column `last`.
    Hy3Line& right(int last, const QString& value) { return put(last - int(value.size()) + 1, value); }
    Hy3Line& cut(int length)
    {
        text_.truncate(length);
        return *this;
    }

    operator QString() const { return text_; }
    QString text() const { return text_; }

private:
    QString text_;
};

inline QString hy3Text(const QStringList& lines, const QString& lineEnd = QStringLiteral("\r\n"))
{
    return lines.join(lineEnd) + lineEnd;
}

} // namespace qvl::test
