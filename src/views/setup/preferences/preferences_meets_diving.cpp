// The Meets & Diving preferences: the default age group system and scoring,
// the NCAA division, the DD column and the results exchange format and folder.

#include "views/setup/preferences/preferences_page_model.h"

#include "analysis/nisca_table.h"
#include "model/age_group_system.h"
#include "model/dates.h"
#include "model/dd_column.h"
#include "model/meet_scoring_settings.h"
#include "model/localization.h"
#include "model/meet_age_settings.h"
#include "model/reference_lists.h"
#include "model/team_database.h"
#include "platform/user_defaults.h"
#include "store/store_face.h"
#include "store/edits/store_edits.h"
#include "platform/error.h"
#include "store/repairs/load_time_checks.h"
#include "store/store_presenter.h"
#include "store/history/typing_run.h"
#include "ui/file_dialog_folders.h"
#include "ui/number_field_format.h"
#include "ui/url_opener.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <utility>

namespace qvl {

// Each choice pairs the name to show with the id to store: setDefaultAgeGroupSystemID takes that
// id, and shownAgeGroupSystemID returns the one to look for in this list.
QList<PreferencesPageModel::TextChoice> PreferencesPageModel::ageGroupSystemChoices()
{
    QList<TextChoice> out;
    for (const AgeGroupSystem& system : AgeGroupSystem::builtIn())
        out.append({system.name, system.id});
    return out;
}

// The id comes from the system that ageGroupSystem() returns, not from the stored
// defaultAgeGroupSystemID, so the selected choice, the summary and the rule caption below describe
// the same system.
QString PreferencesPageModel::shownAgeGroupSystemID() const
{
    return preferences().ageGroupSystem().id;
}

QString PreferencesPageModel::ageGroupSystemSummary() const
{
    return preferences().ageGroupSystem().summary;
}

QString PreferencesPageModel::ageGroupSystemRuleCaption() const
{
    return localized(QStringLiteral("Age-up rule: ")) + localized(ageUpRuleLabel(preferences().ageGroupSystem().ageUpRule));
}

// The id is stored without a check against builtIn(); the three getters above go through
// ageGroupSystem() and do not read this text directly.
void PreferencesPageModel::setDefaultAgeGroupSystemID(const QString& id)
{
    writePreferences([&](Preferences& p) { p.defaultAgeGroupSystemID = id; });
}

// The label is the format's name followed by its individual and relay points, as in "name
// (individual / relay)". A format with just one of the two tables still gets both places, the
// absent one rendered from an empty list.
QString PreferencesPageModel::scoringChoiceLabel(ScoringFormat format)
{
    const QString name = localized(rawValue(format));
    const std::optional<std::vector<double>> individual = scoringFormatIndividualPoints(format);
    const std::optional<std::vector<double>> relay = scoringFormatRelayPoints(format);
    // A format without tables of its own (Custom) has nothing to list.
    if (!individual && !relay)
        return name;
    // The second argument of scoringPointsText depends on this flag: a dual format passes the
    // length of its own table, so 5 values pass 5, while any other format passes 8 whatever its
    // table's length.
    const bool dual = format == ScoringFormat::ncaaDual || format == ScoringFormat::nfhsDual;
    const auto text = [dual](const std::optional<std::vector<double>>& table) {
        const std::vector<double> values = table.value_or(std::vector<double>{});
        return scoringPointsText(values, dual ? qint64(values.size()) : 8);
    };
    return name + QStringLiteral(" (") + text(individual) + QStringLiteral(" / ") + text(relay) + QLatin1Char(')');
}

// "Not scored" comes first and carries nullopt, the same value setDefaultScoringFormat stores for
// it, so no extra enumerator is needed for the unscored case. The formats follow in the order of
// the enum's case list, so a case added there appears here by itself.
QList<std::pair<std::optional<ScoringFormat>, QString>> PreferencesPageModel::scoringChoices()
{
    QList<std::pair<std::optional<ScoringFormat>, QString>> out{{std::nullopt, QStringLiteral("Not scored")}};
    for (const auto& scoringCase : EnumTraits<ScoringFormat>::cases)
        out.append({scoringCase.value, scoringChoiceLabel(scoringCase.value)});
    return out;
}

void PreferencesPageModel::setDefaultScoringFormat(const std::optional<ScoringFormat>& format)
{
    writePreferences([&](Preferences& p) { p.defaultScoringFormat = format; });
}

// The division is stored as text. An unset preference and a text that names no division both read
// as d1, and reading does not write that fallback back.
NCAADivision PreferencesPageModel::ncaaDivision() const
{
    if (const auto& stored = preferences().defaultNCAADivision) {
        if (const auto division = enumFromRaw<NCAADivision>(*stored))
            return *division;
    }
    return NCAADivision::d1;
}

// This setter calls the store's edit function directly instead of writePreferences, and drops its
// result; ncaaDivision shows what is stored afterwards.
void PreferencesPageModel::setNCAADivision(NCAADivision division)
{
    (void)edits::setDefaultNCAADivision(m_store, division);
}

// The second text of each pair is the one to store. shownDDColumn tests stored texts against the
// raw values of DDColumn, so renaming one here would leave preferences that already hold the old
// text without a matching choice.
QList<PreferencesPageModel::TextChoice> PreferencesPageModel::ddColumnChoices()
{
    return {{QStringLiteral("1 m springboard (World Aquatics)"), QStringLiteral("oneMeter")},
            {QStringLiteral("3 m springboard (World Aquatics)"), QStringLiteral("threeMeter")},
            {QStringLiteral("NFHS high school 1 m"), QStringLiteral("highSchool")},
            {QStringLiteral("5 m platform"), QStringLiteral("fiveMeter")},
            {QStringLiteral("7.5 m platform"), QStringLiteral("sevenMeter")},
            {QStringLiteral("10 m platform"), QStringLiteral("tenMeter")}};
}

QString PreferencesPageModel::shownDDColumn() const
{
    // What dive sheets use, so the tab never names another board than the
    // one printed; a stored text that names no board stays unmatched.
    const std::optional<QString>& stored = preferences().divingDDColumn;
    if (stored && !enumFromRaw<DDColumn>(*stored))
        return *stored;
    // Reached when nothing is stored or when the stored text names a board; in both cases the
    // answer comes from defaultDDColumn.
    return rawValue(defaultDDColumn(m_store.db()));
}

void PreferencesPageModel::setDDColumn(const QString& column)
{
    writePreferences([&](Preferences& p) { p.divingDDColumn = column; });
}

QList<PreferencesPageModel::TextChoice> PreferencesPageModel::exchangeFormatChoices()
{
    return {{QStringLiteral("Hy-Tek (.hy3 / .cl2 / .hyv / .ev3)"), QStringLiteral("HyTek")},
            {QStringLiteral("SDIF (.sd3)"), QStringLiteral("SDIF")},
            {QStringLiteral("Lenex (.lxf / .lef)"), QStringLiteral("LXF")},
            {QStringLiteral("CSV"), QStringLiteral("CSV")}};
}

// The fallback must equal the second text of a choice in exchangeFormatChoices, here the first
// one, or an unset preference would select nothing. A stored text is returned unchecked.
QString PreferencesPageModel::shownExchangeFormat() const
{
    return preferences().defaultExchangeFormat.value_or(QStringLiteral("HyTek"));
}

void PreferencesPageModel::setExchangeFormat(const QString& format)
{
    writePreferences([&](Preferences& p) { p.defaultExchangeFormat = format; });
}

QString PreferencesPageModel::exchangeFolder() const
{
    return preferences().exchangeFolder.value_or(QString());
}

void PreferencesPageModel::setExchangeFolder(const QString& path)
{
    writePreferences([&](Preferences& p) { p.exchangeFolder = path; });
}

// The folder now set, or an empty text when none is, goes to the chooser as the place to start. A
// cancelled choice comes back as nullopt and leaves the stored folder alone; an empty path would
// instead overwrite it.
void PreferencesPageModel::chooseExchangeFolder()
{
    const std::optional<QString> chosen = m_chooseFolder(localized(QStringLiteral("Exchange folder")), exchangeFolder());
    if (chosen)
        setExchangeFolder(*chosen);
}

QString PreferencesPageModel::exchangeCaption()
{
    return QStringLiteral("Point this at a folder in iCloud Drive (or any folder the phone can reach), then send a "
                          "backup the iPhone app can restore with Export \u25B8 Harnel, or pick up the phone's latest "
                          "backup with Import \u25B8 Harnel backup.");
}

} // namespace qvl
