/*
 * Lays out the Database page as a column of cards and passes what the user does on to the page
 * model. Database texts, lists and dates are read from the model while build() runs, and a click
 * or a changed date goes straight back to it, so the widgets hold nothing that has to be collected
 * later. When the model emits changed, scheduleRebuild is called instead of single labels being
 * patched. The helpers at the top make plain-text labels, button rows and date pickers, and
 * withDay turns a picked day back into a full moment.
 */
#include "views/database/database_view.h"

#include "model/dates.h"
#include "model/localization.h"
#include "store/database_store.h"
#include "ui/brand_palette.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "ui/page_buttons.h"

#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qvl {

namespace database_view {
namespace {

// Plain text format matters here because summaries, file names and log lines pass through: a name
// such as "<b>Cup</b>" shows its angle brackets instead of turning bold. Without a weight the
// choice is left to kit::font.
QLabel* textLabel(const QString& text, double size, double zoom, QWidget* parent,
                  std::optional<QFont::Weight> weight = std::nullopt)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(kit::font(size, zoom, weight));
    return label;
}

QLabel* captionLabel(const QString& text, double zoom, QWidget* parent)
{
    QLabel* label = textLabel(text, kit::captionSize, zoom, parent);
    // The colour is worked out from the label's own palette, so the label has to exist first.
    kit::setTextColor(label, kit::secondaryText(label->palette()));
    return label;
}

// The row joins its parent layout before it is filled, so that layout owns it and the caller only
// adds widgets. Callers finish with addStretch(1), which keeps the buttons at their natural width
// on the leading side.
QHBoxLayout* buttonRow(QVBoxLayout* into)
{
    auto* row = new QHBoxLayout;
    into->addLayout(row);
    return row;
}

// Date pickers show the date only and keep the time of day they were given.
QDateEdit* datePicker(const QDateTime& value, QWidget* parent)
{
    // The day is taken in local time: 23:30 UTC on 31 December shows as 1 January where the clock
    // is an hour ahead. It is set in the constructor, before a caller connects dateChanged, so
    // creating a picker does not write to the model.
    auto* edit = new QDateEdit(value.toLocalTime().date(), parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(screenDateFormat());
    return edit;
}

// Joins the picked day with the local time of day of the earlier moment. With 10 March 14:25 and a
// picked 1 May the result is 1 May 14:25 local time, so picking a day does not reset the time to
// midnight.
QDateTime withDay(const QDateTime& moment, const QDate& day)
{
    const QDateTime local = moment.toLocalTime();
    return QDateTime(day, local.time());
}

} // namespace
} // namespace database_view

// The first fill is started here and not left to the base class: while the base constructor runs,
// m_model does not exist yet and a virtual call would not reach this class's build().
DatabaseView::DatabaseView(DatabaseStore& store, std::optional<QDateTime> purgeBefore, QWidget* parent)
    : DatabasePageFrame(parent), m_model(store, purgeBefore)
{
    setObjectName(QStringLiteral("databaseView"));
    connect(&m_model, &DatabasePageModel::changed, this, &DatabaseView::scheduleRebuild);
    rebuild();
}

// Searches the whole widget tree below the page and returns the first button whose text is exactly
// the title, so a translated interface needs the translated title. Each build() creates new
// buttons; look the button up again after a rebuild instead of keeping the pointer.
QPushButton* DatabaseView::button(const QString& title) const
{
    for (QPushButton* b : findChildren<QPushButton*>()) {
        if (b->text() == title)
            return b;
    }
    return nullptr;
}

