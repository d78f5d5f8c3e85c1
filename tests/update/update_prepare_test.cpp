/*
 * Tests how an update is downloaded, unpacked, checked, staged and armed for installing, and how
 * the sheet and the settings box show it, with no network and no real quit. A scripted transport
 * hands over the bytes that offer() sets, a manual scheduler runs queued work when a test says so,
 * and lambdas answer the installer's probes and its quit request. A typical test calls make(),
 * offer() and prepare() in that order, then reads the checker's prepared update, its message and
 * the cache folder. Others call the archive reader, the signer, the signature check or the
 * installer's static functions directly.
 */
#include "update/bundle_signature.h"
#include "update/update_checker.h"
#include "update/update_zip.h"

#include "common/manual_scheduler.h"
#include "common/qstring_printer.h"
#include "platform/task_runner.h"
#include "platform/user_defaults.h"
#include "update_test_support.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace qvl {
namespace update_prepare_test {

using namespace std::chrono_literals;

// Compared with its case: a bundle whose identifier differs by the small q alone is refused below.
const QString kId = QStringLiteral("app.quorvel.Quorvel");
// Lies under the download site that make() sets. Some refusals repeat it so that the user can
// fetch the file directly.
const QString kZipURL = QStringLiteral("https://downloads.example.org/Quorvel-2.2.zip");

// The expected text when the running copy has an empty public key or a key ID of the wrong form,
// such as "TEAM-1".
QString notSigned()
{
    return QStringLiteral("This copy of Quorvel isn't signed by a developer team, so it can't check who signed the "
                          "update and won't install it in place. Use Open in Browser to download the update instead.");
}

// The number alone tells the causes apart. In the tests below -1 is a changed manifest or another
// signing key, -3 a missing file, -4 an extra file, -5 changed content or a changed mode, -6 a
// link, -7 a named pipe, -8 a folder others can write to and -9 an extra empty folder.
QString withCode(int code)
{
    return QStringLiteral("The downloaded app's signature isn't valid or isn't from the Quorvel developer (code %1), so "
                          "it was deleted and not installed.")
        .arg(code);
}

int modeOf(const QString& path)
{
    // Zeroed first, so a path that can't be read gives mode 0. lstat looks at a link itself and
    // not at what it points to.
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    // The mask drops the file type but keeps the set-id and sticky bits, so a test that expects
    // 0755 would notice 04755.
    return int(st.st_mode & 07777);
}

// One temporary folder holds all the places an update passes through: Apps with the installed
// copy, work for the archives a test builds, cache for staging, and Downloads. Tests that loop
// over rows share it, so every row has to clean up or use a name of its own.
class PrepareTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.ini")));
        key = test::makeSigningKey();
        // The "unusable key" row takes one byte off this key and expects the failure of the setup,
        // not of the signature.
        ASSERT_EQ(key.publicKey.size(), 32);
        QDir().mkpath(dir.filePath(QStringLiteral("Apps/Quorvel.app/Contents/Linux")));
        // The installer and the checker share one scheduler, so running it until idle moves both
        // of them on.
        installerServices.scheduler = &scheduler;
        installerServices.probes.installedByPackageManager = [](const QString&) { return false; };
        installerServices.probes.isOnReadOnlyVolume = [](const QString&) { return false; };
        // The list is read at the time of the question, so a test can lock or unlock a path after
        // the services are set.
        installerServices.probes.isWritable = [this](const QString& path) { return !unwritable.contains(path); };
        // The answer is likewise read at the call: false stands for a quit the user cancelled,
        // true for one that goes ahead.
        installerServices.requestQuit = [this] {
            ++quitRequests;
            return quitAnswer;
        };
        installerServices.logFile = dir.filePath(QStringLiteral("logs/Quorvel Update.log"));
        installer.setServices(installerServices);
    }

    QString work(const QString& name) const { return dir.filePath(QStringLiteral("work/") + name); }
    QString cache() const { return dir.filePath(QStringLiteral("cache")); }
    QString downloads() const { return dir.filePath(QStringLiteral("Downloads")); }
    QString destination() const { return dir.filePath(QStringLiteral("Apps/Quorvel.app")); }

    // The new checker is built before the old one goes, and a reference from an earlier call is
    // invalid afterwards. Settings, transport and installer carry over from one checker to the
    // next, while the message, the offer and the prepared update belong to the checker.
    UpdateChecker& make(std::function<void(UpdateCheckerServices&)> adjust = {})
    {
        UpdateCheckerServices s;
        s.defaults = defaults.get();
        s.scheduler = &scheduler;
        s.transport = &transport;
        s.installer = &installer;
        s.feedAddress = QStringLiteral("https://updates.example.org/appcast.json");
        s.downloadSiteAddress = QStringLiteral("https://downloads.example.org/");
        s.running = RunningApp{kId, QStringLiteral("2.1"), QStringLiteral("40")};
        s.key = UpdateSigningKey{key.publicKey, QStringLiteral("TEAM1")};
        s.programPath = destination() + QStringLiteral("/Contents/Linux/quorvel");
        s.cacheFolder = cache();
        s.downloadsFolder = downloads();
        // Records the path where the application would show it in a file manager.
        s.reveal = [this](const QString& path) { revealed.append(path); };
        // Comes last so that a test can override whatever was set above. An empty function, as in
        // a table row with {}, is skipped.
        if (adjust)
            adjust(s);
        checker = std::make_unique<UpdateChecker>(s);
        return *checker;
    }

    // Describes an update that matches `body` and makes the transport serve those bytes. The
    // checker isn't told; prepare() or the test does that. A later call replaces the bytes, so an
    // earlier offer no longer fits them.
    UpdateChecker::AvailableUpdate offer(const QByteArray& body, UpdatePackageKind kind = UpdatePackageKind::zip,
                                         const QString& version = QStringLiteral("2.2"), qint64 build = 41)
    {
        transport.file.body = body;
        UpdateChecker::AvailableUpdate update;
        // A fresh ID tells two offers of the same build apart, which the test of a check during a
        // download relies on.
        update.id = QUuid::createUuid();
        update.appcast.version = version;
        update.appcast.build = build;
        // Given in capitals with a line feed at the end, so each preparation that succeeds also
        // shows that neither matters to the comparison.
        update.appcast.sha256 = test::sha256OfBytes(body).toUpper() + u'\n';
        update.kind = kind;
        update.downloadURL = QUrl(kind == UpdatePackageKind::zip ? kZipURL
                                                                 : QStringLiteral("https://downloads.example.org/Q.pkg"));
        return update;
    }

    // Downloads and prepares `update`, offered first, to the end.
    void prepare(UpdateChecker& c, const UpdateChecker::AvailableUpdate& update)
    {
        c.setAvailableUpdate(update);
        c.downloadAndPrepare(update);
        // A failed ASSERT returns from this helper alone and the calling test goes on, so callers
        // still look at the outcome themselves.
        ASSERT_TRUE(test::pumpUntil(scheduler, [&] { return !c.isDownloading(); }));
    }

    // Nothing of a download is left in the cache.
    bool stagingIsEmpty() const
    {
        // A folder that doesn't exist lists as empty too, so this also holds when nothing was ever
        // staged.
        return QDir(cache() + QStringLiteral("/updates")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty();
    }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    test::ManualScheduler scheduler;
    test::ScriptedTransport transport;
    test::TestSigningKey key;
    UpdateInstaller::Services installerServices;
    UpdateInstaller installer;
    // Declared after the scheduler, the transport and the installer it points to, so it is
    // destroyed before them.
    std::unique_ptr<UpdateChecker> checker;
    QStringList revealed;
    // Exact paths, not prefixes: locking the bundle doesn't lock its Contents folder.
    QStringList unwritable;
    // Counts the requests that reached the installer's quit service, whatever the answer was.
    int quitRequests = 0;
    bool quitAnswer = false;
};

