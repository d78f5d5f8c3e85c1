#include "views/training/templates/set_template_editor_model.h"

#include "analysis/practice/practice_generator.h"
#include "model/localization.h"
#include "model/set_template.h"
#include "store/store_face.h"
#include "store/history/typing_run.h"

#include <algorithm>

namespace qvl {

namespace set_template_editor_model {
namespace {

// Every text equal to `raw` goes; on puts one back; the list is sorted.
QStringList toggled(QStringList list, const QString& raw, bool on)
{
    list.removeAll(raw);
    if (on)
        list.append(raw);
    std::sort(list.begin(), list.end());
    return list;
}

// Runs `change` on the record's lines inside a named edit; a record that is
// gone is left alone, the edit is still recorded.
void updateTemplateLines(TeamDatabase& db, const QUuid& id, const std::function<void(std::vector<SetLineRecord>&)>& change)
{
    for (SetTemplateRecord& record : db.setTemplates) {
        if (record.id == id) {
            change(record.lines);
            record.updatedAt = nowWholeSeconds();
            return;
        }
    }
}

} // namespace
} // namespace set_template_editor_model

SetTemplateEditorModel::SetTemplateEditorModel(StoreFace& store, const QUuid& id) : m_store(store), m_id(id) {}

SetTemplateRecord SetTemplateEditorModel::currentTemplate() const
{
    for (const SetTemplateRecord& record : m_store.db().setTemplates) {
        if (record.id == m_id)
            return record;
    }
    SetTemplateRecord blank;
    blank.id = QUuid::createUuid();
    blank.name.clear();
    blank.focuses.clear();
    blank.rounds = 1;
    blank.lines.clear();
    blank.minYards = 500;
    blank.maxYards = 3000;
    blank.zones.reset();
    return blank;
}

void SetTemplateEditorModel::saveTemplate(SetTemplateRecord record)
{
    const QUuid id = m_id;
    const SetTemplateRecord* held = nullptr;
    for (const SetTemplateRecord& stored : m_store.db().setTemplates) {
        if (stored.id == id) {
            held = &stored;
            break;
        }
    }
    if (!held)
        return;
    // Compared without the stamp: a value that changes nothing makes no step.
    SetTemplateRecord compared = record;
    compared.updatedAt = held->updatedAt;
    if (compared == *held)
        return;
    const QString run = typingRunOf(id, *held, compared);
    (void)m_store.mutate(localized(QStringLiteral("Edit Set Template")), [&](TeamDatabase& db) {
        for (SetTemplateRecord& stored : db.setTemplates) {
            if (stored.id == id) {
                record.updatedAt = nowWholeSeconds();
                stored = record;
                return;
            }
        }
    }, run);
}

QStringList SetTemplateEditorModel::strokeOptions()
{
    return {QStringLiteral("free"), QStringLiteral("back"),  QStringLiteral("breast"), QStringLiteral("fly"),
            QStringLiteral("IM"),   QStringLiteral("stroke"), QStringLiteral("choice"), QStringLiteral("kick"),
            QStringLiteral("pull"), QStringLiteral("drill"), QStringLiteral("swim")};
}

QStringList SetTemplateEditorModel::strokeChoices(const QString& current)
{
    QStringList choices = strokeOptions();
    if (!choices.contains(current, Qt::CaseSensitive))
        choices.append(current);
    return choices;
}

void SetTemplateEditorModel::setName(const QString& name)
{
    SetTemplateRecord r = currentTemplate();
    r.name = name;
    saveTemplate(r);
}

void SetTemplateEditorModel::setRounds(qint64 rounds)
{
    SetTemplateRecord r = currentTemplate();
    r.rounds = std::clamp<qint64>(rounds, 1, 20);
    saveTemplate(r);
}

void SetTemplateEditorModel::setMinYards(qint64 yards)
{
    SetTemplateRecord r = currentTemplate();
    r.minYards = yards;
    saveTemplate(r);
}

void SetTemplateEditorModel::setMaxYards(qint64 yards)
{
    SetTemplateRecord r = currentTemplate();
    r.maxYards = yards;
    saveTemplate(r);
}

void SetTemplateEditorModel::setNotes(const QString& notes)
{
    SetTemplateRecord r = currentTemplate();
    r.notes = notes;
    saveTemplate(r);
}

QString SetTemplateEditorModel::extrasText() const
{
    return currentTemplate().extras.join(QLatin1Char('\n'));
}

void SetTemplateEditorModel::setExtrasText(const QString& text)
{
    QStringList extras;
    for (const QString& piece : text.split(QLatin1Char('\n'))) {
        const bool blank = std::all_of(piece.begin(), piece.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
        if (!blank)
            extras.append(piece);
    }
    SetTemplateRecord r = currentTemplate();
    r.extras = extras;
    saveTemplate(r);
}

SetLineRecord SetTemplateEditorModel::line(qsizetype index) const
{
    const SetTemplateRecord r = currentTemplate();
    if (index >= 0 && size_t(index) < r.lines.size())
        return r.lines[size_t(index)];
    SetLineRecord fresh;
    fresh.reps = 1;
    fresh.distance = 100;
    fresh.stroke = QStringLiteral("free");
    return fresh;
}

void SetTemplateEditorModel::setLine(qsizetype index, const SetLineRecord& line)
{
    SetTemplateRecord r = currentTemplate();
    if (index >= 0 && size_t(index) < r.lines.size()) {
        // What the editor does not show travels with the line unchanged.
        SetLineRecord stored = line;
        stored.intoDescriptor = r.lines[size_t(index)].intoDescriptor;
        r.lines[size_t(index)] = stored;
    }
    saveTemplate(r);
}

bool SetTemplateEditorModel::hasFocus(const QString& raw) const
{
    return currentTemplate().focuses.contains(raw);
}

void SetTemplateEditorModel::setFocus(const QString& raw, bool on)
{
    SetTemplateRecord r = currentTemplate();
    r.focuses = set_template_editor_model::toggled(r.focuses, raw, on);
    saveTemplate(r);
}

bool SetTemplateEditorModel::hasEquipment(const QString& raw) const
{
    return currentTemplate().requiresEquipment.contains(raw);
}

void SetTemplateEditorModel::setEquipment(const QString& raw, bool on)
{
    SetTemplateRecord r = currentTemplate();
    r.requiresEquipment = set_template_editor_model::toggled(r.requiresEquipment, raw, on);
    saveTemplate(r);
}

bool SetTemplateEditorModel::hasZone(const QString& raw) const
{
    const SetTemplateRecord r = currentTemplate();
    return r.zones && r.zones->contains(raw);
}

void SetTemplateEditorModel::setZone(const QString& raw, bool on)
{
    SetTemplateRecord r = currentTemplate();
    const QStringList zones = set_template_editor_model::toggled(r.zones.value_or(QStringList{}), raw, on);
    if (zones.isEmpty())
        r.zones.reset();
    else
        r.zones = zones;
    saveTemplate(r);
}

void SetTemplateEditorModel::addLine()
{
    const QUuid id = m_id;
    (void)m_store.mutate(QStringLiteral("Add Line"), [id](TeamDatabase& db) {
        set_template_editor_model::updateTemplateLines(db, id, [](std::vector<SetLineRecord>& lines) {
            SetLineRecord fresh;
            fresh.reps = 1;
            fresh.distance = 100;
            fresh.stroke = QStringLiteral("free");
            lines.push_back(fresh);
        });
    });
}

void SetTemplateEditorModel::removeLine(qsizetype index)
{
    const QUuid id = m_id;
    (void)m_store.mutate(QStringLiteral("Remove Line"), [id, index](TeamDatabase& db) {
        set_template_editor_model::updateTemplateLines(db, id, [index](std::vector<SetLineRecord>& lines) {
            if (index >= 0 && size_t(index) < lines.size())
                lines.erase(lines.begin() + index);
        });
    });
}

QString SetTemplateEditorModel::asWrittenText() const
{
    return localized(QStringLiteral("As written: ")) + QString::number(currentTemplate().totalYards())
        + QStringLiteral(" yd");
}

QString SetTemplateEditorModel::previewText() const
{
    return displayLines(SetTemplate::fromRecord(currentTemplate())).join(QLatin1Char('\n'));
}

} // namespace qvl
