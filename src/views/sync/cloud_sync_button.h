#pragma once

// A button of the sync page, of its questions and of the sync alert over the
// main window, as data: the widgets make the real buttons from it.

#include <QString>

namespace qvl {

enum class CloudSyncButtonRole {
    normal,
    destructive,
    cancel, // Escape, and closing the alert, choose it
};

// A button or menu item. Every text here is one of the page's own fixed
// texts, shown as it is.
struct CloudSyncButton {
    QString text;
    CloudSyncButtonRole role = CloudSyncButtonRole::normal;
    bool isDefault = false; // Return chooses it
    bool enabled = true;
    QString symbol;         // a symbol name for symbolIconResource, or empty
    QString help;           // the tooltip, or empty
    bool operator==(const CloudSyncButton&) const = default;
};

inline CloudSyncButton syncButton(const QString& text, CloudSyncButtonRole role = CloudSyncButtonRole::normal,
                                  const QString& symbol = {}, const QString& help = {})
{
    CloudSyncButton made;
    made.text = text;
    made.role = role;
    made.symbol = symbol;
    made.help = help;
    return made;
}

} // namespace qvl