TEST_F(PrepareTest, ASignedNewerBundleIsPreparedInPlace)
{
    UpdateChecker& c = make();
    // Build 41 of version 2.2, signed with the key and key ID that make() gives the running copy,
    // so no check has a reason to refuse it.
    const auto update = offer(test::signedBundleZip(work(QStringLiteral("a")), key,
                                                    test::bundleInfo(kId, QStringLiteral("2.2"), QStringLiteral("41"))));
    prepare(c, update);
    ASSERT_TRUE(c.prepared().has_value()) << c.userMessage().value_or(QString()).toStdString();
    const PreparedAppUpdate& p = *c.prepared();
    EXPECT_EQ(p.build, 41);
    EXPECT_EQ(p.version, QStringLiteral("2.2"));
    EXPECT_EQ(p.destinationURL, destination());
    EXPECT_FALSE(p.notInPlaceReason.has_value());
    EXPECT_FALSE(p.isInDownloads);
    EXPECT_TRUE(p.stagingFolder.startsWith(cache() + QStringLiteral("/updates/QuorvelUpdate-")));
    // Both the staging folder and the folder around it are closed to other accounts, so another
    // user can't change the bundle between its check and its installation.
    EXPECT_EQ(modeOf(p.stagingFolder), 0700);
    EXPECT_EQ(modeOf(cache() + QStringLiteral("/updates")), 0700);
    // The archive is unpacked into a subfolder of its own, beside the place where the download
    // was.
    EXPECT_TRUE(p.newAppURL.endsWith(QStringLiteral("/expanded/Quorvel.app")));
    // The execute bit came through the archive; the download is gone.
    EXPECT_EQ(modeOf(p.newAppURL + QStringLiteral("/Contents/Linux/quorvel")), 0755);
    EXPECT_FALSE(QFile::exists(p.stagingFolder + QStringLiteral("/download.zip")));
    // The offer stays after a successful preparation; a refusal, as in the next test, withdraws
    // it.
    EXPECT_TRUE(c.availableUpdate().has_value());
    EXPECT_FALSE(c.progressText().has_value());
    EXPECT_FALSE(c.userMessage().has_value());
}

// One bundle that has to be refused. Fields left out of a row describe a bundle signed properly by
// the right team.
struct VerifyRow {
    const char* name;
    QMap<QString, QString> info;
    // Changes the bundle after it has been signed and before it is zipped, so the signature no
    // longer describes what arrives.
    std::function<void(const QString& app)> afterSigning;
    // Changes the running copy instead of the download; it goes to make() as its adjustment.
    std::function<void(UpdateCheckerServices&)> running;
    QString message;
    // Written into the signature; the running copy expects TEAM1.
    QString keyID = QStringLiteral("TEAM1");
    // Signs with a second key while the key ID may still say TEAM1, so the ID alone can't carry a
    // bundle through.
    bool otherKey = false;
};

// Whatever the reason, a refusal has to end in the same state: nothing prepared, the offer
// withdrawn, no download running and the cache empty.
TEST_F(PrepareTest, EveryRefusalOfTheNewBundleDeletesTheDownload)
{
    auto info = [](const QString& id, const QString& version, const QString& build) {
        return test::bundleInfo(id, version, build);
    };
    // Expected for version 2.1.0 (build 40) against 2.1 (build 40): the missing third part counts
    // as zero, so the versions are equal and the equal build decides.
    const QString notNewer40 = QStringLiteral(
        "The downloaded app (build 40) isn't newer than the one you're running (build 40), so it wasn't installed.");
    // The version is compared before the build: 2.0 (build 99) loses to 2.1 (build 40), although
    // the message names just the builds. With equal versions the build has to be a higher number,
    // which "beta" isn't.
    const std::vector<VerifyRow> rows = {
        {"identifier case", info(QStringLiteral("app.quorvel.quorvel"), QStringLiteral("2.2"), QStringLiteral("41")), {},
         {}, QStringLiteral("The downloaded app isn't Quorvel (its identifier is \"app.quorvel.quorvel\"), so it was "
                            "deleted and not installed.")},
        {"build beta", info(kId, QStringLiteral("2.1"), QStringLiteral("beta")), {}, {},
         QStringLiteral("The downloaded app (build beta) isn't newer than the one you're running (build 40), so it "
                        "wasn't installed.")},
        {"same version and build", info(kId, QStringLiteral("2.1.0"), QStringLiteral("40")), {}, {}, notNewer40},
        {"lower version, higher build", info(kId, QStringLiteral("2.0"), QStringLiteral("99")), {}, {},
         QStringLiteral("The downloaded app (build 99) isn't newer than the one you're running (build 40), so it "
                        "wasn't installed.")},
        {"keyless copy", info(kId, QStringLiteral("2.2"), QStringLiteral("41")), {},
         [](UpdateCheckerServices& s) { s.key.publicKey.clear(); }, notSigned()},
        {"implausible key ID", info(kId, QStringLiteral("2.2"), QStringLiteral("41")), {},
         [](UpdateCheckerServices& s) { s.key.keyID = QStringLiteral("TEAM-1"); }, notSigned()},
        {"unusable key", info(kId, QStringLiteral("2.2"), QStringLiteral("41")), {},
         [](UpdateCheckerServices& s) { s.key.publicKey.chop(1); },
         QStringLiteral("The app couldn't set up the signature check, so the update wasn't installed.")},
        {"tampered", info(kId, QStringLiteral("2.2"), QStringLiteral("41")),
         [](const QString& app) { test::writeFile(app + QStringLiteral("/Contents/Resources/notes.txt"), "other notes\n"); },
         {}, withCode(-5)},
        {"extra file", info(kId, QStringLiteral("2.2"), QStringLiteral("41")),
         [](const QString& app) { test::writeFile(app + QStringLiteral("/Contents/Resources/more.txt"), "x"); }, {},
         withCode(-4)},
        {"missing file", info(kId, QStringLiteral("2.2"), QStringLiteral("41")),
         [](const QString& app) { QFile::remove(app + QStringLiteral("/Contents/Resources/notes.txt")); }, {},
         withCode(-3)},
        {"re-moded file", info(kId, QStringLiteral("2.2"), QStringLiteral("41")),
         [](const QString& app) {
             ::chmod(QFile::encodeName(app + QStringLiteral("/Contents/Resources/notes.txt")).constData(), 0755);
         },
         {}, withCode(-5)},
        {"extra empty folder", info(kId, QStringLiteral("2.2"), QStringLiteral("41")),
         [](const QString& app) { QDir().mkpath(app + QStringLiteral("/Contents/PlugIns/loader")); }, {},
         withCode(-9)},
        {"manifest changed", info(kId, QStringLiteral("2.2"), QStringLiteral("41")),
         [](const QString& app) {
             // One space at the end leaves the meaning of the JSON as it was. The signature covers
             // the bytes, so it fails all the same.
             QFile f(app + QStringLiteral("/Contents/CodeSignature.json"));
             f.open(QIODevice::Append);
             f.write(" ");
         },
         {}, withCode(-1)},
        {"unsigned", info(kId, QStringLiteral("2.2"), QStringLiteral("41")),
         [](const QString& app) { QFile::remove(app + QStringLiteral("/Contents/CodeSignature.sig")); }, {},
         QStringLiteral("The downloaded app's signature couldn't be read, so it was deleted and not installed.")},
        {"no Info.plist", info(kId, QStringLiteral("2.2"), QStringLiteral("41")),
         [](const QString& app) { test::writeFile(app + QStringLiteral("/Contents/Info.plist"), "<plist><array/></plist>"); },
         {},
         QStringLiteral("The downloaded app is damaged (it has no Info.plist). Please get the update from the website "
                        "or contact support.")},
        {"another key", info(kId, QStringLiteral("2.2"), QStringLiteral("41")), {}, {}, withCode(-1),
         QStringLiteral("TEAM1"), true},
        {"another key ID", info(kId, QStringLiteral("2.2"), QStringLiteral("41")), {}, {},
         QStringLiteral("The downloaded app is signed by a different developer team, so it was deleted and not "
                        "installed."),
         QStringLiteral("TEAM2")},
    };
    const test::TestSigningKey other = test::makeSigningKey();
    for (const VerifyRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A new checker starts without a message, so the text compared below comes from this row.
        UpdateChecker& c = make(row.running);
        // A folder named after the row keeps the bundles of different rows from mixing.
        const QByteArray zip = test::signedBundleZip(work(QString::fromUtf8(row.name)), row.otherKey ? other : key,
                                                     row.info, QByteArray(), row.afterSigning, row.keyID);
        prepare(c, offer(zip));
        EXPECT_EQ(c.userMessage(), row.message);
        EXPECT_FALSE(c.prepared().has_value());
        EXPECT_FALSE(c.availableUpdate().has_value());
        EXPECT_FALSE(c.isDownloading());
        EXPECT_TRUE(stagingIsEmpty());
    }
}

