#pragma once

// The editor of one of the coach's set templates, apart from its widgets.
// It keeps no copy: every read looks the record up by ID in the store's
// database (a blank record when it is gone) and every field write stores
// the whole record at once as "Edit Set Template"; adding and removing a line
// are the named, undoable edits "Add Line" and "Remove Line". A write to a
// record that is gone changes nothing. Main thread only.

#include "model/set_template_record.h"

#include <QString>
#include <QStringList>
#include <QUuid>

namespace qvl {

class StoreFace;

class SetTemplateEditorModel {
public:
    SetTemplateEditorModel(StoreFace& store, const QUuid& id);

    const QUuid& id() const { return m_id; }
    StoreFace& store() const { return m_store; }

    // The stored record, or the blank one: no name, no focuses, 1 round, no
    // lines, 500 to 3000 yards.
    SetTemplateRecord currentTemplate() const;
    // Stores the edited record in its place, stamped now.
    void saveTemplate(SetTemplateRecord record);

    // "free", "back", … "swim"; with a stored stroke none of them spells
    // exactly, that stroke as a twelfth choice.
    static QStringList strokeOptions();
    static QStringList strokeChoices(const QString& current);

    // ----- fields -----
    void setName(const QString& name);
    void setRounds(qint64 rounds); // kept within 1 … 20
    void setMinYards(qint64 yards);
    void setMaxYards(qint64 yards);
    void setNotes(const QString& notes);
    // One entry per line that is not blank, as typed.
    QString extrasText() const;
    void setExtrasText(const QString& text);
    // The line at a position, a new 1 × 100 free line outside the list.
    SetLineRecord line(qsizetype index) const;
    void setLine(qsizetype index, const SetLineRecord& line);

    // Focus and equipment texts: every equal text goes, on adds one, the
    // list is stored sorted (plain comparison, capitals first).
    bool hasFocus(const QString& raw) const;
    void setFocus(const QString& raw, bool on);
    bool hasEquipment(const QString& raw) const;
    void setEquipment(const QString& raw, bool on);
    // The same for zones, stored absent once none is left.
    bool hasZone(const QString& raw) const;
    void setZone(const QString& raw, bool on);

    // ----- lines -----
    void addLine();
    void removeLine(qsizetype index);

    // ----- figures -----
    // "As written: 1200 yd" from the stored rounds (saturating).
    QString asWrittenText() const;
    // The printable lines of the set (rounds below 1 count as 1).
    QString previewText() const;

private:
    StoreFace& m_store;
    QUuid m_id;
};

} // namespace qvl
