#include "reports/settings/report_presets.h"

#include "platform/photo/image_loading.h"

#include "model/json_coding.h"
#include "platform/user_defaults.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qvl {

QJsonValue ReportFilterPreset::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), uuidText(id));
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("filters"), filters.toJson());
    return o;
}

ReportFilterPreset ReportFilterPreset::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        throw JsonReadError(QStringLiteral("A report preset is not an object."));
    const QJsonObject o = value.toObject();
    const std::optional<QUuid> id = parseUuidText(o.value(QStringLiteral("id")).toString());
    if (!id)
        throw JsonReadError(QStringLiteral("A report preset has no readable id."));
    const QJsonValue name = o.value(QStringLiteral("name"));
    if (!name.isString())
        throw JsonReadError(QStringLiteral("A report preset has no name."));
    const QJsonValue filters = o.value(QStringLiteral("filters"));
    if (!filters.isObject())
        throw JsonReadError(QStringLiteral("A report preset has no settings."));
    return ReportFilterPreset{*id, name.toString(), ReportFilterSet::fromJson(filters)};
}

bool readRememberLastFilters(UserDefaults& defaults)
{
    return defaults.boolValue(QString::fromLatin1(reportSettingsKeys::remember), true);
}

void setRememberLastFilters(bool remember, const ReportFilterSet& current, UserDefaults& defaults)
{
    defaults.setValue(QString::fromLatin1(reportSettingsKeys::remember), remember);
    if (remember)
        saveLastReportFilters(current, defaults);
    else
        defaults.remove(QString::fromLatin1(reportSettingsKeys::last));
}

void saveLastReportFilters(const ReportFilterSet& filters, UserDefaults& defaults)
{
    QJsonValue json;
    try {
        json = filters.toJson();
    } catch (const std::exception&) {
        return; // nothing stored, as documented
    }
    defaults.setValue(QString::fromLatin1(reportSettingsKeys::last),
                      QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact));
}

std::optional<ReportFilterSet> loadLastReportFilters(UserDefaults& defaults)
{
    const QByteArray data = defaults.dataValue(QString::fromLatin1(reportSettingsKeys::last));
    if (data.isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    try {
        return ReportFilterSet::fromJson(doc.object());
    } catch (const JsonReadError&) {
        return std::nullopt;
    }
}

namespace {

// The stored list, preset by preset; `whole` tells whether every preset of
// stored data was read.
QList<ReportFilterPreset> decodePresets(const QByteArray& data, bool& whole)
{
    whole = true;
    if (data.isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        whole = false;
        return {};
    }
    QList<ReportFilterPreset> presets;
    for (const QJsonValue& v : doc.array()) {
        try {
            presets.append(ReportFilterPreset::fromJson(v));
        } catch (const JsonReadError&) {
            whole = false; // one bad preset costs only itself
        }
    }
    return presets;
}

} // namespace

QList<ReportFilterPreset> loadReportPresets(UserDefaults& defaults)
{
    bool whole = true;
    return decodePresets(defaults.dataValue(QString::fromLatin1(reportSettingsKeys::presets)), whole);
}

void saveReportPresets(const QList<ReportFilterPreset>& presets, UserDefaults& defaults)
{
    QJsonArray array;
    try {
        for (const ReportFilterPreset& preset : presets)
            array.append(preset.toJson());
    } catch (const std::exception&) {
        return;
    }
    // Stored data that did not read whole would be lost by this write: keep
    // its bytes aside first, so the user's presets can still be recovered.
    const QString key = QString::fromLatin1(reportSettingsKeys::presets);
    const QByteArray stored = defaults.dataValue(key);
    bool whole = true;
    decodePresets(stored, whole);
    if (!whole)
        defaults.setValue(QString::fromLatin1(reportSettingsKeys::unreadablePresets), stored);
    defaults.setValue(key, QJsonDocument(array).toJson(QJsonDocument::Compact));
}

void saveReportLogoDataURI(const QString& dataURI, UserDefaults& defaults)
{
    if (dataURI.isEmpty())
        defaults.remove(QString::fromLatin1(reportSettingsKeys::logo));
    else
        defaults.setValue(QString::fromLatin1(reportSettingsKeys::logo), dataURI);
}

QString loadReportLogoDataURI(UserDefaults& defaults)
{
    return defaults.stringValue(QString::fromLatin1(reportSettingsKeys::logo));
}

namespace {

// The largest TIFF or HEIC file read for conversion to PNG.
constexpr qint64 maxConvertedLogoSourceBytes = 32'000'000;

} // namespace

std::optional<QString> reportLogoDataURI(const QString& imagePath)
{
    QFile file(imagePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString extension = QFileInfo(imagePath).suffix().toLower();
    // Report pages cannot show TIFF or HEIC: those are stored as a PNG of the
    // image, and the size limit applies to that PNG. Their source files may
    // be larger (TIFF is often uncompressed), up to a bound of their own.
    const bool converted = extension == QLatin1String("tif") || extension == QLatin1String("tiff")
        || extension == QLatin1String("heic");
    const qint64 readLimit = converted ? maxConvertedLogoSourceBytes : maxReportLogoBytes;
    // Read at most one byte past the limit, so a huge file is never loaded.
    QByteArray bytes = file.read(readLimit + 1);
    if (bytes.isEmpty() || bytes.size() > readLimit)
        return std::nullopt;

    QString mime = QStringLiteral("image/png");
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        mime = QStringLiteral("image/jpeg");
    else if (extension == QLatin1String("gif"))
        mime = QStringLiteral("image/gif");
    else if (extension == QLatin1String("svg"))
        mime = QStringLiteral("image/svg+xml");
    else if (converted) {
        // The photo loader reads HEIC too, upright and within its pixel bound.
        const std::optional<QImage> image = loadUprightImage(bytes);
        if (!image)
            return std::nullopt;
        QByteArray png;
        QBuffer out(&png);
        out.open(QIODevice::WriteOnly);
        if (!image->save(&out, "PNG"))
            return std::nullopt;
        bytes = png;
        if (bytes.size() > maxReportLogoBytes)
            return std::nullopt;
    }
    return QStringLiteral("data:") + mime + QStringLiteral(";base64,") + QString::fromLatin1(bytes.toBase64());
}

QString reportLogoNotUsedTitle()
{
    return QCoreApplication::translate("ReportSettings", "Logo not used");
}

QString reportLogoNotUsedDetail()
{
    return QCoreApplication::translate(
        "ReportSettings", "The file could not be read or is larger than 1.5 MB. Choose a smaller PNG or JPEG.");
}

} // namespace qvl