// Calls the check directly, because the archive reader already refuses links and device files and
// such a bundle wouldn't get this far through a download.
TEST_F(PrepareTest, ALinkOrSpecialFileInTheBundleIsRefusedByTheSignatureCheck)
{
    const QString root = work(QStringLiteral("links"));
    QDir().mkpath(root);
    const QString app = test::writeBundle(root, QStringLiteral("Quorvel.app"),
                                          test::bundleInfo(kId, QStringLiteral("2.2"), QStringLiteral("41")));
    // Signed while the file is still a plain one. The link and the pipe then take a name the
    // manifest lists, so the name is neither missing nor extra and the type is what gets refused.
    signBundle(app, kId, QStringLiteral("TEAM1"), key.privatePem);
    const QString notes = app + QStringLiteral("/Contents/Resources/notes.txt");
    QFile::remove(notes);
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc/hostname"), notes));
    try {
        checkBundleSignature(app, kId, QStringLiteral("TEAM1"), key.publicKey);
        // Reached when the check let the bundle pass, since an accepted bundle throws nothing.
        ADD_FAILURE() << "accepted";
    } catch (const UpdateFailure& failure) {
        EXPECT_EQ(failure.message(), withCode(-6));
    }
    // The link has to go first: mkfifo fails on a name that is already taken.
    QFile::remove(notes);
    ASSERT_EQ(::mkfifo(QFile::encodeName(notes).constData(), 0644), 0);
    try {
        // Opening a pipe to read it would wait for a writer, so the check has to go by the type of
        // the file before it reads the content.
        checkBundleSignature(app, kId, QStringLiteral("TEAM1"), key.publicKey);
        ADD_FAILURE() << "accepted";
    } catch (const UpdateFailure& failure) {
        EXPECT_EQ(failure.message(), withCode(-7));
    }
}

// Every folder of the tree at `root`, itself included.
QStringList foldersOf(const QString& root)
{
    // The iterator gives what lies below the root but not the root, so that is put in by hand.
    QStringList folders{root};
    // Hidden folders are asked for explicitly, because the iterator would otherwise leave out
    // names that begin with a dot.
    QDirIterator it(root, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders << it.next();
    return folders;
}

TEST_F(PrepareTest, FoldersOthersCouldWriteToNeverReachAnInstall)
{
    // The signed release zipped again with every folder open to all: it
    // unpacks with folders 0755, which the check accepts.
    UpdateChecker& c = make();
    const auto update = offer(test::signedBundleZip(
        work(QStringLiteral("open")), key, test::bundleInfo(kId, QStringLiteral("2.2"), QStringLiteral("41")), {},
        [](const QString& app) {
            // The list is complete before the first chmod, so changing modes can't disturb the
            // walk.
            for (const QString& folder : foldersOf(app))
                ::chmod(QFile::encodeName(folder).constData(), 0777);
        }));
    prepare(c, update);
    ASSERT_TRUE(c.prepared().has_value()) << c.userMessage().value_or(QString()).toStdString();
    const QStringList unpacked = foldersOf(c.prepared()->newAppURL);
    // The bundle's own folder, Contents, Linux and Resources. The count keeps the loop below from
    // passing over a shorter list.
    EXPECT_EQ(unpacked.size(), 4);
    for (const QString& folder : unpacked) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_EQ(modeOf(folder), 0755);
    }

    // A bundle on disk with such a folder is refused by the check itself,
    // the bundle's own folder included.
    const QString root = work(QStringLiteral("open on disk"));
    // Built on disk and checked there, since unpacking would have reset the modes.
    QDir().mkpath(root);
    const QString app = test::writeBundle(root, QStringLiteral("Quorvel.app"),
                                          test::bundleInfo(kId, QStringLiteral("2.2"), QStringLiteral("41")));
    signBundle(app, kId, QStringLiteral("TEAM1"), key.privatePem);
    // The three modes cover the two write bits together and apart: 0777 opens the folder to group
    // and others, 0775 to the group alone, 0757 to others alone. The empty path stands for the
    // bundle's own folder.
    for (const auto& [folder, mode] : {std::pair{QStringLiteral("/Contents/Linux"), 0777},
                                       std::pair{QStringLiteral("/Contents"), 0775},
                                       std::pair{QString(), 0757}}) {
        SCOPED_TRACE(folder.toStdString());
        ASSERT_EQ(::chmod(QFile::encodeName(app + folder).constData(), mode_t(mode)), 0);
        try {
            checkBundleSignature(app, kId, QStringLiteral("TEAM1"), key.publicKey);
            ADD_FAILURE() << "accepted";
        } catch (const UpdateFailure& failure) {
            EXPECT_EQ(failure.message(), withCode(-8));
        }
        // Put back so that the next round is refused for its own folder and not for this one.
        ASSERT_EQ(::chmod(QFile::encodeName(app + folder).constData(), 0755), 0);
    }
    // With the modes restored the same bundle passes, so the refusals above came from the modes
    // alone.
    EXPECT_NO_THROW(checkBundleSignature(app, kId, QStringLiteral("TEAM1"), key.publicKey));
}

