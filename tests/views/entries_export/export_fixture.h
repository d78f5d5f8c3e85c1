#pragma once
// The entries grid's small database with entries, a store holding it and
// user defaults of its own in a temporary folder.

#include "views/entries_grid/grid_fixture.h"

#include "app/scripted_presenter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace qvl::test {

class ExportSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("d.ini")));
        ownedStore.setPresenter(&presenter);
    }
    void TearDown() override { ownedStore.setPresenter(nullptr); }
    // `count` entries of the girls' 100 free for ABC (Lee, Moss, Ortiz in
    // turn), then one for Park of RAYS.
    void enter(int count)
    {
        const Athlete* girls[] = {&f.ann, &f.bea, &f.dee};
        for (int i = 0; i < count; ++i)
            f.db.entries.append(f.entry(f.girls100, girls[i % 3]->id, f.abc.id));
        f.db.entries.append(f.entry(f.girls100, f.eve.id, f.rays.id));
        loadGrid(store, f.db);
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    GridFixture f = makeGridFixture();
    qvl::test::OwnedStore ownedStore;
    qvl::StoreFace& store = ownedStore.face();
    ScriptedPresenter presenter;
};

} // namespace qvl::test
