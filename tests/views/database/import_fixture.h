#pragma once

// A real store with a scripted presenter, the navigation state and a data
// window over temporary user defaults, and a folder for the files a test
// imports.

#include "app/navigation_state.h"
#include "app/scripted_presenter.h"
#include "common/gui_test_support.h"
#include "common/test_support.h"
#include "platform/user_defaults.h"
#include "common/test_store.h"
#include "store/backups/zip_writer.h"
#include "ui/data_window_store.h"
#include "views/database/import_page_model.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace qvl::test {

inline QByteArray zipOf(const std::vector<std::pair<QString, QByteArray>>& members)
{
    ZipWriter writer;
    for (const auto& [name, data] : members)
        writer.add(name, data);
    return writer.archiveData(QDateTime(QDate(2024, 3, 1), QTime(12, 0)));
}

// Runs the event loop until the page has read every file it was handed and
// finished with it (a refusal shown, an import applied, a sheet requested).
inline bool runsFinished(const ImportPageModel& model, int timeoutMs = 20000)
{
    return waitUntil([&] { return !model.busy(); }, timeoutMs);
}

inline const char* const kEV3Fixture = "hytek/Meet Events-2023 Tennessee vs Louisville-12Oct2023-002.ev3";

class ImportFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.ini")));
        dataWindow = std::make_unique<DataWindowStore>(*defaults);
        ownedStore.setPresenter(&presenter);
    }
    void TearDown() override { ownedStore.setPresenter(nullptr); }

    // Puts a database in place without an undo step.
    void load(const TeamDatabase& db)
    {
        EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& d) { d = db; }));
    }

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<DataWindowStore> dataWindow;
    ScriptedPresenter presenter;
    qvl::test::OwnedStore ownedStore;
    qvl::StoreFace& store = ownedStore.face();
    NavigationState navigation;
};

} // namespace qvl::test
