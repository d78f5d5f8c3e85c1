#pragma once

// The Reports page's settings kept on this computer, outside the team
// database: whether the last-used settings are remembered, those settings,
// the user's named presets, and the logo report headers may show.

#include "reports/settings/report_filter_set.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace qvl {

class UserDefaults;

struct ReportFilterPreset {
    QUuid id = QUuid::createUuid();
    QString name;
    ReportFilterSet filters;

    bool operator==(const ReportFilterPreset&) const = default;

    QJsonValue toJson() const;
    // All three keys are required; inside "filters" the lenient reading of
    // the filter set applies. Throws JsonReadError.
    static ReportFilterPreset fromJson(const QJsonValue& value);
};

namespace reportSettingsKeys {
inline constexpr const char* remember = "reports.filters.remember";
inline constexpr const char* last = "reports.filters.last";
inline constexpr const char* presets = "reports.filters.presets";
// The stored presets as they were before a save replaced data that did not
// read whole.
inline constexpr const char* unreadablePresets = "reports.filters.presets.unreadable";
inline constexpr const char* logo = "reports.logo.dataURI";
} // namespace reportSettingsKeys

// True unless the stored value is a boolean false.
bool readRememberLastFilters(UserDefaults& defaults);
// Stores the switch; turning it off forgets the last-used settings at once,
// turning it on stores `current` at once.
void setRememberLastFilters(bool remember, const ReportFilterSet& current, UserDefaults& defaults);
void saveLastReportFilters(const ReportFilterSet& filters, UserDefaults& defaults);
// None when nothing is stored or the stored data does not decode.
std::optional<ReportFilterSet> loadLastReportFilters(UserDefaults& defaults);
// The stored presets that can be read, in stored order; an empty list when
// nothing is stored or the data is no list. Unreadable presets are skipped.
QList<ReportFilterPreset> loadReportPresets(UserDefaults& defaults);
// Stores the list. When the data it replaces did not read whole, those bytes
// are kept under `unreadablePresets` first.
void saveReportPresets(const QList<ReportFilterPreset>& presets, UserDefaults& defaults);
// The empty text removes the stored logo.
void saveReportLogoDataURI(const QString& dataURI, UserDefaults& defaults);
QString loadReportLogoDataURI(UserDefaults& defaults);

inline constexpr qint64 maxReportLogoBytes = 1'500'000;

// The image file as a "data:<type>;base64,..." URI, its bytes unchanged; a
// TIFF or HEIC file (which report pages cannot show) is turned into PNG.
// None when the file cannot be read, is empty, is larger than
// `maxReportLogoBytes`, or cannot be converted.
std::optional<QString> reportLogoDataURI(const QString& imagePath);

// The message shown when a chosen logo file cannot be used.
QString reportLogoNotUsedTitle();
QString reportLogoNotUsedDetail();

} // namespace qvl
