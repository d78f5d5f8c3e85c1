#include "model/relay_leg_names.h"

#include "model/text_fields.h"

#include <QStringList>

#include <limits>

namespace qvl {

namespace {

const QString kLegWord = QStringLiteral("Leg ");

// "Leg 3: " for index 2; none when the leg number would not fit.
std::optional<QString> legPrefix(qsizetype index)
{
    if (index < 0 || index == std::numeric_limits<qsizetype>::max())
        return std::nullopt;
    return kLegWord + QString::number(qint64(index) + 1) + QStringLiteral(": ");
}

bool isBlankLine(QStringView line)
{
    return trimmedSpacesAndTabsView(line).isEmpty();
}

// The run of numeric characters (any Unicode number) at the start of the text.
QStringView leadingNumericRun(QStringView text)
{
    qsizetype end = 0;
    while (end < text.size()) {
        char32_t c = text[end].unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(c) && end + 1 < text.size() && text[end + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[end], text[end + 1]);
            width = 2;
        }
        if (!QChar::isNumber(c))
            break;
        end += width;
    }
    return text.first(end);
}

bool looksLikeLegNameLine(QStringView line)
{
    if (!line.startsWith(kLegWord) || !line.contains(QStringLiteral(": ")))
        return false;
    const QStringView run = leadingNumericRun(line.sliced(kLegWord.size()));
    // Only plain decimal digits read as a number; a sign cannot be part of a
    // numeric run, so the plain-integer reader's sign rule never applies.
    return !run.isEmpty() && parsePlainInteger(run).has_value();
}

} // namespace

QString legName(const MeetEntry& entry, qsizetype index)
{
    const std::optional<QString> prefix = legPrefix(index);
    if (!prefix)
        return {};
    for (QStringView line : QStringView(entry.notes).split(u'\n')) {
        if (line.startsWith(*prefix))
            return trimmedSpacesAndTabsView(line.sliced(prefix->size())).toString();
    }
    return {};
}

void setLegName(MeetEntry& entry, const QString& name, qsizetype index)
{
    const std::optional<QString> prefix = legPrefix(index);
    if (!prefix)
        return;
    QStringList lines;
    for (QStringView line : QStringView(entry.notes).split(u'\n')) {
        if (!line.startsWith(*prefix))
            lines.append(line.toString());
    }
    const QStringView trimmed = trimmedSpacesAndTabsView(name);
    if (!trimmed.isEmpty())
        lines.append(*prefix + trimmed.toString());
    lines.removeIf([](const QString& line) { return isBlankLine(line); });
    entry.notes = lines.join(u'\n');
}

QString notesWithoutLegNames(const MeetEntry& entry)
{
    QStringList kept;
    for (QStringView line : QStringView(entry.notes).split(u'\n')) {
        if (!looksLikeLegNameLine(line))
            kept.append(line.toString());
    }
    return kept.join(u'\n');
}

} // namespace qvl
