/*
 * Builds the menu choices of the events table and converts between them and the fields of an
 * event. A stroke choice packs the stroke and the relay flag into one string: strokeChoice writes
 * it, splitChoice takes it apart, and both the label and the edited event come from that split.
 * The functions work on the values passed in, so an event returned by withStrokeChoice still has
 * to be written back by the caller.
 */
#include "views/meets/event_choices.h"

#include "model/json_coding.h"
#include "model/localization.h"

#include <QTextBoundaryFinder>

namespace qvl {

namespace {

struct SplitChoice {
    Stroke stroke;
    bool relay;
};

// Gives none unless there are exactly two parts and the first is a stroke raw value: "A" and
// "A|R|" both fail. The second part is only compared with "R", so "A|R" is a relay and "A|x" reads
// as individual.
std::optional<SplitChoice> splitChoice(const QString& choice)
{
    const QStringList parts = choice.split(QLatin1Char('|'));
    if (parts.size() != 2)
        return std::nullopt;
    const std::optional<Stroke> stroke = enumFromRaw<Stroke>(parts.at(0));
    if (!stroke)
        return std::nullopt;
    return SplitChoice{*stroke, parts.at(1) == QLatin1String("R")};
}

} // namespace

QString strokeChoice(const MeetEvent& event)
{
    if (event.isDiving())
        return rawValue(Stroke::diving) + QStringLiteral("|I");
    return rawValue(event.stroke) + (event.isRelay ? QStringLiteral("|R") : QStringLiteral("|I"));
}

const QStringList& strokeChoices()
{
    static const QStringList choices{
        QStringLiteral("A|I"), QStringLiteral("B|I"), QStringLiteral("C|I"), QStringLiteral("D|I"),
        QStringLiteral("E|I"), QStringLiteral("A|R"), QStringLiteral("E|R"), QStringLiteral("F|I"),
    };
    return choices;
}

QStringList strokeChoicesFor(const MeetEvent& event)
{
    QStringList choices = strokeChoices();
    const QString own = strokeChoice(event);
    if (!choices.contains(own))
        choices.append(own);
    return choices;
}

QString strokeChoiceLabel(const QString& choice)
{
    const std::optional<SplitChoice> split = splitChoice(choice);
    if (!split)
        return choice;
    QString name;
    switch (split->stroke) {
    case Stroke::free: name = QStringLiteral("Free"); break;
    case Stroke::back: name = QStringLiteral("Back"); break;
    case Stroke::breast: name = QStringLiteral("Breast"); break;
    case Stroke::fly: name = QStringLiteral("Fly"); break;
    // The one stroke whose name depends on the relay flag: "E|R" becomes "Medley" here and "Medley
    // Relay" at the end.
    case Stroke::im: name = split->relay ? QStringLiteral("Medley") : QStringLiteral("IM"); break;
    // Returns before the relay suffix is added, so "F|R" is labelled plain "Diving" as well.
    case Stroke::diving: return localized(QStringLiteral("Diving"));
    }
    if (!split->relay)
        return localized(name);
    return localized(name) + localized(QStringLiteral(" Relay"));
}

std::optional<MeetEvent> withStrokeChoice(MeetEvent event, const QString& choice)
{
    const std::optional<SplitChoice> split = splitChoice(choice);
    if (!split)
        return std::nullopt;
    event.stroke = split->stroke;
    // "F|R" still gives false here. Distance and dive count stay as they were; applyDivingRule
    // settles those when the event is written through updateEvent.
    event.isRelay = split->relay && split->stroke != Stroke::diving;
    return event;
}

std::vector<Choice<Gender>> genderChoices(GenderDesignation designation)
{
    return {
        {Gender::female, localized(genderWord(Gender::female, designation))},
        {Gender::male, localized(genderWord(Gender::male, designation))},
        {Gender::mixed, localized(QStringLiteral("Mixed"))},
    };
}

const std::vector<Choice<QString>>& roundsChoices()
{
    static const std::vector<Choice<QString>> choices{
        {QStringLiteral("F"), QStringLiteral("Timed F")},
        {QStringLiteral("PF"), QStringLiteral("P/F")},
        {QStringLiteral("PSF"), QStringLiteral("P/S/F")},
    };
    return choices;
}

std::vector<Choice<qint64>> diveCountChoices()
{
    std::vector<Choice<qint64>> choices;
    for (qint64 count : {5, 6, 11})
        choices.push_back({count, localized(QStringLiteral("%1 dives")).arg(count)});
    return choices;
}

std::vector<Choice<std::optional<qint64>>> boardChoices()
{
    // The empty optional is a choice of its own, so choiceIndex finds an event without a board at
    // 0 and board 1 at 1.
    std::vector<Choice<std::optional<qint64>>> choices{{std::nullopt, localized(QStringLiteral("Board —"))}};
    for (qint64 board : {1, 3, 5, 7, 10})
        choices.push_back({board, divingBoardLabel(board)});
    return choices;
}

std::vector<Choice<EventKind>> eventKindChoices()
{
    return {
        {EventKind::entry, localized(QStringLiteral("Entry Events"))},
        {EventKind::result, localized(QStringLiteral("Result Events"))},
    };
}

QString eventNumberAndLetter(const MeetEvent& event)
{
    return QString::number(event.number) + event.letter;
}

QString eventLetterFromText(const QString& text)
{
    if (text.isEmpty())
        return {};
    // Cuts at a grapheme boundary instead of after one QChar, so a letter with a combining accent
    // or a surrogate pair stays whole; "bc" gives "B".
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = graphemes.toNextBoundary();
    return text.left(end > 0 ? end : text.size()).toUpper();
}

} // namespace qvl
