#include "platform/user_defaults.h"

#include <QMutexLocker>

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

} // namespace

UserDefaults& UserDefaults::standard()
{
    QMutexLocker lock(&sharedMutex());
    auto& slot = sharedSlot();
    if (!slot)
        slot.reset(new UserDefaults(std::make_unique<QSettings>(), nullptr));
    return *slot;
}

void UserDefaults::useFile(const QString& path)
{
    QMutexLocker lock(&sharedMutex());
    sharedSlot().reset(new UserDefaults(path, nullptr));
}

UserDefaults::UserDefaults(const QString& iniPath, QObject* parent)
    : UserDefaults(std::make_unique<QSettings>(iniPath, QSettings::IniFormat), parent)
{
}

UserDefaults::UserDefaults(std::unique_ptr<QSettings> settings, QObject* parent)
    : QObject(parent), m_settings(std::move(settings))
{
}

bool UserDefaults::contains(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    return m_settings->contains(key);
}

QStringList UserDefaults::allKeys() const
{
    QMutexLocker lock(&m_mutex);
    return m_settings->allKeys();
}

QVariant UserDefaults::value(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    return m_settings->value(key);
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
        m_settings->setValue(key, value);
        m_settings->sync();
    }
    Q_EMIT changed(key);
}

void UserDefaults::remove(const QString& key)
{
    {
        QMutexLocker lock(&m_mutex);
        m_settings->remove(key);
        m_settings->sync();
    }
    Q_EMIT changed(key);
}

} // namespace qvl
