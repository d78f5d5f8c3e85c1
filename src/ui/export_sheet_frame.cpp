/*
 * Sets up a sheet in steps: the constructor stores the localized title and the zoom and sizes the
 * window, buildFrame creates the layout from them, and showMeetFound then switches between the
 * not-found block and the sheet's own parts.
 */
#include "ui/export_sheet_frame.h"

#include "model/localization.h"
#include "ui/empty_state.h"
#include "ui/kit_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qvl {

namespace export_sheet_frame {
namespace {

// The platform's inset around a sheet's content.
constexpr double sheetPadding = 16;

} // namespace
} // namespace export_sheet_frame

ExportSheetFrame::ExportSheetFrame(const QString& title, int width, int height, double zoom, QWidget* parent)
    : QDialog(parent), m_title(localized(title)), m_frameZoom(zoom)
{
    setWindowTitle(m_title);
    setWindowModality(Qt::WindowModal);
    resize(kit::zoomedPixels(width, zoom), kit::zoomedPixels(height, zoom));
}

// Call it once: it installs the dialog's layout, and a widget holds only one.
QVBoxLayout* ExportSheetFrame::buildFrame()
{
    const double z = m_frameZoom;
    auto* column = new QVBoxLayout(this);
    const int pad = kit::zoomedPixels(export_sheet_frame::sheetPadding, z);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(12);
    auto* title = new QLabel(m_title, this);
    // Without this a title containing markup would be drawn as rich text.
    title->setTextFormat(Qt::PlainText);
    title->setFont(kit::font(kit::title3Size, z, QFont::DemiBold));
    column->addWidget(title);

    m_notFound = new QWidget(this);
    auto* notFound = new QVBoxLayout(m_notFound);
    notFound->setContentsMargins(0, 0, 0, 0);
    auto* empty = new EmptyState(QStringLiteral("exclamationmark.triangle"),
                                 localized(QStringLiteral("Meet not found")), QString(), m_notFound);
    empty->setZoom(z);
    // The stretch gives the spare height to the message, which keeps the Close row at the bottom.
    notFound->addWidget(empty, 1);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    auto* close = new QPushButton(localized(QStringLiteral("Close")), m_notFound);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    closeRow->addWidget(close);
    notFound->addLayout(closeRow);
    // Nothing hides the block here, so it appears with the dialog until showMeetFound is called
    // with true.
    column->addWidget(m_notFound, 1);
    return column;
}

void ExportSheetFrame::showMeetFound(bool found, std::initializer_list<QWidget*> parts)
{
    // Null before buildFrame has run; the parts are not checked and must not be null.
    if (m_notFound)
        m_notFound->setVisible(!found);
    for (QWidget* part : parts)
        part->setVisible(found);
}

} // namespace qvl
