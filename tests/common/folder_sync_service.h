#pragma once

// A file-sync service between two folders, as tests need one: it copies what
// changed on one side to the other after a while, each file on its own (so
// out of order), sometimes a part of a file first, and when both sides
// changed a file it keeps one version or keeps both, the other under
// "name (conflicted copy).ext". Lock files travel like any other file.
// As real services do now and then, it can also hold record files back for
// a long while, or hold back the files a test names until it lets them go.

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
        look();
        deliver(false);
    }

    // Delivers everything, whole, until both folders hold the same.
    void settle()
    {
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
        return false;
    }

    void plan(int to, const QString& relative, const std::optional<QByteArray>& bytes)
    {
        int due = m_now + delay();
        if (m_holdBackPercent > 0 && relative.endsWith(QLatin1String(".rec")) && chance(m_holdBackPercent)) {
            ++m_heldBack;
            due += 1 + std::uniform_int_distribution<int>(0, m_holdBackTurns)(m_random);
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
        for (Delivery& d : m_pending) {
            if ((!everything && d.due > m_now) || (m_withheld && m_withheld(d.relative))) {
                later.push_back(std::move(d));
                continue;
            }
            if (everything && d.partial)
                continue;
            putFile(m_roots[d.to], d.relative, d.bytes);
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
};

} // namespace qvl::test
