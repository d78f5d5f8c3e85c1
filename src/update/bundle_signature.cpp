/*
 * Signs an app bundle with Ed25519 and checks such a signature before an update is installed.
 * signBundle lists the bundle, hashes its files and writes a JSON manifest plus a signature over
 * the manifest's bytes. checkBundleSignature first verifies that signature and then compares the
 * bundle on disk with the manifest, file by file and folder by folder. Both go through the same
 * listing and folder rules, so a change to these affects signing and checking together. Refusals
 * leave both functions as a thrown UpdateFailure.
 */
#include "update/bundle_signature.h"

#include "update/update_records.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>

namespace qvl {

namespace {

// Limits for input that is read before anything vouches for it. A signature needs far less than
// its limit: 64 bytes are 88 characters of base64 plus a line break.
constexpr qsizetype kMaxManifestBytes = 8 * 1024 * 1024;
constexpr qsizetype kMaxSignatureBytes = 1024;
// Applied separately to the manifest's entries, the files found on disk and the folders found on
// disk.
constexpr qsizetype kMaxFiles = 20000;
constexpr qint64 kMaxFileSize = qint64(2) * 1024 * 1024 * 1024;

// Capitals are refused because the check compares digests as text, and sha256Of writes lower-case
// digits.
bool isLowerHex64(const QString& text)
{
    if (text.size() != 64)
        return false;
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

// Decides which manifest paths are accepted, since they are later joined to the bundle's folder
// and opened. Empty parts catch doubled and trailing slashes: "Contents/a" passes, while "a//b",
// "a/", "./a" and "a/../b" fail. A NUL is refused because system calls would end the path there.
bool isSafeRelativePath(const QString& path)
{
    if (path.isEmpty() || path.size() > 1024 || path.startsWith(u'/') || path.contains(u'\\')
        || path.contains(QChar(0)))
        return false;
    const QStringList parts = path.split(u'/');
    return std::none_of(parts.begin(), parts.end(), [](const QString& part) {
        return part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..");
    });
}

// The OpenSSL objects are held in unique_ptr with these deleters, so they are freed on early
// returns and when a refusal is thrown.
struct PkeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxDeleter {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyDeleter>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxDeleter>;

Pkey privateKeyFromPem(const QByteArray& pem)
{
    // The BIO reads straight from the array's memory without copying it, so the array must outlive
    // the BIO; it does, as the BIO is freed before returning.
    BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    if (!bio)
        return nullptr;
    Pkey key(PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr));
    BIO_free(bio);
    // A key of another type, such as RSA, is turned down here, so callers see null for it just as
    // for unreadable text.
    if (key && EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return nullptr;
    return key;
}

// Feeds the file to the hash as a stream rather than loading it whole. When opening or reading
// fails, a digest is still returned, but it means nothing, so callers must look at ok first.
QString sha256Of(const QString& path, bool* ok)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    *ok = file.open(QIODevice::ReadOnly) && hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

// Once problem is set, the walk has stopped and both maps are incomplete, so callers test it
// before using them. An empty problemPath means the bundle folder itself.
struct Listing {
    std::map<QString, SignatureManifest::File> files;  // by path
    std::map<QString, int> folders;  // by path, "" for the bundle itself; permission bits
    std::optional<BundleSignatureProblem> problem;
    QString problemPath;
};

// The bundle's path made absolute: the listing's relative paths are taken
// against it, and a relative root would be counted twice in every path
// joined to it.
QString absoluteBundlePath(const QString& appPath)
{
    return QDir(appPath).absolutePath();
}

// Every entry of the bundle, without following links: regular files are
// listed with size and mode, folders with their mode; a link or a special
// file is a problem. The manifest and its signature are not listed. Hashing
// is left to the caller.
Listing listBundle(const QString& root)
{
    Listing listing;
    const QDir base(root);
    struct stat top {};
    // stat follows a link, unlike the lstat used for the entries, so the bundle's own path may
    // lead through one. A path that isn't a folder is reported as missingFile.
    if (::stat(QFile::encodeName(root).constData(), &top) != 0 || !S_ISDIR(top.st_mode)) {
        listing.problem = BundleSignatureProblem::missingFile;
        return listing;
    }
    listing.folders.emplace(QString(), int(top.st_mode & 07777));
    // Hidden and System make the walk include dot files, broken links and special files, which
    // would otherwise go unnoticed. Without FollowSymlinks the iterator doesn't descend into
    // linked folders.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString full = it.next();
        const QString relative = base.relativeFilePath(full);
        struct stat st {};
        if (::lstat(QFile::encodeName(full).constData(), &st) != 0) {
            listing.problem = BundleSignatureProblem::missingFile;
            listing.problemPath = relative;
            return listing;
        }
        // lstat describes the link itself and not its target, so links to files, to folders and to
        // nothing all end here.
        if (S_ISLNK(st.st_mode)) {
            listing.problem = BundleSignatureProblem::symbolicLink;
            listing.problemPath = relative;
            return listing;
        }
        if (S_ISDIR(st.st_mode)) {
            listing.folders.emplace(relative, int(st.st_mode & 07777));
            // The count includes the bundle folder itself, entered above under the empty path.
            if (qsizetype(listing.folders.size()) > kMaxFiles) {
                listing.problem = BundleSignatureProblem::extraFolder;
                listing.problemPath = relative;
                return listing;
            }
            continue;
        }
        if (!S_ISREG(st.st_mode)) {
            listing.problem = BundleSignatureProblem::specialFile;
            listing.problemPath = relative;
            return listing;
        }
        // The manifest can't hold its own hash, and the signature is made after it, so neither can
        // be an entry. A manifest that names one of them fails the check, because the listing
        // doesn't have it.
        if (relative == QLatin1String(kManifestPath) || relative == QLatin1String(kSignaturePath))
            continue;
        SignatureManifest::File file;
        file.path = relative;
        file.size = qint64(st.st_size);
        // The mask keeps the set-ID and sticky bits, while manifest modes end at 0777. A file with
        // mode 04755 therefore matches no entry in the check.
        file.mode = int(st.st_mode & 07777);
        listing.files.emplace(relative, file);
        if (qsizetype(listing.files.size()) > kMaxFiles) {
            listing.problem = BundleSignatureProblem::extraFile;
            listing.problemPath = relative;
            return listing;
        }
    }
    return listing;
}

// A folder others could write to lets them swap the program's files after
// the check, so none may be.
bool isOpenToOthers(int mode)
{
    // Mode 0755 passes; 0775 is refused for the group's write bit and 0757 for that of others.
    return (mode & (S_IWGRP | S_IWOTH)) != 0;
}

// The folders a bundle holding `paths` has: the bundle itself, every folder
// on the way to a file, and "Contents", where the signature lies. The
// manifest names files only, so these are the only folders it vouches for.
QSet<QString> impliedFolders(const std::vector<QString>& paths)
{
    QSet<QString> folders{QString(), QStringLiteral("Contents")};
    for (const QString& path : paths) {
        // Cuts the path at each slash: "Contents/Resources/a.png" adds "Contents" and
        // "Contents/Resources". The loop ends when indexOf returns -1.
        for (qsizetype slash = path.indexOf(u'/'); slash > 0; slash = path.indexOf(u'/', slash + 1))
            folders.insert(path.left(slash));
    }
    return folders;
}

// The number shown is the enumerator's value, so changing those values changes the codes users
// report.
[[noreturn]] void refuseWithCode(BundleSignatureProblem problem)
{
    throw UpdateFailure(QStringLiteral("The downloaded app's signature isn't valid or isn't from the Quorvel developer "
                                       "(code %1), so it was deleted and not installed.")
                            .arg(int(problem)));
}

// Being noreturn, it lets callers dereference their optionals right after the test that leads
// here.
[[noreturn]] void refuseUnreadable()
{
    throw UpdateFailure(QStringLiteral("The downloaded app's signature couldn't be read, so it was deleted and not installed."));
}

std::optional<QByteArray> readSmallFile(const QString& path, qsizetype maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Asking for one byte more than allowed tells a file of exactly maxBytes, which is accepted,
    // from a longer one, without reading the rest.
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        return std::nullopt;
    return bytes;
}

} // namespace

// Compares against ASCII ranges because QChar's own letter test would also accept letters of other
// scripts.
bool isPlausibleKeyID(const QString& keyID)
{
    if (keyID.isEmpty() || keyID.size() > 20)
        return false;
    return std::all_of(keyID.begin(), keyID.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    });
}

// Strict on purpose of the format: any deviation gives none for the whole manifest, so callers
// don't see a partly read one.
std::optional<SignatureManifest> SignatureManifest::read(const QByteArray& json)
{
    if (json.size() > kMaxManifestBytes)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // Three keys in all, with these three present, leaves no room for unknown ones. The entries
    // below are held to their four keys in the same way.
    if (object.size() != 3 || !object.value(QLatin1String("identifier")).isString()
        || !object.value(QLatin1String("keyID")).isString() || !object.value(QLatin1String("files")).isArray())
        return std::nullopt;
    SignatureManifest manifest;
    manifest.identifier = object.value(QLatin1String("identifier")).toString();
    manifest.keyID = object.value(QLatin1String("keyID")).toString();
    const QJsonArray files = object.value(QLatin1String("files")).toArray();
    if (files.size() > kMaxFiles)
        return std::nullopt;
    QSet<QString> seen;
    for (const QJsonValue& value : files) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject entry = value.toObject();
        if (entry.size() != 4)
            return std::nullopt;
        const QJsonValue path = entry.value(QLatin1String("path"));
        const QJsonValue size = entry.value(QLatin1String("size"));
        const QJsonValue mode = entry.value(QLatin1String("mode"));
        const QJsonValue sha = entry.value(QLatin1String("sha256"));
        if (!path.isString() || !size.isDouble() || !mode.isDouble() || !sha.isString())
            return std::nullopt;
        File file;
        file.path = path.toString();
        const double sizeValue = size.toDouble();
        const double modeValue = mode.toDouble();
        // A repeated path is refused because the check gathers entries in a map, where a second
        // one with the same path would be dropped silently.
        if (!isSafeRelativePath(file.path) || seen.contains(file.path))
            return std::nullopt;
        // JSON numbers arrive as doubles. The range test comes first so that the cast is defined;
        // the cast then exposes fractions, as 10.5 becomes 10 and no longer matches.
        if (!(sizeValue >= 0 && sizeValue <= double(kMaxFileSize)) || sizeValue != double(qint64(sizeValue)))
            return std::nullopt;
        // The limit is octal, but JSON holds decimal numbers: mode 0755 is written as 493 and 0644
        // as 420.
        if (!(modeValue >= 0 && modeValue <= 0777) || modeValue != double(int(modeValue)))
            return std::nullopt;
        file.size = qint64(sizeValue);
        file.mode = int(modeValue);
        file.sha256 = sha.toString();
        if (!isLowerHex64(file.sha256))
            return std::nullopt;
        seen.insert(file.path);
        manifest.files.push_back(file);
    }
    return manifest;
}

