#include "ui/url_opener.h"

#include <QDesktopServices>

namespace qvl {

namespace {

UrlOpener& currentOpener()
{
    static UrlOpener opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return opener;
}

} // namespace

void openUrl(const QUrl& url)
{
    if (const UrlOpener& opener = currentOpener())
        opener(url);
}

UrlOpener setUrlOpener(UrlOpener opener)
{
    UrlOpener previous = std::move(currentOpener());
    currentOpener() = std::move(opener);
    return previous;
}

} // namespace qvl
