#pragma once

// The Scoring page without widgets. For the navigation's meet it decides
// which pane shows (the empty state, the scored pane or the prompt to score
// the meet), suggests a scoring format, gives the texts of the buttons,
// tiles and toasts, runs the page's three named edits ("Score Meet",
// "Assign Places", "Recalculate Points"), sends the user to the meet's
// Scoring settings and makes the print requests. It keeps nothing of the
// database: every value is read again from the store. Main thread only.

#include "analysis/meet_scoring_engine.h"
#include "model/scoring_format.h"
#include "views/scoring/score_report_printing.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

class StoreFace;
class PageNavigation;
class UserDefaults;
struct TeamDatabase;

// What the page shows under its header.
enum class ScoringPane {
    noMeet,   // no meet chosen, or it is gone: the "Scoring" empty state
    scored,   // scored, or unscored with points on its swims
    unscored, // the prompt to turn scoring on
};

// One team tile.
struct ScoreTileText {
    QString title; // "1. Sharks (SHK) — Women 12 · Men 7.5"
    QString value; // the total points
    QString icon;  // "trophy.fill" on the first tile, else "person.3"
    bool standout = false;

    bool operator==(const ScoreTileText&) const = default;
};

struct ScoringEmptyText {
    QString icon;
    QString title;
    QString message;
};

class ScoringPageModel {
public:
    struct Texts {
        static ScoringEmptyText noMeet();
        static ScoringEmptyText unscored();
        static ScoringEmptyText noResults();
        static QString note();
        static QString assignPlaces() { return QStringLiteral("Assign places from times"); }
        static QString assignPlacesHelp();
        static QString recalculate() { return QStringLiteral("Recalculate points"); }
        static QString recalculateHelp();
        static QString scoringSettings() { return QStringLiteral("Scoring settings"); }
        static QString openScoringSettings() { return QStringLiteral("Open the meet's Scoring settings"); }
        static QString printTeamScores() { return QStringLiteral("Print team scores"); }
        static QString printRunningScore() { return QStringLiteral("Print running score"); }
    };

    ScoringPageModel(StoreFace& store, PageNavigation& navigation, UserDefaults& defaults);

    // The navigation's meet, when the database holds it.
    std::optional<QUuid> meetID() const;
    ScoringPane pane() const;
    bool isScored() const;
    // The scoring format's name after the picker, for a scored meet only.
    std::optional<QString> formatCaption() const;

    // ----- the prompt -----
    // The preset named by the meet's template name gives the format when it
    // has one; else the database's default format, else NFHS Dual Meet.
    ScoringFormat suggestedFormat() const;
    // "Score with " and the suggested format's name.
    QString scoreButtonText() const;
    // "Score Meet": the suggested format with the default settings, and the
    // points worked out, in one step. No change when the meet has gone.
    void scoreMeet();

    // ----- the scored pane -----
    bool canRecalculate() const { return isScored(); }
    bool showsNote() const { return !isScored(); }
    std::vector<TeamScore> teamScores() const;
    std::vector<EventScoreLine> scoreLines() const;
    std::vector<QUuid> scoringTeamIDs() const;
    // The tiles of the team scores, best first.
    std::vector<ScoreTileText> tiles() const;
    ScoreTileText tile(qsizetype position, const TeamScore& score) const;

    // "Assign Places", then for a scored meet its points again; posts
    // "Places assigned" with the detail, which it returns.
    QString assignPlaces();
    // "Recalculate Points"; posts "Points recalculated" with the detail
    // ("1 results" too), which it returns.
    QString recalculatePoints();
    // "1 place changed.", "0 places changed.", "14 places changed; points
    // recalculated."
    static QString placesDetail(qint64 changed, bool scored);

    // The meet editor opens on its Scoring tab on the Meets page;
    // `setMeet` also makes this meet the navigation's (from the prompt).
    void openScoringSettings(bool setMeet);

    // ----- printing -----
    bool canPrint() const { return scoreReportHooks().available(); }
    ScorePrintRequest printRequest(ScoreReport report) const;
    // Hands the request to the printer hook; nothing without a hook or meet.
    void print(ScoreReport report);

private:
    const Meet* meet() const;

    StoreFace& m_store;
    PageNavigation& m_navigation;
    UserDefaults& m_defaults;
};

} // namespace qvl
