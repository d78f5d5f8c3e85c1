/*
 * Shows the bonus problems of one meet in a dialog, with a fix button on the rows that have one
 * and a button that fixes them all. The constructor builds the fixed frame once, and refresh()
 * fills in everything that depends on the data. The buttons only call the model; the view catches
 * up when the store emits databaseChanged, which is connected to refresh(). The order of the three
 * stacked pages is shared between the constructor, refresh() and shownBody().
 */
#include "views/meets/check_cuts_sheet.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "ui/brand_palette.h"
#include "ui/empty_state.h"
#include "ui/kit_style.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qvl {

namespace check_cuts_sheet {
namespace {

int px(double points, double zoom)
{
    return kit::zoomedPixels(points, zoom);
}

// Plain text is forced because QLabel otherwise guesses the format, and an athlete or team name
// that looks like markup would be rendered as such. Without a weight the choice is left to
// kit::font.
QLabel* textLabel(
    const QString& text, double size, double zoom, QWidget* parent, std::optional<QFont::Weight> weight = std::nullopt)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(kit::font(size, zoom, weight));
    return label;
}

// The lighter red is for dark palettes and the deeper one for light palettes. The palette is read
// at each call, so a refresh picks up a changed appearance.
QColor red(const QWidget* widget)
{
    return isDarkAppearance(widget->palette()) ? QColor(255, 105, 97) : QColor(215, 0, 21);
}

} // namespace
} // namespace check_cuts_sheet

// The model keeps a reference to the store, so the store must outlive the sheet.
CheckCutsSheet::CheckCutsSheet(StoreFace& store, const QUuid& meetID, double zoom, QWidget* parent)
    : QDialog(parent), m_model(store, meetID), m_zoom(zoom)
{
    setObjectName(QStringLiteral("checkCutsSheet"));
    setWindowModality(Qt::WindowModal);
    resize(check_cuts_sheet::px(980, zoom), check_cuts_sheet::px(520, zoom));
    auto* column = new QVBoxLayout(this);
    const int pad = check_cuts_sheet::px(20, zoom);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(check_cuts_sheet::px(10, zoom));

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(check_cuts_sheet::px(2, zoom));
    // The title, subtitle and count start empty; the refresh() at the end of the constructor sets
    // their texts.
    m_title = check_cuts_sheet::textLabel(QString(), kit::headlineSize, zoom, this, QFont::Bold);
    m_subtitle = check_cuts_sheet::textLabel(QString(), kit::captionSize, zoom, this);
    kit::setTextColor(m_subtitle, kit::secondaryText(palette()));
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    header->addLayout(titles);
    header->addStretch(1);
    m_count = check_cuts_sheet::textLabel(QString(), kit::bodySize, zoom, this);
    m_count->setObjectName(QStringLiteral("problemCount"));
    header->addWidget(m_count);
    column->addLayout(header);

    m_body = new QStackedWidget(this);
    auto* off = new EmptyState(QStringLiteral("checkmark.seal"), QStringLiteral("Bonus entries are off"),
        QStringLiteral("Turn on the bonus rule on the meet's Lanes & Bonus tab to check cuts."), m_body);
    off->setZoom(zoom);
    auto* none = new EmptyState(QStringLiteral("checkmark.seal"), QStringLiteral("No bonus problems"),
        QStringLiteral("Every entry's bonus flag matches its seed against the cut, and nobody "
                       "is over their bonus limit."),
        m_body);
    none->setZoom(zoom);
    m_table = new QTableWidget(0, 7, m_body);
    m_table->setObjectName(QStringLiteral("problemsTable"));
    m_table->setHorizontalHeaderLabels({localized(QStringLiteral("Athlete")), localized(QStringLiteral("Problem")),
        localized(QStringLiteral("Event")), localized(QStringLiteral("Seed")), localized(QStringLiteral("Cut")),
        localized(QStringLiteral("Status")), QString()});
    m_table->verticalHeader()->hide();
    m_table->setFont(kit::font(kit::bodySize, zoom));
    m_table->horizontalHeader()->setFont(kit::font(kit::smallControlSize, zoom));
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows are filled by index in refresh(). With sorting on, setting an item could move its row
    // halfway through, and the next cells would land in another row.
    m_table->setSortingEnabled(false);
    m_table->setFocusPolicy(Qt::NoFocus);
    // The sheet is as wide as the columns' least widths allow; the event
    // column takes what is left.
    const int widths[] = {140, 215, 160, 65, 65, 160, 90};
    for (int c = 0; c < 7; ++c)
        m_table->setColumnWidth(c, check_cuts_sheet::px(widths[c], zoom));
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_table->setWordWrap(true);
    // The order of these calls fixes the page numbers that refresh() selects: 0 for the rule being
    // off, 1 for no problems, 2 for the table. A page inserted in between would shift them.
    m_body->addWidget(off);
    m_body->addWidget(none);
    m_body->addWidget(m_table);
    column->addWidget(m_body, 1);

    auto* footer = new QHBoxLayout;
    m_autoMark = new QPushButton(localized(QStringLiteral("Auto-mark all")), this);
    // Push buttons in a dialog are auto-default unless told otherwise, so Enter could trigger the
    // marking while this button has the focus. With it off here and on the row buttons, Enter
    // stays with Done.
    m_autoMark->setAutoDefault(false);
    footer->addWidget(m_autoMark, 0, Qt::AlignVCenter);
    auto* note = check_cuts_sheet::textLabel(
        localized(QStringLiteral("Marks every slower-than-cut entry as bonus and clears the flag "
                                 "on entries that make the cut.")),
        kit::captionSize, zoom, this);
    kit::setTextColor(note, kit::secondaryText(palette()));
    footer->addWidget(note, 0, Qt::AlignVCenter);
    footer->addStretch(1);
    m_done = new QPushButton(localized(QStringLiteral("Done")), this);
    m_done->setDefault(true);
    footer->addWidget(m_done, 0, Qt::AlignVCenter);
    column->addLayout(footer);

    connect(m_autoMark, &QPushButton::clicked, this, [this] { m_model.autoMarkAll(); });
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    // Connecting to the store instead of refreshing after each click also covers changes made
    // elsewhere, such as an undo or an edit in another view.
    connect(&store, &StoreFace::databaseChanged, this, &CheckCutsSheet::refresh);
    // This has to come last, since refresh() uses the labels, the stack, the table and the
    // auto-mark button without testing that they exist.
    refresh();
}

