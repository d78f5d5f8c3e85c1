#pragma once

// A file-sync service between two folders, as tests need one: it copies what
// changed on one side to the other after a while, each file on its own (so
// out of order), sometimes a part of a file first, and when both sides
// changed a file it keeps one version or keeps both, the other under
// "name (conflicted copy).ext". Lock files travel like any other file.
// As real services do now and then, it can also hold record files back for
// a long while, or hold back the files a test names until it lets them go,
// settle a conflict by keeping the older version of a file (a computer's
// own log included: the newer lines are gone from it), delete a file on one
// side and put it back a while later, and leave its own temporaries beside
// the files it delivers.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <functional>

#include <map>
#include <optional>
#include <random>
#include <set>
#include <vector>

namespace qvl::test {

// Every file under `root`, by path relative to it, with its bytes.
inline std::map<QString, QByteArray> filesUnder(const QString& root)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files[QDir(root).relativeFilePath(path)] = file.readAll();
    }
    return files;
}

// Writes `bytes` at `root`/`relative` in place, making its folders, or
// removes the file for none.
inline void putFile(const QString& root, const QString& relative, const std::optional<QByteArray>& bytes)
{
    const QString path = root + QLatin1Char('/') + relative;
    if (!bytes) {
        QFile::remove(path);
        return;
    }
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(*bytes);
}

// "dir/name (conflicted copy).ext"
inline QString conflictedCopyName(const QString& relative)
{
    const QFileInfo info(relative);
    const QString folder = info.path() == QLatin1String(".") ? QString() : info.path() + QLatin1Char('/');
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    return folder + info.completeBaseName() + QStringLiteral(" (conflicted copy)") + suffix;
}

class FolderSyncService {
public:
    FolderSyncService(QString first, QString second, quint32 seed) : m_roots{std::move(first), std::move(second)}, m_random(seed) {}

    // One turn of the service: it looks at both folders, plans what it
    // found changed, and delivers what is due.
    void tick()
    {
        if (m_paused)
            return;
        ++m_now;
        restoreDue(false);
        look();
        deleteNowAndThen();
        deliver(false);
    }

    // Delivers everything, whole, until both folders hold the same.
    void settle()
    {
        restoreDue(true);
        for (int round = 0; round < 50; ++round) {
            look();
            deliver(true);
            if (filesUnder(m_roots[0]) == filesUnder(m_roots[1]) && m_pending.empty())
                return;
        }
    }

    // While paused, turns carry nothing: each computer sees only its own
    // copy of the folder, as when the service is offline.
    void pause(bool paused) { m_paused = paused; }

    // Record files held back now and then, `percent` of them, for up to
    // `turns` more turns than the others take.
    void holdBackRecordFiles(int percent, int turns)
    {
        m_holdBackPercent = percent;
        m_holdBackTurns = turns;
    }
    // The files `which` picks are not carried, not even by `settle`, until
    // `release`.
    void withhold(std::function<bool(const QString& relative)> which) { m_withheld = std::move(which); }
    void release() { m_withheld = nullptr; }

    // A file `which` picks that one side changed loses, `times` times, to
    // the version both had before: the service puts that one back on the
    // side that changed it, as when it settles a conflict the wrong way.
    void keepOlder(std::function<bool(const QString& relative)> which, int times = 1)
    {
        m_keepOlder = std::move(which);
        m_keepOlderTimes = times;
    }
    // The same now and then, for `percent` of the changed files that had a
    // version before.
    void keepOlderNowAndThen(int percent) { m_keepOlderPercent = percent; }
    // Now and then (`percent` of the turns) a file both sides hold goes
    // from one side, and comes back there within `turns` turns.
    void deleteAndRestore(int percent, int turns)
    {
        m_deletePercent = percent;
        m_restoreTurns = turns;
    }
    // The files `which` picks show up half-written first, and whole only
    // `turns` turns later, as a download in progress.
    void partFirst(std::function<bool(const QString& relative)> which, int turns)
    {
        m_partFirst = std::move(which);
        m_partFirstTurns = turns;
    }
    // At most `count` files land in one turn (0: any number), in a random
    // order: a log and hundreds of record files released at once come over
    // many turns, most of the files after the log that names them.
    void deliverAtMost(int count) { m_deliverAtMost = count; }
    // `percent` of the deliveries leave a temporary of the service's own
    // beside the file, never removed.
    void leaveTemporaries(int percent) { m_temporaryPercent = percent; }

