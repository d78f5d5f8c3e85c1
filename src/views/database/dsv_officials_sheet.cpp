/*
 * Shows a window-modal dialog for editing the officials a team provides for a meet. The
 * constructor sets up the fixed parts and then loads the list; the model's listChanged signal
 * leads to rebuildRows, which replaces the whole block of rows. Each control in a row writes its
 * edit to the model under the official's id, so the widgets are not read again when saving. Save
 * has the model save and then accepts the dialog, while Cancel only rejects it.
 */
#include "views/database/dsv_officials_sheet.h"

#include "model/localization.h"
#include "ui/kit_style.h"
#include "ui/symbol_icon.h"
#include "ui/zoom_environment.h"
#include "ui/zoomed_font.h"
#include "ui/zoomed_modifiers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qvl {

namespace {

// The size is set on the zoomed font and on its base font alike, so the two agree before
// ZoomedFont applies them.
QLabel* label(const QString& text, QWidget* parent, TextStyle style, double size, bool secondary)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    ZFont font = ZFont::textStyle(style);
    font.size = size;
    font.base.setPointSizeF(size);
    ZoomedFont::apply(l, font);
    if (secondary)
        kit::setTextColor(l, kit::secondaryText(l->palette()));
    return l;
}

// The first string is the code kept in the official, the second the text shown. The codes are
// compared with stored values, so changing one would leave existing entries without a match; the
// shown text can change freely.
const std::pair<const char*, const char*> groups[] = {{"WKR", "WKR \u00b7 Kampfrichter"},
                                                      {"AUS", "AUS \u00b7 Auswerter"},
                                                      {"SCH", "SCH \u00b7 Schiedsrichter"},
                                                      {"SPR", "SPR \u00b7 Sprecher"}};
const std::pair<const char*, const char*> genders[] = {{"", "\u2014"}, {"W", "W"}, {"M", "M"}, {"D", "D"}};

// Fills a box from a code and text table whose length N is deduced from the array. A value of
// "SCH" selects the third group, index 2. The selection is made before the caller connects a
// handler, so it does not count as an edit.
template <size_t N>
QComboBox* picker(const std::pair<const char*, const char*> (&items)[N], const QString& value, int width,
                  double zoom, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    for (const auto& [code, text] : items) {
        box->addItem(QString::fromUtf8(text), QString::fromLatin1(code));
        // QComboBox selects the first item by itself when it is added to an empty box. An
        // unmatched value would therefore look like the first choice if the index were not set
        // back to -1 after the loop.
        if (value == QLatin1String(code))
            box->setCurrentIndex(box->count() - 1);
    }
    // A stored value the sheet does not offer shows as no choice and stays.
    if (box->findData(value) < 0)
        box->setCurrentIndex(-1);
    box->setFixedWidth(kit::zoomedPixels(width, zoom));
    return box;
}

} // namespace

DsvOfficialsSheet::DsvOfficialsSheet(const Meet& meet, const Team& team, UserDefaults& defaults, QWidget* parent)
    : QDialog(parent), m_model(meet, team, defaults)
{
    setObjectName(QStringLiteral("dsvOfficialsSheet"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(localized(QStringLiteral("Officials (Kampfrichter)")));
    // The zoom is taken from the parent when there is one, otherwise from the dialog itself.
    const double z = ZoomEnvironment::zoom(parent ? parent : this);
    setFixedWidth(kit::zoomedPixels(760, z));

    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    column->addWidget(label(localized(QStringLiteral("Officials (Kampfrichter)")), this, TextStyle::headline, 13, false));
    // Fetches the headline back by its position, so it has to stay the first item in the column.
    // Bold is set on the font label() has already applied, which keeps its size.
    QLabel* headline = qobject_cast<QLabel*>(column->itemAt(0)->widget());
    QFont bold = headline->font();
    bold.setBold(true);
    headline->setFont(bold);
    column->addWidget(label(m_model.captionLine(), this, TextStyle::caption, 10, true));
    QLabel* note = label(localized(QStringLiteral("Sent with the DSV entries list (KARIMELDUNG): who the club provides "
                                                  "as officials, and in which sessions. Optional.")),
                         this, TextStyle::caption, 10, true);
    note->setWordWrap(true);
    column->addWidget(note);

    // Holds the place between the note and the Add button, so rebuilt rows return to the same
    // spot. It must exist before the list is loaded.
    m_rowsHost = new QVBoxLayout;
    m_rowsHost->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_rowsHost);

    auto* add = new QPushButton(symbolIcon(QStringLiteral("plus"), palette()), localized(QStringLiteral("Add official")), this);
    // Push buttons in a QDialog are auto-default, so a focused one would take the Enter key. With
    // this off here and for Cancel, Enter in a name field goes to Save.
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, &m_model, &DsvOfficialsSheetModel::addOfficial);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(add);
    addRow->addStretch(1);
    column->addLayout(addRow);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(localized(QStringLiteral("Cancel")), this);
    cancel->setAutoDefault(false);
    auto* save = new QPushButton(localized(QStringLiteral("Save")), this);
    save->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The model saves first, so whoever reacts to accepted() runs after the save call.
    connect(save, &QPushButton::clicked, this, [this] {
        m_model.save();
        accept();
    });
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);

    // The connection comes before loadList(), so a listChanged sent while loading already builds
    // the first rows.
    connect(&m_model, &DsvOfficialsSheetModel::listChanged, this, &DsvOfficialsSheet::rebuildRows);
    m_model.loadList();
}

