#include "app_fixture.h"
#include "store/document/document_files.h"
#include "store/document/document_coding.h"

#include "app/main_toolbar.h"
#include "app/main_window.h"
#include "app/menu_commands.h"
#include "model/swim_time.h"
#include "store/document/document_reading.h"
#include "ui/database_commands.h"
#include "ui/select_all_fields.h"
#include "ui/time_field.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QToolButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace qvl {

namespace field_being_edited_test {

// A cell whose editor is a closed list of choices, as the event grids'
// round and kind cells are.
class ChoiceDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* combo = new QComboBox(parent);
        combo->addItems({QStringLiteral("Timed Final"), QStringLiteral("Prelim")});
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QComboBox*>(editor)->setCurrentText(index.data().toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText());
    }
};

enum class Kind { text, time, number, combo, date };

// One field of a kind on the page on show, writing the team's name when its
// edit ends (as the pages' fields write their record), and what typing into
// it leaves the name as.
struct Field {
    QWidget* focus = nullptr;
    std::function<void(const QString&)> type;
    QString typed;
    QString stored;
};

void rename(DatabaseStore& store, const QString& name)
{
    EXPECT_TRUE(store.mutate(QStringLiteral("Edit Field"), [name](TeamDatabase& db) { db.name = name; }));
}

// Selects the field's text and types `text` over it, as a coach does.
void typeOver(QWidget* widget, const QString& text)
{
    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(widget, text);
}

Field makeField(Kind kind, QWidget* host, DatabaseStore& store)
{
    auto* layout = host->layout();
    Field field;
    switch (kind) {
    case Kind::text: {
        auto* edit = new QLineEdit(host);
        QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit, &store] { rename(store, edit->text()); });
        layout->addWidget(edit);
        field.focus = edit;
        field.type = [edit](const QString& t) { typeOver(edit, t); };
        field.typed = field.stored = QStringLiteral("Sharks");
        break;
    }
    case Kind::time: {
        auto* time = new TimeField(QString(), 80, host);
        QObject::connect(time, &TimeField::secondsEdited, time,
                         [&store](double seconds) { rename(store, formatSwimTime(seconds)); });
        layout->addWidget(time);
        field.focus = time->lineEdit();
        field.type = [edit = time->lineEdit()](const QString& t) { typeOver(edit, t); };
        field.typed = QStringLiteral("1:02.3");
        field.stored = QStringLiteral("1:02.30");
        break;
    }
    case Kind::number: {
        auto* number = new SelectAllIntField(QString(), host);
        QObject::connect(number, &SelectAllIntField::valueEdited, number,
                         [&store](qint64 value) { rename(store, QString::number(value)); });
        layout->addWidget(number);
        field.focus = number;
        field.type = [number](const QString& t) { typeOver(number, t); };
        field.typed = field.stored = QStringLiteral("7");
        break;
    }
    case Kind::combo: {
        auto* view = new QTableView(host);
        auto* model = new QStandardItemModel(1, 1, view);
        model->setItem(0, 0, new QStandardItem(QStringLiteral("Timed Final")));
        view->setModel(model);
        view->setItemDelegate(new ChoiceDelegate(view));
        QObject::connect(model, &QStandardItemModel::itemChanged, view,
                         [&store](QStandardItem* item) { rename(store, item->text()); });
        layout->addWidget(view);
        field.focus = view;
        // The cell's editor opens and a choice is made in it; the editor is
        // still open when the path runs.
        field.type = [view](const QString& t) {
            view->setCurrentIndex(view->model()->index(0, 0));
            view->edit(view->currentIndex());
            auto* combo = view->findChild<QComboBox*>();
            ASSERT_NE(combo, nullptr);
            combo->setFocus();
            combo->setCurrentText(t);
        };
        field.typed = field.stored = QStringLiteral("Prelim");
        break;
    }
    case Kind::date: {
        auto* date = new QDateEdit(QDate(2024, 1, 1), host);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        // The value is taken as the editing ends, not at every digit.
        date->setKeyboardTracking(false);
        QObject::connect(date, &QDateEdit::dateChanged, date,
                         [&store](QDate day) { rename(store, day.toString(Qt::ISODate)); });
        layout->addWidget(date);
        field.focus = date;
        field.type = [date](const QString& t) {
            date->selectAll();
            QTest::keyClicks(date, t);
        };
        field.typed = field.stored = QStringLiteral("2024-03-05");
        break;
    }
    }
    // Shown at once, as on a page that is on screen.
    for (QWidget* child : host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->show();
    return field;
}

