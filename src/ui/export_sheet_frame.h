#pragma once
// The frame of a sheet that writes a meet out to a file: a window-modal
// dialog with its title in large type at the top, and the "Meet not found"
// block (with a Close button) that stands instead of everything else when
// the meet was deleted while the sheet was open. The sheet built on it adds
// its own parts below the title and says which of them the block replaces.
// Main thread only.

#include <QDialog>

#include <initializer_list>

class QVBoxLayout;

namespace qvl {

class ExportSheetFrame : public QDialog {
    Q_OBJECT
public:
    // The "Meet not found" block (null until the frame is built).
    QWidget* notFound() const { return m_notFound; }

protected:
    // Titled `title` (localized here), `width` by `height` points at `zoom`.
    ExportSheetFrame(const QString& title, int width, int height, double zoom, QWidget* parent);

    // Lays out the title and the "Meet not found" block; returns the column
    // the sheet adds its parts to, padded as sheets are, 12 points between
    // parts.
    QVBoxLayout* buildFrame();
    // Shows `parts` when the meet is there, else the "Meet not found" block.
    void showMeetFound(bool found, std::initializer_list<QWidget*> parts);

private:
    QString m_title;
    double m_frameZoom;
    QWidget* m_notFound = nullptr;
};

} // namespace qvl
