/*
 * Keeps one practice entry as a draft in memory, where its printed body text and its structured
 * segments live side by side. The live totals are read from the body alone. Inserting or
 * regenerating a set first steps a counter, turns it into a random state, asks the generator for a
 * segment, and only then touches the draft, so a refused set leaves text and segments as they
 * were. Regenerating or removing a segment rewrites the body from the segments, whereas typed
 * edits change only the body. The store is read for level, templates, pool and team name, and is
 * written in save() alone.
 */
#include "views/training/practice/practice_entry_editor_model.h"

#include "analysis/practice/practice_generator.h"
#include "analysis/practice/practice_pools.h"
#include "analysis/practice/practice_text.h"
#include "model/saturating_arithmetic.h"
#include "model/localization.h"
#include "model/practice_calendar.h"
#include "store/store_face.h"
#include "store/edits/training_edits.h"
#include "views/training/practice/practice_manager_model.h"
#include "views/training/practice/practice_set_generation.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QRandomGenerator>

#include <algorithm>

namespace qvl {

namespace practice_entry_editor_model {
namespace {

// "— Warm-Up (600 yd) —" and the set's lines, single swims counted as 1×.
QString segmentTextBlock(const PracticeSegment& segment)
{
    QStringList lines;
    // The heading shows the segment's own yards figure, not a count of the lines below it.
    lines << QStringLiteral("\u2014 ") + segment.label + QStringLiteral(" (") + QString::number(segment.yards)
                 + QStringLiteral(" yd) \u2014");
    for (const QString& line : segment.lines)
        lines << normalizeSingleSwimLine(line);
    return lines.join(QLatin1Char('\n'));
}

} // namespace
} // namespace practice_entry_editor_model

quint64 advancedVariation(quint64 variation)
{
    // From the highest value the next is 0, which practiceSetRandomState() answers with a random
    // seed instead of a product.
    return variation + 1; // unsigned: wraps at the top
}

PracticeRandomState practiceSetRandomState(quint64 variation)
{
    quint64 seed = 0;
    if (variation == 0) {
        do
            seed = QRandomGenerator::global()->generate64();
        while (seed == 0);
    } else {
        // The multiplier is odd, so distinct counters give distinct seeds modulo 2^64, and the
        // same counter repeats its seed: 1 gives the constant itself, 2 gives 0x3C6EF372FE94F82A
        // once the carry is dropped.
        seed = variation * 0x9E3779B97F4A7C15ULL;
    }
    if (seed == 0)
        seed = 0xDEADBEEFULL;
    return PracticeRandomState{seed};
}

// The counter starts at the clock's milliseconds, so an editor opened later starts from other
// seeds; the floor of 1 keeps a clock at or before the epoch out of the random branch for 0.
PracticeEntryEditorModel::PracticeEntryEditorModel(StoreFace& store, PracticeCalendarEntry draft, bool isNew)
    : m_store(store), m_draft(std::move(draft)), m_isNew(isNew),
      m_variation(quint64(std::max<qint64>(QDateTime::currentMSecsSinceEpoch(), 1)))
{
    m_clipboard = [](const QString& text) {
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
    };
}

QString PracticeEntryEditorModel::sheetTitle() const
{
    return localized(m_isNew ? QStringLiteral("New Practice") : QStringLiteral("Edit Practice"));
}

QString PracticeEntryEditorModel::sourceLabel() const
{
    return localized(rawValue(m_draft.source));
}

QString PracticeEntryEditorModel::sourceSymbol() const
{
    return practiceSourceSymbolName(m_draft.source);
}

qint64 PracticeEntryEditorModel::liveTotal() const
{
    // Counted afresh from the body on each call, so there is no cached total to invalidate after
    // an edit; the structured practice's total plays no part.
    return practiceTextYards(m_draft.body);
}

QString PracticeEntryEditorModel::liveTotalText() const
{
    return practiceYardsText(liveTotal());
}

QString PracticeEntryEditorModel::liveTotalSourceText() const
{
    const PracticeYardsSource source = practiceYardsSource(m_draft.body);
    QString text = localized(practiceYardsSourceText(source));
    // A stated total the sets do not add up to is shown as stated, and the
    // coach sees the sets' own sum beside it: a typo in either shows.
    if (source == PracticeYardsSource::totalLine) {
        const qint64 counted = countedPracticeYards(m_draft.body);
        // With 900 stated and 800 counted, the text gains "; the sets add up to 800 yd". A count
        // of 0 adds nothing, since there is then no sum to compare.
        if (counted >= 1 && counted != practiceTextYards(m_draft.body))
            text += localized(QStringLiteral("; the sets add up to %1")).arg(practiceYardsText(counted));
    }
    return text;
}

QString PracticeEntryEditorModel::liveTotalTooltip()
{
    return localized(QStringLiteral("Live total of every reps × distance in the text (e.g. 4×100, 1×600)."));
}

void PracticeEntryEditorModel::appendHeadingLine()
{
    m_draft.body += QStringLiteral("\n\u2014 Main Set \u2014\n");
}

void PracticeEntryEditorModel::countBareYardage()
{
    // Splitting keeps empty parts, so blank lines and a final line break survive the join.
    QStringList lines = m_draft.body.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = normalizeSingleSwimLine(line);
    m_draft.body = lines.join(QLatin1Char('\n'));
}

void PracticeEntryEditorModel::appendImportedText(const QString& text)
{
    // The addition goes first and the existing body second; swapping them would put the new text
    // on top.
    m_draft.body = appendingTextBlock(text, m_draft.body);
}

TrainingLevel PracticeEntryEditorModel::trainingLevel() const
{
    if (m_draft.structuredPractice)
        return m_draft.structuredPractice->level;
    if (const std::optional<QString>& stored = m_store.db().preferences.practiceTrainingLevel) {
        if (const auto level = enumFromRaw<TrainingLevel>(*stored))
            return *level;
    }
    return TrainingLevel::college;
}

QStringList PracticeEntryEditorModel::setTypes()
{
    // insertSet() compares these exact spellings and passes most of them on as the generator's
    // kind, so they stay unlocalized here and a changed spelling must change there too.
    return {QStringLiteral("Warm-Up"),   QStringLiteral("Pre-Set"),      QStringLiteral("Main Set"),
            QStringLiteral("Warm-Down"), QStringLiteral("Sprint Bonus"), QStringLiteral("Drills / Skills")};
}

std::optional<PracticeSegment> PracticeEntryEditorModel::generateSegment(const QString& kind, qint64 yards,
                                                                         PracticeFocus focus, TrainingLevel level,
                                                                         PracticeRandomState& state) const
{
    PracticeSetGeneration how;
    how.level = level;
    how.practiceFocus = focus;
    how.mainSetFocus = focus;
    how.labelFocus = focus;
    how.tags = PracticeGenerator::requestTags(QString()).tags;
    how.customTemplates = customMainSetTemplates(m_store.db());
    // Rounding is on up to 9 swimmers per lane and off from 10.
    how.roundToFive = practicePoolSetup(m_store.db()).maxSwimmersPerLane() < 10;
    how.observer = m_observer;
    return generatePracticeSet(kind, yards, how, state);
}

bool PracticeEntryEditorModel::insertSet()
{
    // Stepped before the set type is looked at, so a retry after a refusal draws from another
    // seed.
    m_variation = advancedVariation(m_variation);
    PracticeRandomState state = practiceSetRandomState(m_variation);
    const TrainingLevel level = trainingLevel();
    std::optional<PracticeSegment> segment;
    if (m_setType == QLatin1String("Sprint Bonus")) {
        // A fixed set: the generator is not asked and nothing is relabelled.
        PracticeSegment bonus;
        bonus.label = QStringLiteral("Sprint Bonus \u2014 Sprint");
        // In the body the second line reads "1×100 easy between sets", because segmentTextBlock()
        // normalizes it; the structured segment keeps it as written here.
        bonus.lines = {QStringLiteral("8x25 FAST on :40 \u2014 max effort"), QStringLiteral("100 easy between sets")};
        bonus.yards = std::max<qint64>(m_setYards, 200);
        bonus.instructionalMinutesAfter = 2;
        segment = bonus;
    } else {
        const QString kind = m_setType == QLatin1String("Drills / Skills") ? QStringLiteral("Main Set drills technique")
                                                                           : m_setType;
        // The chosen focus counts for "Main Set" only; the other types are generated with auto_.
        const PracticeFocus focus = m_setType == QLatin1String("Main Set") ? m_setFocus : PracticeFocus::auto_;
        segment = generateSegment(kind, m_setYards, focus, level, state);
    }
    if (!segment)
        return false;

    m_draft.body = appendingTextBlock(practice_entry_editor_model::segmentTextBlock(*segment), m_draft.body);
    if (m_draft.structuredPractice) {
        m_draft.structuredPractice = PracticeGenerator::insertSegmentBeforeWarmDown(*m_draft.structuredPractice, *segment);
    } else {
        // The first set starts a structured practice holding that set alone; text already typed
        // stays in the body but gets no segment.
        Practice practice;
        practice.id = QUuid::createUuid();
        practice.date = m_draft.date;
        practice.level = level;
        practice.focus = m_setFocus;
        practice.segments = {*segment};
        practice.totalYards = segment->yards;
        // The divisor is at least 1, so the division cannot fail. At 60 yards a minute, 800 yards
        // give 13 minutes, raised to 15, while 1200 give 20.
        const qint64 perMinute = std::max<qint64>(1, qint64(yardsPerMinute(level)));
        practice.estimatedMinutes = std::max<qint64>(segment->yards / perMinute, 15);
        m_draft.structuredPractice = practice;
    }
    return true;
}

bool PracticeEntryEditorModel::regenerateSegment(const QUuid& segmentID)
{
    if (!m_draft.structuredPractice)
        return false;
    // Work happens on a copy, so each early return leaves the draft untouched.
    Practice practice = *m_draft.structuredPractice;
    const auto found = std::find_if(practice.segments.begin(), practice.segments.end(),
                                    [&](const PracticeSegment& s) { return s.id == segmentID; });
    if (found == practice.segments.end())
        return false;
    // An unknown ID has returned by now without using up a counter step; a refused generation does
    // use one.
    m_variation = advancedVariation(m_variation);
    PracticeRandomState state = practiceSetRandomState(m_variation);
    // The old segment's label serves as the kind and its yards as the target, with the practice's
    // own focus and level rather than the insert row's.
    const std::optional<PracticeSegment> fresh =
        generateSegment(found->label, found->yards, practice.focus, practice.level, state);
    if (!fresh)
        return false;
    *found = *fresh;
    // The whole segment was replaced, its ID included, so callers must read the ID again before
    // addressing this segment.
    practice.recomputeTotalYards();
    practice.recomputeEstimatedMinutes(practice.level);
    m_draft.structuredPractice = practice;
    m_draft.body = practiceText(practice);
    return true;
}

bool PracticeEntryEditorModel::removeSegment(const QUuid& segmentID)
{
    if (!m_draft.structuredPractice)
        return false;
    Practice practice = *m_draft.structuredPractice;
    // An ID that matches nothing erases nothing, yet the text is still rebuilt and the result is
    // true; false means only that there is no structured practice.
    std::erase_if(practice.segments, [&](const PracticeSegment& s) { return s.id == segmentID; });
    practice.recomputeTotalYards();
    practice.recomputeEstimatedMinutes(practice.level);
    if (practice.segments.empty()) {
        // From here trainingLevel() falls back to the stored preference, and the next insertSet()
        // starts a new structured practice.
        m_draft.structuredPractice.reset();
        return true;
    }
    m_draft.structuredPractice = practice;
    m_draft.body = practiceText(practice);
    return true;
}

void PracticeEntryEditorModel::addLeaveTimeBlock()
{
    m_draft.leaveTimeBlocks.append(QString());
}

void PracticeEntryEditorModel::removeLeaveTimeBlock(qsizetype index)
{
    // Later blocks move down by one, and so do their titles: after removing "Set 1", the former
    // "Set 2" is "Set 1".
    if (index >= 0 && index < m_draft.leaveTimeBlocks.size())
        m_draft.leaveTimeBlocks.removeAt(index);
}

QString PracticeEntryEditorModel::leaveTimeBlockText(qsizetype index) const
{
    if (index < 0 || index >= m_draft.leaveTimeBlocks.size())
        return {};
    return m_draft.leaveTimeBlocks.at(index);
}

void PracticeEntryEditorModel::setLeaveTimeBlockText(const QString& text, qsizetype index)
{
    if (index >= 0 && index < m_draft.leaveTimeBlocks.size())
        m_draft.leaveTimeBlocks[index] = text;
}

QString PracticeEntryEditorModel::leaveTimeBlockTitle(qsizetype index)
{
    // The number goes in after translation, so a translated text must keep the %lld marker. Index
    // 0 gives "Set 1".
    return localized(QStringLiteral("Set %lld")).replace(QStringLiteral("%lld"), QString::number(index + 1));
}

void PracticeEntryEditorModel::copyText()
{
    // Calling an empty std::function throws, so a writer set to nothing makes copying do nothing.
    if (m_clipboard)
        m_clipboard(practiceCalendarEntryFullText(m_draft));
}

bool PracticeEntryEditorModel::save()
{
    // The team name is looked up at save time and put on this copy, so m_draft keeps its earlier
    // snapshot.
    PracticeCalendarEntry entry = m_draft;
    entry.teamNameSnapshot = practiceTeamName(m_store.db(), entry.teamID);
    const QString action = m_isNew ? QStringLiteral("Add Practice") : QStringLiteral("Edit Practice");
    // The edit holds entry by reference and must therefore run before save() returns.
    return m_store.mutate(action, [&entry](TeamDatabase& db) { savePracticeEntry(db, entry); });
}

} // namespace qvl
