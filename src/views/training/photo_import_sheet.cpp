/*
 * Lays out the photo import dialog and ties its controls to the model. Buttons, the tidy switch
 * and the editor call the model, which emits changed; refresh() then copies the model's whole
 * state back into the widgets. Comparing before setting, with signals blocked, keeps that circle
 * from running on. The dialog ends through accept when the model asks to close, or through reject
 * on Cancel. install() registers a maker that opens the sheet and tells the caller when it has
 * closed.
 */
#include "views/training/photo_import_sheet.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "store/store_presenter.h"
#include "views/training/practice/practice_sheets.h"
#include "ui/kit_style.h"
#include "ui/symbol_icon.h"
#include "ui/zoomed_font.h"
#include "ui/zoomed_modifiers.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace qvl {

namespace photo_import_sheet {
namespace {

// Plain text format keeps Qt from reading markup into a message, such as an error, that happens to
// contain tags. Wrapping is on for all labels made here; those that must stay on one line turn it
// off afterwards.
QLabel* textLabel(const QString& text, QWidget* parent, TextStyle style, double size, bool secondary,
                  std::optional<QFont::Weight> weight = std::nullopt)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    // Sizes are pixels at zoom 1, as the text styles' own.
    ZFont font = ZFont::textStyle(style);
    font.size = size;
    if (weight)
        font.weight = weight;
    // Has to follow the size and weight settings above, because the base font is built from both.
    font.base = systemFont(size, font.weight);
    ZoomedFont::apply(l, font);
    if (secondary)
        kit::setTextColor(l, kit::secondaryText(l->palette()));
    return l;
}

} // namespace
} // namespace photo_import_sheet

