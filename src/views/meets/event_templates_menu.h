#pragma once

// The events editor's "Templates" menu: the three quick lists, the preset
// lists under their heading, the copy events sheet, and copying the entry
// events to result events. Every item that changes data is one named,
// undoable edit of the meet the editor edits, adding to the kind the editor
// shows at the moment of the click. No item is ever disabled and none shows
// a message: the editor's table shows the new events.

class QToolButton;
class QWidget;

namespace qvl {

class DataWindowStore;
class MeetEventsEditorModel;

// Makes the menu's button for the events editor whose state is `model`;
// `editor` is the editor's widget, which holds the model, owns the button
// and is where the copy sheet opens. The editor places the button (in its
// toolbar slot). `dataWindow` is the shared data window, which the copy
// sheet's meet picker lists by; it must outlive the editor.
QToolButton* makeEventTemplatesMenu(MeetEventsEditorModel& model, QWidget& editor, DataWindowStore& dataWindow,
                                    double zoom);

// The data window the Events tab's menu uses: set by the Meets page's maker
// before it makes the page. While none is set the tab goes without the menu.
// Main thread only.
void setEventTemplatesDataWindow(DataWindowStore* dataWindow);
DataWindowStore* eventTemplatesDataWindow();

} // namespace qvl
