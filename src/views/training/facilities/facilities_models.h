#pragma once

// The Facilities page, the facility editor and the apply-to-meet sheet
// without widgets. None keeps a copy of a record: every read takes the open
// database, and every write finds its record again by ID, so a write that
// arrives after an undo or a sync lands on its own record or nowhere. Page
// commands are named, undoable edits; the editor's fields are written as
// "Edit Facility", a run of typing in one field one step. Main thread only.

#include "model/facility.h"
#include "model/meet.h"
#include "model/team.h"
#include "ui/list_page_model.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace qvl {

class StoreFace;

// The most lanes a facility holds and a meet takes from one: the meet-day
// sheets build their lane lists over 1 … lanes.
inline constexpr qint64 maxFacilityLanes = 99;

class FacilitiesPageModel : public ListPageModel {
    Q_OBJECT
public:
    explicit FacilitiesPageModel(StoreFace& store, QObject* parent = nullptr);

    // ----- state -----
    bool showApply() const { return m_showApply; }
    void setShowApply(bool show);

    // ----- derived -----
    // Name, location or city containing the trimmed, lower-cased search;
    // by name in the user's locale, case-insensitive, stable.
    QList<Facility> filteredFacilities() const;
    // The name, or "Unnamed facility".
    static QString rowTitle(const Facility& facility);
    // "Aquatic Center · 8 lanes · LCM"; empty when every part is.
    static QString rowDetail(const Facility& facility);
    static QString emptyTitle();
    static QString emptyMessage();
    bool hasMeets() const;
    // "Apply to Meet…" on `ids`: exactly one and at least one meet.
    bool canApplyToMeet(const QSet<QUuid>& ids) const;

    // ----- edits -----
    void add() override;
    void duplicate(const QSet<QUuid>& ids) override;
    void remove(const QSet<QUuid>& ids) override;
    // The question's texts for the facilities found and the meets linked.
    static QString deleteQuestion(qsizetype count);
    static QString deleteDetail(const QList<Facility>& doomed, qint64 linkedMeets);
    void applyToMeet(const QSet<QUuid>& ids);

Q_SIGNALS:
    // The apply sheet is to be shown (or hidden).
    void showApplyChanged(bool show);

protected:
    std::optional<QUuid> firstStored(const QSet<QUuid>& ids) const override;

private:
    QList<Facility> found(const QSet<QUuid>& ids) const;

    bool m_showApply = false;
};

class FacilityEditorModel {
public:
    FacilityEditorModel(StoreFace& store, const QUuid& facilityID) : m_store(store), m_facilityID(facilityID) { }

    const QUuid& facilityID() const { return m_facilityID; }
    // The facility as stored, or a blank one when it is gone.
    Facility facility() const;
    bool exists() const;

    // Field edits ("Edit Facility") on the facility as stored now; nothing
    // is written when it is gone or the value changes nothing.
    bool update(const std::function<void(Facility&)>& change);
    // A blank name (spaces and tabs only) is not stored: false, and the
    // stored name stays.
    bool setName(const QString& text);
    bool setLocation(const QString& text);
    bool setNotes(const QString& text);
    // Empty text stores absent; anything else as typed.
    bool setAddress(const QString& text);
    bool setCity(const QString& text);
    bool setState(const QString& text);
    bool setZip(const QString& text);
    // Below 1 stores absent; above 99 lanes is refused (false, nothing
    // written).
    bool setLanes(qint64 lanes);
    // Below 1 stores absent.
    bool setAltitude(qint64 altitude);
    bool setCourse(const std::optional<Course>& course);
    // What the whole-number fields show: the value, or 0 when absent.
    static qint64 shownNumber(const std::optional<qint64>& value) { return value.value_or(0); }

    // "—", then yards, short-course and long-course metres.
    static QList<std::pair<QString, std::optional<Course>>> courseOptions();

    // ----- what uses it -----
    // Newest first, read in place: the addresses hold until the store's
    // database next changes.
    std::vector<const Meet*> linkedMeets() const;
    QList<Team> homePoolTeams() const;
    bool isPracticePool() const;
    static QString teamLine(const Team& team);
    static QString meetLine(const Meet& meet);
    static QString practicePoolLine();
    // "Nothing references this facility yet." when nothing does, else empty.
    QString usedBySubtitle() const;

    // ----- commands -----
    bool canApplyToMeet() const;
    bool canUseAsPracticePool() const { return exists() && !isPracticePool(); }
    // "Unlink Facility": the meet loses its link and keeps its texts.
    bool unlink(const QUuid& meetID);
    // "Set Practice Pool"; nothing for a facility that is gone.
    bool useAsPracticePool();

private:
    StoreFace& m_store;
    QUuid m_facilityID;
};

class ApplyFacilityModel {
public:
    ApplyFacilityModel(StoreFace& store, const QUuid& facilityID) : m_store(store), m_facilityID(facilityID) { }

    std::optional<QUuid> meetID;

    Facility facility() const;
    bool facilityExists() const;
    // "Apply "Main Pool" to a Meet".
    QString title() const;
    // Every meet, newest first.
    std::vector<const Meet*> meetsOffered() const;
    // "3/7/2026  Spring Open".
    static QString meetOptionTitle(const Meet& meet);
    std::optional<Meet> chosenMeet() const;
    // "Now: Old Pool, Dayton · 8 lanes"; empty without a chosen meet.
    QString nowLine() const;
    static QString explanation();
    // A chosen meet and the facility both exist.
    bool canApply() const;
    // "Apply Facility to Meet" and the toast; false (and nothing written)
    // when the meet or the facility is gone.
    bool apply();

    // The facility's location details into the meet, and the link.
    static void applyFacility(Meet& meet, const Facility& facility);

private:
    StoreFace& m_store;
    QUuid m_facilityID;
};

} // namespace qvl
