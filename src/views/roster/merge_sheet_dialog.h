#pragma once

#include <QDialog>

#include <functional>

namespace qvl {

class UIScale;

// The window-modal dialog a roster merge sheet is shown in: the content with
// the default padding, at a fixed size of `width` × `height` points times
// the zoom. With a scale the content follows the content zoom; without, it
// takes the zoom of its environment (tests set it on the dialog). Escape and
// closing the window run `onEscape` instead of closing directly.
class MergeSheetDialog : public QDialog {
    Q_OBJECT
public:
    MergeSheetDialog(QWidget* content, double width, double height, UIScale* scale, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    void setEscapeAction(std::function<void()> action) { m_onEscape = std::move(action); }

    void reject() override;
    // Closes the dialog for good.
    void dismiss();

private:
    QWidget* m_content;
    std::function<void()> m_onEscape;
    bool m_dismissing = false;
};

} // namespace qvl
