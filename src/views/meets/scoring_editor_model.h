#pragma once

// The "Scoring" tab without widgets: scoring on or off, the format, the
// custom tables as typed and applied, the scorer caps, the options, the
// participating teams and the recalculation. Every control is one named,
// undoable edit that also re-scores the meet (all but "Combine genders for
// team scores"), so one undo takes back the setting and the points together.
// Main thread only.

#include "model/meet.h"
#include "model/meet_scoring_settings.h"
#include "views/meets/stepper_range.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <vector>

namespace qvl {

class StoreFace;
struct TeamDatabase;

class MeetScoringModel {
public:
    struct FormatFamily {
        QString title;
        std::vector<ScoringFormat> formats;
    };
    struct TeamRow {
        QUuid id;
        QString label;
        bool ticked = false;
    };

    static constexpr StepperRange individualCapRange{0, 20};
    static constexpr StepperRange relayCapRange{0, 10};

    MeetScoringModel(StoreFace& store, const QUuid& meetID);

    Meet meet() const;
    bool isScored() const;
    // The meet's settings, else the defaults with the database's format.
    MeetScoringSettings settings() const;
    static MeetScoringSettings defaultSettings(const TeamDatabase& database);

    // The format picker's sections, in the formats' declared order.
    static const std::vector<FormatFamily>& formatFamilies();
    static QString formatName(ScoringFormat format);
    // "Individual: 6-4-3-2-1-0   •   Relay: 8-4-2-0".
    QString summaryLine() const;
    // The caps line; empty when neither cap is above 0.
    QString capsLine() const;

    // ----- custom tables -----
    QString indText;
    QString relText;
    void loadTableTexts();
    // The numbers of a typed table: pieces between ",", "-", ";" and blanks
    // that read as numbers. Values that are not finite or reach 2^63 in
    // magnitude are dropped too: a document cannot hold them faithfully.
    static std::vector<double> parseTable(const QString& text);
    // "20,17,16" — whole values without decimals, others with one.
    static QString tableText(const std::vector<double>& table);
    // False (the error shown, nothing stored) when a table is empty.
    bool applyTables();
    // "Max individual scorers per team: no cap".
    QString individualCapLabel() const;
    QString relayCapLabel() const;
    void stepIndividualCap(bool up);
    void stepRelayCap(bool up);

    // ----- edits -----
    void setScored(bool on);
    void setFormat(ScoringFormat format);
    void setScoreDiving(bool on);
    void setScoreExhibition(bool on);
    void setCombineGenders(bool on);
    // The bonus note shows when the meet's rule is on and bonus swims score not.
    bool showsBonusNote() const;

    // ----- teams -----
    // By code (plain text order): "ABC — Aqua Bears", "ABC — ABC" unnamed.
    std::vector<TeamRow> teams() const;
    void setTeam(const QUuid& teamID, bool included);

    // "12 results in this meet".
    QString resultsCountText() const;
    // Re-scores and posts "Points recalculated".
    void recalculate();

    // The body of every settings edit: the meet's settings (else `fallback`)
    // changed and stored, then re-scored when asked. Nothing for a missing meet.
    static void updateSettings(TeamDatabase& database, const QUuid& meetID, const MeetScoringSettings& fallback,
        bool rescore, const std::function<void(MeetScoringSettings&)>& change);

private:
    void edit(const QString& actionName, bool rescore, const std::function<void(MeetScoringSettings&)>& change);

    StoreFace& m_store;
    QUuid m_meetID;
};

} // namespace qvl
