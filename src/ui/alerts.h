#pragma once

// The two application-modal alerts the pages share. Texts are interface
// keys, translated here. Both return only once the user has answered.

#include <QString>

#include <optional>

namespace qvl {

// A warning alert with the confirm button (the default, answering Return)
// and "Cancel"; true when the user chose the confirm button.
bool runConfirmAlert(const QString& message, const QString& informativeText, const QString& confirmTitle);

// An alert with a one-line text field holding `initialText` (not
// translated), focused at once, and the buttons "OK" and "Cancel". "OK"
// gives the field's text unchanged (possibly empty); "Cancel" gives none.
std::optional<QString> runTextPromptAlert(const QString& message, const QString& informativeText,
                                          const QString& initialText);

} // namespace qvl
