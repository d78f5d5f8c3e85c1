#pragma once

#include "model/json_coding.h"
#include "ui/url_opener.h"
#include "ui/user_guide_viewer.h"

#include <QString>
#include <QStringView>
#include <QUrl>

#include <array>
#include <optional>

namespace qvl {

class StoreFace;

// The maker's web pages the program links to. Each page's raw value is the
// path appended to the site's base address; no other text ever becomes
// part of an address the program opens.
enum class WebsitePage {
    privacy,
    license,
    terms,
    refunds,
    disclaimer,
};

template <>
struct EnumTraits<WebsitePage> {
    static constexpr const char* typeName = "WebsitePage";
    static constexpr std::array<EnumCase<WebsitePage>, 5> cases = {{
        {WebsitePage::privacy, "privacy"},
        {WebsitePage::license, "license"},
        {WebsitePage::terms, "terms"},
        {WebsitePage::refunds, "refunds"},
        {WebsitePage::disclaimer, "disclaimer"},
    }};
};

// The page whose key equals the text exactly; none otherwise.
std::optional<WebsitePage> websitePageFromKey(QStringView key);

// The base address of the maker's web site, a setting of the build
// (QVL_WEBSITE_BASE_URL), ending with "/".
QString websiteBaseAddress();

// The base address followed by the page's key, unchanged (no extension, no
// added separator), when that text is an absolute https address with a
// host; none otherwise.
std::optional<QUrl> websitePageUrl(const QString& baseAddress, WebsitePage page);

// Shows the page in the default browser. Nothing happens when the address
// cannot be formed. False when it was not shown (no address, or no browser).
bool openWebsitePage(WebsitePage page);
// The same for a key; a text that is not one of the page keys opens
// nothing.
bool openWebsitePage(QStringView key);

// The installed user guide, "UserGuide.html": the first found in the
// application's data folders (QStandardPaths::AppDataLocation), in
// "../share/quorvel" from the program's folder (where the program installs
// it) and in the program's folder itself (a program run from its build
// folder); none when there is none.
std::optional<QString> userGuidePath();
// The same search, with `programFolder` standing for the program's folder.
std::optional<QString> userGuidePath(const QString& programFolder);

// Opens the installed user guide: in the program's own viewer (see
// setUserGuideViewer) when one is set, else in the user's default
// application for HTML files. False when there is no guide or nothing could
// show it; the caller says so (see userGuideFailureDetail).
bool openUserGuide();
// The alert's title and detail when the guide could not be opened: the guide
// is missing, or no application on this computer shows web pages.
QString userGuideFailureTitle();
QString userGuideFailureDetail(const std::optional<QString>& guidePath);
// The same for a web page that could not be shown.
QString websitePageFailureTitle();
QString websitePageFailureDetail(WebsitePage page);

// Open the guide or the page, or show the store's alert saying why not.
void openUserGuideOrAlert(StoreFace& store);
void openWebsitePageOrAlert(WebsitePage page, StoreFace& store);

} // namespace qvl
