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

// The same for a part of a window that is about to draw its rows again (a
// filter, a sort, another meet, a change of the database): the field being
// edited is committed only when it lies in `area` (a cell's editor of a
// table there, a field of its rows or of the editor beside them). A field
// that goes with the rows must hand in its value first, while every widget
// and model around it is whole; the rows are then drawn from a database
// that holds it. A typo is told, the stored value kept, and the caller goes
// on. False for a typo.
bool commitFieldBeingEditedIn(QWidget* area);

// Whether the field being edited in `area`'s window lies in `area`.
bool holdsFieldBeingEdited(const QWidget* area);

} // namespace qvl
