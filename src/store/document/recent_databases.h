#pragma once

// The recent databases of this computer ("qvl.recentDatabases" in the user
// defaults: file URLs, newest first, at most 10), and which of them is
// reopened at launch. Main thread only.

#include <QString>
#include <QStringList>

#include <optional>

namespace qvl {

class RecentDatabases {
public:
    static constexpr qsizetype maxCount = 10;

    // Puts `path` first, once, keeping the newest `maxCount`.
    static void record(const QString& path);
    // The recent databases whose files exist, as paths, newest first;
    // entries that are no local file URL are passed over.
    static QStringList existing();
    // Whether a recent database may be reopened by itself at launch: not a
    // backup (restoring one is the user's to ask), not a file in the trash,
    // not a file that is imported rather than opened.
    static bool reopensAtLaunch(const QString& path);
    // The newest of `existing()` that `reopensAtLaunch`; none when none.
    static std::optional<QString> toReopen();
};

} // namespace qvl
