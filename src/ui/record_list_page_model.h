#pragma once

// A list page model whose records are one list of the open database, added
// blank, duplicated and deleted the same way on every such page: each a
// named, undoable edit that selects what it added or deselects what it
// removed. The page says where its records are, how a copy becomes a new
// record, and the names its edits and questions use. Main thread only.

#include "model/team_database.h"
#include "store/store_face.h"
#include "ui/list_commands.h"
#include "ui/list_page_model.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace qvl {

template <typename Record>
class RecordListPageModel : public ListPageModel {
public:
    struct Records {
        QList<Record> TeamDatabase::*list;
        // The edits' names: "Add Journal Entry", "Duplicate Journal Entry"
        // and "Duplicate Journal Entries", and the noun of "Delete Journal
        // Entry" / "Delete 3 Journal Entries".
        QString addName;
        QString duplicateOne;
        QString duplicateMany;
        QString deleteNoun;
        // The delete question's nouns ("Delete 2 journal entries?"); no
        // plural: the singular with an "s".
        QString questionSingular;
        std::optional<QString> questionPlural;
        // Makes a copy a record of its own: a new ID and whatever else a
        // copy changes (its date, its title).
        void (*renew)(Record& copy);
        // Deletes the records of the IDs and what refers to them.
        void (*removeFrom)(TeamDatabase& db, const QSet<QUuid>& ids);
    };

    // A blank record, then selected alone.
    void add() override
    {
        const Record record;
        if (!m_store.mutate(m_records.addName, [&](TeamDatabase& db) { (db.*m_records.list).append(record); }))
            return;
        selectAfterEdit({record.id});
    }

    // Copies of the stored records of `ids`, made new, appended and selected.
    void duplicate(const QSet<QUuid>& ids) override
    {
        QList<Record> copies;
        for (const Record& record : m_store.db().*m_records.list) {
            if (ids.contains(record.id))
                copies.append(record);
        }
        if (copies.isEmpty())
            return;
        QSet<QUuid> copyIDs;
        for (Record& copy : copies) {
            m_records.renew(copy);
            copyIDs.insert(copy.id);
        }
        const QString& name = copies.size() == 1 ? m_records.duplicateOne : m_records.duplicateMany;
        if (!m_store.mutate(name, [&](TeamDatabase& db) { (db.*m_records.list).append(copies); }))
            return;
        selectAfterEdit(copyIDs);
    }

    // Asks (counting every ID given), then deletes the records found as one
    // step and deselects the IDs.
    void remove(const QSet<QUuid>& ids) override
    {
        const auto texts =
            deleteConfirmationTexts(ids.size(), m_records.questionSingular, m_records.questionPlural, QString());
        if (!texts || !confirm(texts->first, texts->second))
            return;
        if (!m_store.mutate(StoreFace::deleteActionName(m_records.deleteNoun, ids.size()),
                            [&](TeamDatabase& db) { m_records.removeFrom(db, ids); }))
            return;
        deselectAfterEdit(ids);
    }

protected:
    RecordListPageModel(StoreFace& store, QString selectedSuffix, Records records, QObject* parent)
        : ListPageModel(store, std::move(selectedSuffix), parent), m_records(std::move(records))
    {
    }

    const QList<Record>& records() const { return m_store.db().*m_records.list; }

    std::optional<QUuid> firstStored(const QSet<QUuid>& ids) const override { return firstIn(records(), ids); }

private:
    Records m_records;
};

} // namespace qvl
