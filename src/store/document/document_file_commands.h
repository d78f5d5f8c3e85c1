#pragma once

// What the background writes and the unsaved work ask of the document
// file's commands: `DocumentFiles` answers them itself, so that a write that
// offers Save As, or a recovered copy put in place, reaches the file's role
// directly rather than through the store. The roles' tests answer them with
// a stand-in. Main thread only.

#include "model/team_database.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>

namespace qvl {

struct UnreadableOriginalCopy;

class DocumentFileCommands {
public:
    // The open file takes no saves (another program's, a newer version's).
    virtual bool isReadOnly() const = 0;
    // Save As: the panel, the save, the file adopted; false when cancelled
    // or failed.
    virtual bool saveAs() = 0;
    virtual void openDatabase(const QString& path) = 0;

    // Recovering a copy of unsaved work: its bytes kept aside when records
    // of it could not be read (none when they could be kept nowhere), the
    // database put in place without a file, what was left out told, and
    // Save As offered once the offer is over.
    virtual std::optional<UnreadableOriginalCopy> keepUnreadableOriginal(const QByteArray& bytes,
                                                                         const QString& baseName) = 0;
    virtual void putRecoveredInPlace(TeamDatabase database, std::map<QString, qint64> dropped) = 0;
    virtual void reportUnreadableRecords(const std::map<QString, qint64>& dropped,
                                         const std::optional<UnreadableOriginalCopy>& copy) = 0;
    virtual void offerSaveAsSoon() = 0;

protected:
    ~DocumentFileCommands() = default;
};

} // namespace qvl
