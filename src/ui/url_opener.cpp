/*
 * Keeps one replaceable opener in a function static and passes each address to it.
 */
#include "ui/url_opener.h"

#include <QDesktopServices>

namespace qvl {

namespace {

UrlOpener& currentOpener()
{
    static UrlOpener opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return opener;
}

} // namespace

bool openUrl(const QUrl& url)
{
    const UrlOpener& opener = currentOpener();
    return opener && opener(url);
}

UrlOpener setUrlOpener(UrlOpener opener)
{
    // The move leaves the static's content unspecified, so it is assigned again at once.
    UrlOpener previous = std::move(currentOpener());
    currentOpener() = std::move(opener);
    return previous;
}

} // namespace qvl
