/*
 * Reads and changes the scoring settings of one meet, which is looked up by ID at each call rather
 * than kept. Most changes go through `edit`, a named store mutation that also recomputes the
 * meet's points when the change affects them, so settings and points move together. A meet without
 * settings is shown with the defaults, and its first edit stores them along with the change. Only
 * the typed text of the two custom tables lives here between calls: `loadTableTexts` fills it and
 * `applyTables` reads it back.
 */
#include "views/meets/scoring_editor_model.h"

#include "analysis/meet_scoring_engine.h"
#include "analysis/preset_meet_template.h"
#include "model/database_index.h"
#include "model/localization.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "views/meets/event_templates_edits.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace qvl {

namespace {

// Zero means unlimited in the custom caps, so it is shown in words.
QString capText(qint64 cap)
{
    return cap == 0 ? QStringLiteral("no cap") : QString::number(cap);
}

// The format a template name brings when scoring is turned on.
std::optional<ScoringFormat> templateFormat(const std::optional<QString>& templateName)
{
    if (!templateName)
        return std::nullopt;
    // A name that is no preset gives no format, and a preset may bring none either. The caller
    // then keeps the default format.
    const std::optional<PresetMeetTemplate> preset = enumFromRaw<PresetMeetTemplate>(*templateName);
    return preset ? presetTemplateScoringFormat(*preset) : std::nullopt;
}

} // namespace

MeetScoringModel::MeetScoringModel(StoreFace& store, const QUuid& meetID) : m_store(store), m_meetID(meetID)
{
    // Needs the store and the ID already set. Without it the texts would start empty, and
    // `applyTables` refuses empty tables.
    loadTableTexts();
}

Meet MeetScoringModel::meet() const
{
    if (const Meet* found = m_store.index().meet(m_meetID))
        return *found;
    // A meet that was deleted reads as an empty one, so the getters still answer, with default
    // settings. Edits then find no meet to change.
    return Meet{};
}

bool MeetScoringModel::isScored() const
{
    return meet().scoring.has_value();
}

MeetScoringSettings MeetScoringModel::defaultSettings(const TeamDatabase& database)
{
    return defaultMeetScoring(database.preferences.defaultScoringFormat.value_or(ScoringFormat::nfhsDual));
}

// Always gives settings, also for a meet that is not scored; `isScored` tells the two apart.
MeetScoringSettings MeetScoringModel::settings() const
{
    const Meet current = meet();
    return current.scoring ? *current.scoring : defaultSettings(m_store.db());
}

const std::vector<MeetScoringModel::FormatFamily>& MeetScoringModel::formatFamilies()
{
    // Built at the first call and kept. Families stand in the order in which their first format
    // comes up in the enum's cases.
    static const std::vector<FormatFamily> families = [] {
        auto familyOf = [](ScoringFormat format) -> QString {
            // There is no default case, so a compiler that checks enum switches can point out a
            // new format. Left unnamed, it would land in a family with an empty title.
            switch (format) {
            case ScoringFormat::ncaaChampionship16:
            case ScoringFormat::ncaaChampionship20:
            case ScoringFormat::ncaaChampionship24:
            case ScoringFormat::ncaaChampionship30: return QStringLiteral("NCAA Championship");
            case ScoringFormat::ncaaDual: return QStringLiteral("NCAA Dual Meet");
            case ScoringFormat::nfhsChampionship16: return QStringLiteral("NFHS Championship");
            case ScoringFormat::nfhsDual: return QStringLiteral("NFHS Dual Meet");
            case ScoringFormat::usaSwimming16:
            case ScoringFormat::usaSwimming8: return QStringLiteral("USA Swimming");
            case ScoringFormat::custom: return QStringLiteral("Custom");
            }
            return {};
        };
        std::vector<FormatFamily> out;
        for (ScoringFormat format : allCases<ScoringFormat>()) {
            const QString title = familyOf(format);
            // Formats are joined by title: whichever of `usaSwimming16` and `usaSwimming8` comes
            // first opens "USA Swimming", and the other is added to it.
            auto found = std::find_if(out.begin(), out.end(), [&](const FormatFamily& f) { return f.title == title; });
            if (found == out.end())
                out.push_back({title, {format}});
            else
                found->formats.push_back(format);
        }
        return out;
    }();
    return families;
}

QString MeetScoringModel::formatName(ScoringFormat format)
{
    return rawValue(format);
}

QString MeetScoringModel::summaryLine() const
{
    const MeetScoringSettings current = settings();
    auto text = [&](bool relay) {
        const std::vector<double> table = current.pointsTable(relay);
        // Dual and custom tables are written out in full; the other formats are limited to their
        // first 8 places to keep the line short.
        if (current.format == ScoringFormat::custom || scoringFormatIsDual(current.format))
            return scoringPointsText(table, qint64(table.size()));
        return scoringPointsText(table, 8);
    };
    return QStringLiteral("Individual: ") + text(false) + QStringLiteral("   •   Relay: ") + text(true);
}

