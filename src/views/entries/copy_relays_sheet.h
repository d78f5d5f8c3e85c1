#pragma once
// The sheet that copies the team's relays from another meet into the meet
// being entered: "From meet" (every other meet), "Keep the relays' seed
// times", the count of relays that find a matching event, and "Cancel" and
// "Copy" (the default button, disabled until a meet is chosen). Window
// modal over the relay pane; Copy makes one undoable edit and closes it.

#include "views/entries/copy_relays_model.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace qvl {

class DataWindowStore;
class WindowedMeetPicker;

class CopyRelaysSheet : public QDialog {
    Q_OBJECT
public:
    CopyRelaysSheet(StoreFace& store, DataWindowStore& dataWindow, const QUuid& targetMeetID,
                    const std::optional<QUuid>& teamID, double zoom, QWidget* parent = nullptr);

    CopyRelaysModel& model() { return m_model; }

    // ----- parts, for tests -----
    WindowedMeetPicker* meetPicker() const { return m_picker; }
    QCheckBox* keepSeedsToggle() const { return m_keepSeeds; }
    QLabel* previewLabel() const { return m_preview; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* copyButton() const { return m_copy; }

private:
    void update();
    void copy();

    CopyRelaysModel m_model;
    WindowedMeetPicker* m_picker;
    QCheckBox* m_keepSeeds;
    QLabel* m_preview;
    QPushButton* m_cancel;
    QPushButton* m_copy;
};

CopyRelaysSheet* openCopyRelaysSheet(StoreFace& store, DataWindowStore& dataWindow, const QUuid& targetMeetID,
                                     const std::optional<QUuid>& teamID, double zoom, QWidget* parent);

} // namespace qvl
