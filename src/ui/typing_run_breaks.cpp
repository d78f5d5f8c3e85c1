/*
 * Connects the application's focus changes to the store and marks the store with a dynamic
 * property, set only once an application exists.
 */
#include "ui/typing_run_breaks.h"

#include "store/store_face.h"

#include <QApplication>
#include <QVariant>

namespace qvl {

void endTypingRunsWhenFieldsAreLeft(StoreFace& store)
{
    static constexpr const char* connectedKey = "qvlTypingRunsEndOnFocusChange";
    if (!qApp || store.property(connectedKey).toBool())
        return;
    store.setProperty(connectedKey, true);
    QObject::connect(qApp, &QApplication::focusChanged, &store, [&store](QWidget* old, QWidget*) {
        // Null when no widget had the focus before, so no typing was left.
        if (old)
            store.endTypingRun();
    });
}

} // namespace qvl
