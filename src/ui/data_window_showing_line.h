#pragma once

// The line every windowed page shows: a menu that says which span of dates
// the lists show ("Showing: Past year") and changes it on the spot (the five
// kinds, custom dates in a small popover, or the full setting in
// Preferences), then the page's own detail text and trailing control. It
// changes only the shared DataWindowStore and filters nothing itself.
//
// Going to the Preferences page is the application's business: the line
// asks for it with `preferencesRequested`.

#include "ui/data_window.h"

#include <QFrame>
#include <QPointer>

class QDateEdit;
class QLabel;
class QMenu;
class QToolButton;

namespace qvl {

class DataWindowStore;

// The small popover in which the custom dates are set: "From" and "To"
// (each pick stores the start of its day; no order is enforced) and what
// the dates select. Always drawn at actual size.
class DataWindowCustomDatesPopover : public QFrame {
    Q_OBJECT
public:
    explicit DataWindowCustomDatesPopover(DataWindowStore* store, QWidget* parent = nullptr);

    QDateEdit* fromPicker() const { return m_from; }
    QDateEdit* toPicker() const { return m_to; }

private:
    void refresh();

    DataWindowStore* m_store;
    QDateEdit* m_from;
    QDateEdit* m_to;
};

class DataWindowShowingLine : public QWidget {
    Q_OBJECT
public:
    // `trailing` (may be null) is placed after the detail text.
    DataWindowShowingLine(DataWindowStore* store, const QString& detail = {}, QWidget* trailing = nullptr,
                          QWidget* parent = nullptr);

    void setDetail(const QString& detail);
    void setZoom(double zoom);

    QToolButton* menuButton() const { return m_button; }
    QMenu* menu() const { return m_menu; }
    // The custom dates popover while it is open.
    DataWindowCustomDatesPopover* popover() const { return m_popover; }
    bool isShowingCustom() const { return m_popover && m_popover->isVisible(); }

    // The menu's choices, as the user would pick them.
    void chooseKind(DataWindowKind kind);
    void editCustomDates();

Q_SIGNALS:
    // "Show data from… in Preferences" was chosen.
    void preferencesRequested();

private:
    void refresh();
    void rebuildMenu();
    void openPopover();

    DataWindowStore* m_store;
    QToolButton* m_button;
    QMenu* m_menu;
    QLabel* m_detail;
    QPointer<DataWindowCustomDatesPopover> m_popover;
    double m_zoom = 1.0;
};

} // namespace qvl
