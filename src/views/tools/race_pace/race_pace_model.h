#pragma once

// The "Race Pace Calculator" page without its widgets: the inputs of one
// race, the question asked of them, and every text of the result cards,
// worked out afresh from the inputs on each call. It reads no database.

#include "analysis/tools/race_pace.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace qvl {

enum class RacePaceMode { goalToSplits, splitToFinal, requiredPace };

struct RacePaceTile {
    QString title;
    QString value;
    bool operator==(const RacePaceTile&) const = default;
};

struct RacePaceSplitRow {
    QString number;
    QString at;
    QString split;
    QString cumulative;
    bool operator==(const RacePaceSplitRow&) const = default;
};

class RacePaceModel : public QObject {
    Q_OBJECT
public:
    explicit RacePaceModel(QObject* parent = nullptr);

    static QList<RacePaceMode> modes();
    static QString modeTitle(RacePaceMode mode);
    static const QList<qint64>& distanceChoices();
    static const QList<qint64>& splitLengthChoices();

    RacePaceMode mode() const { return m_mode; }
    void setMode(RacePaceMode mode);
    double goal() const { return m_goal; }
    void setGoal(double seconds);
    double splitTime() const { return m_splitTime; }
    void setSplitTime(double seconds);
    double per100() const { return m_per100; }
    void setPer100(double seconds);
    qint64 distance() const { return m_distance; }
    void setDistance(qint64 distance);
    qint64 splitLength() const { return m_splitLength; }
    void setSplitLength(qint64 length);
    Course course() const { return m_course; }
    void setCourse(Course course);
    RacePaceStrategy strategy() const { return m_strategy; }
    void setStrategy(RacePaceStrategy strategy);
    double percent() const { return m_percent; }
    // Kept within 0.5-10 on the half percent.
    void setPercent(double percent);

    RacePacePlan plan() const;
    // A time as the page writes it: the decimal comma when in use.
    static QString timeText(double seconds);

    static QString raceSubtitle();
    bool showsSplitEvery() const { return m_mode != RacePaceMode::requiredPace; }
    bool showsPercent() const { return m_strategy != RacePaceStrategy::even; }
    QString secondHalfText() const;

    // Goal → splits.
    QString splitsSubtitle() const;
    bool showsSplits() const;
    QList<RacePaceSplitRow> splitRows() const;
    QList<RacePaceTile> splitTiles() const;
    // Puts the plan's text on the clipboard; no message.
    void copyPlan() const;

    // Split → final time.
    QString finalTimeSubtitle() const;
    QString finalTimeText() const;

    // Required pace.
    double requiredGoal() const;
    QString requiredSubtitle() const;
    QList<RacePaceTile> requiredTiles() const;

Q_SIGNALS:
    void changed();

private:
    RacePaceMode m_mode = RacePaceMode::goalToSplits;
    double m_goal = 0;
    double m_splitTime = 0;
    double m_per100 = 0;
    qint64 m_distance = 100;
    qint64 m_splitLength = 50;
    Course m_course = Course::scy;
    RacePaceStrategy m_strategy = RacePaceStrategy::even;
    double m_percent = 2.0;
};

} // namespace qvl