const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::text:
        return "text";
    case Kind::time:
        return "time";
    case Kind::number:
        return "number";
    case Kind::combo:
        return "combo";
    case Kind::date:
        return "date";
    }
    return "";
}

// The items of a menu and its submenus, as "Menu/Item".
QAction* menuItem(QMenuBar* bar, const QString& path)
{
    for (QAction* top : bar->actions()) {
        QString title = top->text();
        title.remove(QLatin1Char('&'));
        for (QAction* action : top->menu()->actions()) {
            if (title + QLatin1Char('/') + action->text() == path)
                return action;
        }
    }
    ADD_FAILURE() << "no item " << path.toStdString();
    return nullptr;
}

// The paths that write, back up, replace the database or leave the page.
enum class Path {
    save,
    saveAs,
    backUp,
    backUpTo,
    quit,
    close,
    pageSwitch,
    toolbarSave,
    toolbarBackup,
    newDatabase,
    open,
    openRecent,
    restore,
    drop,
};

// The database held in a backup archive.
QString nameInBackup(const QString& file)
{
    RestoredBackup restored;
    readBackupToRestore(file, QString(), restored);
    return restored.hasDocument ? restored.decoded.name : QStringLiteral("(no backup)");
}

// A toolbar button clicked as with the mouse: the button takes no focus,
// so the field being edited keeps it.
void clickToolbarButton(MainToolbar* toolbar, QAction* action)
{
    auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(action));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Files dropped on the main window, as from the file manager.
void dropFiles(QWidget* window, const QStringList& paths)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    mime.setUrls(urls);
    const QPointF at(window->width() / 2.0, window->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
}

} // namespace field_being_edited_test

