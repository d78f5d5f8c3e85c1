#include "ui/typing_run_breaks.h"

#include "store/database_store.h"

#include <QApplication>
#include <QVariant>

namespace qvl {

void endTypingRunsWhenFieldsAreLeft(DatabaseStore& store)
{
    static constexpr const char* connectedKey = "qvlTypingRunsEndOnFocusChange";
    if (!qApp || store.property(connectedKey).toBool())
        return;
    store.setProperty(connectedKey, true);
    QObject::connect(qApp, &QApplication::focusChanged, &store, [&store](QWidget* old, QWidget*) {
        if (old)
            store.endTypingRun();
    });
}

} // namespace qvl
