#pragma once

// The frame of a page that works on one meet: a header that starts with the
// meet picker (the navigation state's meet, shared with the other meet
// pages) and the page's other pickers, then holds the page's own controls,
// the switch of its modes, the column lock and the counts line; a divider;
// and below it the content area, which shows one view or an empty state at
// a time.
//
// The header is one line where the pickers can show their chosen names
// whole beside the controls; in a narrower window the controls go onto a
// second line, so that the names stay whole.
//
// The page builds its header in order, left to right, and ends it with
// `finishHeader`; from then on it is drawn again whenever the navigation
// state's meet, the database or the data window changes (the last two
// gathered into one redraw). Main thread only.

#include "ui/coalesced_call.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace qvl {

class ColumnLockButton;
class DataWindowStore;
class StoreFace;
class FoldingBarRow;
class PageNavigation;
class UserDefaults;
class WindowedMeetPicker;

class MeetPageFrame : public QWidget {
    Q_OBJECT
public:
    // Draws the page again from the open database now.
    virtual void rebuild() = 0;

    // ----- parts, for tests -----
    WindowedMeetPicker* meetPicker() const { return m_meetPicker; }
    QWidget* lockButton() const;
    QLabel* countsLabel() const { return m_counts; }
    QWidget* contentWidget() const { return m_contentWidget; }

protected:
    // `name` names the page ("entries": "entriesView", "entriesHeader",
    // "entriesCounts"). Starts the header with the meet picker.
    MeetPageFrame(const QString& name, StoreFace& store, PageNavigation& navigation,
                  DataWindowStore& dataWindow, UserDefaults* defaults, QWidget* parent);

    StoreFace& store() const { return m_store; }
    PageNavigation& navigation() const { return m_navigation; }
    DataWindowStore& dataWindow() const { return m_dataWindow; }
    UserDefaults* defaults() const { return m_defaults; }

    // ----- the header, left to right -----
    QWidget* header() const { return m_header; }
    // The part of the header being built: the pickers' part until the
    // controls begin, then the controls' part.
    QHBoxLayout* headerRow() const;
    // What the page adds from now on are its controls, which give way to a
    // line of their own before the pickers' names are cut. The mode switch,
    // the column lock and the counts begin them by themselves.
    void beginHeaderControls();
    // Whether the controls stand on a line of their own below the pickers.
    bool headerWraps() const;
    // The segmented switch of the page's modes (titles not yet localized),
    // `width` points wide, the first one chosen; a click calls `chosen` with
    // the mode's index.
    void addModeSwitch(const QStringList& titles, double width, std::function<void(int)> chosen);
    void addColumnLock();
    // A stretch of `stretch`, then the counts line; with `above`, the two
    // lines of `above` over the counts instead, which leaves the header row
    // narrow enough for the smallest window.
    void addCounts(int stretch, QWidget* above = nullptr);
    // Ends the header, adds the divider and the content area, and follows
    // the navigation state, the database and the data window.
    void finishHeader();

    QAbstractButton* modeSwitchButton(int mode) const;
    // Shows `mode` as chosen in the switch (a click does this by itself).
    void showModeChosen(int mode);
    // The meets of the database in the picker, the navigation state's
    // chosen.
    void refreshMeetPicker();
    // The content made again: the one shown goes first, then `make` builds
    // the next in the area it is given (an empty state gets the page's zoom).
    void replaceContent(const std::function<QWidget*(QWidget* area)>& make);
    // The navigation state chose another meet; draws the page again.
    virtual void meetChanged();
    void scheduleRebuild();

    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void styleModeButtons();

    QString m_name;
    StoreFace& m_store;
    PageNavigation& m_navigation;
    DataWindowStore& m_dataWindow;
    UserDefaults* m_defaults;
    CoalescedCall m_rebuildLater{this, [this] { rebuild(); }};

    QWidget* m_header;
    FoldingBarRow* m_headerLines;
    bool m_controlsBegun = false;
    WindowedMeetPicker* m_meetPicker;
    QButtonGroup* m_modes = nullptr;
    QWidget* m_modeBox = nullptr;
    ColumnLockButton* m_lock = nullptr;
    QLabel* m_counts = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QWidget* m_contentWidget = nullptr;
};

} // namespace qvl
