#pragma once

// The "Age Groups" tab without widgets: the meet's age-group system, its
// age-up rule and date, the entering switches, and the age band of its
// events one by one or for a selection. Everything is read afresh from the
// store; every change is one named, undoable edit. A meet whose settings were
// never stored shows the database's default system and stores nothing until
// the user changes something. Main thread only.

#include "model/age_group_system.h"
#include "model/enums.h"
#include "model/meet.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

class StoreFace;

class MeetAgeSettingsModel {
public:
    // One item of an event's age-group menu.
    struct MenuItem {
        QString title;
        AgeRange range;
    };

    MeetAgeSettingsModel(StoreFace& store, const QUuid& meetID);

    const QUuid& meetID() const { return m_meetID; }
    // The stored meet, else a blank one.
    Meet meet() const;

    // ----- settings -----
    bool hasStoredSettings() const;
    // The meet's settings, else the database default's (with "Specific date"
    // when the meet already holds an age-up date).
    MeetAgeSettings settings() const;
    // The system the settings name, else the default built-in one.
    const AgeGroupSystem& shownSystem() const;
    static const std::vector<AgeGroupSystem>& systems();
    // The picker's row of the settings' system; none for an unknown ID.
    std::optional<int> systemIndex() const;
    // The note under the card's title while nothing is stored; else empty.
    QString systemNote() const;
    // Shown while the database's default system is not the meet's.
    bool showsUseForNewMeets() const;
    QString useForNewMeetsTitle() const;
    // "Bands: 8 & Under · 9-10 · …"; empty when the system has no bands.
    QString bandsLine() const;
    // "Open" when both ends are open, else the range's label.
    static QString bandTitle(const AgeRange& range);

    static const std::vector<AgeUpRule>& rules();
    bool showsDatePicker() const;
    // The meet's age-up date, else its start.
    QDateTime shownAgeUpDate() const;
    // "Age-up date: Mar 8, 2025".
    QString ageUpDateLine() const;
    bool showsSwimUp() const;

    // The date an edit stores with these settings, from the meet as it is.
    std::optional<QDateTime> storedAgeUpDate(const MeetAgeSettings& settings) const;

    // "Age Groups" edits.
    void setSystem(const QString& systemID);
    void setRule(AgeUpRule rule);
    void setFilterEntries(bool on);
    void setSwimUpIndividual(bool on);
    void setSwimUpRelays(bool on);
    // "Age-Up Date".
    void setAgeUpDate(const QDateTime& date);
    // "Default Age-Group System".
    void useForNewMeets();

    // ----- events -----
    EventKind kind() const { return m_kind; }
    void setKind(EventKind kind) { m_kind = kind; }
    // The meet's events of the shown kind, by number and then letter.
    std::vector<MeetEvent> events() const;
    // A low age above 0 or a high age from 1 to 108.
    static bool hasAgeGroup(const MeetEvent& event);
    // "12 of 40 events have an age group".
    QString countText() const;
    static QString numberText(const MeetEvent& event);
    static QString eventName(const MeetEvent& event);
    QString genderText(const MeetEvent& event) const;
    static QString typeText(const MeetEvent& event);
    // The menu's label: "Open" (shown secondary) or the range's label.
    static QString ageGroupLabel(const MeetEvent& event);
    static bool isOpen(const MeetEvent& event);
    // "Open (no age limit)" then the event's bands, the one it holds ticked.
    std::vector<MenuItem> ageGroupMenu(const MeetEvent& event) const;
    // The relay bands when the relay flag is set and the system has some.
    std::vector<AgeRange> bandsFor(bool relay) const;
    // "Set Age Group" for one event; the selection stays.
    void setAgeGroup(const AgeRange& range, const QUuid& eventID);

    // ----- selection -----
    const QSet<QUuid>& selection() const { return m_selection; }
    void setSelection(const QSet<QUuid>& selection) { m_selection = selection; }
    bool canSetForSelection() const { return !m_selection.isEmpty(); }
    // Some event of the meet is selected and every selected one is a relay.
    bool selectionIsAllRelays() const;
    // "Set Age Group" for every selected event of the meet (when any is
    // selected); the selection empties either way.
    void applyToSelection(const AgeRange& range);

private:
    void applySettings(const MeetAgeSettings& settings);

    StoreFace& m_store;
    QUuid m_meetID;
    EventKind m_kind = EventKind::entry;
    QSet<QUuid> m_selection;
};

} // namespace qvl
