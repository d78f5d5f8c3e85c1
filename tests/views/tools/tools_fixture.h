#pragma once

// A store holding a given database as if just opened, a stopwatch clock the
// test moves by hand, and the decimal-mark setting in a settings file of the
// test's own.

#include "analysis/tools/stopwatch_model.h"
#include "model/team_database.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <chrono>

namespace qvl::test {

class ToolsStore : public DatabaseStore {
public:
    explicit ToolsStore(TeamDatabase db = {})
    {
        setDatabase(std::move(db));
        setUndoStacks({}, {});
        setDirty(false);
    }
    void setDatabaseForTest(TeamDatabase db) { setDatabase(std::move(db)); }
    QStringList undoNames() const
    {
        QStringList names;
        for (const UndoEntry& entry : undoStack())
            names << entry.actionName;
        return names;
    }
};

class ManualStopwatchClock : public StopwatchClock {
public:
    std::chrono::nanoseconds steadyNow() const override { return m_steady; }
    QDateTime now() const override { return m_wall; }
    void advance(double seconds)
    {
        const auto by = std::chrono::nanoseconds(qint64(seconds * 1e9));
        m_steady += by;
        m_wall = m_wall.addMSecs(std::chrono::duration_cast<std::chrono::milliseconds>(by).count());
    }
    void setWall(const QDateTime& wall) { m_wall = wall; }

private:
    std::chrono::nanoseconds m_steady{1'000'000'000};
    QDateTime m_wall = QDateTime(QDate(2025, 3, 4), QTime(15, 0), Qt::UTC);
};

// Points the user defaults at a file of the test's own, with the decimal
// point unless a test asks for the comma.
class ToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UserDefaults::useFile(s_dir.filePath(QStringLiteral("tools.ini")));
        useDecimalComma(false);
    }
    static void useDecimalComma(bool comma)
    {
        UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"),
                                          comma ? QStringLiteral("comma") : QStringLiteral("point"));
    }
    static inline QTemporaryDir s_dir;
};

} // namespace qvl::test
