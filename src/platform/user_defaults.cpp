#include "platform/user_defaults.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMutexLocker>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace qvl {

namespace {

std::unique_ptr<UserDefaults>& sharedSlot()
{
    static std::unique_ptr<UserDefaults> shared;
    return shared;
}

QMutex& sharedMutex()
{
    static QMutex mutex;
    return mutex;
}

bool toBool(const QVariant& v, bool fallback)
{
    if (!v.isValid())
        return fallback;
    // INI files give back text; "true"/"false" and numbers both count.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        if (s == QLatin1String("true") || s == QLatin1String("yes"))
            return true;
        if (s == QLatin1String("false") || s == QLatin1String("no"))
            return false;
        bool ok = false;
        const qint64 n = s.toLongLong(&ok);
        return ok ? n != 0 : fallback;
    }
    return v.toBool();
}

// The key as the settings file knows it: no slash at either end, none twice.
QString normalizedKey(const QString& key)
{
    QString result;
    for (const QString& part : key.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (!result.isEmpty())
            result += QLatin1Char('/');
        result += part;
    }
    return result;
}

} // namespace

// The thread that owns the settings object and writes the file. The settings
// object lives on it from the start, so that nothing of it ever runs on a
// caller's thread (it would write the file from the caller's event loop).
struct UserDefaults::Writer {
    struct Change {
        QString key;
        std::optional<QVariant> value; // none: removed
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable written;
    std::vector<Change> pending;
    quint64 queued = 0; // changes handed over so far
    quint64 done = 0;   // changes in the file
    bool stopping = false;
    std::thread thread;

    void run(const std::function<std::unique_ptr<QSettings>()>& makeSettings,
             std::promise<QMap<QString, QVariant>> loaded)
    {
        std::unique_ptr<QSettings> settings = makeSettings();
        QMap<QString, QVariant> values;
        for (const QString& key : settings->allKeys())
            values.insert(key, settings->value(key));
        loaded.set_value(std::move(values));

        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !pending.empty(); });
            if (pending.empty())
                break;
            // Whatever came in while the file was last written goes in at once.
            std::vector<Change> batch;
            batch.swap(pending);
            const quint64 upTo = queued;
            lock.unlock();
            for (const Change& change : batch) {
                if (change.value)
                    settings->setValue(change.key, *change.value);
                else
                    settings->remove(change.key);
            }
            settings->sync();
            // The settings object asks its thread's event loop to write the
            // file again later; this thread has none, and it is written.
            QCoreApplication::removePostedEvents(settings.get(), QEvent::UpdateRequest);
            lock.lock();
            done = upTo;
            written.notify_all();
        }
        lock.unlock();
        settings.reset();
    }
};

// The shared settings are in their file by the time the application object
// is gone, not only among the static destructors after it: by then the
// settings folder may be gone (a test's temporary home) and Qt's own statics
// half torn down, so a write still under way would fail or meet a destroyed
// lock. The instance itself stays, for objects that still hold it.
static void flushSharedDefaults()
{
    UserDefaults* shared = nullptr;
    {
        QMutexLocker lock(&sharedMutex());
        shared = sharedSlot().get();
    }
    if (shared)
        shared->flush();
}

UserDefaults& UserDefaults::standard()
{
    QMutexLocker lock(&sharedMutex());
    auto& slot = sharedSlot();
    if (!slot) {
        slot.reset(new UserDefaults([] { return std::make_unique<QSettings>(); }, nullptr));
        registerFlushAtExit();
    }
    return *slot;
}

void UserDefaults::registerFlushAtExit()
{
    static bool registered = false;
    if (registered || !QCoreApplication::instance())
        return;
    registered = true;
    qAddPostRoutine(flushSharedDefaults);
}

void UserDefaults::useFile(const QString& path)
{
    QMutexLocker lock(&sharedMutex());
    // The old instance is gone, and its file written, before the new one reads.
    sharedSlot().reset();
    sharedSlot().reset(new UserDefaults(path, nullptr));
    registerFlushAtExit();
}

UserDefaults::UserDefaults(const QString& iniPath, QObject* parent)
    : UserDefaults([iniPath] { return std::make_unique<QSettings>(iniPath, QSettings::IniFormat); }, parent)
{
}

UserDefaults::UserDefaults(std::function<std::unique_ptr<QSettings>()> makeSettings, QObject* parent)
    : QObject(parent), m_writer(std::make_unique<Writer>())
{
    std::promise<QMap<QString, QVariant>> loaded;
    std::future<QMap<QString, QVariant>> values = loaded.get_future();
    Writer* writer = m_writer.get();
    writer->thread = std::thread([writer, makeSettings = std::move(makeSettings), loaded = std::move(loaded)]() mutable {
        writer->run(makeSettings, std::move(loaded));
    });
    m_values = values.get();
}

UserDefaults::~UserDefaults()
{
    {
        const std::lock_guard lock(m_writer->mutex);
        m_writer->stopping = true;
    }
    m_writer->wake.notify_all();
    m_writer->thread.join();
}

void UserDefaults::flush()
{
    std::unique_lock lock(m_writer->mutex);
    const quint64 target = m_writer->queued;
    m_writer->written.wait(lock, [&] { return m_writer->done >= target; });
}

void UserDefaults::queueWrite(const QString& key, std::optional<QVariant> value)
{
    // Under m_mutex, so that the file takes the writes in the order the
    // values did.
    {
        const std::lock_guard lock(m_writer->mutex);
        m_writer->pending.push_back({key, std::move(value)});
        ++m_writer->queued;
    }
    m_writer->wake.notify_one();
}

bool UserDefaults::contains(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    return m_values.contains(normalizedKey(key));
}

QStringList UserDefaults::allKeys() const
{
    QMutexLocker lock(&m_mutex);
    return m_values.keys();
}

QVariant UserDefaults::value(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    return m_values.value(normalizedKey(key));
}

bool UserDefaults::boolValue(const QString& key, bool fallback) const
{
    return toBool(value(key), fallback);
}

qint64 UserDefaults::integerValue(const QString& key, qint64 fallback) const
{
    const QVariant v = value(key);
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? n : fallback;
}

double UserDefaults::doubleValue(const QString& key, double fallback) const
{
    const QVariant v = value(key);
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : fallback;
}

QString UserDefaults::stringValue(const QString& key, const QString& fallback) const
{
    const QVariant v = value(key);
    return v.isValid() ? v.toString() : fallback;
}

QStringList UserDefaults::stringListValue(const QString& key) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return {};
    return v.toStringList();
}

QByteArray UserDefaults::dataValue(const QString& key) const
{
    return value(key).toByteArray();
}

void UserDefaults::setValue(const QString& key, const QVariant& value)
{
    {
        QMutexLocker lock(&m_mutex);
        const QString name = normalizedKey(key);
        m_values.insert(name, value);
        queueWrite(name, value);
    }
    Q_EMIT changed(key);
}

void UserDefaults::remove(const QString& key)
{
    {
        QMutexLocker lock(&m_mutex);
        // As in the settings file: the key and every key under it, or, for
        // no key, everything.
        const QString name = normalizedKey(key);
        if (name.isEmpty()) {
            m_values.clear();
        } else {
            m_values.remove(name);
            const QString below = name + QLatin1Char('/');
            for (auto it = m_values.lowerBound(below); it != m_values.end() && it.key().startsWith(below);)
                it = m_values.erase(it);
        }
        queueWrite(name, std::nullopt);
    }
    Q_EMIT changed(key);
}

} // namespace qvl
