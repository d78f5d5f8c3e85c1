#pragma once

// The question the Import page asks once a meet document of the sibling
// meet program has been read: which part of it to import.

#include <QString>
#include <QStringList>

namespace qvl {

class ImportPageModel;
class StorePresenter;

QString zephaneChoiceTitle();
// "Events only", "Roster & entries", "Results", "Cancel".
QStringList zephaneChoiceButtons();

// Asks through the presenter while a document waits and hands the answer to
// the model: one of the three parts is imported as one edit; Cancel, or
// closing the alert, drops the document. Nothing without a waiting document
// or a presenter (the document is then dropped).
void askZephaneChoice(ImportPageModel& model, StorePresenter* presenter);

} // namespace qvl
