#include "views/training/practice/practice_entry_editor_model.h"

#include "analysis/practice/practice_text.h"
#include "model/localization.h"
#include "model/practice_calendar.h"
#include "store/database_store.h"
#include "store/training_edits.h"
#include "views/training/practice/practice_manager_model.h"

#include <QClipboard>
#include <QGuiApplication>

namespace qvl {

PracticeEntryEditorModel::PracticeEntryEditorModel(DatabaseStore& store, PracticeCalendarEntry draft, bool isNew)
    : m_store(store), m_draft(std::move(draft)), m_isNew(isNew)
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
    return practiceTextYards(m_draft.body);
}

QString PracticeEntryEditorModel::liveTotalText() const
{
    return practiceYardsText(liveTotal());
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
    QStringList lines = m_draft.body.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = normalizeSingleSwimLine(line);
    m_draft.body = lines.join(QLatin1Char('\n'));
}

void PracticeEntryEditorModel::appendImportedText(const QString& text)
{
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

void PracticeEntryEditorModel::addLeaveTimeBlock()
{
    m_draft.leaveTimeBlocks.append(QString());
}

void PracticeEntryEditorModel::removeLeaveTimeBlock(qsizetype index)
{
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
    return localized(QStringLiteral("Set %lld")).replace(QStringLiteral("%lld"), QString::number(index + 1));
}

void PracticeEntryEditorModel::copyText()
{
    if (m_clipboard)
        m_clipboard(practiceCalendarEntryFullText(m_draft));
}

bool PracticeEntryEditorModel::save()
{
    PracticeCalendarEntry entry = m_draft;
    entry.teamNameSnapshot = practiceTeamName(m_store.db(), entry.teamID);
    const QString action = m_isNew ? QStringLiteral("Add Practice") : QStringLiteral("Edit Practice");
    return m_store.mutate(action, [&entry](TeamDatabase& db) { savePracticeEntry(db, entry); });
}

} // namespace qvl
