#pragma once

// The stopwatch page's "Past Swims" column without its widgets: the saved
// swims newest first, each row's title, subtitle, time and "Attached" mark,
// the detail of the one selected swim, copying every swim as text, deleting
// swims after a confirmation, and the requests to open the attach sheet.
// Everything is read from the store on demand, so undo, redo and sync show
// at once.

#include "model/stopwatch_swim.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace qvl {

class StoreFace;

struct PastSwimRow {
    QUuid id;
    QString title;    // "Race 3 · label"
    QString subtitle; // "3/4/2025 · Lee, Ann · 100 Free · SCY · 3 splits"
    QString time;     // the row time, "NT" for 0
    bool attached = false;
};

class PastSwimsModel : public QObject {
    Q_OBJECT
public:
    // Asked before a delete: the count, the singular noun and the detail;
    // true to delete. The default asks through the kit's `confirmDelete`.
    using Confirm = std::function<bool(qint64 count, const QString& singular, const QString& detail)>;

    explicit PastSwimsModel(StoreFace& store, QObject* parent = nullptr);

    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    // The stored swims newest first, equal dates in stored order.
    QList<StopwatchSwim> swims() const;
    QList<PastSwimRow> rows() const;
    bool isEmpty() const;

    static QString rowTitle(const StopwatchSwim& swim);
    QString rowSubtitle(const StopwatchSwim& swim) const;
    // The split lines, "Splits Added: …" (only with splits) and "Final Time
    // at Stop: …" (the last is shown in bold).
    static QStringList detailLines(const StopwatchSwim& swim);

    const QSet<QUuid>& selection() const { return m_selection; }
    void setSelection(const QSet<QUuid>& ids);
    // The selected swim while exactly one is selected and it still exists.
    std::optional<StopwatchSwim> detailSwim() const;

    bool canAttachSelected() const { return m_selection.size() == 1; }
    bool canCopy() const { return !isEmpty(); }
    bool canDeleteSelected() const { return !m_selection.isEmpty(); }

    // Copies every saved swim, by race number, and reports how many.
    void copySwims();
    // Deletes the swims after asking; false when nothing was deleted.
    bool deleteSwims(const QSet<QUuid>& ids);
    void deleteSelectedSwims();

    // Asks the page to open the attach sheet for a swim. None of these tests
    // that the swim still exists: the sheet copes with a missing one.
    void attachSwim(const QUuid& id);
    void attachSingleSelected();
    // The first of the ids in list order (a double-click on several rows).
    void attachFirstSelected(const QSet<QUuid>& ids);

    static QString deleteDetail(qint64 count);

Q_SIGNALS:
    void selectionChanged();
    void attachRequested(const QUuid& swimID);

private:
    StoreFace& m_store;
    QSet<QUuid> m_selection;
    Confirm m_confirm;
};

} // namespace qvl
