#pragma once

// Makes the control each preference field declares and binds it to the
// preferences it shows: a typed field stores at every keystroke that leaves
// a value, a picker, a switch or a stepper the moment it changes, and a
// refresh shows the stored values again without writing them back or
// touching the field being typed in. The tabs of the Preferences page
// declare their fields and lay out what this makes; the binder keeps one
// refresh per control of the tab shown. Main thread only.

#include <QList>
#include <QString>

#include <functional>
#include <utility>

class QHBoxLayout;
class QLabel;
class QObject;
class QWidget;

namespace qvl {

class PreferencesPageModel;
struct PreferenceField;

// A line of body text, as the page's captions before a control.
QLabel* preferenceBodyLabel(const QString& words, double zoom, QWidget* parent);

class PreferenceFieldBinder {
public:
    // `context` owns the connections (the page); it outlives the controls.
    PreferenceFieldBinder(PreferencesPageModel& model, QObject* context) : m_model(model), m_context(context) {}

    // The zoom of the controls made from now on.
    void setZoom(double zoom) { m_zoom = zoom; }
    // Forgets the controls of a tab that went.
    void clear() { m_refreshers.clear(); }
    // Shows the stored values again in every control made since `clear`.
    void refresh() const;
    // A refresh of the tab's own making, run with the controls'.
    void addRefresher(std::function<void()> show) { m_refreshers.append(std::move(show)); }

    // The control a field declares, bound to its preference; a stepper has
    // a row of its own.
    QWidget* control(const PreferenceField& field, QWidget* parent);
    QHBoxLayout* stepperRow(const PreferenceField& field, QWidget* parent);
    // The field's caption, then its control (with `stretch`; none leaves the
    // rest of the row empty).
    QHBoxLayout* labelledRow(const PreferenceField& field, QWidget* parent, int stretch = 0);
    // A folder's caption, its path and the button that chooses it.
    QHBoxLayout* folderRow(const PreferenceField& field, const std::function<void()>& choose, const QString& chooseKey,
                           QWidget* parent);

private:
    PreferencesPageModel& m_model;
    QObject* m_context;
    double m_zoom = 1.0;
    // True while a refresh writes into a control, so that it stores nothing.
    bool m_refreshing = false;
    QList<std::function<void()>> m_refreshers;
};

} // namespace qvl