    int olderKept() const { return m_olderKept; }
    int deletedAndRestored() const { return m_deleted; }
    int temporariesLeft() const { return m_temporaries; }

    int conflictedCopies() const { return m_conflictedCopies; }
    int heldBack() const { return m_heldBack; }
    int partialDeliveries() const { return m_partials; }

private:
    struct Delivery {
        int due = 0;
        int to = 0;
        QString relative;
        std::optional<QByteArray> bytes;
        bool partial = false;
    };

    int chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(m_random) < percent; }
    int delay() { return std::uniform_int_distribution<int>(0, 4)(m_random); }

    bool isPending(const QString& relative) const
    {
        for (const Delivery& d : m_pending) {
            if (d.relative == relative)
                return true;
        }
        for (const Delivery& d : m_restores) {
            if (d.relative == relative)
                return true;
        }
        return false;
    }

    // A file gone from one side for a while: the service neither carries
    // its going nor anything else of it until it is back.
    void deleteNowAndThen()
    {
        if (m_deletePercent <= 0 || m_base.empty() || !chance(m_deletePercent))
            return;
        auto it = m_base.begin();
        std::advance(it, std::uniform_int_distribution<std::size_t>(0, m_base.size() - 1)(m_random));
        if (isPending(it->first))
            return;
        const int side = chance(50) ? 0 : 1;
        const QString path = m_roots[side] + QLatin1Char('/') + it->first;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QByteArray bytes = file.readAll();
        file.close();
        if (bytes != it->second)
            return;
        ++m_deleted;
        QFile::remove(path);
        m_restores.push_back({m_now + 1 + std::uniform_int_distribution<int>(0, m_restoreTurns)(m_random), side,
                              it->first, bytes, false});
    }

    void restoreDue(bool everything)
    {
        std::vector<Delivery> later;
        for (Delivery& d : m_restores) {
            if (!everything && d.due > m_now) {
                later.push_back(std::move(d));
                continue;
            }
            // Back as it was, unless that side has made it anew meanwhile.
            if (!QFileInfo::exists(m_roots[d.to] + QLatin1Char('/') + d.relative))
                putFile(m_roots[d.to], d.relative, d.bytes);
        }
        m_restores = std::move(later);
    }

    bool keepsOlder(const QString& relative)
    {
        if (m_keepOlder && m_keepOlderTimes > 0 && m_keepOlder(relative)) {
            --m_keepOlderTimes;
            return true;
        }
        return m_keepOlderPercent > 0 && chance(m_keepOlderPercent);
    }

    void plan(int to, const QString& relative, const std::optional<QByteArray>& bytes)
    {
        int due = m_now + delay();
        if (m_holdBackPercent > 0 && relative.endsWith(QLatin1String(".rec")) && chance(m_holdBackPercent)) {
            ++m_heldBack;
            due += 1 + std::uniform_int_distribution<int>(0, m_holdBackTurns)(m_random);
        }
        if (bytes && bytes->size() > 8 && m_partFirst && m_partFirst(relative)) {
            ++m_partials;
            m_pending.push_back({due, to, relative, bytes->left(bytes->size() / 2), true});
            m_pending.push_back({due + 1 + m_partFirstTurns, to, relative, bytes, false});
            return;
        }
        // Sometimes a part of a file shows up first, as a download does.
        if (bytes && bytes->size() > 8 && chance(15)) {
            ++m_partials;
            m_pending.push_back({due, to, relative, bytes->left(bytes->size() / 2), true});
            m_pending.push_back({due + 1 + delay(), to, relative, bytes, false});
            return;
        }
        m_pending.push_back({due, to, relative, bytes, false});
    }

    void look()
    {
        const auto first = filesUnder(m_roots[0]);
        const auto second = filesUnder(m_roots[1]);
        std::set<QString> names;
        for (const auto& [name, bytes] : first)
            names.insert(name);
        for (const auto& [name, bytes] : second)
            names.insert(name);
        for (const auto& [name, bytes] : m_base)
            names.insert(name);
        for (const QString& name : names) {
            if (isPending(name))
                continue;
            const auto find = [&name](const std::map<QString, QByteArray>& files) -> std::optional<QByteArray> {
                const auto it = files.find(name);
                return it == files.end() ? std::nullopt : std::optional(it->second);
            };
            const std::optional<QByteArray> a = find(first);
            const std::optional<QByteArray> b = find(second);
            const std::optional<QByteArray> base = find(m_base);
            if (a == b) {
                if (a)
                    m_base[name] = *a;
                else
                    m_base.erase(name);
                continue;
            }
            const bool aChanged = a != base;
            const bool bChanged = b != base;
            // Only a file that had a version before can lose to it.
            if (aChanged != bChanged && base && (aChanged ? a : b) && keepsOlder(name)) {
                ++m_olderKept;
                putFile(m_roots[aChanged ? 0 : 1], name, base);
                continue;
            }
            if (aChanged && !bChanged) {
                plan(1, name, a);
            } else if (bChanged && !aChanged) {
                plan(0, name, b);
            } else {
                // Both changed: one version is kept, and sometimes the other
                // too, beside it.
                const bool firstWins = chance(50);
                const std::optional<QByteArray>& kept = firstWins ? a : b;
                const std::optional<QByteArray>& other = firstWins ? b : a;
                if (kept && other && chance(50)) {
                    ++m_conflictedCopies;
                    const QString copy = conflictedCopyName(name);
                    putFile(m_roots[0], copy, other);
                    putFile(m_roots[1], copy, other);
                }
                putFile(m_roots[firstWins ? 1 : 0], name, kept);
                if (kept)
                    m_base[name] = *kept;
                else
                    m_base.erase(name);
            }
        }
    }

    void deliver(bool everything)
    {
        std::vector<Delivery> later;
        // Due deliveries in a random order: out of the order of the writes.
        std::shuffle(m_pending.begin(), m_pending.end(), m_random);
        // A part of a file never lands after the whole of it.
        std::stable_sort(m_pending.begin(), m_pending.end(),
                         [](const Delivery& x, const Delivery& y) { return x.partial && !y.partial; });
        int delivered = 0;
        for (Delivery& d : m_pending) {
            if ((!everything && d.due > m_now) || (m_withheld && m_withheld(d.relative))
                || (!everything && m_deliverAtMost > 0 && delivered >= m_deliverAtMost)) {
                later.push_back(std::move(d));
                continue;
            }
            if (everything && d.partial)
                continue;
            ++delivered;
            putFile(m_roots[d.to], d.relative, d.bytes);
            if (d.bytes && m_temporaryPercent > 0 && chance(m_temporaryPercent)) {
                ++m_temporaries;
                const QFileInfo info(d.relative);
                const QString folder = info.path() == QLatin1String(".") ? QString() : info.path() + QLatin1Char('/');
                putFile(m_roots[d.to], folder + QLatin1Char('.') + info.fileName() + QStringLiteral(".partial"),
                        d.bytes->left(d.bytes->size() / 2));
            }
            if (!d.partial) {
                if (d.bytes)
                    m_base[d.relative] = *d.bytes;
                else
                    m_base.erase(d.relative);
            }
        }
        m_pending = std::move(later);
    }

    QString m_roots[2];
    std::mt19937 m_random;
    std::map<QString, QByteArray> m_base;
    std::vector<Delivery> m_pending;
    int m_now = 0;
    int m_conflictedCopies = 0;
    bool m_paused = false;
    int m_partials = 0;
    int m_holdBackPercent = 0;
    int m_holdBackTurns = 0;
    int m_heldBack = 0;
    std::function<bool(const QString&)> m_withheld;
    std::function<bool(const QString&)> m_keepOlder;
    int m_keepOlderTimes = 0;
    int m_keepOlderPercent = 0;
    int m_olderKept = 0;
    std::vector<Delivery> m_restores;
    int m_deletePercent = 0;
    int m_restoreTurns = 0;
    int m_deleted = 0;
    int m_temporaryPercent = 0;
    int m_temporaries = 0;
    std::function<bool(const QString&)> m_partFirst;
    int m_partFirstTurns = 0;
    int m_deliverAtMost = 0;
};

} // namespace qvl::test
