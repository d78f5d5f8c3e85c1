/*
 * Builds the two set-list pages by giving a shared SetListFrame a page model, a function that
 * makes the editor for a set, and a function that fills the context menu. The frame calls these
 * functions back with set ids, and the menu items pass their targets on to the page model, so the
 * views hold no list logic themselves. The records page adds a button that removes duplicates and
 * a match sheet. That sheet follows the model's show-match flag: the model signals a change, the
 * view opens or closes the sheet, and a finished sheet clears the flag again.
 */
#include "views/performance/performance_pages.h"

#include "model/localization.h"
#include "ui/kit_style.h"
#include "ui/zoomed_font.h"
#include "ui/zoomed_modifiers.h"
#include "views/performance/performance_widgets.h"
#include "views/performance/record_match_sheet.h"
#include "views/performance/record_set_editor.h"
#include "views/performance/set_list_frame.h"
#include "views/performance/standard_set_editor.h"

#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvl {

namespace {

// The title is passed untranslated and localized here. The menu is the connection's context
// object, so the action is disconnected when the menu is destroyed, and the captured targets go
// with it.
QAction* addItem(QMenu* menu, const QString& title, bool enabled, std::function<void()> action)
{
    QAction* item = menu->addAction(localized(title));
    item->setEnabled(enabled);
    QObject::connect(item, &QAction::triggered, menu, std::move(action));
    return item;
}

} // namespace

StandardsView::StandardsView(StoreFace& store, QWidget* parent) : QWidget(parent), m_model(store)
{
    setObjectName(QStringLiteral("standardsPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_frame = new SetListFrame(
        m_model,
        [this](const QUuid& id, QWidget* parent) -> QWidget* {
            return new StandardSetEditor(new StandardSetEditorModel(m_model.store(), m_model, id), parent);
        },
        [this](QMenu* menu, const QSet<QUuid>& targets) {
            // The targets are captured by value because the item fires after this function has
            // returned; it then acts on the sets the menu was opened for. Edit needs exactly one
            // set, so it is greyed out for none and for two or more.
            addItem(menu, QStringLiteral("Edit"), targets.size() == 1, [this, targets] { m_model.edit(targets); });
            addItem(menu, QStringLiteral("Duplicate"), !targets.isEmpty(),
                    [this, targets] { m_model.duplicate(targets); });
            menu->addSeparator();
            addItem(menu, QStringLiteral("Delete…"), !targets.isEmpty(),
                    [this, targets] { m_model.deleteSets(targets); });
        },
        this);
    auto* hint = new QLabel(localized(QStringLiteral("Import .STD files under Import")));
    hint->setTextFormat(Qt::PlainText);
    // Two lines where the column is too narrow for one.
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ZFont font = ZFont::textStyle(TextStyle::caption2);
    // The size is set both in the zoomable description and in its base font, so that the two agree
    // on 10 points.
    font.size = 10;
    font.base.setPointSizeF(10);
    font.weight = QFont::Medium;
    ZoomedFont::apply(hint, font);
    kit::setTextColor(hint, kit::secondaryText(palette()));
    m_frame->setBottomBarExtra(hint);
    layout->addWidget(m_frame);
}

RecordsView::RecordsView(StoreFace& store, QWidget* parent) : QWidget(parent), m_model(store)
{
    setObjectName(QStringLiteral("recordsPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_frame = new SetListFrame(
        m_model,
        [this](const QUuid& id, QWidget* parent) -> QWidget* {
            return new RecordSetEditor(new RecordSetEditorModel(m_model.store(), m_model, id), parent);
        },
        [this](QMenu* menu, const QSet<QUuid>& targets) {
            addItem(menu, QStringLiteral("Edit"), targets.size() == 1, [this, targets] { m_model.edit(targets); });
            addItem(menu, QStringLiteral("Duplicate"), !targets.isEmpty(),
                    [this, targets] { m_model.duplicate(targets); });
            addItem(menu, QStringLiteral("Record Match…"), targets.size() == 1,
                    [this, targets] { m_model.openRecordMatch(targets); });
            addItem(menu, QStringLiteral("Remove Duplicate Records"), !targets.isEmpty(),
                    [this, targets] { m_model.removeDuplicates(targets); });
            menu->addSeparator();
            addItem(menu, QStringLiteral("Delete…"), !targets.isEmpty(),
                    [this, targets] { m_model.deleteSets(targets); });
        },
        this);
    QToolButton* clean = symbolButton(
        QStringLiteral("rectangle.on.rectangle.slash"),
        QStringLiteral("Remove duplicate records (the same event, gender, ages, time and holder listed twice) from the "
                       "selected sets, or from every set when none is selected"),
        this);
    // The selection is read at the click, not when the button is made, so an empty one reaches the
    // model as an empty set.
    connect(clean, &QToolButton::clicked, this, [this] { m_model.removeDuplicates(m_model.selection()); });
    m_frame->setBottomBarExtra(clean);
    layout->addWidget(m_frame);
    connect(&m_model, &RecordsPageModel::showMatchChanged, this, [this](bool show) { showMatchSheet(show); });
}

RecordMatchSheet* RecordsView::matchSheet() const
{
    return m_sheet;
}

// Runs on each change of the model's flag. Closing goes through the dialog, so its finished signal
// also resets the flag; m_sheet is a QPointer and turns null by itself once the dialog is deleted.
void RecordsView::showMatchSheet(bool show)
{
    if (!show) {
        if (m_sheet)
            m_sheet->close();
        return;
    }
    // A sheet needs the id of one edited set. Without it the flag is put back to false, so that
    // the model does not claim a sheet that was never opened. If a sheet is already up, it stays
    // and no second one is made.
    const std::optional<QUuid> setID = m_model.editedSetID();
    if (!setID || m_sheet) {
        // With any other selection the sheet has no content.
        if (!setID)
            m_model.setShowMatch(false);
        return;
    }
    m_sheet = new RecordMatchSheet(m_model.store(), *setID, this);
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    // This also covers a sheet the user dismisses, where nothing else would tell the model that it
    // is gone.
    connect(m_sheet, &QDialog::finished, this, [this] { m_model.setShowMatch(false); });
    // open() returns at once, so the sheet has to live on the heap and delete itself on closing.
    m_sheet->open();
}

} // namespace qvl