QString MeetScoringModel::capsLine() const
{
    const MeetScoringSettings current = settings();
    qint64 individual = 0;
    qint64 relay = 0;
    if (current.format == ScoringFormat::custom) {
        individual = current.customMaxIndividualScorers;
        relay = current.customMaxRelayScorers;
    } else {
        // A format without a limit becomes 0, the value custom settings use for "no cap", so one
        // test below serves both branches.
        individual = scoringFormatMaxIndividualScorers(current.format).value_or(0);
        relay = scoringFormatMaxRelayScorers(current.format).value_or(0);
    }
    if (individual <= 0 && relay <= 0)
        return {};
    return QStringLiteral("Top %1 individuals & %2 relays per team score; the swims behind a capped-out swim move up.")
        .arg(individual)
        .arg(relay);
}

QString MeetScoringModel::tableText(const std::vector<double>& table)
{
    QStringList parts;
    for (double value : table)
        parts << scoringPointsText({value}, 1);
    // The comma is one of the separators `parseTable` splits at, so the text shown can be applied
    // again as it stands.
    return parts.join(QLatin1Char(','));
}

// Replaces whatever is typed in both fields, so call it only when the stored tables should win.
void MeetScoringModel::loadTableTexts()
{
    const MeetScoringSettings current = settings();
    indText = tableText(current.customIndividual);
    relText = tableText(current.customRelay);
}

// Pieces that are not numbers are dropped without a word and the later ones move up: "20-17; x,16"
// gives 20, 17, 16. The hyphen separates, so no value comes out negative.
std::vector<double> MeetScoringModel::parseTable(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[,\\-; ]"));
    // 2^63: the first magnitude a signed 64-bit whole number cannot hold.
    constexpr double limit = 9223372036854775808.0;
    // The C locale reads "16.5" alike on every system. A decimal comma cannot work here, since the
    // text is already split at commas.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    std::vector<double> table;
    for (const QString& piece : text.split(separators, Qt::SkipEmptyParts)) {
        bool ok = false;
        const double value = c.toDouble(piece, &ok);
        // The finite test is needed because the conversion also accepts words such as "inf" and
        // "nan".
        if (ok && std::isfinite(value) && std::fabs(value) < limit)
            table.push_back(value);
    }
    return table;
}

bool MeetScoringModel::applyTables()
{
    const std::vector<double> individual = parseTable(indText);
    const std::vector<double> relay = parseTable(relText);
    // Both texts are read before anything is stored. If either has no number, neither table
    // changes and the typed text stays for correction.
    if (individual.empty() || relay.empty()) {
        m_store.showError(QStringLiteral("Custom tables"),
            QStringLiteral("Type at least one number for each table, e.g. 20,17,16,15."));
        return false;
    }
    edit(QStringLiteral("Custom Scoring Tables"), true, [&](MeetScoringSettings& s) {
        s.customIndividual = individual;
        s.customRelay = relay;
    });
    // Shows what was stored: "20-17" turns into "20,17", and dropped pieces disappear from the
    // field.
    loadTableTexts();
    return true;
}

QString MeetScoringModel::individualCapLabel() const
{
    return QStringLiteral("Max individual scorers per team: ") + capText(settings().customMaxIndividualScorers);
}

QString MeetScoringModel::relayCapLabel() const
{
    return QStringLiteral("Max relays per team: ") + capText(settings().customMaxRelayScorers);
}

void MeetScoringModel::stepIndividualCap(bool up)
{
    // Worked out from the settings shown, before the mutation, so a meet without its own settings
    // steps from the default cap.
    const qint64 value = individualCapRange.stepped(settings().customMaxIndividualScorers, up);
    edit(QStringLiteral("Scoring"), true, [&](MeetScoringSettings& s) { s.customMaxIndividualScorers = value; });
}

void MeetScoringModel::stepRelayCap(bool up)
{
    const qint64 value = relayCapRange.stepped(settings().customMaxRelayScorers, up);
    edit(QStringLiteral("Scoring"), true, [&](MeetScoringSettings& s) { s.customMaxRelayScorers = value; });
}

void MeetScoringModel::updateSettings(TeamDatabase& database, const QUuid& meetID, const MeetScoringSettings& fallback,
    bool rescore, const std::function<void(MeetScoringSettings&)>& change)
{
    bool found = false;
    for (Meet& meet : database.meets) {
        if (meet.id != meetID)
            continue;
        // The change works on a copy that starts from the fallback when the meet has no settings.
        // Storing it turns scoring on, so any edit made through here makes an unscored meet a
        // scored one.
        MeetScoringSettings settings = meet.scoring.value_or(fallback);
        change(settings);
        meet.scoring = settings;
        found = true;
        break;
    }
    // The engine gets only the ID and the database, so the new settings have to be stored in the
    // meet before it runs.
    if (found && rescore)
        MeetScoringEngine::rescoreMeet(meetID, database);
}

void MeetScoringModel::edit(
    const QString& actionName, bool rescore, const std::function<void(MeetScoringSettings&)>& change)
{
    // Read before the mutation starts, because `settings` goes through the store, while the change
    // itself works on the database handed to it.
    const MeetScoringSettings fallback = settings();
    (void)m_store.mutate(actionName,
                         [&](TeamDatabase& db) { updateSettings(db, m_meetID, fallback, rescore, change); });
}

