#pragma once

#include <QString>
#include <QUuid>

namespace qvl {

// A result or failure the store reports; the main window shows the newest
// one as a toast. Every message published gets a new id, so the same texts
// published twice count as two messages.
struct StoreMessage {
    QUuid id = QUuid::createUuid();
    QString title;
    QString detail;
    bool isError = false;
    // Neither done nor failed: something was looked for and not found. Shown
    // without the success mark.
    bool isNotice = false;

    bool operator==(const StoreMessage&) const = default;
};

} // namespace qvl