void DatabaseView::build(QVBoxLayout* column)
{
    const double z = zoom();
    QWidget* page = column->parentWidget();
    // The click handlers capture this reference with [&m]. That binds them to m_model itself and
    // not to a local of build(), so they stay valid after build() has returned.
    DatabasePageModel& m = m_model;
    // Returns the button it was given, so that creating, connecting and adding fit into one
    // addWidget call. The inner lambda takes no parameter and thereby drops the checked flag that
    // clicked carries.
    const auto connectButton = [this](QPushButton* b, std::function<void()> action) {
        connect(b, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
        return b;
    };

    column->addWidget(pageLabel(localized(QStringLiteral("Database")), pageFont(TextStyle::largeTitle, 26, QFont::DemiBold), page));

    // ----- the open database -----
    const QString name = m.cardTitle();
    const QString path = m.cardSubtitle();
    auto* current = new FormCard(name, path.isEmpty() ? QStringLiteral(" ") : path, page);
    current->setZoom(z);
    // The name and path come from files and the user: shown as written,
    // never as markup or a translation.
    for (QLabel* label : current->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        label->setTextFormat(Qt::PlainText);
        // The labels are recognised by their localized text, and the raw text is then put back. A
        // database named "Backups", for instance, keeps that name even where the word has a
        // translation. This loop must run before more labels are added to the card, or a summary
        // line with the same text could be taken for the title or path.
        if (label->text() == localized(name)) {
            label->setText(name);
            label->setObjectName(QStringLiteral("databaseTitle"));
        } else if (label->text() == localized(path)) {
            label->setText(path);
            label->setObjectName(QStringLiteral("databasePath"));
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        }
    }
    current->contentLayout()->addWidget(
        database_view::textLabel(m.summaryLine(), kit::bodySize, z, current, QFont::Medium));
    if (m.showsUnsavedWarning()) {
        auto* warning = new QWidget(current);
        warning->setObjectName(QStringLiteral("unsavedWarning"));
        auto* row = new QHBoxLayout(warning);
        row->setContentsMargins(0, 0, 0, 0);
        // Resolved once against the card and used for both the symbol and the text, so the two
        // match.
        const QColor amber = brandWarning().resolved(current);
        auto* icon = new QLabel(warning);
        const int size = kit::zoomedPixels(12, z);
        icon->setPixmap(kit::symbol(QStringLiteral("exclamationmark.triangle.fill"), amber, size).pixmap(size, size));
        QLabel* text = database_view::textLabel(DatabasePageModel::unsavedWarningText(), kit::captionSize, z, warning);
        kit::setTextColor(text, amber);
        // The text wraps, so the symbol is held at the top beside its first line while the text
        // takes the remaining width.
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addWidget(text, 1);
        current->contentLayout()->addWidget(warning);
    }
    QHBoxLayout* fileButtons = database_view::buttonRow(current->contentLayout());
    fileButtons->addWidget(connectButton(titledSymbolButton(QStringLiteral("Save"), QStringLiteral("square.and.arrow.down.on.square"), current),
                                         [&m] { m.saveDatabase(); }));
    fileButtons->addWidget(connectButton(titledSymbolButton(QStringLiteral("Save As\u2026"), QStringLiteral("square.and.arrow.down"), current),
                                         [&m] { m.saveDatabaseAs(); }));
    fileButtons->addWidget(connectButton(titledSymbolButton(QStringLiteral("Open\u2026"), QStringLiteral("folder"), current),
                                         [&m] { m.openDatabase(); }));
    fileButtons->addWidget(connectButton(titledSymbolButton(QStringLiteral("New Database"), QStringLiteral("doc.badge.plus"), current),
                                         [&m] { m.newDatabase(); }));
    fileButtons->addStretch(1);
    const QList<DatabasePageModel::RecentRow> recent = m.recentRows();
    // Without recent files the heading is left out as well, so no empty section appears.
    if (!recent.isEmpty()) {
        current->contentLayout()->addWidget(
            database_view::captionLabel(localized(QStringLiteral("Recent")), z, current));
        for (const DatabasePageModel::RecentRow& row : recent) {
            auto* link = new LinkButton(row.label, QStringLiteral("doc"), current);
            // The label is only the file name, so two files of the same name in different folders
            // can be told apart by this path.
            link->setToolTip(row.path);
            // The handler needs its own copy: row refers into the local list, which is gone once
            // build() returns.
            const QString target = row.path;
            connect(link, &LinkButton::clicked, this, [&m, target] { m.openRecent(target); });
            current->contentLayout()->addWidget(link);
        }
    }
    column->addWidget(current);

    // ----- backups and merge -----
    auto* firstRow = new QHBoxLayout;
    firstRow->setSpacing(14);
    column->addLayout(firstRow);
    auto* backups = new FormCard(QStringLiteral("Backups"), QStringLiteral("Zipped snapshots (.qvlbak)"), page);
    backups->setZoom(z);
    QLabel* last = database_view::textLabel(m.lastBackupText(), kit::bodySize, z, backups);
    last->setObjectName(QStringLiteral("lastBackup"));
    // An overdue backup is marked in the highlight colour.
    kit::setTextColor(last, m.lastBackupOverdue() ? brandHighlight().resolved(backups) : kit::secondaryText(last->palette()));
    backups->contentLayout()->addWidget(last);
    QHBoxLayout* backupButtons = database_view::buttonRow(backups->contentLayout());
    backupButtons->addWidget(connectButton(titledSymbolButton(QStringLiteral("Back Up Now"), QStringLiteral("externaldrive.badge.timemachine"), backups),
                                           [&m] { m.backUpNow(); }));
    backupButtons->addWidget(connectButton(titledSymbolButton(QStringLiteral("Back Up To\u2026"), QStringLiteral("externaldrive.badge.plus"), backups),
                                           [&m] { m.backUpToFile(); }));
    backupButtons->addWidget(connectButton(titledSymbolButton(QStringLiteral("Restore\u2026"), QStringLiteral("clock.arrow.circlepath"), backups),
                                           [&m] { m.restoreBackup(); }));
    backupButtons->addStretch(1);
    backups->contentLayout()->addWidget(database_view::captionLabel(m.quickBackupSentence(), z, backups));
    backups->contentLayout()->addWidget(database_view::captionLabel(m.autoBackupSentence(), z, backups));
    auto* showAuto = new LinkButton(localized(QStringLiteral("Show Automatic Backups")), QStringLiteral("folder"), backups);
    connect(showAuto, &LinkButton::clicked, this, [&m] { m.showAutomaticBackups(); });
    backups->contentLayout()->addWidget(showAuto);
    // Equal stretch factors share the width evenly between this card and Merge. The top alignment
    // lets each keep its own height instead of growing to that of the taller one.
    firstRow->addWidget(backups, 1, Qt::AlignTop);

    auto* merge = new FormCard(QStringLiteral("Merge"), QStringLiteral("Combine another Quorvel database into this one"), page);
    merge->setZoom(z);
    merge->contentLayout()->addWidget(
        database_view::captionLabel(localized(QStringLiteral("Athletes are matched by registration ID and "
                                                             "name; meets by name and date. Unmatched items "
                                                             "are added.")),
                                    z, merge));
    QHBoxLayout* mergeRow = database_view::buttonRow(merge->contentLayout());
    mergeRow->addWidget(connectButton(titledSymbolButton(QStringLiteral("Merge a .rurozu\u2026"), QStringLiteral("arrow.triangle.merge"), merge),
                                      [&m] { m.chooseDatabaseToMerge(); }));
    mergeRow->addStretch(1);
    firstRow->addWidget(merge, 1, Qt::AlignTop);

    // ----- age-up and purge -----
    auto* secondRow = new QHBoxLayout;
    secondRow->setSpacing(14);
    column->addLayout(secondRow);
    auto* ageUp = new FormCard(QStringLiteral("Age-up"), QStringLiteral("Recompute every athlete's age from their birth date"), page);
    ageUp->setZoom(z);
    QHBoxLayout* asOfRow = database_view::buttonRow(ageUp->contentLayout());
    asOfRow->addWidget(new QLabel(localized(QStringLiteral("As of")), ageUp));
    QDateEdit* asOf = database_view::datePicker(m.ageUpDate(), ageUp);
    asOf->setObjectName(QStringLiteral("ageUpDate"));
    // The handler asks the model for the date again at each change, so the time of day comes from
    // the value held at that moment and not from the one the picker was built with. With 30 June
    // 09:15 held, picking 1 July passes on 1 July 09:15. By default QDateEdit also reports valid
    // dates reached while typing, so a typed date can arrive in several steps.
    connect(asOf, &QDateEdit::dateChanged, this,
            [&m](const QDate& day) { m.setAgeUpDate(database_view::withDay(m.ageUpDate(), day)); });
    asOfRow->addWidget(asOf);
    asOfRow->addStretch(1);
    QHBoxLayout* ageButtons = database_view::buttonRow(ageUp->contentLayout());
    ageButtons->addWidget(connectButton(titledSymbolButton(QStringLiteral("Age Up All Athletes"), QString(), ageUp),
                                        [&m] { m.ageUpAllAthletes(); }));
    ageButtons->addStretch(1);
    secondRow->addWidget(ageUp, 1, Qt::AlignTop);

    auto* purge = new FormCard(QStringLiteral("Purge old data"),
                               QStringLiteral("Slim the database \u2014 results and meets only; athletes stay"), page);
    purge->setZoom(z);
    QHBoxLayout* beforeRow = database_view::buttonRow(purge->contentLayout());
    beforeRow->addWidget(new QLabel(localized(QStringLiteral("Delete meets & results before")), purge));
    QDateEdit* before = database_view::datePicker(m.purgeBefore(), purge);
    before->setObjectName(QStringLiteral("purgeBefore"));
    // Each change hands the cut-off to the model at once. The purge button passes no date of its
    // own, so the picker and the purge are linked only through the model.
    connect(before, &QDateEdit::dateChanged, this,
            [&m](const QDate& day) { m.setPurgeBefore(database_view::withDay(m.purgeBefore(), day)); });
    beforeRow->addWidget(before);
    beforeRow->addStretch(1);
    QHBoxLayout* purgeButtons = database_view::buttonRow(purge->contentLayout());
    QPushButton* purgeButton = titledSymbolButton(QStringLiteral("Purge\u2026"), QStringLiteral("trash"), purge);
    // A destructive action: its title in the warning colour.
    QPalette purgePalette = purgeButton->palette();
    // Changes one role in a copy of the button's palette and leaves the others as they are. The
    // lighter red is for dark palettes, the deeper one for light palettes. The choice is made
    // while building, so a switch of appearance shows here after the next build().
    purgePalette.setColor(QPalette::ButtonText, kit::isDark(purgePalette) ? QColor(0xFF, 0x6B, 0x5E) : QColor(0xC0, 0x39, 0x2B));
    purgeButton->setPalette(purgePalette);
    purgeButtons->addWidget(connectButton(purgeButton, [&m] { m.purgeOldMeets(); }));
    purgeButtons->addStretch(1);
    secondRow->addWidget(purge, 1, Qt::AlignTop);

    // ----- import log -----
    auto* log = new FormCard(QStringLiteral("Import log"), m.importLogSubtitle(), page);
    log->setZoom(z);
    const QList<DatabasePageModel::LogRow> rows = m.logRows();
    // The Clear log button belongs to the other branch, so it is offered only when there are
    // entries to clear.
    if (rows.isEmpty()) {
        log->contentLayout()->addWidget(
            database_view::captionLabel(localized(QStringLiteral("Nothing imported yet.")), z, log));
    } else {
        for (const DatabasePageModel::LogRow& row : rows) {
            // Each entry gets a widget of its own with a line spacing of 1, which keeps heading,
            // detail and exceptions together while the card's layout spaces the entries.
            auto* block = new QWidget(log);
            auto* lines = new QVBoxLayout(block);
            lines->setContentsMargins(0, 0, 0, 0);
            lines->setSpacing(1);
            lines->addWidget(database_view::textLabel(row.heading, kit::bodySize, z, block, QFont::Medium));
            lines->addWidget(database_view::captionLabel(row.detail, z, block));
            // Skipped when there are no exceptions, since an empty label would still take up a
            // line.
            if (!row.exceptions.isEmpty()) {
                QLabel* exceptions = database_view::textLabel(row.exceptions, kit::captionSize, z, block);
                kit::setTextColor(exceptions, brandWarning().resolved(log));
                lines->addWidget(exceptions);
            }
            log->contentLayout()->addWidget(block);
            // Follows every entry, the last one included, where it sets the list off from the
            // Clear log row.
            auto* divider = new QFrame(log);
            divider->setFrameShape(QFrame::HLine);
            divider->setFrameShadow(QFrame::Plain);
            QPalette pal = divider->palette();
            // A plain QFrame line is drawn in the WindowText colour, so this is the role that has
            // to change.
            pal.setColor(QPalette::WindowText, kit::separator(pal));
            divider->setPalette(pal);
            log->contentLayout()->addWidget(divider);
        }
        QHBoxLayout* clearRow = database_view::buttonRow(log->contentLayout());
        clearRow->addWidget(connectButton(titledSymbolButton(QStringLiteral("Clear log"), QString(), log), [&m] { m.clearImportLog(); }));
        clearRow->addStretch(1);
    }
    column->addWidget(log);
}

} // namespace qvl