void MeetScoringModel::setScored(bool on)
{
    const Meet current = meet();
    MeetScoringSettings fresh = defaultSettings(m_store.db());
    // The template's format goes before the preferred one. Only the format is replaced; the other
    // values stay those of the default settings.
    if (const std::optional<ScoringFormat> format = templateFormat(current.templateName))
        fresh.format = *format;
    const QString actionName = on ? QStringLiteral("Score Meet") : QStringLiteral("Stop Scoring Meet");
    (void)m_store.mutate(actionName, [&](TeamDatabase& db) {
        for (Meet& meet : db.meets) {
            if (meet.id != m_meetID)
                continue;
            // Turning scoring on keeps settings that are already there. Turning it off discards
            // them, so switching off and on again begins from fresh defaults.
            if (!on)
                meet.scoring.reset();
            else if (!meet.scoring)
                meet.scoring = fresh;
            // Runs for both directions, so the stored points follow a stop as well. The loop ends
            // right after, and `meet` is not used once the engine has had the database.
            MeetScoringEngine::rescoreMeet(m_meetID, db);
            break;
        }
    });
    loadTableTexts();
}

void MeetScoringModel::setFormat(ScoringFormat format)
{
    // The custom tables and caps are left in place, so a meet switched to another format and back
    // to custom finds them again.
    edit(QStringLiteral("Scoring"), true, [&](MeetScoringSettings& s) { s.format = format; });
}

void MeetScoringModel::setScoreDiving(bool on)
{
    edit(QStringLiteral("Scoring"), true, [&](MeetScoringSettings& s) { s.scoreDiving = on; });
}

void MeetScoringModel::setScoreExhibition(bool on)
{
    edit(QStringLiteral("Scoring"), true, [&](MeetScoringSettings& s) { s.scoreExhibition = on; });
}

void MeetScoringModel::setCombineGenders(bool on)
{
    // Team totals read this when they are added up; the stored points stay.
    edit(QStringLiteral("Scoring"), false, [&](MeetScoringSettings& s) { s.combineGenders = on; });
}

bool MeetScoringModel::showsBonusNote() const
{
    const Meet current = meet();
    // The note needs a bonus rule that exists, is on, and keeps bonus swims from scoring.
    return current.bonusRule && current.bonusRule->isOn && !current.bonusRule->bonusCanScore;
}

std::vector<MeetScoringModel::TeamRow> MeetScoringModel::teams() const
{
    const MeetScoringSettings current = settings();
    // The sort works on a copy, so the database keeps its own order. Teams with equal codes stay
    // in stored order.
    QList<Team> teams = m_store.db().teams;
    // Plain text order of the codes, the same under every locale.
    std::stable_sort(teams.begin(), teams.end(), [](const Team& a, const Team& b) { return a.code < b.code; });
    std::vector<TeamRow> rows;
    rows.reserve(size_t(teams.size()));
    for (const Team& team : teams) {
        const bool ticked = std::find(current.teamIDs.begin(), current.teamIDs.end(), team.id) != current.teamIDs.end();
        // A team without a name shows its code on both sides, as in "ABC — ABC".
        rows.push_back(
            {team.id, team.code + QStringLiteral(" — ") + (team.name.isEmpty() ? team.code : team.name), ticked});
    }
    return rows;
}

void MeetScoringModel::setTeam(const QUuid& teamID, bool included)
{
    edit(QStringLiteral("Scoring Teams"), true, [&](MeetScoringSettings& s) {
        if (included) {
            // An ID is added once at most, so ticking a ticked team changes nothing in the list.
            // Unticking removes all its copies.
            if (std::find(s.teamIDs.begin(), s.teamIDs.end(), teamID) == s.teamIDs.end())
                s.teamIDs.push_back(teamID);
        } else {
            s.teamIDs.erase(std::remove(s.teamIDs.begin(), s.teamIDs.end(), teamID), s.teamIDs.end());
        }
    });
}

QString MeetScoringModel::resultsCountText() const
{
    const auto& byMeet = m_store.index().resultsByMeet;
    const auto found = byMeet.constFind(m_meetID);
    // A meet without an entry in the index counts as 0 results.
    const qint64 count = found == byMeet.constEnd() ? 0 : qint64(found->size());
    return QStringLiteral("%1 results in this meet").arg(count);
}

void MeetScoringModel::recalculate()
{
    qint64 count = 0;
    // The count is filled in while the mutation runs, so the message comes after it, and not at
    // all when the mutation fails.
    if (!m_store.mutate(QStringLiteral("Recalculate Points"),
                        [&](TeamDatabase& db) { count = MeetScoringEngine::rescoreMeet(m_meetID, db); }))
        return;
    m_store.postMessage(QStringLiteral("Points recalculated"),
        QStringLiteral("%1 results · ").arg(count) + localized(formatName(settings().format)));
}

} // namespace qvl
