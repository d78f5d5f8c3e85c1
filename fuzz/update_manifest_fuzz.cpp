// What a downloaded bundle says about itself: its signature manifest, its
// Info.plist and the version texts in them. The first byte picks the reader.
// A manifest that reads writes out and reads back the same; the version
// readers stay within their bounds.

#include "fuzz/fuzz_target.h"
#include "update/bundle_signature.h"
#include "update/info_plist.h"
#include "update/update_records.h"

#include <algorithm>

QVL_FUZZ_TARGET(update_manifest)
{
    if (size == 0)
        return 0;
    const QByteArray bytes = qvl::fuzz::bytesOf(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        if (const auto manifest = qvl::SignatureManifest::read(bytes)) {
            const auto again = qvl::SignatureManifest::read(manifest->write());
            QVL_FUZZ_CHECK(again.has_value());
            auto sorted = *manifest;
            std::stable_sort(sorted.files.begin(), sorted.files.end(),
                             [](const auto& a, const auto& b) { return a.path < b.path; });
            QVL_FUZZ_CHECK(*again == sorted);
        }
        break;
    case 1:
        if (const auto values = qvl::readInfoPlist(bytes)) {
            const auto again = qvl::readInfoPlist(qvl::writeInfoPlist(*values));
            QVL_FUZZ_CHECK(again.has_value() && *again == *values);
        }
        break;
    default: {
        const QString text = QString::fromUtf8(bytes);
        for (const qint64 part : qvl::UpdateVersions::versionComponents(text))
            QVL_FUZZ_CHECK(part >= 0);
        if (const auto number = qvl::UpdateVersions::leadingInteger(text))
            QVL_FUZZ_CHECK(*number >= 0);
        const QString safe = qvl::fileNameSafe(text);
        QVL_FUZZ_CHECK(!safe.isEmpty() && safe.size() <= 32);
        QVL_FUZZ_CHECK(!safe.startsWith(u'.') && !safe.startsWith(u'-') && !safe.endsWith(u'.') && !safe.endsWith(u'-'));
        QVL_FUZZ_CHECK(std::all_of(safe.begin(), safe.end(), [](QChar c) {
            return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.'
                || c == u'-' || c == u'_';
        }));
        break;
    }
    }
    return 0;
}