void DsvOfficialsSheet::rebuildRows()
{
    const double z = ZoomEnvironment::zoom(this);
    if (m_rows) {
        // Deletion is put off because the rebuild may have been set off by a widget inside the old
        // block. Hiding takes that block out of the layout at once, so old and new rows do not
        // show together.
        m_rows->hide();
        m_rows->deleteLater();
    }
    m_rows = new QWidget(this);
    auto* column = new QVBoxLayout(m_rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (m_model.list().empty()) {
        column->addWidget(label(localized(QStringLiteral("No officials listed.")), m_rows, TextStyle::body,
                                kit::bodySize, true));
    } else {
        auto* header = new QHBoxLayout;
        header->setSpacing(8);
        // The widths 200, 160 and 70 and the spacing of 8 repeat those in row(); change them
        // together or the headings drift away from their columns. A width of 0 leaves the heading
        // at its natural size.
        const std::pair<const char*, int> heads[] = {{"Name", 200}, {"Group", 160}, {"Gender", 70}, {"Sessions", 0}};
        for (const auto& [text, width] : heads) {
            QLabel* h = label(localized(QString::fromLatin1(text)), m_rows, TextStyle::caption, 10, true);
            if (width > 0)
                h->setFixedWidth(kit::zoomedPixels(width, z));
            header->addWidget(h);
        }
        header->addStretch(1);
        column->addLayout(header);
        auto* scroll = new QScrollArea(m_rows);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* list = new QWidget(scroll);
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(6);
        for (const auto& official : m_model.list())
            rows->addWidget(row(official, list));
        // Takes up spare height, so a single short row stays at the top and is not spread over the
        // area.
        rows->addStretch(1);
        scroll->setWidget(list);
        const int wanted = list->sizeHint().height();
        // The area follows its content between two limits and scrolls beyond the upper one. With
        // limits of 60 and 260 pixels, content of 150 gets 150, content of 400 gets 260 and
        // content of 40 gets 60. The hint is read after the rows were added, since it depends on
        // them.
        scroll->setFixedHeight(std::clamp(wanted, kit::zoomedPixels(60, z), kit::zoomedPixels(260, z)));
        column->addWidget(scroll);
    }
    m_rowsHost->addWidget(m_rows);
    adjustSize();
}

// The handlers capture the id and not the official, whose reference points into the model's list.
// Each one fetches the current entry, changes one field and stores it back, so edits made through
// the other controls are kept.
QWidget* DsvOfficialsSheet::row(const DsvOfficialsSheetModel::OfficialInfo& official, QWidget* parent)
{
    const double z = ZoomEnvironment::zoom(this);
    const QUuid id = official.id;
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);

    auto* name = new QLineEdit(official.name, row);
    name->setPlaceholderText(QStringLiteral("Nachname, Vorname"));
    name->setFixedWidth(kit::zoomedPixels(200, z));
    // textEdited reports typing only, not text set by code.
    connect(name, &QLineEdit::textEdited, this, [this, id](const QString& text) {
        auto o = m_model.official(id);
        o.name = text;
        m_model.setOfficial(o);
    });
    line->addWidget(name);

    QComboBox* group = picker(groups, official.group, 160, z, row);
    // activated fires on a choice by the user, so a stored group the box does not offer stays
    // until another is picked.
    connect(group, &QComboBox::activated, this, [this, id, group](int i) {
        auto o = m_model.official(id);
        o.group = group->itemData(i).toString();
        m_model.setOfficial(o);
    });
    line->addWidget(group);

    QComboBox* gender = picker(genders, official.gender, 70, z, row);
    connect(gender, &QComboBox::activated, this, [this, id, gender](int i) {
        auto o = m_model.official(id);
        o.gender = gender->itemData(i).toString();
        m_model.setOfficial(o);
    });
    line->addWidget(gender);

    for (qint64 session : m_model.offeredSessions()) {
        auto* box = new QCheckBox(QString::number(session), row);
        // Set before the connection below, because toggled also fires when code changes the box.
        box->setChecked(std::find(official.sessions.begin(), official.sessions.end(), session) !=
                        official.sessions.end());
        connect(box, &QCheckBox::toggled, this, [this, id, session](bool on) { m_model.setSession(id, session, on); });
        line->addWidget(box);
    }
    line->addStretch(1);

    auto* remove = new QToolButton(row);
    remove->setIcon(symbolIcon(QStringLiteral("minus.circle"), row->palette()));
    remove->setAutoRaise(true);
    remove->setToolTip(localized(QStringLiteral("Remove")));
    remove->setAccessibleName(localized(QStringLiteral("Remove")));
    // Queued: the row that holds the button is rebuilt by the removal.
    connect(remove, &QToolButton::clicked, &m_model, [this, id] { m_model.removeOfficial(id); },
            Qt::QueuedConnection);
    line->addWidget(remove);
    return row;
}

} // namespace qvl
