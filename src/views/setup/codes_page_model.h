#pragma once

// The Codes page without widgets: the eight code tables with their titles,
// descriptions and counts, the codes of the table shown in code order, the
// selection, the add bar's two fields, and the page's edits: add, edit a
// cell in place (no undo step), duplicate and delete (named, undoable).
// Other records hold a code's text, so nothing here touches them. Main
// thread only.

#include "model/code.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace qvl {

class StoreFace;

class CodesPageModel : public QObject {
    Q_OBJECT
public:
    // Asks before a delete: the message and informative text; true to go on.
    using Confirm = std::function<bool(const QString& message, const QString& informativeText)>;

    explicit CodesPageModel(StoreFace& store, QObject* parent = nullptr);

    StoreFace& store() const { return m_store; }
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    // ----- the tables -----
    static const QList<CodeType>& types();
    // "Group", "School Year", "Workout Group" …
    static QString typeTitle(CodeType type);
    // The line shown under the table's header.
    static QString typeDescription(CodeType type);
    // "Group codes".
    static QString header(CodeType type);
    qsizetype count(CodeType type) const;

    // ----- state -----
    CodeType type() const { return m_type; }
    // Another table empties the selection; the add bar keeps its text.
    void setType(CodeType type);
    const QSet<QUuid>& selection() const { return m_selection; }
    void setSelection(const QSet<QUuid>& selection);
    const QString& newCode() const { return m_newCode; }
    const QString& newDescription() const { return m_newDescription; }
    void setNewCode(const QString& text);
    void setNewDescription(const QString& text);

    // The codes of the table shown, by code (code points; equal codes in
    // stored order).
    QList<Code> rows() const;
    bool canDelete() const { return !m_selection.isEmpty(); }
    // What the context menu acts on: the selection when it was opened on a
    // selected row, else the row it was opened on; nothing on empty space.
    static QSet<QUuid> menuTargets(const std::optional<QUuid>& clicked, const QSet<QUuid>& selection);

    // ----- edits -----
    // Adds the typed code, upper-cased, with the typed description ("Add
    // Code") and empties both fields; nothing without a code.
    void add();
    // Each keystroke in a cell: the code's text (upper-cased) or its
    // description, with no undo step. A code no longer in the database is
    // left alone.
    void editCode(const QUuid& id, const QString& text);
    void editDescription(const QUuid& id, const QString& text);
    // Copies of the codes found, in stored order, as one edit; the copies
    // become the selection.
    void duplicate(const QSet<QUuid>& ids);
    // Asks, then removes the codes as one edit and drops them from the
    // selection.
    void remove(const QSet<QUuid>& ids);

    // The informative text of the delete question.
    static QString deleteDetail();

Q_SIGNALS:
    // The view state changed (table, selection or the add bar's fields).
    void changed();

private:
    StoreFace& m_store;
    Confirm m_confirm;
    CodeType m_type = CodeType::group;
    QSet<QUuid> m_selection;
    QString m_newCode;
    QString m_newDescription;
};

// A code's copy: "2" appended, cut to its first eight characters (whole
// grapheme clusters, so an emoji is never split).
QString duplicatedCode(const QString& code);

} // namespace qvl
