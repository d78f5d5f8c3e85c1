#pragma once

#include <QMutex>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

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
class UserDefaults : public QObject {
    Q_OBJECT
public:
    // The shared instance, over the application's native settings unless a
    // test or the caller chose a file.
    static UserDefaults& standard();

    // Points the shared instance at an INI file (tests, portable use).
    static void useFile(const QString& path);

    explicit UserDefaults(const QString& iniPath, QObject* parent = nullptr);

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

Q_SIGNALS:
    void changed(const QString& key);

private:
    UserDefaults(std::unique_ptr<QSettings> settings, QObject* parent);

    mutable QMutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
};

} // namespace qvl
