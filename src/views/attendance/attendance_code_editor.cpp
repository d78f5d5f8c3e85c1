/*
 * Builds the dialog for one attendance code and passes what the user enters to its own copy of the
 * model. The constructor loads the model, fills the fields from it and only then connects them, so
 * the initial values don't come back as edits. Edits of the token or the points go to the model
 * and then through refresh(), which updates the captions and decides whether Save is enabled.
 * Save, Hide and Delete close the dialog only when the model's call returns true; otherwise it
 * stays open with the entries in place.
 */
#include "views/attendance/attendance_code_editor.h"

#include "model/localization.h"
#include "ui/alerts.h"
#include "ui/kit_style.h"
#include "ui/zoom_environment.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qvl {

namespace attendance_code_editor {
namespace {

QLabel* caption(double zoom, QWidget* parent, bool red = false)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(kit::font(kit::captionSize, zoom));
    // Red is a fixed colour, while the usual caption colour is taken from the parent's palette.
    kit::setTextColor(label, red ? QColor(220, 38, 38) : kit::secondaryText(parent->palette()));
    return label;
}

// Push buttons in a dialog are auto-default unless told otherwise, so Return could press whichever
// has the focus, Cancel included. With that off, refresh() alone decides what Return does, through
// Save's default state.
QPushButton* button(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(localized(text), parent);
    b->setAutoDefault(false);
    return b;
}

// A wrapped caption spans the form; the dialog's width is fixed, so its
// height is settled here rather than left to a layout that would cut it.
void fitCaption(QLabel* label, int width)
{
    // An empty caption gets a minimum of 0, so it holds no height open; otherwise the minimum is
    // what its wrapped text needs at the given width.
    label->setMinimumHeight(label->text().isEmpty() ? 0 : label->heightForWidth(width));
}

// The text is set before the height is measured, as the height depends on it. An empty text hides
// the label, so its row takes no room in the form.
void showCaption(QLabel* label, const QString& text, int width)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
    fitCaption(label, width);
}

} // namespace
} // namespace attendance_code_editor

using namespace attendance_code_editor;

