#pragma once

// One field of a Preferences tab, as the tab declares it: what it is called,
// what kind of control it is, which preference it shows and stores, and the
// values it takes. The page builds every field's control from this and binds
// it the same way: a typed field stores at every keystroke that leaves a
// value (a tab switch deletes the control without it reporting the end of
// editing), a picker, a switch or a stepper the moment it changes, and a
// refresh shows the stored value again without writing it back or touching
// the field being typed in.

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <utility>

namespace qvl {

class PreferencesPageModel;

struct PreferenceField {
    enum class Kind {
        // A line of text (QString), stored as typed.
        text,
        // Several lines of text (QString), stored as typed.
        longText,
        // One of `choices` (their data).
        picker,
        // On or off (bool); `label` is the switch's text.
        toggle,
        // A decimal number: `store` takes the typed text, `storeNumber` the
        // committed value; `stored` gives a double.
        decimal,
        // An amount of money: `store` takes the typed text; `stored` gives
        // the amount as shown when no one types in it.
        amount,
        // A value stepped between `low` and `high` by two arrows; `stored`
        // gives the value (qint64), `caption` the text beside the arrows,
        // `store` takes the steps (-1 or 1).
        stepper,
    };

    Kind kind;
    // An interface key: the caption before the control, a text field's
    // placeholder when `placeholder` is set, a switch's text.
    QString label;
    // The control's object name.
    QString key;
    std::function<QVariant(const PreferencesPageModel&)> stored;
    std::function<void(PreferencesPageModel&, const QVariant&)> store;
    // A picker's options: shown text and data.
    QList<std::pair<QString, QVariant>> choices = {};
    // A stepper's range, which enables its arrows.
    qint64 low = 0;
    qint64 high = 0;
    std::function<QString(const PreferencesPageModel&)> caption = {};
    std::function<void(PreferencesPageModel&, double)> storeNumber = {};
    // A fixed width in points (0: as the layout gives).
    double width = 0;
    // `label` is the text field's placeholder rather than a caption.
    bool placeholder = false;
    // The stepper's arrows' accessible names (interface keys).
    QString less = {};
    QString more = {};
};

} // namespace qvl
