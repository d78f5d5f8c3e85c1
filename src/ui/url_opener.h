#pragma once

#include <QUrl>

#include <functional>

namespace qvl {

// What hands an address to the desktop (QDesktopServices::openUrl by
// default). Setting one returns the one it replaces; tests record the
// addresses instead of starting a browser. An empty opener opens nothing.
// Main thread.
using UrlOpener = std::function<void(const QUrl&)>;
UrlOpener setUrlOpener(UrlOpener opener);
// Hands an address (a web page, a folder to show in the file manager) to the
// current opener.
void openUrl(const QUrl& url);

} // namespace qvl
