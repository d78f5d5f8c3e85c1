#pragma once

#include <QUrl>

#include <functional>

namespace qvl {

// What hands an address to the desktop (QDesktopServices::openUrl by
// default), false when nothing on this computer could take it. Setting one
// returns the one it replaces; tests record the addresses instead of
// starting a browser. An empty opener opens nothing. Main thread.
using UrlOpener = std::function<bool(const QUrl&)>;
UrlOpener setUrlOpener(UrlOpener opener);
// Hands an address (a web page, a folder to show in the file manager) to the
// current opener: false when it could not be opened (no opener, or no
// application for it), so that the caller can say so.
bool openUrl(const QUrl& url);

} // namespace qvl