namespace {

using namespace field_being_edited_test;

class FieldBeingEditedTest : public test::AppFixture {
protected:
    // The app on a saved database named "Team", with a host for fields on
    // the page on show and the window holding the keyboard focus.
    QuorvelApp& start()
    {
        other = writeDatabase(QStringLiteral("Other.rurozu"), database(QStringLiteral("Other"), 2));
        setRecentDatabases({other});
        QuorvelApp& a = launch();
        path = writeDatabase(QStringLiteral("Team.rurozu"), database(QStringLiteral("Team"), 1));
        a.store().files().openDatabase(path);
        backups = dir.filePath(QStringLiteral("backups-%1").arg(++starts));
        QDir().mkpath(backups);
        EXPECT_TRUE(a.store().mutateWithoutUndo([&](TeamDatabase& db) { db.preferences.backupDirectory = backups; }));
        a.store().save(path, false);
        EXPECT_FALSE(a.store().isDirty());
        MainWindow* window = a.mainWindow();
        host = new QWidget(window->currentPage());
        new QVBoxLayout(host);
        host->resize(400, 200);
        host->show();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == window; }));
        return a;
    }

    static QString nameInFile(const QString& file)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("(no file)");
        return qvl::decodeDatabase(f.readAll()).name;
    }

    // Runs `path` as the coach would: its menu item (what its key does), or
    // the window's close button.
    void run(QuorvelApp& a, Path p)
    {
        QMenuBar* bar = a.mainWindow()->menuBar();
        switch (p) {
        case Path::save:
            menuItem(bar, QStringLiteral("File/Save"))->trigger();
            break;
        case Path::saveAs:
            presenter.saveAnswer = dir.filePath(QStringLiteral("Copy.rurozu"));
            menuItem(bar, QStringLiteral("File/Save As\u2026"))->trigger();
            break;
        case Path::backUp:
            menuItem(bar, QStringLiteral("File/Back Up Now"))->trigger();
            break;
        case Path::quit:
            presenter.answers = {0}; // Save & Quit
            menuItem(bar, QStringLiteral("File/Quit"))->trigger();
            break;
        case Path::close:
            presenter.answers = {0}; // Save & Quit
            a.mainWindow()->close();
            EXPECT_TRUE(test::waitUntil([&] { return terminations > 0 || !presenter.questions.isEmpty(); }));
            break;
        case Path::pageSwitch: {
            // Ctrl+2.
            QAction* athletes = menuItem(bar, QStringLiteral("Go/Athletes"));
            EXPECT_EQ(athletes->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_2));
            athletes->trigger();
            break;
        }
        case Path::backUpTo:
            presenter.saveAnswer = dir.filePath(QStringLiteral("To.qvlbak"));
            menuItem(bar, QStringLiteral("File/Back Up To\u2026"))->trigger();
            break;
        case Path::toolbarSave:
            clickToolbarButton(a.mainWindow()->mainToolbar(), a.mainWindow()->mainToolbar()->saveAction());
            break;
        case Path::toolbarBackup:
            clickToolbarButton(a.mainWindow()->mainToolbar(), a.mainWindow()->mainToolbar()->backupAction());
            break;
        // The database about to be replaced is asked about: "Save".
        case Path::newDatabase:
            presenter.answers = {0};
            menuItem(bar, QStringLiteral("File/New Database"))->trigger();
            break;
        case Path::open:
            presenter.answers = {0};
            presenter.openAnswer = other;
            menuItem(bar, QStringLiteral("File/Open\u2026"))->trigger();
            break;
        case Path::openRecent: {
            presenter.answers = {0};
            QMenu* recent = a.menus()->openRecentMenu();
            Q_EMIT recent->aboutToShow();
            QAction* item = nullptr;
            for (QAction* action : recent->actions())
                item = action->toolTip() == other ? action : item;
            ASSERT_NE(item, nullptr);
            item->trigger();
            break;
        }
        case Path::restore:
            presenter.answers = {0};
            // The panel is cancelled: the question came before it.
            presenter.openAnswer.reset();
            menuItem(bar, QStringLiteral("File/Restore From Backup\u2026"))->trigger();
            break;
        case Path::drop:
            presenter.answers = {0};
            // The open follows the drop, once its handling is over.
            dropFiles(a.mainWindow(), {other});
            break;
        }
    }

    // The row's window goes, its test field first: a field that still held
    // typed text would hand it in while the page around it is being
    // destroyed.
    void finish()
    {
        delete host;
        host = nullptr;
        app.reset();
    }

    QString path;
    QString other;
    QString backups;
    int starts = 0;
    QWidget* host = nullptr;
};

