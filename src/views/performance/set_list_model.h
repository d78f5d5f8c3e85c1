#pragma once

// What the time standards and records pages share: the list of sets with
// its multiple selection, the actions on sets (new, duplicate, delete, edit,
// select one) and the choice of the detail area. Each page's model supplies
// its sets, their captions and its nouns. Main thread only.

#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace qvl {

class StoreFace;

// One line of the set list: the set's name and its caption.
struct SetListRow {
    QUuid id;
    QString name;
    QString caption;
};

// What the detail area shows when it shows no editor.
struct SetListEmptyState {
    QString icon;
    QString title;
    QString message;
};

class SetListModel : public QObject {
    Q_OBJECT
public:
    // Asks before a delete: the count and the singular noun; true to go on.
    using Confirm = std::function<bool(qint64 count, const QString& singular)>;

    explicit SetListModel(StoreFace& store, QObject* parent = nullptr);

    StoreFace& store() const { return m_store; }

    // The sets in stored order.
    virtual QList<SetListRow> rows() const = 0;

    const QSet<QUuid>& selection() const { return m_selection; }
    void setSelection(const QSet<QUuid>& ids);

    // The set the editor shows: the one selected ID when a set has it.
    std::optional<QUuid> editedSetID() const;
    // The empty state shown in place of the editor (none while it shows).
    std::optional<SetListEmptyState> emptyState() const;

    // The actions.
    virtual void newSet() = 0;
    // Appends copies of the stored sets with these IDs (in stored order) in
    // one edit and selects them; none found: nothing happens.
    virtual void duplicate(const QSet<QUuid>& ids) = 0;
    // Asks, then removes the sets in one edit and drops them from the
    // selection. False when nothing was removed (no IDs, or cancelled).
    bool deleteSets(const QSet<QUuid>& ids);
    void edit(const QSet<QUuid>& ids);
    void selectOnly(const QUuid& id);

    // The rows a context menu opened on `clicked` acts on: the selection when
    // the row is selected, that row alone when not, none on empty space.
    QSet<QUuid> menuTargets(const std::optional<QUuid>& clicked) const;

    // Replaces the delete question (tests answer it themselves).
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    // The page's words.
    virtual QString singularNoun() const = 0; // "standard set"
    virtual QString emptyIcon() const = 0;
    virtual QString emptyTitle() const = 0;
    virtual QString emptyMessage() const = 0;
    virtual QString multipleSuffix() const = 0; // " standard sets selected"

Q_SIGNALS:
    void selectionChanged();

protected:
    virtual bool holdsSet(const QUuid& id) const = 0;
    // False when the store refused the edit.
    [[nodiscard]] virtual bool removeStoredSets(const QSet<QUuid>& ids) = 0;

private:
    StoreFace& m_store;
    QSet<QUuid> m_selection;
    Confirm m_confirm;
};

// "Duplicate " and the noun, with "s" when more than one copy is made.
QString duplicateActionName(const QString& noun, qint64 count);

} // namespace qvl
