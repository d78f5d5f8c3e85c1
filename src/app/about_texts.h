#pragma once

// The words of Settings & About that name the sync: they follow the service
// the database syncs through (a shared folder, or iCloud with the phone) and
// whether it is on, so that the page never names a service or a page that is
// not the one in use.

#include <QString>

namespace qvl {

struct AboutSyncTexts {
    // The Settings row that opens the sync page, and its symbol.
    QString settingsLink;
    QString settingsSymbol;
    // The first paragraph of "Working with Harnel".
    QString harnelText;
    // The paragraph of "Privacy": where the records go.
    QString privacyText;

    bool operator==(const AboutSyncTexts&) const = default;
};

// `backend` as "cloudSync.backend" holds it ("" or "folder" for the shared
// folder); `on` whether the open database syncs.
AboutSyncTexts aboutSyncTexts(const QString& backend, bool on);

} // namespace qvl
