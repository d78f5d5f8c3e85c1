/*
 * Checks how a reachability value becomes a yes or no, and which CloudKit environment name a
 * stored setting yields. The first test pins the static mapping and then holds a live monitor to
 * it; the second writes values under one key and asks for the environment after each.
 */
#include "platform/cloud/cloud_database.h"
#include "platform/cloud/network_monitor.h"
#include "platform/user_defaults.h"

#include "common/qstring_printer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace network_monitor_test {

TEST(NetworkMonitor, OnlyAKnownDisconnectionIsUnreachable)
{
    using R = QNetworkInformation::Reachability;
    EXPECT_TRUE(qvl::NetworkMonitor::isReachable(R::Unknown));
    EXPECT_FALSE(qvl::NetworkMonitor::isReachable(R::Disconnected));
    EXPECT_TRUE(qvl::NetworkMonitor::isReachable(R::Local));
    EXPECT_TRUE(qvl::NetworkMonitor::isReachable(R::Site));
    EXPECT_TRUE(qvl::NetworkMonitor::isReachable(R::Online));

    // Headless test machines may have no backend at all: reachable then.
    qvl::NetworkMonitor monitor;
    // With a backend the answer depends on the machine's network, so the live value is put through
    // the mapping checked above.
    if (!QNetworkInformation::instance())
        EXPECT_TRUE(monitor.isReachable());
    else
        EXPECT_EQ(monitor.isReachable(), qvl::NetworkMonitor::isReachable(QNetworkInformation::instance()->reachability()));
}

TEST(CloudEnvironment, ExactlyDevelopmentElseProduction)
{
    QTemporaryDir dir;
    // Redirects the defaults to a temporary file before the first access, keeping the test's
    // values out of the real settings.
    qvl::UserDefaults::useFile(dir.filePath(QStringLiteral("settings.ini")));
    auto& defaults = qvl::UserDefaults::standard();
    const QString key = QStringLiteral("cloudSync.environment");
    defaults.remove(key);
    EXPECT_EQ(qvl::cloudKitEnvironment(), QStringLiteral("Production"));
    struct Case {
        QVariant value;
        const char* expected;
    };
    // The match is exact: other case, a trailing space or a number all fall back to Production.
    const Case cases[] = {
        {QStringLiteral("Development"), "Development"},
        {QStringLiteral("Production"), "Production"},
        {QStringLiteral("development"), "Production"},
        {QStringLiteral("Development "), "Production"},
        {QStringLiteral("Staging"), "Production"},
        {42, "Production"},
    };
    for (const auto& c : cases) {
        defaults.setValue(key, c.value);
        EXPECT_EQ(qvl::cloudKitEnvironment(), QString::fromLatin1(c.expected)) << c.value.toString().toStdString();
    }
    defaults.remove(key);
}

} // namespace network_monitor_test