QByteArray SignatureManifest::write() const
{
    // Sorts a copy by path, so the same set of files gives the same bytes whatever order they were
    // added in.
    std::vector<File> sorted = files;
    std::stable_sort(sorted.begin(), sorted.end(), [](const File& a, const File& b) { return a.path < b.path; });
    QJsonArray array;
    for (const File& file : sorted) {
        QJsonObject entry;
        entry.insert(QStringLiteral("path"), file.path);
        // A double holds whole numbers exactly up to 2^53, far above the largest size that read
        // accepts.
        entry.insert(QStringLiteral("size"), double(file.size));
        entry.insert(QStringLiteral("mode"), file.mode);
        entry.insert(QStringLiteral("sha256"), file.sha256);
        array.append(entry);
    }
    QJsonObject object;
    object.insert(QStringLiteral("identifier"), identifier);
    object.insert(QStringLiteral("keyID"), keyID);
    object.insert(QStringLiteral("files"), array);
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

// Returns quietly when the bundle matches and throws otherwise; nothing is deleted here, although
// the messages speak of it. The order matters: the manifest's file list is used only after its
// signature has been verified, and hashing, the costliest step, comes last.
void checkBundleSignature(const QString& appPath, const QString& identifier, const QString& keyID,
                          const QByteArray& publicKey)
{
    const QString root = absoluteBundlePath(appPath);
    const QDir app(root);
    const auto manifestBytes = readSmallFile(app.filePath(QLatin1String(kManifestPath)), kMaxManifestBytes);
    const auto signatureText = readSmallFile(app.filePath(QLatin1String(kSignaturePath)), kMaxSignatureBytes);
    if (!manifestBytes || !signatureText)
        refuseUnreadable();
    const auto manifest = SignatureManifest::read(*manifestBytes);
    // Trimming removes the line break that signBundle writes. The abort option makes a stray
    // character an error, where the default would skip it.
    const auto signature = QByteArray::fromBase64Encoding(signatureText->trimmed(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
    if (!manifest || !signature || signature.decoded.size() != 64)
        refuseUnreadable();

    // A raw Ed25519 public key has 32 bytes. Any other length gives a null key and ends in the
    // set-up failure below, not in a bad signature.
    Pkey key(publicKey.size() == 32 ? EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                                                  reinterpret_cast<const unsigned char*>(publicKey.constData()),
                                                                  size_t(publicKey.size()))
                                    : nullptr);
    MdCtx ctx(EVP_MD_CTX_new());
    // No digest is named because Ed25519 does its own hashing; OpenSSL then takes the message in a
    // single call, as below, and not in pieces.
    if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        throw UpdateFailure(QStringLiteral("The app couldn't set up the signature check, so the update wasn't installed."));
    // Compared before verifying, so that a bundle signed under another key ID gets this clearer
    // message instead of the bad-signature code.
    if (manifest->keyID != keyID)
        throw UpdateFailure(QStringLiteral("The downloaded app is signed by a different developer team, so it was deleted and not installed."));
    // Verifies the bytes as read from disk. Parsing and writing them again could change the
    // spacing and with it the signed message.
    const int verified = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.decoded.constData()),
                                          size_t(signature.decoded.size()),
                                          reinterpret_cast<const unsigned char*>(manifestBytes->constData()),
                                          size_t(manifestBytes->size()));
    // OpenSSL returns 0 for a mismatch and may return a negative value for other errors, so
    // anything but 1 is refused.
    if (verified != 1)
        refuseWithCode(BundleSignatureProblem::badSignature);
    // Catches a properly signed bundle that belongs to another app.
    if (manifest->identifier != identifier)
        refuseWithCode(BundleSignatureProblem::otherIdentifier);

    const Listing listing = listBundle(root);
    if (listing.problem)
        refuseWithCode(*listing.problem);
    for (const auto& [path, mode] : listing.folders) {
        if (isOpenToOthers(mode))
            refuseWithCode(BundleSignatureProblem::writableFolder);
    }
    std::map<QString, SignatureManifest::File> expected;
    for (const auto& file : manifest->files)
        expected.emplace(file.path, file);
    // From manifest to disk: each signed file must exist with its size and mode. This needs no
    // reading, so most kinds of damage show before any hashing.
    for (const auto& [path, file] : expected) {
        const auto found = listing.files.find(path);
        if (found == listing.files.end())
            refuseWithCode(BundleSignatureProblem::missingFile);
        if (found->second.size != file.size || found->second.mode != file.mode)
            refuseWithCode(BundleSignatureProblem::changedFile);
    }
    // From disk to manifest: a file that was added has no entry and would pass the loop above
    // unseen.
    for (const auto& [path, file] : listing.files) {
        if (!expected.count(path))
            refuseWithCode(BundleSignatureProblem::extraFile);
    }
    std::vector<QString> signedPaths;
    for (const auto& file : manifest->files)
        signedPaths.push_back(file.path);
    // The manifest lists no folders, so an added empty one shows only by comparison with those the
    // file paths imply.
    const QSet<QString> implied = impliedFolders(signedPaths);
    for (const auto& [path, mode] : listing.folders) {
        if (!implied.contains(path))
            refuseWithCode(BundleSignatureProblem::extraFolder);
    }
    for (const auto& [path, file] : expected) {
        bool ok = false;
        const QString digest = sha256Of(app.filePath(path), &ok);
        // A file that can't be opened or read at this point is reported under the same code as a
        // missing one.
        if (!ok)
            refuseWithCode(BundleSignatureProblem::missingFile);
        if (digest != file.sha256)
            refuseWithCode(BundleSignatureProblem::changedFile);
    }
}

