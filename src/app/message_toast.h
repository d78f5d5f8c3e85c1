#pragma once

#include "platform/task_scheduler.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class QLabel;
class QToolButton;

namespace qvl {

class StoreFace;
class UIScale;
class ZoomLiveModel;

// The card in the bottom-trailing corner of the main window that shows the
// store's newest message: a check mark (or, for an error, a red warning
// triangle), the title, the detail cut to two lines, and a close button.
// It sizes itself to its texts and keeps 16 points (zoomed) from the
// window's edges; where the window is too narrow, the title and the second
// line of the detail end in "…" and the card's tooltip holds the full
// texts. Its fonts and paddings follow the content zoom.
//
// Place it as a child of the widget it floats over (not in a layout): it
// follows that widget's size. A message goes away 6 seconds after it was
// first shown, or when the close button is pressed; a newer message starts
// its own 6 seconds. The toast writes the store's message in those two
// places only. Main thread only.
class MessageToast : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kHideDelay{6000};

    MessageToast(StoreFace& store, UIScale& scale,
                 TaskScheduler& scheduler = TaskScheduler::mainThread(),
                 ZoomLiveModel* live = nullptr, QWidget* parent = nullptr);
    // A wait cut short while its message is still on show clears it.
    ~MessageToast() override;

    // Whether a message is on show.
    bool isShowing() const { return m_shownID.has_value(); }
    // The message whose hiding wait is running, if any.
    std::optional<QUuid> waitingFor() const;
    bool showsError() const { return m_isError; }
    bool showsNotice() const { return m_isNotice; }
    // The symbol drawn before the texts.
    QString iconSymbol() const;

    QWidget* card() const { return m_card; }
    QLabel* iconLabel() const { return m_icon; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* detailLabel() const { return m_detail; }
    QToolButton* closeButton() const { return m_close; }
    // The lines the detail is drawn on (0 without a detail, at most 2).
    int detailLineCount() const { return m_detailLines; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Frame;

    void updateFromStore();
    void hideMessageLater(const QUuid& id);
    void waitEnded(const QUuid& id);
    void updateIcon();
    void updateColors();
    void fitDetail();
    void place();
    void updateMask();

    QPointer<StoreFace> m_store;
    TaskScheduler& m_scheduler;
    std::unique_ptr<ScheduledTask> m_wait;
    QUuid m_waitID;
    std::optional<QUuid> m_shownID;
    bool m_isError = false;
    bool m_isNotice = false;
    QString m_fullTitle;
    QString m_fullDetail;
    int m_detailLines = 0;

    Frame* m_frame = nullptr;
    QWidget* m_card = nullptr;
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_detail = nullptr;
    QToolButton* m_close = nullptr;
};

} // namespace qvl
