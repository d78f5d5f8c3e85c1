#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace qvl {

// The signed inventory of an application bundle: "Contents/CodeSignature.json"
// lists the identifier, the signing key's ID and every other regular file of
// the bundle (path, size, permission bits, SHA-256), sorted by path;
// "Contents/CodeSignature.sig" holds the Base64 Ed25519 signature of the
// manifest's exact bytes. Folders are not listed: a signed bundle has exactly
// the folders its files' paths imply (and "Contents"), none of them writable
// by group or others.
struct SignatureManifest {
    struct File {
        QString path;  // relative to the bundle, "/"-separated
        qint64 size = 0;
        int mode = 0;  // permission bits, 0 to 0777
        QString sha256;  // lower-case hexadecimal

        bool operator==(const File&) const = default;
    };
    QString identifier;
    QString keyID;
    std::vector<File> files;

    bool operator==(const SignatureManifest&) const = default;

    // Strict: an object with exactly these keys, at most 20,000 files, each
    // path relative without "." or ".." parts, backslashes or repeats, sizes
    // within 0 … 2 GiB, modes within 0 … 0777 and 64 lower-case hex digits.
    static std::optional<SignatureManifest> read(const QByteArray& json);
    QByteArray write() const;
};

inline const char* const kManifestPath = "Contents/CodeSignature.json";
inline const char* const kSignaturePath = "Contents/CodeSignature.sig";

// Why a bundle's signature does not hold; each kind has its own fixed code
// (shown in the refusal) so that support can tell them apart.
enum class BundleSignatureProblem {
    badSignature = -1,
    otherIdentifier = -2,
    missingFile = -3,
    extraFile = -4,
    changedFile = -5,
    symbolicLink = -6,
    specialFile = -7,
    writableFolder = -8,  // a folder group or others may write to
    extraFolder = -9,     // a folder that holds no signed file
};

// A key ID is 1 to 20 ASCII letters or digits.
bool isPlausibleKeyID(const QString& keyID);

// Checks the bundle at `appPath` against the built-in public key (32 raw
// bytes) and key ID and the running copy's identifier; throws UpdateFailure
// with the refusal to show. Reads and hashes every file: not on the main
// thread. `appPath` may be relative to the working folder.
void checkBundleSignature(const QString& appPath, const QString& identifier, const QString& keyID,
                          const QByteArray& publicKey);

// Writes the manifest and signature into the bundle with a private key in
// PEM form (the signing tool's work; the program itself never holds one).
// Throws UpdateFailure when the bundle can't be listed, holds what the check
// refuses (a link, a special file, an empty folder or one writable by
// others), or the key can't sign.
void signBundle(const QString& appPath, const QString& identifier, const QString& keyID,
                const QByteArray& privateKeyPem);

// The raw 32-byte public key of an Ed25519 private key in PEM form; empty
// when it isn't one.
QByteArray ed25519PublicKeyOf(const QByteArray& privateKeyPem);

} // namespace qvl
