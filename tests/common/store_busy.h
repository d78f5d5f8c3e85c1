#pragma once

// Runs a page's action while the store is opening another database, the one
// time an edit is refused: the writes queue is held shut (see QueueGate), the
// store starts opening a copy of its own database, and the action runs from
// the main thread's event loop meanwhile. What the store looked like around
// the action is returned; afterwards the copy is open in the store.

#include "common/queue_gate.h"
#include "store/database_store.h"
#include "store/document/document_files.h"
#include "store/document/document_coding.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace qvl::test {

struct ActionWhileOpening {
    // The action ran while the other database was being opened.
    bool ranWhileOpening = false;
    quint64 revisionBefore = 0;
    quint64 revisionAfter = 0;
    // The store's message right after the action.
    std::optional<StoreMessage> message;

    bool changedNothing() const { return revisionBefore == revisionAfter; }
    // The store's refusal is still the message: no success text was posted
    // over it.
    bool refusalShown() const
    {
        return message && message->isError && message->title == QStringLiteral("Change not made");
    }
};

inline ActionWhileOpening runWhileOpeningAnotherDatabase(DatabaseStore& store, const std::function<void()>& action)
{
    ActionWhileOpening seen;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Other.rurozu"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(qvl::encodeDatabase(store.db())) < 0)
        return seen;
    file.close();
    auto gate = std::make_unique<QueueGate>();
    QTimer::singleShot(0, &store, [&] {
        seen.ranWhileOpening = store.documentWork() == DocumentWork::opening;
        seen.revisionBefore = store.revision();
        action();
        seen.revisionAfter = store.revision();
        seen.message = store.lastMessage();
        gate->open();
    });
    store.files().openDatabase(path);
    gate.reset();
    return seen;
}

} // namespace qvl::test