// Whatever the kind of field and whichever way the coach saves, quits or
// leaves the page, the value typed and not yet committed is in the
// database first: the file, the copy or the backup holds it, and a quit
// asks about it.
TEST_F(FieldBeingEditedTest, TheFieldBeingEditedIsCommittedBeforeEachPath)
{
    const struct {
        const char* name;
        Path path;
    } paths[] = {
        {"Save", Path::save},
        {"Save As", Path::saveAs},
        {"Back Up Now", Path::backUp},
        {"Back Up To", Path::backUpTo},
        {"Quit", Path::quit},
        {"close the window", Path::close},
        {"page switch", Path::pageSwitch},
        {"toolbar Save", Path::toolbarSave},
        {"toolbar Backup", Path::toolbarBackup},
        {"New Database", Path::newDatabase},
        {"Open", Path::open},
        {"Open Recent", Path::openRecent},
        {"Restore From Backup", Path::restore},
        {"drop of a file", Path::drop},
    };
    for (const Kind kind : {Kind::text, Kind::time, Kind::number, Kind::combo, Kind::date}) {
        for (const auto& p : paths) {
            SCOPED_TRACE(testing::Message() << kindName(kind) << " field, " << p.name);
            QuorvelApp& a = start();
            Field field = makeField(kind, host, a.store());
            field.focus->setFocus();
            ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == field.focus; }));
            field.type(field.typed);
            ASSERT_EQ(a.store().db().name, QStringLiteral("Team")) << "nothing is written while typing";
            presenter.questions.clear();
            terminations = 0;

            run(a, p.path);

            switch (p.path) {
            case Path::save:
            case Path::toolbarSave:
                EXPECT_EQ(a.store().db().name, field.stored);
                EXPECT_EQ(nameInFile(path), field.stored);
                EXPECT_FALSE(a.store().isDirty());
                break;
            case Path::backUpTo:
                EXPECT_EQ(nameInBackup(dir.filePath(QStringLiteral("To.qvlbak"))), field.stored);
                break;
            case Path::toolbarBackup: {
                const QStringList written = QDir(backups).entryList({QStringLiteral("*.qvlbak")}, QDir::Files);
                ASSERT_EQ(written.size(), 1);
                EXPECT_EQ(nameInBackup(QDir(backups).filePath(written.first())), field.stored);
                break;
            }
            case Path::newDatabase:
            case Path::open:
            case Path::openRecent:
            case Path::restore:
            case Path::drop:
                if (p.path == Path::drop) {
                    EXPECT_TRUE(test::waitUntil([&] {
                        return !presenter.questions.isEmpty() || a.store().db().name == QStringLiteral("Other");
                    }));
                }
                EXPECT_EQ(presenter.questions, QStringList{QStringLiteral("Save changes to this database?")})
                    << "the database about to be replaced is asked about";
                EXPECT_EQ(nameInFile(path), field.stored) << "its file holds the value typed";
                if (p.path == Path::open || p.path == Path::openRecent || p.path == Path::drop) {
                    EXPECT_TRUE(test::waitUntil([&] { return a.store().db().name == QStringLiteral("Other"); }));
                } else if (p.path == Path::newDatabase) {
                    EXPECT_TRUE(a.store().currentPath().isEmpty());
                }
                break;
            case Path::saveAs:
                EXPECT_EQ(a.store().db().name, field.stored);
                EXPECT_EQ(nameInFile(dir.filePath(QStringLiteral("Copy.rurozu"))), field.stored);
                break;
            case Path::backUp:
                EXPECT_EQ(a.store().db().name, field.stored);
                EXPECT_EQ(QDir(backups).entryList({QStringLiteral("*.qvlbak")}, QDir::Files).size(), 1);
                break;
            case Path::quit:
            case Path::close:
                EXPECT_EQ(presenter.questions, QStringList{QStringLiteral("Save changes before quitting?")})
                    << "a committed change is asked about";
                EXPECT_EQ(terminations, 1);
                EXPECT_EQ(nameInFile(path), field.stored);
                break;
            case Path::pageSwitch:
                EXPECT_EQ(a.store().db().name, field.stored);
                EXPECT_EQ(a.mainWindow()->currentPageItem(), SidebarItem::athletes);
                break;
            }
            presenter.saveAnswer.reset();
            presenter.openAnswer.reset();
            presenter.answers.clear();
            finish();
        }
    }
}

