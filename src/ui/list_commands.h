#pragma once

// Counted wording, delete confirmation, row actions and list keys shared by
// the pages' lists. Deletes themselves are ordinary undoable edits of the
// store; nothing here touches the data.
//
// Rows offer their actions (Delete, and Edit where the page has one) in a
// context menu and through the Delete key, in place of swipe actions.

#include "model/pluralized_count.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QAbstractItemView;
class QAction;
class QMenu;

namespace qvl {

// The title and detail of a delete confirmation: "Delete 3 swims?" and the
// given detail, or "This can be undone with Ctrl+Z." when it is empty. None
// for a count below 1.
std::optional<std::pair<QString, QString>> deleteConfirmationTexts(qint64 count, const QString& singular,
                                                                   const std::optional<QString>& plural,
                                                                   const QString& detail);

// Asks before a delete (confirm button "Delete"); true only when the user
// chose it. A count below 1 answers false without asking.
bool confirmDelete(qint64 count, const QString& singular, const std::optional<QString>& plural = std::nullopt,
                   const QString& detail = {});

// The row actions: "Delete" (trash), then "Edit" (pencil, accent) when the
// page gives an edit action.
void addRowSwipeActions(QMenu* menu, const std::function<void()>& deleteAction,
                        const std::function<void()>& edit = {});

// One row action with a title, a symbol and a tint.
QAction* addSwipeButton(QMenu* menu, const QString& title, const QString& systemImage, const QColor& tint,
                        const std::function<void()>& action);

// The keys of a list: Delete (and Backspace) run `deleteAction`; Select All
// runs `selectAll` when given (else the list selects as usual); Return runs
// `open` when given, otherwise it goes on to other handlers.
class ListKeyCommands : public QObject {
    Q_OBJECT
public:
    static ListKeyCommands* install(QAbstractItemView* list, std::function<void()> deleteAction,
                                    std::function<void()> open = {}, std::function<void()> selectAll = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ListKeyCommands(QObject* parent) : QObject(parent) {}

    std::function<void()> m_delete;
    std::function<void()> m_open;
    std::function<void()> m_selectAll;
};

} // namespace qvl