// Refuses before writing anything if the key, the key ID or the bundle's contents don't fit. An
// earlier manifest and signature are left out of the listing, so a bundle can be signed again. The
// bundle must not change meanwhile: sizes come from the listing, hashes from a later read.
void signBundle(const QString& appPath, const QString& identifier, const QString& keyID,
                const QByteArray& privateKeyPem)
{
    const Pkey key = privateKeyFromPem(privateKeyPem);
    if (!key)
        throw UpdateFailure(QStringLiteral("The signing key isn't an Ed25519 private key."));
    if (!isPlausibleKeyID(keyID))
        throw UpdateFailure(QStringLiteral("The key ID must be 1 to 20 ASCII letters or digits."));
    const QString root = absoluteBundlePath(appPath);
    const Listing listing = listBundle(root);
    if (listing.problem)
        throw UpdateFailure(QStringLiteral("The bundle can't be signed: %1 isn't a regular file or folder.")
                                .arg(listing.problemPath.isEmpty() ? appPath : listing.problemPath));
    // What the check would refuse is not signed: it could never install.
    std::vector<QString> paths;
    for (const auto& [path, listed] : listing.files)
        paths.push_back(path);
    const QSet<QString> implied = impliedFolders(paths);
    for (const auto& [path, mode] : listing.folders) {
        const QString shown = path.isEmpty() ? appPath : path;
        if (isOpenToOthers(mode))
            throw UpdateFailure(QStringLiteral("The bundle can't be signed: the folder %1 can be written by others "
                                               "(chmod go-w it).")
                                    .arg(shown));
        // The check would report such a folder as extra. "Contents" is exempt, since
        // impliedFolders always includes it.
        if (!implied.contains(path))
            throw UpdateFailure(QStringLiteral("The bundle can't be signed: the folder %1 holds no file.").arg(shown));
    }
    SignatureManifest manifest;
    manifest.identifier = identifier;
    manifest.keyID = keyID;
    const QDir app(root);
    for (const auto& [path, listed] : listing.files) {
        SignatureManifest::File file = listed;
        file.mode &= 0777;
        bool ok = false;
        file.sha256 = sha256Of(app.filePath(path), &ok);
        if (!ok)
            throw UpdateFailure(QStringLiteral("The bundle can't be signed: %1 can't be read.").arg(path));
        manifest.files.push_back(file);
    }
    // The same bytes are signed and later written to disk; producing them a second time would risk
    // a difference.
    const QByteArray bytes = manifest.write();
    MdCtx ctx(EVP_MD_CTX_new());
    // Holds the buffer's size going in and the signature's true length coming out.
    size_t length = 64;
    QByteArray signature(64, Qt::Uninitialized);
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1
        || EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                          reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size())) != 1)
        throw UpdateFailure(QStringLiteral("The signing key couldn't sign the bundle."));
    signature.truncate(qsizetype(length));
    // Needed for a bundle without this folder, because QSaveFile doesn't create missing folders.
    app.mkpath(QStringLiteral("Contents"));
    for (const auto& [name, content] : {std::pair{kManifestPath, bytes}, std::pair{kSignaturePath, signature.toBase64() + '\n'}}) {
        // QSaveFile replaces its target only on commit, so neither file is left half written. The
        // two commits are separate, though: if the second fails, a new manifest stands beside an
        // old or absent signature, and signing must be repeated.
        QSaveFile out(app.filePath(QLatin1String(name)));
        if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit())
            throw UpdateFailure(QStringLiteral("The signature couldn't be written into the bundle."));
    }
}

// Gives the raw 32 bytes that checkBundleSignature expects as its public key, or an empty array
// when the PEM holds no Ed25519 private key.
QByteArray ed25519PublicKeyOf(const QByteArray& privateKeyPem)
{
    const Pkey key = privateKeyFromPem(privateKeyPem);
    if (!key)
        return QByteArray();
    size_t length = 32;
    QByteArray raw(32, Qt::Uninitialized);
    if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(raw.data()), &length) != 1 || length != 32)
        return QByteArray();
    return raw;
}

} // namespace qvl