// A typo in the field is told as leaving it tells it, and stops a save, a
// quit or a page switch by its key with the field shown and focused; the
// stored value stays.
TEST_F(FieldBeingEditedTest, ATypoIsToldAndStopsTheSaveOrTheQuit)
{
    const struct {
        Kind kind;
        const char* typo;
    } typos[] = {{Kind::time, "2:1q"}, {Kind::time, "1:02.4x"}, {Kind::number, "8x"}};
    const struct {
        const char* name;
        Path path;
    } paths[] = {
        {"Save", Path::save},
        {"Quit", Path::quit},
        {"page switch", Path::pageSwitch},
        {"Back Up To", Path::backUpTo},
        {"toolbar Save", Path::toolbarSave},
        {"toolbar Backup", Path::toolbarBackup},
        {"New Database", Path::newDatabase},
        {"Open", Path::open},
        {"Open Recent", Path::openRecent},
        {"Restore From Backup", Path::restore},
        {"drop of a file", Path::drop},
    };
    for (const auto& t : typos) {
        for (const auto& p : paths) {
            SCOPED_TRACE(testing::Message() << kindName(t.kind) << " field \"" << t.typo << "\", " << p.name);
            QuorvelApp& a = start();
            Field field = makeField(t.kind, host, a.store());
            field.focus->setFocus();
            ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == field.focus; }));
            field.type(QString::fromUtf8(t.typo));
            a.store().clearLastMessage();
            presenter.questions.clear();
            presenter.savePanels.clear();
            presenter.openPanels = 0;
            terminations = 0;

            run(a, p.path);
            // What a drop would have opened is queued after it.
            QCoreApplication::processEvents();

            EXPECT_EQ(a.store().db().name, QStringLiteral("Team"));
            EXPECT_EQ(a.store().currentPath(), path);
            EXPECT_EQ(nameInFile(path), QStringLiteral("Team"));
            EXPECT_EQ(presenter.openPanels, 0);
            EXPECT_TRUE(QDir(backups).entryList({QStringLiteral("*.qvlbak")}, QDir::Files).isEmpty());
            EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("To.qvlbak"))));
            ASSERT_TRUE(a.store().lastMessage().has_value()) << "the typo is told";
            EXPECT_EQ(a.store().lastMessage()->title, QStringLiteral("Change not made"));
            EXPECT_TRUE(a.store().lastMessage()->detail.contains(QString::fromUtf8(t.typo)))
                << a.store().lastMessage()->detail.toStdString();
            EXPECT_TRUE(presenter.questions.isEmpty());
            EXPECT_EQ(terminations, 0);
            EXPECT_NE(a.mainWindow()->currentPageItem(), SidebarItem::athletes);
            EXPECT_TRUE(field.focus->isVisible());
            EXPECT_EQ(QApplication::focusWidget(), field.focus) << "the field is shown for the coach to mend";
            EXPECT_TRUE(presenter.savePanels.isEmpty());
            finish();
        }
    }
}

