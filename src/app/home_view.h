#pragma once

#include <QPalette>
#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class QAbstractButton;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace qvl {

class PageScrollArea;
class BrandPillButton;
class DataWindowShowingLine;
class DataWindowStore;
class DatabaseStore;
class FormCard;
class PageNavigation;
class StatTile;

// The Home page: the open database at a glance and short ways into the other
// pages. Top to bottom, in a vertical scroll view over the page background:
// the hero header (name, file, brand rule, and "Backup is due" while a
// backup is overdue), six statistic tiles, the data-window line, the setup
// checklist beside the quick actions with undo and redo, upcoming meets
// beside recent results, and today's practice beside the recent databases
// (that card only while there are any).
//
// It keeps nothing of its own: everything is computed from the store's
// database, the data window and the recent list whenever one of them
// announces a change (rebuilt on the next turn of the event loop, so a
// control may cause a change from its own signal). Only the sections whose
// inputs changed are built again: a backup, which changes a date in the
// preferences, rebuilds the header and the checklist, not the counts over
// every result. After a switch of database the page waits one more turn, so
// that the data window's own update after the switch lands in the same
// rebuild. Its buttons only select
// pages (a meet row sets the meet first, then the page) or call the store's
// operations: backing up, undo, redo, opening a recent database. The store,
// navigation state and data window outlive the page. Main thread only.
class HomeView : public QWidget {
    Q_OBJECT
public:
    HomeView(DatabaseStore& store, PageNavigation& navigation, DataWindowStore& dataWindow,
             QWidget* parent = nullptr);
    ~HomeView() override;

    // Builds the whole page again now (normally only the changed sections
    // are built again, after a change announcement).
    void rebuild();
    // Builds again now the sections whose inputs changed since they were
    // built.
    void refreshChangedSections();

    // ----- parts, for tests -----
    PageScrollArea* scrollArea() const { return m_scroll; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* fileLabel() const { return m_file; }
    // The sync status line under the file line; null when none is installed.
    QWidget* syncLine() const { return m_syncLine; }
    // Null while no backup is due.
    BrandPillButton* backupButton() const { return m_backup; }
    const std::vector<StatTile*>& statTiles() const { return m_tiles; }
    DataWindowShowingLine* dataWindowLine() const { return m_line; }
    QProgressBar* checklistProgress() const { return m_progress; }
    QPushButton* undoButton() const { return m_undo; }
    QPushButton* redoButton() const { return m_redo; }
    // The cards by title; null when the page does not show that card.
    FormCard* card(const QString& title) const;
    // The buttons of a card in order (rows, links, undo and redo).
    QList<QAbstractButton*> buttonsOf(const QString& cardTitle) const;

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The page's sections, top to bottom.
    enum Section { headerPart, tilesPart, linePart, setupPart, meetsPart, practicePart, sectionCount };
    struct Inputs;

    void scheduleRebuild();
    void scheduleFullRebuild();
    void scheduleRebuildAfterSwitch();
    void runScheduledRebuild();
    Inputs currentInputs() const;
    // Whether a section built from `a` shows what one built from `b` would.
    static bool sameSection(Section section, const Inputs& a, const Inputs& b);
    QWidget* buildSection(Section section, QWidget* parent);
    void forgetSectionParts(Section section);
    void replaceShownInputs(std::unique_ptr<Inputs> inputs);
    void collectCards();
    QWidget* buildHeader(QWidget* parent);
    QWidget* buildTiles(QWidget* parent);
    QWidget* buildDataWindowLine(QWidget* parent);
    QWidget* buildSetupRow(QWidget* parent);
    QWidget* buildMeetsRow(QWidget* parent);
    QWidget* buildPracticeRow(QWidget* parent);
    FormCard* addCard(const QString& title, const QString& subtitle, QWidget* parent);
    void updateBackground();

    DatabaseStore& m_store;
    PageNavigation& m_navigation;
    DataWindowStore& m_dataWindow;
    bool m_rebuildPending = false;
    bool m_fullRebuildPending = false;
    bool m_waitForSwitch = false;
    // The zoom and colours the sections were built for.
    double m_builtZoom = 0;
    QPalette m_builtPalette;
    // What the sections on screen were built from; null before the first
    // build.
    std::unique_ptr<Inputs> m_shown;
    std::array<QPointer<QWidget>, sectionCount> m_sections;
    std::array<QList<FormCard*>, sectionCount> m_sectionCards;
    std::array<QStringList, sectionCount> m_sectionCardTitles;
    Section m_building = headerPart;
    QVBoxLayout* m_column = nullptr;

    PageScrollArea* m_scroll = nullptr;
    QPointer<QWidget> m_body;
    QLabel* m_title = nullptr;
    QLabel* m_file = nullptr;
    QPointer<QWidget> m_syncLine;
    BrandPillButton* m_backup = nullptr;
    std::vector<StatTile*> m_tiles;
    DataWindowShowingLine* m_line = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_undo = nullptr;
    QPushButton* m_redo = nullptr;
    QList<FormCard*> m_cards;
    QStringList m_cardTitles;
};

} // namespace qvl
