#pragma once

// The practice generator sheet apart from its widgets: the request form
// with the database's defaults, the request it makes, Generate, the review
// of the practice with Regenerate of single sets, and Save to calendar
// ("Add Generated Practice", a new entry beside any already on the day).
// Nothing reaches the database before Save. Main thread only.

#include "model/practice.h"
#include "model/practice_request.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <set>

namespace qvl {

class StoreFace;

class PracticeGenerateModel {
public:
    // A fresh sheet: the counter starts at 0, so its first Generate passes
    // the seed 1.
    PracticeGenerateModel(StoreFace& store, const QDateTime& date, const std::optional<QUuid>& teamID);

    StoreFace& store() const { return m_store; }

    // The database's practice level, minutes and pool numbers, once per
    // sheet.
    void loadDefaults();

    // " 4200 " and "+4200" are 4200; anything but an optional sign and ASCII
    // digits, a value beyond 64 bits, 0 or less: none.
    static std::optional<qint64> parseYards(const QString& text);

    // ----- the form -----
    TrainingLevel level = TrainingLevel::college;
    PracticeFocus focus = PracticeFocus::auto_;
    QString targetText;
    qint64 minutes = 90;
    QString kickText;
    QString pullText;
    QString sprintText;
    qint64 instructional = 2;
    qint64 intervalOffset = 0;
    std::set<EquipmentItem> unavailable;
    bool useFacility = true;
    qint64 lanes = 6;
    qint64 swimmers = 24;
    std::optional<EnergyZone> zone;
    QString requests;
    // ----- the footer -----
    QDateTime date;
    std::optional<QUuid> teamID;
    QString title;
    DaySession session = DaySession::single;
    std::optional<QUuid> groupID;

    const std::optional<Practice>& practice() const { return m_practice; }
    quint64 variation() const { return m_variation; }
    void setVariation(quint64 variation) { m_variation = variation; }

    // The request's pool: the facility setup, or the lanes and swimmers.
    PoolSetup poolSetup() const;
    // "Pool: 6 lanes, 24 swimmers, SCY (25 yd)", ", 3 lane assignments".
    QString facilityLine() const;
    // "Interval offset: +0 s".
    static QString intervalOffsetText(qint64 seconds);
    // "EN-3 — High intensity".
    static QString zoneText(EnergyZone zone);
    // The request Generate would make now, with this seed.
    PracticeRequest request(quint64 seed) const;

    // Replaces the practice under review and its title.
    void generate();
    // A fresh set of the same kind in the segment's place; false when the
    // segment is gone or of no kind that regenerates (the counter still
    // moves for a segment that is there).
    bool regenerate(const QUuid& segmentID);
    // Stores a new generated entry; false without a practice or when the
    // store refused.
    bool save();

    // The focus a regenerated main set is picked for: the zone's (EN-1
    // distance, EN-2 and EN-3 mid-distance, sprint, else recovery), without
    // a zone the practice's (mid-distance for an automatic one).
    static PracticeFocus regeneratedMainSetFocus(const std::optional<EnergyZone>& zone, PracticeFocus practiceFocus);
    // Sees each set picker call of Regenerate with its target (tests).
    void setSetObserver(std::function<void(const QString& call, qint64 target)> observer)
    {
        m_setObserver = std::move(observer);
    }
    // Sees every generation's request (tests).
    void setGenerator(std::function<Practice(const PracticeRequest&)> generator) { m_generator = std::move(generator); }

private:
    StoreFace& m_store;
    bool m_loaded = false;
    quint64 m_variation = 0;
    std::optional<Practice> m_practice;
    std::function<Practice(const PracticeRequest&)> m_generator;
    std::function<void(const QString&, qint64)> m_setObserver;
};

} // namespace qvl
