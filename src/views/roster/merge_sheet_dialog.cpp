/*
 * Frames a content widget as a window-modal dialog and routes attempts to close it through an
 * optional escape action. Escape reaches reject(), which hands over to m_onEscape when one is set;
 * dismiss() closes the dialog without asking that action.
 */
#include "views/roster/merge_sheet_dialog.h"

#include "ui/content_zoom_context_root.h"
#include "ui/zoomed_modifiers.h"

#include <QVBoxLayout>

namespace qvl {

MergeSheetDialog::MergeSheetDialog(QWidget* content, double width, double height, UIScale* scale, QWidget* parent)
    : QDialog(parent), m_content(content)
{
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The dialog takes its size from its contents, which is why width and height are applied to
    // the frame and not to the dialog.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* frame = new QWidget;
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(content);
    if (scale)
        layout->addWidget(new ContentZoomContextRoot(*scale, frame, nullptr, this));
    else
        layout->addWidget(frame);
    ZoomedDefaultPadding::apply(frame);
    ZoomedSheetFrame::apply(frame, width, height);
}

void MergeSheetDialog::reject()
{
    if (m_dismissing || !m_onEscape) {
        QDialog::reject();
        return;
    }
    m_onEscape();
}

void MergeSheetDialog::dismiss()
{
    // This is set before done() so that a reject() arriving while the dialog closes goes to
    // QDialog and does not run the escape action again.
    m_dismissing = true;
    done(QDialog::Accepted);
}

} // namespace qvl
