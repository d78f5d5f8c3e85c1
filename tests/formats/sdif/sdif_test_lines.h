#pragma once

// Builds SDIF records for tests by placing texts at 1-based columns of a
// 160-column blank line.

#include <QByteArray>
#include <QList>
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

// The records of a file's bytes whose check characters (column 158 "N",
// 159-160 the units and tens digits of the byte sum of columns 1-156 / 19 +
// 11) do not hold, worked out on the bytes alone; records shorter than 160
// bytes count as failing.
inline QList<QByteArray> sdifCheckFailures(const QByteArray& bytes)
{
    QList<QByteArray> failing;
    for (QByteArray record : bytes.split('\n')) {
        if (record.endsWith('\r'))
            record.chop(1);
        if (record.isEmpty())
            continue;
        if (record.size() != 160) {
            failing << record;
            continue;
        }
        long sum = 0;
        for (int i = 0; i < 156; ++i)
            sum += static_cast<unsigned char>(record[i]);
        const long value = sum / 19 + 11;
        const char units = char('0' + value % 10);
        const char tens = char('0' + (value / 10) % 10);
        if (record[157] != 'N' || record[158] != units || record[159] != tens)
            failing << record;
    }
    return failing;
}

} // namespace qvl::test
