#pragma once

// The "Predict Results" page without its widgets: a dual meet of two teams
// at the navigation's meet, simulated from best times when asked, with the
// dual-meet points tables chosen by Team A's type, and the texts of the
// totals line and the event cards. It only reads the database.

#include "analysis/meet_prediction.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>
#include <utility>
#include <vector>

namespace qvl {

class StoreFace;
class PageNavigation;
struct Meet;
struct Team;

// Points by place, first place first.
struct DualMeetPointsTables {
    std::vector<double> individual;
    std::vector<double> relay;

    bool operator==(const DualMeetPointsTables&) const = default;
};

// One row of an event card, ready to show.
struct PredictedSwimTexts {
    QString place; // "—" without a place
    QString name;
    QString team;
    QString time;
    QString points; // "" unless above 0
};

class PredictPageModel : public QObject {
    Q_OBJECT
public:
    PredictPageModel(StoreFace& store, PageNavigation& navigation, QObject* parent = nullptr);

    // The meets the picker offers: those with at least one entry event, in
    // stored order.
    QList<Meet> meetChoices() const;
    // "—" (none) first, then every team's code in stored order.
    std::vector<std::pair<std::optional<QUuid>, QString>> teamChoices() const;

    const std::optional<QUuid>& teamA() const { return m_teamA; }
    const std::optional<QUuid>& teamB() const { return m_teamB; }
    void setTeamA(const std::optional<QUuid>& id);
    void setTeamB(const std::optional<QUuid>& id);
    qint64 perTeam() const { return m_perTeam; }
    // Kept between 1 and 6.
    void setPerTeam(qint64 value);

    // A meet chosen and two different teams.
    bool canPredict() const;
    // Replaces the prediction; does nothing without a meet that still exists
    // or without both teams.
    void predict();
    const std::vector<PredictedEvent>& predicted() const { return m_predicted; }

    // College tables when Team A is a college team, else the standard ones.
    static DualMeetPointsTables pointsTables(const Team* teamA);
    // Each code's total, highest first (equal totals in the order met).
    static std::vector<std::pair<QString, double>> teamTotals(const std::vector<PredictedEvent>& events);
    // "ABC 52   —   XYZ 41".
    static QString totalsLine(const std::vector<PredictedEvent>& events);
    QString eventTitle(const PredictedEvent& event) const;
    static PredictedSwimTexts swimTexts(const PredictedSwim& swim);
    // The line of an event card without swims: best times are taken in the
    // meet's course, and neither team has one there.
    QString emptyEventText() const;

    static QString emptyIcon() { return QStringLiteral("wand.and.stars"); }
    static QString emptyTitle() { return QStringLiteral("Predict a dual meet"); }
    static QString emptyMessage();

Q_SIGNALS:
    // A choice, the prediction or the database changed.
    void changed();

private:
    StoreFace& m_store;
    PageNavigation& m_navigation;
    std::optional<QUuid> m_teamA;
    std::optional<QUuid> m_teamB;
    qint64 m_perTeam = 3;
    std::vector<PredictedEvent> m_predicted;
};

} // namespace qvl
