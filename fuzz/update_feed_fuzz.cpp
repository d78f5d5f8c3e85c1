// The update feed comes from a server: reading it must refuse or give a
// record whose download address, when one is resolved, passes the address
// rule and names the kind it was resolved to.

#include "fuzz/fuzz_target.h"
#include "update/appcast.h"

QVL_FUZZ_TARGET(update_feed)
{
    const QString site = QStringLiteral("https://downloads.example.org/");
    try {
        const qvl::Appcast record = qvl::Appcast::read(qvl::fuzz::bytesOf(data, size));
        if (const auto digest = record.normalizedSHA256()) {
            QVL_FUZZ_CHECK(!digest->isEmpty());
            QVL_FUZZ_CHECK(*digest == digest->toLower());
            QVL_FUZZ_CHECK(*digest == digest->trimmed());
        }
        const auto resolved = qvl::resolveDownload(record, site);
        if (const auto* download = std::get_if<qvl::ResolvedDownload>(&resolved)) {
            QVL_FUZZ_CHECK(qvl::isAllowedDownloadURL(download->url, site));
            QVL_FUZZ_CHECK(download->url.host() == QLatin1String("downloads.example.org"));
            QVL_FUZZ_CHECK(qvl::packageKindFromExtension(qvl::pathExtension(download->url.path())) == download->kind);
        } else {
            QVL_FUZZ_CHECK(!std::get<qvl::UpdateFailure>(resolved).message().isEmpty());
        }
    } catch (const qvl::AppcastReadError& error) {
        QVL_FUZZ_CHECK(!error.description().isEmpty());
    }
    return 0;
}
