/*
 * Hands a finished package to the presenter's save panel and reports the outcome through a
 * callback, which posts the message first and then runs the caller's own step.
 */
#include "views/entries/export/sheet_export_save.h"

#include "formats/export/export_save.h"
#include "store/store_face.h"
#include "store/store_presenter.h"

#include <QFileInfo>

namespace qvl {

bool saveSheetExport(StoreFace& store, const ExportPackage& package, std::function<void()> saved)
{
    StorePresenter* presenter = store.presenter();
    if (!presenter)
        return false;
    StoreFace* target = &store;
    // No path means nothing was written. The callback owns `saved`, so it can run after this
    // function has returned.
    saveWithPanel(package, *presenter, std::nullopt,
                  [target, saved = std::move(saved)](const std::optional<QString>& path) {
                      if (!path)
                          return;
                      target->postMessage(QStringLiteral("Exported"), QFileInfo(*path).fileName());
                      if (saved)
                          saved();
                  });
    return true;
}

} // namespace qvl
