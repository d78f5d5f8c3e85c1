#pragma once

// What is typed in a field is part of the database once the field is left:
// a time, a number, a date or a grid cell's editor writes its value when it
// loses the focus. A save, a backup, a quit or a page switch reached by a key
// or a menu item leaves the focus where it was, so such a path first commits
// the field being edited here, through the same path as leaving it: the
// field loses the focus (and writes, or tells a typo as leaving it does) and
// then has it back. Main thread only.

class QWidget;

namespace qvl {

// Commits the field being edited in `window`'s top-level window (the focused
// widget of the active window when `window` is null). True when there was
// nothing to commit or the field's text was taken; false when it was told as
// not taken (a typo): the field, or the table whose cell it edited, has the
// focus back and shows why, so the caller stops what it was about to do.
bool commitFieldBeingEdited(QWidget* window = nullptr);

} // namespace qvl