PhotoImportSheet::PhotoImportSheet(StorePresenter& presenter, TextRecognizerFactory recognizers,
                                   std::function<void(const QString& text)> onUse, QWidget* parent)
    : QDialog(parent), m_model(presenter, std::move(recognizers), std::move(onUse))
{
    using photo_import_sheet::textLabel;
    setObjectName(QStringLiteral("photoImportSheet"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(localized(QStringLiteral("Import from a Photo")));
    ZoomedSheetFrame::apply(this, 680, 560);
    ZoomedDefaultPadding::apply(this);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    column->addWidget(textLabel(localized(QStringLiteral("Import from a Photo")), this, TextStyle::title3, 15, false,
                                QFont::DemiBold));
    column->addWidget(textLabel(localized(QStringLiteral(
                                    "Choose one or more photos or scans of a handwritten practice (pages are read in "
                                    "order), or paste an image. The text is read on this computer.")),
                                this, TextStyle::callout, 12, true));

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    auto* choose = new QPushButton(symbolIcon(QStringLiteral("photo.on.rectangle"), palette()),
                                   localized(QStringLiteral("Choose images\u2026")), this);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then press
    // whichever has the focus. With this off here, on Paste and on Cancel, "Use text" stays the
    // default.
    choose->setAutoDefault(false);
    connect(choose, &QPushButton::clicked, &m_model, &PhotoImportSheetModel::chooseImages);
    auto* paste = new QPushButton(symbolIcon(QStringLiteral("doc.on.clipboard"), palette()),
                                  localized(QStringLiteral("Paste image")), this);
    paste->setAutoDefault(false);
    // The clipboard is read at the click, so the image is the one held at that moment, not when
    // the sheet opened.
    connect(paste, &QPushButton::clicked, this,
            [this] { m_model.pasteImage(QApplication::clipboard()->mimeData()); });
    actions->addWidget(choose);
    actions->addWidget(paste);

    // The spinner and its text share one widget, so refresh() can show or hide both with a single
    // call.
    m_reading = new QWidget(this);
    auto* readingRow = new QHBoxLayout(m_reading);
    readingRow->setContentsMargins(0, 0, 0, 0);
    readingRow->setSpacing(6);
    auto* spinner = new QProgressBar(m_reading);
    spinner->setRange(0, 0); // busy
    spinner->setTextVisible(false);
    spinner->setFixedWidth(48);
    ZoomedControlSize::apply(spinner, ControlSize::small);
    readingRow->addWidget(spinner);
    m_readingText = textLabel(localized(QStringLiteral("Reading\u2026")), m_reading, TextStyle::callout, 12, true);
    m_readingText->setWordWrap(false);
    readingRow->addWidget(m_readingText);
    actions->addWidget(m_reading);
    actions->addStretch(1);

    m_tidy = new QCheckBox(localized(QStringLiteral("Tidy swim notation")), this);
    m_tidy->setToolTip(localized(QStringLiteral(
        "Writes \"4 x 100\" as 4\u00D7100, fixes O / l read inside numbers, and spaces @ intervals.")));
    // Set before the signal is connected, so the starting state is not reported as a change by the
    // user.
    m_tidy->setChecked(m_model.tidy());
    connect(m_tidy, &QCheckBox::toggled, &m_model, &PhotoImportSheetModel::setTidy);
    actions->addWidget(m_tidy);
    column->addLayout(actions);

    m_error = textLabel(QString(), this, TextStyle::callout, 12, false);
    // The system red of each scheme.
    kit::setTextColor(m_error, kit::isDark(palette()) ? QColor(255, 105, 97) : QColor(215, 0, 21));
    column->addWidget(m_error);

    m_editor = new QPlainTextEdit(this);
    m_editor->setObjectName(QStringLiteral("photoImportText"));
    ZFont mono = ZFont::textStyle(TextStyle::body, FontDesign::monospaced);
    ZoomedFont::apply(m_editor, mono);
    m_editor->setFrameShape(QFrame::StyledPanel);
    // Each keystroke goes to the model, which emits changed and so calls refresh(). By then the
    // editor and the model hold the same text, so refresh() leaves the editor alone and the cursor
    // keeps its place.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] { m_model.setText(m_editor->toPlainText()); });
    column->addWidget(m_editor, 1);

    m_note = textLabel(QString(), this, TextStyle::caption, 10, true);
    column->addWidget(m_note);

    auto* bottom = new QHBoxLayout;
    m_yards = textLabel(QString(), this, TextStyle::caption, 10, true);
    m_yards->setWordWrap(false);
    bottom->addWidget(m_yards);
    bottom->addStretch(1);
    auto* cancel = new QPushButton(localized(QStringLiteral("Cancel")), this);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_use = new QPushButton(localized(QStringLiteral("Use text")), this);
    m_use->setDefault(true);
    connect(m_use, &QPushButton::clicked, &m_model, &PhotoImportSheetModel::useText);
    bottom->addWidget(cancel);
    bottom->addWidget(m_use);
    column->addLayout(bottom);

    for (QWidget* control : std::initializer_list<QWidget*>{choose, paste, m_tidy, cancel, m_use})
        ZoomedControlSize::apply(control, ControlSize::regular);

    // The model cannot close the sheet itself; it has handed over the text before this signal
    // arrives.
    connect(&m_model, &PhotoImportSheetModel::closeRequested, this, &QDialog::accept);
    connect(&m_model, &PhotoImportSheetModel::changed, this, &PhotoImportSheet::refresh);
    refresh();
}

void PhotoImportSheet::refresh()
{
    // Differs after a read or a tidy change, not after typing. The block stops setPlainText from
    // sending the same text back to the model.
    if (m_editor->toPlainText() != m_model.text()) {
        const QSignalBlocker block(m_editor);
        m_editor->setPlainText(m_model.text());
    }
    if (m_tidy->isChecked() != m_model.tidy()) {
        const QSignalBlocker block(m_tidy);
        m_tidy->setChecked(m_model.tidy());
    }
    // The progress text is updated only during a read; otherwise its row is hidden and the old
    // text does no harm.
    m_reading->setVisible(m_model.running());
    if (m_model.running())
        m_readingText->setText(m_model.progressText());
    m_error->setText(m_model.errorText());
    // A hidden label takes no room in the layout, so an empty error or note leaves no gap.
    m_error->setVisible(!m_model.errorText().isEmpty());
    m_note->setText(m_model.note());
    m_note->setVisible(!m_model.note().isEmpty());
    m_yards->setText(m_model.yardsText());
    m_use->setEnabled(m_model.canUseText());
}

void PhotoImportSheet::install()
{
    // The maker must call closed exactly once for a request: at once when no sheet can be shown,
    // otherwise when the sheet finishes.
    setPracticeSheetMaker(PracticeSheet::photoImport, [](QWidget* parent, StoreFace& store,
                                                          const PracticeSheetRequest& request,
                                                          std::function<void()> closed) {
        // Null when the request is of another kind. The presenter is needed as well, because the
        // model keeps a reference to it for the open panel.
        const auto* photo = std::get_if<PracticePhotoImportRequest>(&request);
        StorePresenter* presenter = store.presenter();
        if (!photo || !presenter) {
            closed();
            return;
        }
        // The factory makes a new recogniser at each call, so no two reads share one. useText is
        // taken by value, so the sheet does not depend on the request living on.
        auto* sheet = new PhotoImportSheet(
            *presenter, [] { return std::make_unique<TesseractTextRecognizer>(); }, photo->useText, parent);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        // finished follows both accept and reject, so the caller hears of the end whether or not
        // text was used.
        QObject::connect(sheet, &QDialog::finished, sheet, [closed] { closed(); });
        // open() returns at once, so the sheet has to live on the heap; the delete-on-close
        // attribute set above frees it.
        sheet->open();
    });
}

} // namespace qvl
