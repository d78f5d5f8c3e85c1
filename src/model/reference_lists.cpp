/*
 * Turns CSV resources into lists of code and name pairs. loadResourceCSV reads and splits a file,
 * codeNamePairs narrows its records to pairs, and the three list getters keep their result in a
 * function static, so an empty list from a failed read also stays for the rest of the run.
 */
#include "model/reference_lists.h"

#include "model/text_fields.h"

#include <QFile>

namespace qvl {

namespace {

constexpr qint64 kMaxResourceBytes = 8 * 1024 * 1024;

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    // A carriage return and line feed in a row count as two breaks; the empty line this puts
    // between them is dropped later as blank.
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

} // namespace

std::vector<QStringList> loadResourceCSV(const QString& name, const QString& folder)
{
    QFile file(folder + u'/' + name + QStringLiteral(".csv"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Asking for one byte beyond the limit tells a file of exactly 8 MiB, which is accepted, from
    // a larger one.
    const QByteArray bytes = file.read(kMaxResourceBytes + 1);
    if (bytes.size() > kMaxResourceBytes)
        return {};
    const QString text = QString::fromUtf8(bytes);

    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineBreak(text[i])) {
            lines << text.mid(start, i - start);
            start = i + 1;
        }
    }
    // The text after the last break is a line too, so a final record without a line feed is kept.
    lines << text.mid(start);
    if (lines.size() < 2)
        return {};

    std::vector<QStringList> records;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = trimmedSpacesAndTabs(lines[i]);
        if (!line.isEmpty())
            records.push_back(line.split(u','));
    }
    return records;
}

std::vector<ReferenceEntry> codeNamePairs(const QString& name, const QString& folder)
{
    std::vector<ReferenceEntry> pairs;
    for (const QStringList& record : loadResourceCSV(name, folder)) {
        if (record.size() >= 2)
            pairs.push_back({record[0], record[1]});
    }
    return pairs;
}

std::vector<ReferenceEntry> lscPairs(const QString& folder)
{
    std::vector<ReferenceEntry> pairs = codeNamePairs(QStringLiteral("LSC"), folder);
    if (pairs.empty())
        pairs.push_back({QStringLiteral("NE"), QStringLiteral("NEW ENGLAND")});
    return pairs;
}

const std::vector<ReferenceEntry>& lscReferenceList()
{
    static const std::vector<ReferenceEntry> list = lscPairs();
    return list;
}

const std::vector<ReferenceEntry>& stateReferenceList()
{
    static const std::vector<ReferenceEntry> list = codeNamePairs(QStringLiteral("States"));
    return list;
}

const std::vector<ReferenceEntry>& countryReferenceList()
{
    static const std::vector<ReferenceEntry> list = codeNamePairs(QStringLiteral("Countries"));
    return list;
}

} // namespace qvl
