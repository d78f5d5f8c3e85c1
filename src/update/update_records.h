#pragma once

#include "platform/error.h"

#include <QString>

#include <optional>
#include <vector>

namespace qvl {

// The one error of the self-updater: a refusal whose message is a complete
// sentence for the user, shown unchanged.
class UpdateFailure : public Error {
public:
    explicit UpdateFailure(const QString& message);
    const QString& message() const noexcept { return detail(); }
};

// A downloaded and verified update waiting to be installed. Paths are local
// file paths.
struct PreparedAppUpdate {
    QString version;
    // Read from the new bundle's own Info.plist, not from the feed.
    qint64 build = 0;
    // The folder holding the new bundle: the private staging folder, or the
    // folder in Downloads it was moved to.
    QString stagingFolder;
    QString newAppURL;
    // The running copy's own bundle, which an install in place replaces.
    QString destinationURL;
    // Why the running copy can't replace itself; none when it can.
    std::optional<QString> notInPlaceReason;
    bool isInDownloads = false;

    bool operator==(const PreparedAppUpdate&) const = default;
};

// How the running copy identifies itself: its bundle identifier and the two
// version texts of its Info.plist (none when missing).
struct RunningApp {
    QString bundleIdentifier;
    std::optional<QString> shortVersion;
    std::optional<QString> bundleVersion;
};

namespace UpdateVersions {

// A version text split at "." (empty pieces dropped), each piece trimmed of
// spaces and tabs and read by its leading ASCII digits (0 without any, or
// when the number does not fit 64 bits).
std::vector<qint64> versionComponents(const QString& text);
// The leading ASCII digits of the trimmed text; none without any or when the
// number does not fit 64 bits.
std::optional<qint64> leadingInteger(const QString& text);
// -1, 0 or 1 as `a` is older than, equal to or newer than `b`, comparing
// components position by position with a missing one counting as 0.
int compareComponents(const std::vector<qint64>& a, const std::vector<qint64>& b);

// The running copy's marketing version, "0" when it has none.
QString runningShortVersion(const RunningApp& app);
// "2.4 (build 318)"; "1.0" and "1" stand for missing values.
QString runningVersionText(const RunningApp& app);
// The running copy's build number, none when its build text has no leading
// number.
std::optional<qint64> runningBuild(const RunningApp& app);

} // namespace UpdateVersions

// A version text made safe for a file name: letters, digits, ".", "-" and
// "_" kept, any other character (an accented letter or an emoji counts as
// one) written as "-", at most 32 characters, dots and dashes trimmed from
// both ends; "update" when nothing is left.
QString fileNameSafe(const QString& text);

} // namespace qvl