// The confirmation is held in a member and read when Delete is clicked, so one set through
// setConfirm() after construction is the one used.
AttendanceCodeEditor::AttendanceCodeEditor(AttendanceCodeEditorModel model, QWidget* parent)
    : QDialog(parent), m_model(std::move(model)),
      m_confirm([](const QString& message, const QString& info, const QString& confirmTitle) {
          return runConfirmAlert(message, info, confirmTitle);
      })
{
    setObjectName(QStringLiteral("attendanceCodeEditor"));
    setWindowModality(Qt::WindowModal);
    // Comes before anything is read from the model: the title, the field texts, the check marks
    // and the choice of buttons below all rely on it.
    m_model.load();
    // The zoom is read once, from the parent, and is 1.0 without one. The dialog keeps that size
    // for as long as it exists.
    const double zoom = parent ? ZoomEnvironment::zoom(parent) : 1.0;
    const auto px = [zoom](double points) { return kit::zoomedPixels(points, zoom); };
    setWindowTitle(localized(m_model.title()));
    setFixedWidth(px(420));
    // The width left between the two side margins. At zoom 1 that is 420 - 2 * 16 = 388, and
    // captions are measured against it, so it has to change along with the margins or the fixed
    // width.
    m_captionWidth = px(420) - 2 * px(16);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    column->setContentsMargins(px(16), px(16), px(16), px(16));
    auto* title = new QLabel(localized(m_model.title()), this);
    title->setFont(kit::font(kit::title3Size, zoom, QFont::DemiBold));
    column->addWidget(title);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_token = new QLineEdit(m_model.token(), this);
    m_token->setObjectName(QStringLiteral("codeToken"));
    m_token->setPlaceholderText(localized(QStringLiteral("e.g. P, AE, P1/2")));
    form->addRow(localized(QStringLiteral("Token")), m_token);
    if (!m_model.builtInNote().isEmpty()) {
        QLabel* note = caption(zoom, this);
        note->setText(localized(m_model.builtInNote()));
        fitCaption(note, m_captionWidth);
        // Added without a field label, so the caption spans both columns of the form, which is the
        // width it was measured for.
        form->addRow(note);
    }
    m_rename = caption(zoom, this);
    m_rename->setObjectName(QStringLiteral("renameCaption"));
    form->addRow(m_rename);
    m_duplicate = caption(zoom, this, true);
    m_duplicate->setObjectName(QStringLiteral("duplicateCaption"));
    form->addRow(m_duplicate);
    m_label = new QLineEdit(m_model.label(), this);
    m_label->setObjectName(QStringLiteral("codeLabel"));
    m_label->setPlaceholderText(localized(QStringLiteral("e.g. Present")));
    form->addRow(localized(QStringLiteral("Description")), m_label);
    m_points = new QLineEdit(m_model.pointsText(), this);
    m_points->setObjectName(QStringLiteral("codePoints"));
    m_points->setPlaceholderText(QStringLiteral("1, 0.5, 0.33333333, 1/3"));
    form->addRow(localized(QStringLiteral("Points")), m_points);
    m_pointsCaption = caption(zoom, this);
    m_pointsCaption->setObjectName(QStringLiteral("pointsCaption"));
    form->addRow(m_pointsCaption);
    m_absence = new QCheckBox(localized(QStringLiteral("Counts as an absence")), this);
    m_absence->setChecked(m_model.countsAsAbsence());
    form->addRow(QString(), m_absence);
    m_tardy = new QCheckBox(localized(QStringLiteral("Counts as a tardy")), this);
    m_tardy->setChecked(m_model.countsAsTardy());
    form->addRow(QString(), m_tardy);
    column->addLayout(form);

    // textEdited reports typing by the user but not setText(), so filling a field from code
    // doesn't reach the model.
    connect(m_token, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_model.setToken(text);
        refresh();
    });
    // No refresh() follows here, so the captions and the state of Save stay as they are until the
    // token or the points are edited.
    connect(m_label, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setLabel(text); });
    connect(m_points, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_model.setPointsText(text);
        refresh();
    });
    connect(m_absence, &QCheckBox::toggled, this, [this](bool on) { m_model.setCountsAsAbsence(on); });
    connect(m_tardy, &QCheckBox::toggled, this, [this](bool on) { m_model.setCountsAsTardy(on); });

    // The row and its note exist only if at least one action is offered. A button that isn't
    // offered is never made and its pointer stays null, so callers of hideButton() and
    // deleteButton() have to allow for that.
    if (m_model.offersHide() || m_model.offersDelete()) {
        auto* row = new QHBoxLayout;
        if (m_model.offersHide()) {
            // The title is chosen once. It needn't change afterwards, because a successful toggle
            // closes the dialog.
            m_hide = button(m_model.hideTitle(), this);
            m_hide->setObjectName(QStringLiteral("hideCode"));
            connect(m_hide, &QPushButton::clicked, this, [this] {
                if (m_model.toggleHidden())
                    accept();
            });
            row->addWidget(m_hide);
        }
        if (m_model.offersDelete()) {
            m_delete = kit::destructiveButton(localized(QStringLiteral("Delete Code")), this);
            m_delete->setObjectName(QStringLiteral("deleteCode"));
            // This button comes from the kit and not from button(), so auto-default has to be
            // switched off here too.
            m_delete->setAutoDefault(false);
            connect(m_delete, &QPushButton::clicked, this, [this] {
                if (m_model.deleteCode(m_confirm))
                    accept();
            });
            row->addWidget(m_delete);
        }
        row->addStretch(1);
        column->addLayout(row);
        QLabel* note = caption(zoom, this);
        note->setText(localized(QStringLiteral(
            "A hidden code isn't offered when you take attendance. Marks that already use it keep their points. At "
            "least one present-type and one absent-type code has to stay visible.")));
        fitCaption(note, m_captionWidth);
        column->addWidget(note);
    }

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    QPushButton* cancel = button(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_save = button(QStringLiteral("Save"), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (m_model.save())
            accept();
    });
    footer->addWidget(cancel);
    footer->addWidget(m_save);
    column->addLayout(footer);
    // Has to come last, since refresh() uses the captions and the Save button without checking for
    // null. It also gives Save its first state, before anything is typed.
    refresh();
}

void AttendanceCodeEditor::refresh()
{
    showCaption(m_rename, m_model.renameCaption(), m_captionWidth);
    showCaption(m_duplicate, localized(m_model.duplicateCaption()), m_captionWidth);
    // Whether the points can be read decides both the colour and the wording: a caption for valid
    // points is shown as the model gives it, while the one for unreadable points is localized here
    // and turns red.
    const bool valid = m_model.points().has_value();
    m_pointsCaption->setText(valid ? m_model.pointsCaption() : localized(m_model.pointsCaption()));
    kit::setTextColor(m_pointsCaption, valid ? kit::secondaryText(palette()) : QColor(220, 38, 38));
    const bool canSave = m_model.canSave();
    m_save->setEnabled(canSave);
    // Return saves only while saving is possible; a disabled default button
    // would leave Return to nobody, which is what is wanted then.
    m_save->setDefault(canSave);
}

} // namespace qvl