// Gives the page number in the order the constructor added the pages: 0 rule off, 1 no problems, 2
// table.
int CheckCutsSheet::shownBody() const
{
    return m_body->currentIndex();
}

void CheckCutsSheet::refresh()
{
    setWindowTitle(m_model.title());
    m_title->setText(m_model.title());
    m_subtitle->setText(m_model.subtitle());
    // The list is read once per refresh, so the count, the chosen page and the rows agree with
    // each other.
    const std::vector<BonusProblem> problems = m_model.problems();
    m_count->setText(CheckCutsModel::countText(qint64(problems.size())));
    kit::setTextColor(m_count, problems.empty() ? kit::secondaryText(palette()) : brandWarning().resolved(this));
    // This depends on the rule alone, so the button stays enabled when the list is empty.
    m_autoMark->setEnabled(m_model.canAutoMark());
    const CheckCutsModel::Body body = m_model.body(problems);
    m_body->setCurrentIndex(body == CheckCutsModel::Body::rulesOff ? 0
            : body == CheckCutsModel::Body::noProblems             ? 1
                                                                   : 2);

    // The row widgets are rebuilt from the fresh list; a fixed row leaves it.
    m_table->clearContents();
    // The count follows the new list, so rows left over at the end go away together with their
    // widgets. The table is filled whichever page is showing.
    m_table->setRowCount(int(problems.size()));
    // The application's fonts draw digits of one width already.
    const QFont mono = kit::font(kit::bodySize, m_zoom);
    // The problem texts are never cut: their column grows to the widest.
    int problemWidth = check_cuts_sheet::px(215, m_zoom);
    // Cell widgets are made without a parent here, because setCellWidget gives them to the table,
    // which then owns them.
    for (int row = 0; row < int(problems.size()); ++row) {
        const BonusProblem& problem = problems[size_t(row)];
        auto* athlete = new QWidget;
        auto* athleteColumn = new QVBoxLayout(athlete);
        athleteColumn->setContentsMargins(check_cuts_sheet::px(4, m_zoom), 0, 0, 0);
        athleteColumn->setSpacing(check_cuts_sheet::px(1, m_zoom));
        athleteColumn->addWidget(check_cuts_sheet::textLabel(problem.athleteName, kit::bodySize, m_zoom, athlete));
        // The second line is added only for a known team, so other rows do not reserve an empty
        // line.
        if (!problem.teamName.isEmpty()) {
            auto* team = check_cuts_sheet::textLabel(problem.teamName, kit::captionSize, m_zoom, athlete);
            kit::setTextColor(team, kit::secondaryText(palette()));
            athleteColumn->addWidget(team);
        }
        m_table->setCellWidget(row, 0, athlete);

        auto* kind = check_cuts_sheet::textLabel(localized(CheckCutsModel::problemText(problem.kind)), kit::calloutSize,
                                                 m_zoom, nullptr);
        switch (problem.kind) {
        case BonusProblem::Kind::slowerNotBonus: kit::setTextColor(kind, brandWarning().resolved(this)); break;
        case BonusProblem::Kind::bonusButQualifies: kit::setTextColor(kind, brandAccent().resolved(this)); break;
        case BonusProblem::Kind::overLimit: kit::setTextColor(kind, check_cuts_sheet::red(this)); break;
        }
        m_table->setCellWidget(row, 1, kind);
        // The extra 8 leaves room beside the text: at zoom 1 a label 230 wide asks for a column of
        // 238. The search restarts from 215 at each refresh, so the column narrows again once a
        // long text has left the list.
        problemWidth = std::max(problemWidth, kind->sizeHint().width() + check_cuts_sheet::px(8, m_zoom));
        m_table->setItem(row, 2, new QTableWidgetItem(problem.eventLabel));
        auto* seed = new QTableWidgetItem(problem.seedText);
        seed->setFont(mono);
        m_table->setItem(row, 3, seed);
        // A dash stands in for a missing cut, so the cell does not look as if it failed to load.
        auto* cut = new QTableWidgetItem(problem.cutText.isEmpty() ? QStringLiteral("—") : problem.cutText);
        cut->setFont(mono);
        m_table->setItem(row, 4, cut);
        auto* status = check_cuts_sheet::textLabel(problem.status.summary(), kit::captionSize, m_zoom, nullptr);
        kit::setTextColor(status,
                          CheckCutsModel::statusIsOver(problem.status) ? check_cuts_sheet::red(this)
                                                                       : kit::secondaryText(palette()));
        m_table->setCellWidget(row, 5, status);

        const QString action = CheckCutsModel::actionTitle(problem.kind);
        // An empty action title marks a kind without a one-click fix; its row gets a red hint in
        // the last column.
        if (action.isEmpty()) {
            auto* remove = check_cuts_sheet::textLabel(localized(QStringLiteral("Remove a swim")), kit::captionSize,
                                                       m_zoom, nullptr);
            kit::setTextColor(remove, check_cuts_sheet::red(this));
            m_table->setCellWidget(row, 6, remove);
        } else {
            auto* button = new QPushButton(localized(action));
            button->setAutoDefault(false);
            button->setFont(kit::font(kit::smallControlSize, m_zoom));
            // Only two kinds reach this branch, so anything but slowerNotBonus is
            // bonusButQualifies, where the flag is to be cleared.
            const bool on = problem.kind == BonusProblem::Kind::slowerNotBonus;
            // The problem is captured by value because both the loop's reference and the list
            // behind it are gone by the time the button is clicked.
            connect(button, &QPushButton::clicked, this, [this, problem, on] { m_model.setBonus(problem, on); });
            m_table->setCellWidget(row, 6, button);
        }
    }
    // The width is set after the loop, when the widest text is known, and before the row heights
    // are worked out, because wrapped text needs more lines in a narrower column.
    m_table->setColumnWidth(1, problemWidth);
    m_table->resizeRowsToContents();
}

// Shows the sheet with open(), which returns at once instead of waiting for the user as exec()
// would. The sheet deletes itself when closed, so a caller that keeps the returned pointer must
// not use it after that, or should hold it in a QPointer.
CheckCutsSheet* openCheckCutsSheet(StoreFace& store, const QUuid& meetID, double zoom, QWidget* parent)
{
    auto* sheet = new CheckCutsSheet(store, meetID, zoom, parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

} // namespace qvl
