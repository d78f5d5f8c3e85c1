/*
 * Asks which part of a waiting meet file to import and turns the pressed button into a call on the
 * import page model.
 */
#include "views/database/zephane_choice.h"

#include "store/store_presenter.h"
#include "views/database/import_page_model.h"

namespace qvl {

QString zephaneChoiceTitle()
{
    return QStringLiteral("What should be imported from this meet file?");
}

QStringList zephaneChoiceButtons()
{
    // The order is tied to the case numbers in askZephaneChoice(): "Results" is third, so it
    // answers 2.
    return {QStringLiteral("Events only"), QStringLiteral("Roster & entries"), QStringLiteral("Results"),
            QStringLiteral("Cancel")};
}

void askZephaneChoice(ImportPageModel& model, StorePresenter* presenter)
{
    if (!model.zkxPending())
        return;
    if (!presenter) {
        model.cancelZephaneChoice();
        return;
    }
    const int choice = presenter->ask(zephaneChoiceTitle(), model.zkxPending()->fileName, zephaneChoiceButtons());
    switch (choice) {
    case 0: return model.importZephaneChoice(ZephaneImportPart::events);
    case 1: return model.importZephaneChoice(ZephaneImportPart::rosterAndEntries);
    case 2: return model.importZephaneChoice(ZephaneImportPart::results);
    // Takes Cancel, which is 3, and every other value outside 0 to 2, so an unexpected answer
    // imports nothing.
    default: return model.cancelZephaneChoice();
    }
}

} // namespace qvl
