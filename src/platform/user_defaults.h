#pragma once

#include <QMutex>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QMap>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace qvl {

// Per-user settings that stay on this computer (as opposed to the database's
// own preferences, which travel with the file). Keys keep the names the rest
// of the program uses ("qvl.recentDatabases", "timeDecimalSeparator", ...).
//
// One shared instance serves the process; tests point it at a file of their
// own with `useFile()`. Every write emits `changed` with the key, on the
// thread that wrote. Reads and writes may come from any thread.
//
// A write is seen by every read of the instance at once; the file is written
// behind it by a thread of the instance's own (a burst of writes once), so
// that no caller, the interface thread above all, waits for the disk. The
// file has every write when the instance is destroyed or `flush()` returns.
// Another instance over the same file reads it when it is made.
class UserDefaults : public QObject {
    Q_OBJECT
public:
    // The shared instance, over the application's native settings unless a
    // test or the caller chose a file. Its file has every write made before
    // the application object is destroyed.
    static UserDefaults& standard();

    // Points the shared instance at an INI file (tests, portable use).
    static void useFile(const QString& path);

    explicit UserDefaults(const QString& iniPath, QObject* parent = nullptr);
    ~UserDefaults() override;

    bool contains(const QString& key) const;
    // Every key that holds a value.
    QStringList allKeys() const;
    QVariant value(const QString& key) const;

    bool boolValue(const QString& key, bool fallback = false) const;
    qint64 integerValue(const QString& key, qint64 fallback = 0) const;
    double doubleValue(const QString& key, double fallback = 0) const;
    QString stringValue(const QString& key, const QString& fallback = {}) const;
    QStringList stringListValue(const QString& key) const;
    QByteArray dataValue(const QString& key) const;

    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);

    // Returns once every write made before the call is in the file.
    void flush();

Q_SIGNALS:
    void changed(const QString& key);

private:
    // Has the shared instance flushed when the application object goes.
    static void registerFlushAtExit();
    struct Writer;
    UserDefaults(std::function<std::unique_ptr<QSettings>()> makeSettings, QObject* parent);
    void queueWrite(const QString& key, std::optional<QVariant> value);

    mutable QMutex m_mutex;
    // What the file holds with every write so far, by normalised key.
    QMap<QString, QVariant> m_values;
    std::unique_ptr<Writer> m_writer;
};

} // namespace qvl