// Every item of the File menu (Open Recent's included) and every toolbar
// button but those that only show a page or the customizing sheet takes
// the field being edited with it first: with a typo in the field each is
// stopped there, the typo told, and nothing is written, asked about, opened
// or replaced. An item added without the window's database commands fails
// here, whatever it is called.
TEST_F(FieldBeingEditedTest, EveryFileItemAndToolbarButtonStopsOnATypo)
{
    // The items, found on a first window: menu items by their titles,
    // toolbar buttons by their place.
    QStringList menuItems;
    QList<int> toolbarButtons;
    {
        QuorvelApp& a = start();
        const std::function<void(QMenu*, const QString&)> collect = [&](QMenu* menu, const QString& prefix) {
            Q_EMIT menu->aboutToShow();
            for (QAction* action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                if (action->menu())
                    collect(action->menu(), prefix + action->text() + QLatin1Char('/'));
                else
                    menuItems.append(prefix + action->text());
            }
        };
        collect(a.menus()->fileMenu(), QString());
        MainToolbar* toolbar = a.mainWindow()->mainToolbar();
        // These only show a page (which commits the field as a page switch
        // does) or the sheet, whose window takes the focus.
        const QList<QAction*> showOnly{toolbar->importAction(), toolbar->exportAction(), toolbar->reportsAction(),
                                       toolbar->customizeAction(), a.mainWindow()->toggleSidebarAction()};
        const QList<QAction*> actions = toolbar->actions();
        for (int i = 0; i < actions.size(); ++i) {
            if (qobject_cast<QToolButton*>(toolbar->widgetForAction(actions[i])) && !showOnly.contains(actions[i]))
                toolbarButtons.append(i);
        }
        app.reset();
    }
    ASSERT_TRUE(menuItems.contains(QStringLiteral("Open Recent/Other")));
    ASSERT_EQ(toolbarButtons.size(), 2) << "Save and Backup";

    const auto check = [&](const QString& what, const std::function<void(QuorvelApp&)>& press) {
        SCOPED_TRACE(what.toStdString());
        QuorvelApp& a = start();
        Field field = makeField(Kind::time, host, a.store());
        field.focus->setFocus();
        ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == field.focus; }));
        field.type(QStringLiteral("2:1q"));
        a.store().clearLastMessage();
        presenter.questions.clear();
        presenter.savePanels.clear();
        presenter.openPanels = 0;
        presenter.saveAnswer = dir.filePath(QStringLiteral("Any.qvlbak"));
        presenter.openAnswer = other;
        terminations = 0;

        press(a);
        QCoreApplication::processEvents();

        ASSERT_TRUE(a.store().lastMessage().has_value()) << "the typo is told";
        EXPECT_EQ(a.store().lastMessage()->title, QStringLiteral("Change not made"));
        EXPECT_EQ(QApplication::focusWidget(), field.focus);
        EXPECT_TRUE(presenter.questions.isEmpty());
        EXPECT_TRUE(presenter.savePanels.isEmpty());
        EXPECT_EQ(presenter.openPanels, 0);
        EXPECT_EQ(terminations, 0);
        EXPECT_EQ(a.store().currentPath(), path);
        EXPECT_EQ(a.store().db().name, QStringLiteral("Team"));
        EXPECT_TRUE(QDir(backups).entryList({QStringLiteral("*.qvlbak")}, QDir::Files).isEmpty());
        presenter.saveAnswer.reset();
        presenter.openAnswer.reset();
        finish();
    };
    for (const QString& item : menuItems) {
        check(QStringLiteral("File/") + item, [&](QuorvelApp& a) {
            QMenu* menu = a.menus()->fileMenu();
            QStringList steps = item.split(QLatin1Char('/'));
            const QString last = steps.takeLast();
            for (const QString& step : steps) {
                Q_EMIT menu->aboutToShow();
                QMenu* sub = nullptr;
                for (QAction* action : menu->actions())
                    sub = action->menu() && action->text() == step ? action->menu() : sub;
                ASSERT_NE(sub, nullptr) << step.toStdString();
                menu = sub;
            }
            Q_EMIT menu->aboutToShow();
            QAction* found = nullptr;
            for (QAction* action : menu->actions())
                found = action->text() == last ? action : found;
            ASSERT_NE(found, nullptr) << last.toStdString();
            found->trigger();
        });
    }
    for (const int place : toolbarButtons) {
        check(QStringLiteral("toolbar button %1").arg(place), [&](QuorvelApp& a) {
            MainToolbar* toolbar = a.mainWindow()->mainToolbar();
            clickToolbarButton(toolbar, toolbar->actions().value(place));
        });
    }
}