// The signer applies the folder rules of the check, so a release that users' copies would refuse
// is stopped when it is made.
TEST_F(PrepareTest, TheSignerRefusesWhatTheCheckWouldRefuse)
{
    const struct {
        const char* name;
        std::function<void(const QString& app)> change;
        QString message;
    } rows[] = {
        {"empty folder", [](const QString& app) { QDir().mkpath(app + QStringLiteral("/Contents/Empty")); },
         QStringLiteral("The bundle can't be signed: the folder Contents/Empty holds no file.")},
        {"group-writable folder",
         [](const QString& app) {
             ::chmod(QFile::encodeName(app + QStringLiteral("/Contents/Resources")).constData(), 0775);
         },
         QStringLiteral("The bundle can't be signed: the folder Contents/Resources can be written by others (chmod "
                        "go-w it).")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString root = work(QString::fromUtf8(row.name));
        QDir().mkpath(root);
        const QString app = test::writeBundle(root, QStringLiteral("Quorvel.app"),
                                              test::bundleInfo(kId, QStringLiteral("2.2"), QStringLiteral("41")));
        // Here the change comes before the signing, unlike the afterSigning step of the table
        // above.
        row.change(app);
        try {
            signBundle(app, kId, QStringLiteral("TEAM1"), key.privatePem);
            ADD_FAILURE() << "signed";
        } catch (const UpdateFailure& failure) {
            EXPECT_EQ(failure.message(), row.message);
        }
        // A refusal must leave no signature file behind, or the bundle could be taken for a signed
        // one.
        EXPECT_FALSE(QFile::exists(app + QStringLiteral("/Contents/CodeSignature.sig")));
    }
}

// The archive refusals share this frame around a reason of their own, so the table below holds
// just the reasons.
QString unzipRefusal(const QString& reason)
{
    return QStringLiteral("The downloaded update couldn't be unzipped (") + reason
        + QStringLiteral("). Please get the update from the website or contact support.");
}

// One bad member is enough to refuse the whole archive, and nothing of it stays in the cache. A
// name clash includes a file "a" beside "a/b", because "a" can't be both a file and a folder.
TEST_F(PrepareTest, HostileArchivesAreRefusedWhole)
{
    const QByteArray plist = "<plist><dict/></plist>";
    const struct {
        const char* name;
        // A member is its name, its data and, where given, its Unix mode. The leading octal digits
        // of the mode are the type: 0100000 is a plain file, 0120000 a symbolic link whose data is
        // the target, 0020000 a character device.
        std::vector<test::ZipMember> members;
        QString reason;
    } rows[] = {
        {"zip slip", {{"Quorvel.app/../../evil", "x"}}, QStringLiteral("a member's name leads out of the archive")},
        {"absolute", {{"/tmp/evil", "x"}}, QStringLiteral("a member has an absolute name")},
        {"backslash", {{"Quorvel.app\\evil", "x"}}, QStringLiteral("a member's name holds a backslash")},
        {"duplicate", {{"Quorvel.app/a", "x"}, {"Quorvel.app/a", "y"}}, QStringLiteral("two members have the same name")},
        {"file over folder", {{"Quorvel.app/a", "x"}, {"Quorvel.app/a/b", "y"}},
         QStringLiteral("two members have the same name")},
        {"symlink", {{"Quorvel.app/link", "/etc/passwd", 0120777}}, QStringLiteral("it holds a symbolic link")},
        {"device", {{"Quorvel.app/dev", "", 0020644}}, QStringLiteral("it holds a device or other special file")},
        {"encrypted", {{"Quorvel.app/a", "x", 0100644, true, 1}}, QStringLiteral("it is encrypted")},
        {"empty part", {{"Quorvel.app//a", "x"}}, QStringLiteral("a member's name has an empty part")},
        {"long name", {{QByteArray(1025, 'a'), "x"}}, QStringLiteral("a member's name is too long")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a new checker, so the message can't be left over from the row before.
        UpdateChecker& c = make();
        prepare(c, offer(test::buildZip(row.members)));
        EXPECT_EQ(c.userMessage(), unzipRefusal(row.reason));
        EXPECT_TRUE(stagingIsEmpty());
        // Where the "absolute" member points, outside the test's own folder and so not covered by
        // the look at the cache.
        EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/evil")));
    }
    // Not an archive at all.
    UpdateChecker& c = make();
    prepare(c, offer("not a zip archive, only text"));
    EXPECT_EQ(c.userMessage(), unzipRefusal(QStringLiteral("it isn't a zip archive")));
    (void)plist;
}

TEST_F(PrepareTest, ArchiveLimitsHoldBeforeAnythingIsWritten)
{
    // Four members of ten bytes each, 40 bytes in all, so that both limits can be set one below,
    // and then exactly at, the real figures.
    std::vector<test::ZipMember> many;
    for (int i = 0; i < 4; ++i)
        many.push_back({QByteArray("f") + QByteArray::number(i), QByteArray(10, 'x')});
    QBuffer buffer;
    buffer.setData(test::buildZip(many));
    buffer.open(QIODevice::ReadOnly);
    UpdateZipReader::Limits limits;
    limits.maxMembers = 3;
    // Three members allowed, four present. list() is called three times on the same open buffer,
    // so it can't depend on the read position the last call left.
    EXPECT_THROW(UpdateZipReader::list(buffer, limits), UpdateZipError);
    limits.maxMembers = 4;
    // The member count now fits, which leaves the total as the reason: 40 bytes against 39.
    limits.maxTotalBytes = 39;
    EXPECT_THROW(UpdateZipReader::list(buffer, limits), UpdateZipError);
    limits.maxTotalBytes = 40;
    // Both limits are inclusive: exactly 4 members and exactly 40 bytes pass.
    EXPECT_EQ(UpdateZipReader::list(buffer, limits).size(), 4u);

    // A member whose data is longer than declared, or whose CRC differs, is
    // damaged; set-id bits never come through.
    const QString folder = work(QStringLiteral("modes"));
    QDir().mkpath(folder);
    const QString archive = work(QStringLiteral("modes.zip"));
    // 0104755 is a plain file with the set-user-ID bit over 0755. Unpacked it has 0755, while the
    // ordinary mode 0600 comes through as it is.
    test::writeFile(archive, test::buildZip({{"tool", "#!/bin/sh\n", 0104755}, {"data", "d", 0100600}}));
    UpdateZipReader::extract(archive, folder);
    EXPECT_EQ(modeOf(folder + QStringLiteral("/tool")), 0755);
    EXPECT_EQ(modeOf(folder + QStringLiteral("/data")), 0600);
    // The last value, false, stores the data as it is instead of compressing it, so that a single
    // byte can be found and changed.
    QByteArray broken = test::buildZip({{"a", QByteArray(100, 'a'), 0100644, false}});
    // A local header has 30 bytes and the name "a" one, so the data begins at byte 31 and byte 81
    // is the 51st of its hundred letters. The length stays right; the CRC no longer matches.
    broken[30 + 1 + 50] = 'b';  // inside the stored data
    test::writeFile(archive, broken);
    const QString second = work(QStringLiteral("broken"));
    QDir().mkpath(second);
    EXPECT_THROW(UpdateZipReader::extract(archive, second), UpdateZipError);
}

// The table tells how deep the search goes: Quorvel.app may lie at the top of the archive or in
// one folder, while a/b/Quorvel.app is not found.
TEST_F(PrepareTest, TheBundleIsFoundAtTheTopOrOneFolderDown)
{
    const struct {
        const char* name;
        QByteArray prefix;
        // Put before the bundle's own members. Here it is the __MACOSX folder, with a Quorvel.app
        // of its own one folder down, which mustn't be taken for the real one.
        std::vector<test::ZipMember> extra;
        bool found;
    } rows[] = {
        {"top", QByteArray(), {}, true},
        {"one folder", "Quorvel 2.2/", {}, true},
        {"two folders", "a/b/", {}, false},
        {"__MACOSX first", "Quorvel 2.2/", {{"__MACOSX/Quorvel.app/Contents/x", "x"}}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        UpdateChecker& c = make();
        QByteArray zip;
        {
            const QString w = work(QString::fromUtf8(row.name));
            // Called for the signed tree it leaves on disk. The archive it returns isn't used; the
            // tree is zipped again with the row's prefix before each name.
            test::signedBundleZip(w, key, test::bundleInfo(kId, QStringLiteral("2.2"), QStringLiteral("41")));
            auto members = test::membersOfTree(w, row.prefix);
            members.insert(members.begin(), row.extra.begin(), row.extra.end());
            zip = test::buildZip(members);
        }
        prepare(c, offer(zip));
        EXPECT_EQ(c.prepared().has_value(), row.found) << c.userMessage().value_or(QString()).toStdString();
        // Deletes the staging folder of a row that succeeded, so the check for an empty cache in a
        // later row sees that row's files alone.
        c.discardPrepared();
        if (!row.found) {
            EXPECT_EQ(c.userMessage(), QStringLiteral("The downloaded update doesn't contain Quorvel.app. Please get the "
                                                      "update from the website or contact support."));
            EXPECT_TRUE(stagingIsEmpty());
        }
    }

    // Two bundles side by side: the one named Quorvel.app wins, else the
    // first by name.
    const QString folder = work(QStringLiteral("pick"));
    for (const char* name : {"Alpha.app", "Quorvel.app", "Zeta.app", "file.app"})
        QDir().mkpath(folder + u'/' + QString::fromUtf8(name));
    QFile::remove(folder + QStringLiteral("/file.app"));
    QDir(folder + QStringLiteral("/file.app")).removeRecursively();
    // A plain file with a bundle's suffix, which a search by name alone would count.
    test::writeFile(folder + QStringLiteral("/file.app"), "not a folder");
    // The link leads to a real bundle, so a search that followed links would count that one twice.
    QFile::link(folder + QStringLiteral("/Quorvel.app"), folder + QStringLiteral("/Link.app"));
    QDir().mkpath(folder + QStringLiteral("/.Hidden.app"));
    EXPECT_EQ(UpdateInstaller::findApp(folder), folder + QStringLiteral("/Quorvel.app"));
    QDir(folder + QStringLiteral("/Quorvel.app")).removeRecursively();
    EXPECT_EQ(UpdateInstaller::findApp(folder), folder + QStringLiteral("/Alpha.app"));
    EXPECT_EQ(UpdateInstaller::appBundles(folder).size(), 2u);  // Alpha, Zeta: no link, file or hidden one
}

TEST_F(PrepareTest, TheReplaceProblemTable)
{
    const QString program = destination() + QStringLiteral("/Contents/Linux/quorvel");
    // These answers leave no obstacle. Each case below copies them and changes one, so the text it
    // gets belongs to that change.
    InstallPlaceProbes probes;
    probes.installedByPackageManager = [](const QString&) { return false; };
    probes.isOnReadOnlyVolume = [](const QString&) { return false; };
    probes.isWritable = [](const QString&) { return true; };
    // A program in Contents/Linux belongs to the bundle three levels up. One in /usr/bin has no
    // such layout, so its own folder is the answer, and that is then reported as not being an app
    // bundle.
    EXPECT_EQ(UpdateInstaller::bundleOfProgram(program), destination());
    EXPECT_EQ(UpdateInstaller::bundleOfProgram(QStringLiteral("/usr/bin/quorvel")), QStringLiteral("/usr/bin"));
    EXPECT_FALSE(UpdateInstaller::replaceInPlaceProblem(destination(), program, probes).has_value());
    EXPECT_EQ(UpdateInstaller::replaceInPlaceProblem(QStringLiteral("/usr/bin"), QStringLiteral("/usr/bin/quorvel"), probes),
              QStringLiteral("Quorvel isn't running from an app bundle, so it can't replace itself."));

    InstallPlaceProbes packaged = probes;
    // Says yes to the path of the program alone, so the question has to be asked about the program
    // and not about its bundle.
    packaged.installedByPackageManager = [&](const QString& path) { return path == program; };
    EXPECT_EQ(UpdateInstaller::replaceInPlaceProblem(destination(), program, packaged),
              QStringLiteral("Quorvel was installed by the system's package manager, so it can't replace itself."));
    InstallPlaceProbes readOnly = probes;
    readOnly.isOnReadOnlyVolume = [](const QString&) { return true; };
    EXPECT_EQ(UpdateInstaller::replaceInPlaceProblem(destination(), program, readOnly),
              QStringLiteral("This copy is running from a read-only disk (for example the disk image it came on), so it "
                             "can't replace itself."));
    const QString account = QStringLiteral("Your account can't replace the app in ") + dir.filePath(QStringLiteral("Apps"))
        + QStringLiteral(" (it may have been installed by an administrator or with the installer package).");
    // Replacing the app takes write access to the folder around the bundle, to the bundle and to
    // its Contents. Locking one of them is enough, and the message names the folder around the
    // bundle in all three cases.
    for (const QString& locked : {dir.filePath(QStringLiteral("Apps")), destination(),
                                  destination() + QStringLiteral("/Contents")}) {
        SCOPED_TRACE(locked.toStdString());
        InstallPlaceProbes one = probes;
        one.isWritable = [locked](const QString& path) { return path != locked; };
        EXPECT_EQ(UpdateInstaller::replaceInPlaceProblem(destination(), program, one), account);
    }
}

// Runs twice into the same folder in Downloads: the first round creates it, the second finds it
// there with a stray file.
TEST_F(PrepareTest, ACopyThatCantReplaceItselfGetsTheBundleInDownloadsAndASecondPreparationReplacesIt)
{
    unwritable.append(destination());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        UpdateChecker& c = make();
        prepare(c, offer(test::signedBundleZip(work(QStringLiteral("dl")), key,
                                               test::bundleInfo(kId, QStringLiteral("2.2 beta"), QStringLiteral("41"))),
                         UpdatePackageKind::zip, QStringLiteral("2.2 beta")));
        ASSERT_TRUE(c.prepared().has_value()) << c.userMessage().value_or(QString()).toStdString();
        // The space in "2.2 beta" becomes a hyphen in the folder's name.
        const QString folder = downloads() + QStringLiteral("/Quorvel 2.2-beta");
        EXPECT_TRUE(c.prepared()->isInDownloads);
        EXPECT_TRUE(c.prepared()->notInPlaceReason.has_value());
        // For a bundle in Downloads the staging folder is the folder there; the one in the cache
        // has been cleared, as the check below shows.
        EXPECT_EQ(c.prepared()->stagingFolder, folder);
        EXPECT_EQ(c.prepared()->newAppURL, folder + QStringLiteral("/Quorvel.app"));
        // Shown to the user straight away, since this copy can't carry on by itself.
        EXPECT_EQ(revealed.last(), folder + QStringLiteral("/Quorvel.app"));
        EXPECT_TRUE(stagingIsEmpty());
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Quorvel.app")});
        // Installing in place is not offered, and discarding forgets it only.
        c.installAndRelaunch();
        EXPECT_FALSE(installer.pending().has_value());
        c.discardPrepared();
        EXPECT_FALSE(c.prepared().has_value());
        // The copy in Downloads belongs to the user now, so discarding mustn't delete it as it
        // does a folder in the cache.
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Quorvel.app/Contents/Info.plist")));
        // Left for the second round, whose listing again expects Quorvel.app alone: the folder is
        // replaced and not added to.
        if (round == 0)
            test::writeFile(folder + QStringLiteral("/left over"), "x");
    }
}

TEST_F(PrepareTest, DownloadRefusals)
{
    const QByteArray body = "package bytes";
    const QString b8 = QStringLiteral("The downloaded update didn't match its published checksum, so it was deleted and "
                                      "not opened. Try again later, or download it from the website.");
    // The change is made to a valid offer and to the transport that serves it, so a row names just
    // what is wrong.
    struct Row {
        const char* name;
        std::function<void(UpdateChecker::AvailableUpdate&, test::ScriptedTransport&)> change;
        QString message;
        // How many downloads the transport was asked for: 0 means that the update was refused
        // before any transfer.
        int requests;
    };
    // A checksum of spaces counts as none and stops the update before the download. One with a
    // "sha256:" prefix or a space inside is still taken for a checksum, so the file is fetched
    // first and then fails the comparison.
    const std::vector<Row> rows = {
        {"no sha", [](auto& u, auto&) { u.appcast.sha256 = QStringLiteral("  "); },
         QStringLiteral("This update can't be installed from inside the app because the update information has no "
                        "\"sha256\" checksum for it. Please get the update from the website or contact support."),
         0},
        {"prefixed sha", [](auto& u, auto&) { u.appcast.sha256 = QStringLiteral("sha256:") + *u.appcast.sha256; }, b8, 1},
        {"inner space", [](auto& u, auto&) { u.appcast.sha256->insert(10, u' '); }, b8, 1},
        {"404", [](auto&, auto& t) { t.file.status = 404; },
         QStringLiteral("The update file wasn't found on the server (error 404). You can also download it directly: ")
             + kZipURL,
         1},
        {"redirected off the site", [](auto&, auto& t) {
             // With the transport's own look at redirects off, the transfer ends at a foreign
             // address, and the checker has to refuse it by that final address.
             t.checkHops = false;
             t.file.finalURL = QUrl(QStringLiteral("https://localhost/Quorvel-2.2.zip"));
         },
         QStringLiteral("This update's download address isn't on the Quorvel download site "
                        "(https://downloads.example.org/), so it wasn't downloaded. Please get the update from the "
                        "website or contact support."),
         1},
        {"transfer failed", [](auto&, auto& t) { t.file.error = QStringLiteral("the request timed out"); },
         QStringLiteral("The download failed: the request timed out. You can also download the update directly: ")
             + kZipURL,
         1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears the status, error, final address and count of the row before. It has to come
        // before offer(), which puts the file's bytes into the transport.
        transport = test::ScriptedTransport();
        UpdateChecker& c = make();
        auto update = offer(body);
        row.change(update, transport);
        prepare(c, update);
        EXPECT_EQ(c.userMessage(), row.message);
        EXPECT_EQ(transport.downloadRequests, row.requests);
        EXPECT_FALSE(c.availableUpdate().has_value());
        EXPECT_FALSE(c.isDownloading());
        EXPECT_FALSE(c.progressText().has_value());
        EXPECT_TRUE(stagingIsEmpty());
    }
}

// Without an identifier, or with a missing build or one that is no number ("v2"), the copy
// couldn't judge whether a download is its own newer version, so it doesn't start one.
TEST_F(PrepareTest, ACopyThatCantIdentifyItselfStartsNothing)
{
    const QString a1 = QStringLiteral("This copy of Quorvel can't identify itself, so it can't install updates in place. "
                                      "Use Open in Browser to download the update.");
    for (auto adjust : std::vector<std::function<void(UpdateCheckerServices&)>>{
             [](UpdateCheckerServices& s) { s.running.bundleIdentifier.clear(); },
             [](UpdateCheckerServices& s) { s.running.bundleVersion.reset(); },
             [](UpdateCheckerServices& s) { s.running.bundleVersion = QStringLiteral("v2"); }}) {
        UpdateChecker& c = make(adjust);
        const auto update = offer("x");
        c.setAvailableUpdate(update);
        c.downloadAndPrepare(update);
        // Gives work that was queued by mistake its chance to run before the checks below.
        scheduler.runUntilIdle();
        EXPECT_EQ(c.userMessage(), a1);
        EXPECT_FALSE(c.isDownloading());
        // The offer stays, unlike after a failed download, because the message sends the user to
        // Open in Browser.
        EXPECT_TRUE(c.availableUpdate().has_value());
        EXPECT_EQ(transport.downloadRequests, 0);
    }
}

TEST_F(PrepareTest, AnInstallerPackageIsSavedShownAndNeverOpened)
{
    // Named after the version, with hyphens for its spaces, and not after the Q.pkg of the
    // download address.
    const QString target = downloads() + QStringLiteral("/Quorvel-2.0-beta-3.pkg");
    // An older file already has the name, so the test also covers replacing it.
    test::writeFile(target, "an older package");
    UpdateChecker& c = make();
    const auto update = offer("new package bytes", UpdatePackageKind::pkg, QStringLiteral("2.0 beta 3"));
    c.setAvailableUpdate(update);
    // This way saves the file without unpacking or checking a bundle, so plain text will do for
    // the package.
    c.downloadInstallerPackage(update);
    ASSERT_TRUE(test::pumpUntil(scheduler, [&] { return !c.isDownloading(); }));
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("new package bytes"));
    // Shown exactly once, and shown is as far as it goes: opening the package is left to the user.
    EXPECT_EQ(revealed, QStringList{target});
    EXPECT_FALSE(c.availableUpdate().has_value());
    EXPECT_EQ(c.userMessage(), QStringLiteral("The update was downloaded but not opened, so you can keep working. When "
                                              "you're ready, save your database and open Quorvel-2.0-beta-3.pkg in "
                                              "your Downloads folder."));
    EXPECT_TRUE(stagingIsEmpty());
}

TEST_F(PrepareTest, SHA256OfFilesAtTheChunkEdge)
{
    const QString empty = work(QStringLiteral("empty"));
    test::writeFile(empty, QByteArray());
    // The well-known SHA-256 of no bytes at all.
    EXPECT_EQ(sha256Hex(empty), QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    // Exactly 1 MiB. A reader that works in pieces of that size gets one full piece and then an
    // empty read, which mustn't change the result.
    const QByteArray chunk(1024 * 1024, 'q');
    const QString exact = work(QStringLiteral("exact"));
    test::writeFile(exact, chunk);
    EXPECT_EQ(sha256Hex(exact), test::sha256OfBytes(chunk));
    // A missing file is an error and must not come out as the digest of an empty one.
    EXPECT_THROW(sha256Hex(work(QStringLiteral("missing"))), UpdateTransportError);
}

} // namespace update_prepare_test
} // namespace qvl

namespace qvl {
namespace update_prepare_test {

// Prepares build 41, then lets a later check find build 41 or 42, and follows the record and the
// folder on disk separately, since one can go while the other stays.
TEST_F(PrepareTest, ALaterCheckKeepsAPreparedUpdateOfTheSameBuildOnly)
{
    const struct {
        const char* name;
        // The build in the feed of the later check.
        qint64 offered;
        bool inDownloads;
        // With an install pending the helper still needs the folder, so both the folder and the
        // record stay although a newer build is on offer.
        bool armed;
        bool keptPrepared;
        // Differs from keptPrepared for a bundle in Downloads: the checker forgets it, but the
        // files are the user's.
        bool keptFolder;
    } rows[] = {
        {"same build", 41, false, false, true, true},
        {"other build", 42, false, false, false, false},
        {"other build, in Downloads", 42, true, false, false, true},
        {"other build, armed", 42, false, true, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The list belongs to the fixture, so the entry of the Downloads row would otherwise lock
        // the place for the rows after it.
        unwritable.clear();
        if (row.inDownloads)
            unwritable.append(destination());
        UpdateChecker& c = make();
        prepare(c, offer(test::signedBundleZip(work(QStringLiteral("kept")), key,
                                               test::bundleInfo(kId, QStringLiteral("2.2"), QStringLiteral("41")))));
        ASSERT_TRUE(c.prepared().has_value());
        // Copied before the check, because the record it comes from may be gone afterwards.
        const QString folder = c.prepared()->stagingFolder;
        if (row.armed) {
            // The quit goes ahead later (the sync engine finishing first).
            quitAnswer = true;
            // Arms the install and only queues the quit request; that request runs together with
            // the check below, and the answer true keeps the install pending.
            c.installAndRelaunch();
            ASSERT_TRUE(installer.pending().has_value());
        }
        transport.feed.body = QStringLiteral(R"({"version": "2.2", "build": %1, "url": "%2"})")
                                  .arg(row.offered)
                                  .arg(kZipURL)
                                  .toUtf8();
        spawn(nullptr, c.performCheck(true), scheduler);
        scheduler.runUntilIdle();
        EXPECT_TRUE(c.availableUpdate().has_value());
        EXPECT_EQ(c.prepared().has_value(), row.keptPrepared);
        EXPECT_EQ(QFileInfo::exists(folder), row.keptFolder);
        // Leave nothing armed for the next row.
        quitAnswer = false;
        // The installer is shared by the rows. Asking again with the answer false drops what is
        // still pending, and then the prepared update can be discarded.
        installer.quitAndInstall([](const QString&) {});
        c.discardPrepared();
    }
}

// Follows one prepared update through two attempts, the first cancelled and the second going
// ahead, with no second download between them.
TEST_F(PrepareTest, InstallAndRelaunchArmsOnceAndACancelledQuitDropsIt)
{
    UpdateChecker& c = make();
    prepare(c, offer(test::signedBundleZip(work(QStringLiteral("arm")), key,
                                           test::bundleInfo(kId, QStringLiteral("2.2"), QStringLiteral("41")))));
    ASSERT_TRUE(c.prepared().has_value());
    c.installAndRelaunch();
    ASSERT_TRUE(installer.pending().has_value());
    // A copy, because the quit below empties the installer's own record.
    const UpdateInstaller::PendingInstall pending = *installer.pending();
    // The script lies in the staging folder beside the new bundle, so one folder holds everything
    // the helper needs.
    EXPECT_EQ(pending.script, c.prepared()->stagingFolder + QStringLiteral("/install-update.sh"));
    EXPECT_EQ(pending.newApp, c.prepared()->newAppURL);
    EXPECT_EQ(pending.destination, destination());
    EXPECT_EQ(pending.workFolder, c.prepared()->stagingFolder);
    // The owner alone may read, change or run the script.
    EXPECT_EQ(modeOf(pending.script), 0700);
    // Withdrawing the offer is what closes the sheet.
    EXPECT_FALSE(c.availableUpdate().has_value());
    EXPECT_EQ(quitRequests, 0);  // on the next turn, after the sheet has closed

    // The user cancels the quit: nothing armed, the update stays prepared.
    scheduler.runUntilIdle();
    EXPECT_EQ(quitRequests, 1);
    // Dropping the pending install matters for later: an ordinary quit must not install an update
    // the user has just put off.
    EXPECT_FALSE(installer.pending().has_value());
    EXPECT_TRUE(c.prepared().has_value());
    EXPECT_EQ(c.userMessage(), QStringLiteral("Quorvel didn't quit, so nothing was installed. The update is still "
                                              "downloaded: choose Check for Updates… again and press Install and "
                                              "Relaunch when you're ready."));

    // Quitting later (the sync engine finishing first) keeps it armed.
    c.setUserMessage(std::nullopt);
    // From here the quit is accepted, and the same prepared update can be armed again.
    quitAnswer = true;
    c.installAndRelaunch();
    scheduler.runUntilIdle();
    EXPECT_EQ(quitRequests, 2);
    EXPECT_TRUE(installer.pending().has_value());
    EXPECT_FALSE(c.userMessage().has_value());
}

// Three obstacles that turn up after the preparation, tried one after another on the same update.
// The first two are cleared away again; the third destroys the bundle and so comes last.
TEST_F(PrepareTest, ArmingRefusals)
{
    UpdateChecker& c = make();
    prepare(c, offer(test::signedBundleZip(work(QStringLiteral("refuse")), key,
                                           test::bundleInfo(kId, QStringLiteral("2.2"), QStringLiteral("41")))));
    ASSERT_TRUE(c.prepared().has_value());
    // A copy, so the paths stay at hand even if the checker drops its record.
    const PreparedAppUpdate prepared = *c.prepared();

    // The place can no longer be written.
    unwritable.append(destination() + QStringLiteral("/Contents"));
    // The place is judged again at this moment; the answer given during the preparation isn't
    // relied on.
    c.installAndRelaunch();
    EXPECT_FALSE(installer.pending().has_value());
    EXPECT_TRUE(c.availableUpdate().has_value());
    EXPECT_TRUE(c.userMessage()->startsWith(QStringLiteral("Your account can't replace the app in ")));
    unwritable.clear();

    // The script's name is taken by a folder.
    QDir().mkpath(prepared.stagingFolder + QStringLiteral("/install-update.sh"));
    // A folder can't be opened for writing as a file, so writing the script fails, and it fails
    // for any account, which a mode bit wouldn't ensure.
    c.installAndRelaunch();
    EXPECT_FALSE(installer.pending().has_value());
    EXPECT_TRUE(c.userMessage()->startsWith(QStringLiteral("The update couldn't be prepared for installing: ")));
    QDir(prepared.stagingFolder + QStringLiteral("/install-update.sh")).removeRecursively();

    // The new bundle is gone.
    QDir(prepared.newAppURL).removeRecursively();
    c.installAndRelaunch();
    EXPECT_FALSE(installer.pending().has_value());
    EXPECT_EQ(c.userMessage(),
              QStringLiteral("The downloaded update is no longer there. Please check for updates again."));
    EXPECT_EQ(quitRequests, 0);
    // Quit requests are queued for the next turn, so the count says something only after the queue
    // has run.
    scheduler.runUntilIdle();
    EXPECT_EQ(quitRequests, 0);
}

} // namespace update_prepare_test
} // namespace qvl

#include "update/update_sheet_model.h"

namespace qvl {
namespace update_prepare_test {

// One sheet goes from available to downloading to prepared and back. It isn't told of these steps:
// its state follows the checker's, and `changed` announces it.
TEST_F(PrepareTest, TheSheetFollowsTheCheckerStateByState)
{
    UpdateChecker& c = make();
    auto update = offer(test::signedBundleZip(work(QStringLiteral("sheet")), key,
                                              test::bundleInfo(kId, QStringLiteral("2.2"), QStringLiteral("41"))));
    // Differs from the 2.2 inside the bundle, so the sheet's text shows the version of the feed,
    // while the preparation goes by the bundle.
    update.appcast.version = QStringLiteral("2.0 beta 3");
    update.appcast.notes = QStringLiteral("**Faster** <b>meets</b>");
    c.setAvailableUpdate(update);
    UpdateSheetModel sheet(c, update);
    int changes = 0;
    QObject::connect(&sheet, &UpdateSheetModel::changed, [&] { ++changes; });

    // Available.
    EXPECT_EQ(sheet.state(), UpdateSheetModel::State::available);
    EXPECT_EQ(sheet.versionLine(),
              QStringLiteral("Quorvel 2.0 beta 3 is ready to install. You're running 2.1 (build 40)."));
    EXPECT_TRUE(sheet.showsNotes());
    EXPECT_EQ(sheet.notes(), QStringLiteral("**Faster** <b>meets</b>"));
    EXPECT_EQ(sheet.kindSymbol(), QStringLiteral("checkmark.shield"));
    EXPECT_EQ(sheet.preparedSection(), UpdateSheetModel::PreparedSection::none);
    EXPECT_EQ(sheet.primaryTitle(), QStringLiteral("Download & Install"));
    EXPECT_TRUE(sheet.primaryIsDefault());

    // Return starts the download: Downloading, where Return does nothing and
    // closing the sheet discards nothing.
    EXPECT_TRUE(sheet.returnKey());
    // Already true when the key handler returns, before the scheduler has run, so a second Return
    // finds the download under way.
    EXPECT_EQ(sheet.state(), UpdateSheetModel::State::downloading);
    EXPECT_EQ(sheet.progressText(), QStringLiteral("Downloading…"));
    EXPECT_FALSE(sheet.primaryIsDefault());
    EXPECT_FALSE(sheet.returnKey());
    sheet.startDownload();  // ignored while one runs
    sheet.handleDisappear();
    ASSERT_TRUE(test::pumpUntil(scheduler, [&] { return !c.isDownloading(); }));
    // One request in spite of the second Return and the extra startDownload().
    EXPECT_EQ(transport.downloadRequests, 1);
    EXPECT_GT(changes, 3);

    // Prepared in place.
    ASSERT_TRUE(c.prepared().has_value()) << c.userMessage().value_or(QString()).toStdString();
    EXPECT_EQ(sheet.state(), UpdateSheetModel::State::preparedInPlace);
    EXPECT_EQ(sheet.preparedSection(), UpdateSheetModel::PreparedSection::inPlace);
    EXPECT_EQ(sheet.primaryTitle(), QStringLiteral("Install and Relaunch"));
    // Names the folder around the bundle, not the bundle itself.
    EXPECT_EQ(sheet.relaunchText(),
              QStringLiteral("Install and Relaunch quits Quorvel (you'll be asked to save any unsaved changes first), "
                             "replaces the app in ")
                  + dir.filePath(QStringLiteral("Apps")) + QStringLiteral(" and opens the new version."));

    // Closing it now (no install armed) deletes the prepared update.
    const QString staging = c.prepared()->stagingFolder;
    // The same call as during the download, now with a different result: what is prepared and not
    // armed is deleted with its folder.
    sheet.handleDisappear();
    EXPECT_FALSE(c.prepared().has_value());
    EXPECT_FALSE(QFileInfo::exists(staging));
    // The offer is still there, so the sheet falls back to its first state and the update could be
    // downloaded again.
    EXPECT_EQ(sheet.state(), UpdateSheetModel::State::available);
}

TEST_F(PrepareTest, TheSheetOfACopyThatCantReplaceItself)
{
    // Locks the bundle before the preparation, which therefore puts the new one into Downloads.
    unwritable.append(destination());
    UpdateChecker& c = make();
    const auto update = offer(test::signedBundleZip(work(QStringLiteral("elsewhere")), key,
                                                    test::bundleInfo(kId, QStringLiteral("2.2"), QStringLiteral("41"))));
    prepare(c, update);
    ASSERT_TRUE(c.prepared().has_value());
    UpdateSheetModel sheet(c, update);
    EXPECT_EQ(sheet.state(), UpdateSheetModel::State::preparedElsewhere);
    EXPECT_EQ(sheet.preparedSection(), UpdateSheetModel::PreparedSection::elsewhere);
    // The banner gives the reason why the copy can't be replaced in place.
    EXPECT_TRUE(sheet.bannerText().startsWith(QStringLiteral("Your account can't replace the app in ")));
    EXPECT_EQ(sheet.primaryTitle(), QStringLiteral("Show in File Manager"));
    // Return does nothing here, so the file manager opens by a deliberate press of the button.
    EXPECT_FALSE(sheet.primaryIsDefault());
    EXPECT_FALSE(sheet.returnKey());
    // The preparation has already shown the bundle once; clearing the list leaves what the button
    // does.
    revealed.clear();
    sheet.primaryAction();
    EXPECT_EQ(revealed, QStringList{c.prepared()->newAppURL});
    // Escape and Remind Me Later only ask to close.
    int dismissals = 0;
    QObject::connect(&sheet, &UpdateSheetModel::dismissRequested, [&] { ++dismissals; });
    // Asks the owner of the sheet to close it and leaves the offer in place.
    sheet.remindMeLater();
    EXPECT_EQ(dismissals, 1);
    EXPECT_TRUE(c.availableUpdate().has_value());
}

TEST_F(PrepareTest, SheetTextsByKind)
{
    UpdateChecker& c = make();
    auto update = offer("x", UpdatePackageKind::pkg);
    // No notes hide the section, while the three spaces set further down still count as notes and
    // show it.
    update.appcast.notes = QString();
    UpdateSheetModel pkg(c, update);
    EXPECT_FALSE(pkg.showsNotes());
    EXPECT_EQ(pkg.kindSymbol(), QStringLiteral("shippingbox"));
    EXPECT_EQ(pkg.kindText(), QStringLiteral("Download & Install saves the installer package to your Downloads folder "
                                             "and shows it in the file manager; install it with your system's "
                                             "package tools."));
    update.appcast.notes = QStringLiteral("   ");
    EXPECT_TRUE(UpdateSheetModel(c, update).showsNotes());
    // Open in Browser off the site closes the sheet with a message.
    update.downloadURL = QUrl(QStringLiteral("https://elsewhere.test/Q.pkg"));
    c.setAvailableUpdate(update);
    // A sheet made for this one call is enough, since the result is left in the checker: the offer
    // withdrawn and a message set.
    UpdateSheetModel(c, update).openInBrowser();
    EXPECT_FALSE(c.availableUpdate().has_value());
    EXPECT_EQ(c.userMessage(),
              QStringLiteral("This update's download address isn't on the Quorvel download site, so it wasn't opened."));
}

TEST_F(PrepareTest, TheSoftwareUpdateBox)
{
    // Without a build number the version line shows build 1.
    UpdateChecker& c = make([](UpdateCheckerServices& s) { s.running.bundleVersion.reset(); });
    AppUpdateController controller(c);
    SoftwareUpdateBoxModel box(controller);
    int changes = 0;
    QObject::connect(&box, &SoftwareUpdateBoxModel::changed, [&] { ++changes; });
    EXPECT_EQ(box.versionLine(), QStringLiteral("Version 2.1 (build 1)"));
    EXPECT_EQ(box.lastCheckedLine(), QStringLiteral("Not checked yet"));
    // The host comes from the download site's address in the services, without its scheme and
    // slash.
    EXPECT_EQ(box.explanation(), QStringLiteral("Updates come from downloads.example.org, the same download as the "
                                                "website. The app never installs anything on its own — you choose when "
                                                "to download and install."));
    EXPECT_TRUE(box.autoEnabled());
    box.setAutoEnabled(false);
    EXPECT_EQ(changes, 1);
    // Off survives a new checker over the same settings.
    EXPECT_FALSE(make().autoEnabled());

    UpdateChecker& fresh = make();
    AppUpdateController freshController(fresh);
    SoftwareUpdateBoxModel live(freshController);
    // The texts are read at each change, so the lists keep the states in between that are gone
    // once the queue is idle.
    QStringList buttonTexts;
    QStringList lastChecked;
    QObject::connect(&live, &SoftwareUpdateBoxModel::changed, [&] {
        buttonTexts.append(live.buttonText());
        lastChecked.append(live.lastCheckedLine());
    });
    // The version and build that are running already, so nothing is offered, yet the check
    // succeeds and its time is noted.
    transport.feed.body = R"({"version": "2.1", "build": 40})";
    live.checkNow();
    scheduler.runUntilIdle();
    ASSERT_FALSE(buttonTexts.isEmpty());
    EXPECT_EQ(buttonTexts.first(), QStringLiteral("Checking…"));
    EXPECT_EQ(buttonTexts.last(), QStringLiteral("Check Now"));
    EXPECT_TRUE(lastChecked.last().startsWith(QStringLiteral("Last checked ")));
    // At the first change the check has just begun, and the time is still that of the last
    // finished one: none.
    EXPECT_EQ(lastChecked.first(), QStringLiteral("Not checked yet"));
}

} // namespace update_prepare_test
} // namespace qvl

namespace qvl {
namespace update_prepare_test {

// Runs a check in the middle of a download and expects both to finish.
TEST_F(PrepareTest, ChecksDoNotWaitForARunningDownload)
{
    // Offers the same build 41 that is being downloaded, so the check gives no reason to drop what
    // is then prepared.
    transport.feed.body = QStringLiteral(R"({"version": "2.2", "build": 41, "url": "%1"})").arg(kZipURL).toUtf8();
    UpdateChecker& c = make();
    const auto update = offer(test::signedBundleZip(work(QStringLiteral("busy")), key,
                                                    test::bundleInfo(kId, QStringLiteral("2.2"), QStringLiteral("41"))));
    c.setAvailableUpdate(update);
    c.downloadAndPrepare(update);
    // Set by the call itself, before the scheduler has run, so the check below starts during the
    // download.
    ASSERT_TRUE(c.isDownloading());
    c.checkNow(true);
    scheduler.runUntilIdle();
    EXPECT_EQ(transport.feedRequests, 1);
    ASSERT_TRUE(c.availableUpdate().has_value());
    // The check has put a new offer in place of the one being downloaded; the two differ by their
    // IDs.
    EXPECT_NE(c.availableUpdate()->id, update.id);
    ASSERT_TRUE(test::pumpUntil(scheduler, [&] { return !c.isDownloading(); }));
    // The download finished under its own offer and its result was kept, although the offer had
    // changed meanwhile.
    EXPECT_TRUE(c.prepared().has_value());
}

} // namespace update_prepare_test
} // namespace qvl
