#pragma once

// Whenever the keyboard focus leaves a widget of any window (another field
// takes it, the editor closes, the window is left), the store's run of
// typing ends: typing in the same field later is an undo step of its own,
// not a part of the earlier one. Main thread only; connecting one store
// again does nothing, and the connection ends with the store.

namespace qvl {

class StoreFace;

void endTypingRunsWhenFieldsAreLeft(StoreFace& store);

} // namespace qvl