// Every command of the window, wherever it sits (a menu item of any menu,
// its key, a toolbar button, a key of the window itself), waits for the
// field being edited: with a typo in the field each is stopped there, the
// typo told and the field kept, and nothing is undone, written, asked,
// opened, shown, zoomed or moved. Only the pasteboard items act on the field
// itself and pass. A command connected past the window's commit point fails
// here, whatever it is called and wherever it is added.
TEST_F(FieldBeingEditedTest, EveryCommandOfTheWindowWaitsForTheFieldBeingEdited)
{
    const QStringList onTheField{QStringLiteral("Edit/Cut"), QStringLiteral("Edit/Copy"),
                                 QStringLiteral("Edit/Paste"), QStringLiteral("Edit/Select All")};
    // Every action of the window by a name that finds it again on the next
    // window: menu items by their path, toolbar buttons and the window's own
    // actions by their place.
    struct Found {
        QString name;
        std::function<QAction*(QuorvelApp&)> find;
    };
    std::vector<Found> commands;
    QStringList calls;
    const auto hooked = [&]() -> QuorvelApp& {
        UpdaterHooks updater;
        updater.checkNow = [&] { calls.append(QStringLiteral("update check")); };
        QuorvelApp& a = makeApp({}, std::move(updater));
        a.showSettingsWindow = [&] { calls.append(QStringLiteral("settings")); };
        a.openUserGuide = [&] { calls.append(QStringLiteral("guide")); };
        a.openWebsitePage = [&](const QString& page) { calls.append(page); };
        return start();
    };
    // By places, as titles change (Undo names its step).
    const std::function<QAction*(QMenu*, const QList<qsizetype>&)> walkTo =
        [&](QMenu* menu, const QList<qsizetype>& places) -> QAction* {
        Q_EMIT menu->aboutToShow();
        QAction* action = menu->actions().value(places.first());
        if (!action || places.size() == 1)
            return action;
        return action->menu() ? walkTo(action->menu(), places.mid(1)) : nullptr;
    };
    const auto barItem = [walkTo](QuorvelApp& a, const QList<qsizetype>& places) -> QAction* {
        QAction* top = a.mainWindow()->menuBar()->actions().value(places.first());
        return top ? walkTo(top->menu(), places.mid(1)) : nullptr;
    };
    {
        QuorvelApp& a = hooked();
        const std::function<void(QMenu*, const QStringList&, const QList<qsizetype>&)> collect =
            [&](QMenu* menu, const QStringList& path, const QList<qsizetype>& places) {
                Q_EMIT menu->aboutToShow();
                const QList<QAction*> actions = menu->actions();
                for (qsizetype i = 0; i < actions.size(); ++i) {
                    QAction* action = actions[i];
                    if (action->isSeparator())
                        continue;
                    const QStringList here = path + QStringList{action->text()};
                    const QList<qsizetype> at = places + QList<qsizetype>{i};
                    if (action->menu()) {
                        collect(action->menu(), here, at);
                        continue;
                    }
                    const QString name = here.join(QLatin1Char('/'));
                    // The pasteboard items show their key after a tab.
                    if (onTheField.contains(name.section(QLatin1Char('\t'), 0, 0)))
                        continue;
                    commands.push_back({name, [barItem, at](QuorvelApp& app) { return barItem(app, at); }});
                }
            };
        const QList<QAction*> bar = a.mainWindow()->menuBar()->actions();
        for (qsizetype i = 0; i < bar.size(); ++i) {
            QString title = bar[i]->text();
            collect(bar[i]->menu(), {title.remove(QLatin1Char('&'))}, {i});
        }
        MainToolbar* toolbar = a.mainWindow()->mainToolbar();
        for (qsizetype i = 0; i < toolbar->actions().size(); ++i) {
            if (!qobject_cast<QToolButton*>(toolbar->widgetForAction(toolbar->actions()[i])))
                continue;
            commands.push_back({QStringLiteral("toolbar button %1 (%2)").arg(i).arg(toolbar->actions()[i]->text()),
                                [i](QuorvelApp& app) { return app.mainWindow()->mainToolbar()->actions().value(i); }});
        }
        for (qsizetype i = 0; i < a.mainWindow()->actions().size(); ++i) {
            commands.push_back({QStringLiteral("window action %1 (%2)")
                                    .arg(i)
                                    .arg(a.mainWindow()->actions()[i]->shortcut().toString()),
                                [i](QuorvelApp& app) { return app.mainWindow()->actions().value(i); }});
        }
        finish();
    }
    ASSERT_GT(commands.size(), size_t(50));

    // A dialog a command would open on its own is closed, and counted.
    int dialogs = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, &closer, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ++dialogs;
            modal->close();
        }
    });
    closer.start(20);

    for (const Found& command : commands) {
        SCOPED_TRACE(command.name.toStdString());
        QuorvelApp& a = hooked();
        // A step the Undo item would take back.
        rename(a.store(), QStringLiteral("Team 2"));
        QAction* action = command.find(a);
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(isWindowCommand(action)) << "connected through the commit point";
        if (!action->isEnabled()) {
            finish();
            continue;
        }
        Field field = makeField(Kind::time, host, a.store());
        field.focus->setFocus();
        ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == field.focus; }));
        field.type(QStringLiteral("2:1q"));
        a.store().clearLastMessage();
        presenter.questions.clear();
        presenter.savePanels.clear();
        presenter.openPanels = 0;
        presenter.saveAnswer = dir.filePath(QStringLiteral("Any.qvlbak"));
        presenter.openAnswer = other;
        terminations = 0;
        calls.clear();
        dialogs = 0;
        const SidebarItem page = a.mainWindow()->currentPageItem();
        const auto columns = a.mainWindow()->columnVisibility();
        const qsizetype steps = a.store().undoStack().size();
        const double zoom = scale->contentFactor();
        qsizetype windows = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            windows += top->isVisible();

        if (auto* button = qobject_cast<QToolButton*>(a.mainWindow()->mainToolbar()->widgetForAction(action)))
            QTest::mouseClick(button, Qt::LeftButton);
        else
            action->trigger();
        QCoreApplication::processEvents();

        EXPECT_EQ(a.store().lastMessage().value_or(StoreMessage{}).title, QStringLiteral("Change not made"))
            << "the typo is told";
        EXPECT_EQ(QApplication::focusWidget(), field.focus);
        EXPECT_EQ(a.store().db().name, QStringLiteral("Team 2"));
        EXPECT_EQ(a.store().undoStack().size(), steps);
        EXPECT_EQ(a.store().currentPath(), path);
        EXPECT_EQ(nameInFile(path), QStringLiteral("Team"));
        EXPECT_TRUE(QDir(backups).entryList({QStringLiteral("*.qvlbak")}, QDir::Files).isEmpty());
        EXPECT_TRUE(presenter.questions.isEmpty());
        EXPECT_TRUE(presenter.savePanels.isEmpty());
        EXPECT_EQ(presenter.openPanels, 0);
        EXPECT_EQ(terminations, 0);
        EXPECT_TRUE(calls.isEmpty()) << calls.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(dialogs, 0);
        EXPECT_EQ(a.mainWindow()->currentPageItem(), page);
        EXPECT_EQ(a.mainWindow()->columnVisibility(), columns);
        EXPECT_DOUBLE_EQ(scale->contentFactor(), zoom);
        EXPECT_FALSE(a.mainWindow()->isMinimized());
        EXPECT_FALSE(a.mainWindow()->isMaximized());
        qsizetype windowsAfter = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            windowsAfter += top->isVisible();
        EXPECT_EQ(windowsAfter, windows) << "no window, sheet or menu opened";
        presenter.saveAnswer.reset();
        presenter.openAnswer.reset();
        finish();
    }
}

// Ctrl+Z typed in a field is the Undo item's: with a typo in the field it
// is stopped there too, so the step before the typing is not taken back.
TEST_F(FieldBeingEditedTest, UndoKeysInAFieldWithATypoUndoNothing)
{
    for (const bool redo : {false, true}) {
        SCOPED_TRACE(redo ? "redo" : "undo");
        QuorvelApp& a = start();
        rename(a.store(), QStringLiteral("Team 2"));
        rename(a.store(), QStringLiteral("Team 3"));
        if (redo)
            a.store().undo();
        const QString name = a.store().db().name;
        Field field = makeField(Kind::time, host, a.store());
        field.focus->setFocus();
        ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == field.focus; }));
        field.type(QStringLiteral("1:02.4x"));
        a.store().clearLastMessage();

        QTest::keyClick(field.focus, Qt::Key_Z, redo ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);

        EXPECT_EQ(a.store().lastMessage().value_or(StoreMessage{}).title, QStringLiteral("Change not made"))
            << "the typo is told";
        EXPECT_EQ(a.store().db().name, name) << "no step taken back or again";
        EXPECT_EQ(QApplication::focusWidget(), field.focus);
        finish();
    }
}

} // namespace
} // namespace qvl
