#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

namespace qvl {

// Follows a set of files and folders on a thread of its own and tells when
// any of them changes. A shared folder of thousands of zones means tens of
// thousands of paths; handing them over costs the caller nothing per path:
// the new set is diffed against the followed one, and the kernel's watches
// added and removed, on the watcher's thread.
//
// Linux only (inotify). Made, used and destroyed on one thread, whose event
// loop receives `changed()`; the destructor stops and joins the watcher's
// thread, and nothing is delivered after it.
class FolderWatcher : public QObject {
    Q_OBJECT
public:
    explicit FolderWatcher(QObject* parent = nullptr);
    ~FolderWatcher() override;

    // The paths to follow from now on (replacing the ones handed over
    // before). A path that cannot be followed yet (not there) is tried again
    // at the next call. Once new paths are followed, or a path is found
    // gone that the set before did not already miss, `changed()` is emitted
    // once, so that a change made before the watch was in place is still
    // looked at.
    void follow(QStringList paths);

    // How many paths are followed now, and how many `follow()` calls have
    // been fully applied; any thread.
    qsizetype followedCount() const;
    quint64 appliedCount() const;
    // Whether the kernel's watches could be had at all.
    bool isWorking() const;

Q_SIGNALS:
    // Something followed changed (or was made, removed, moved, or the
    // kernel dropped events): look at the folder again. Bursts of changes
    // arrive as one signal while the last one is not yet delivered.
    void changed();

private:
    struct Reader;
    std::unique_ptr<Reader> m_reader;
};

} // namespace qvl
