/*
 * Checks the tables behind the sidebar (page names, sections, symbols and titles) and the rules
 * that work on them. Raw names tie the parts together: a hidden list holds them as strings, and
 * visibleSidebarItems filters pages by them, while visibleSidebarSections does the same section by
 * section. The NavigationState tests cover the selected page and the helpers that move it to home
 * or to the import page. The rest covers the remembered sidebar visibility, the toggle shortcut
 * and the wording of the user guide.
 */
#include "app/navigation_state.h"
#include "app/sidebar_sections.h"
#include "app/sidebar_visibility.h"
#include "platform/symbol_icons.h"
#include "platform/user_defaults.h"
#include "ui/symbol_icon.h"

#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvl {
namespace {

using S = SidebarItem;

// Joins the pages of all sections in sidebar order. Duplicates are kept, because the caller
// compares this count with the number of distinct pages.
std::vector<S> allPagesInSections()
{
    std::vector<S> out;
    for (const auto& section : sidebarSections())
        out.insert(out.end(), section.pages.begin(), section.pages.end());
    return out;
}

TEST(SidebarItem, RawValuesAreTheCaseNamesAndParseExactly)
{
    EXPECT_EQ(allCases<S>().size(), 36u);
    EXPECT_EQ(rawValue(S::entriesGrid), QStringLiteral("entriesGrid"));
    // Parsing neither folds case nor trims spaces, so "About" and " about" name no page.
    EXPECT_EQ(sidebarItemFromRaw(u"about"), S::about);
    EXPECT_EQ(sidebarItemFromRaw(u"About"), std::nullopt);
    EXPECT_EQ(sidebarItemFromRaw(u" about"), std::nullopt);
    EXPECT_EQ(sidebarItemFromRaw(u""), std::nullopt);
    // The round trip also proves the names unique: if two pages shared one, at least one of them
    // would parse to the other.
    for (S page : allCases<S>())
        EXPECT_EQ(sidebarItemFromRaw(rawValue(page)), page);
}

TEST(SidebarItem, EverySectionedPageIsListedOnceAndFiltersIsNever)
{
    const auto pages = allPagesInSections();
    const QSet<int> unique = [&] {
        QSet<int> s;
        for (S p : pages)
            s.insert(int(p));
        return s;
    }();
    // 35 entries with 35 distinct values mean that no page is listed twice. The enum has 36 cases,
    // and filters is the one left over.
    EXPECT_EQ(pages.size(), 35u);
    EXPECT_EQ(unique.size(), 35);
    EXPECT_FALSE(unique.contains(int(S::filters)));
    EXPECT_EQ(sidebarSections().front().title, QString());
    EXPECT_EQ(sidebarSections().front().pages, std::vector<S>{S::home});
    // Sections are addressed by position here, so a section inserted before the fifth shifts this
    // check.
    EXPECT_EQ(sidebarSections()[4].pages.front(), S::reports);
}

TEST(SidebarItem, EveryPageAndControlSymbolMapsToAShippedIcon)
{
    QStringList names;
    for (S page : allCases<S>())
        names.append(sidebarItemSystemImage(page));
    // Page symbols come from the enum, but these control symbols are listed by hand. A new one is
    // covered only once its name is added here.
    names << QStringLiteral("arrow.counterclockwise") << QStringLiteral("minus.magnifyingglass")
          << QStringLiteral("plus.magnifyingglass") << QStringLiteral("textformat.size")
          << QStringLiteral("sidebar.left") << QStringLiteral("paintpalette")
          << QStringLiteral("circle.lefthalf.filled") << QStringLiteral("sun.max")
          << QStringLiteral("moon") << QStringLiteral("square.and.arrow.down.on.square")
          << QStringLiteral("externaldrive.badge.timemachine")
          << QStringLiteral("doc.text.magnifyingglass") << QStringLiteral("square.grid.2x2")
          << QStringLiteral("exclamationmark.triangle.fill")
          << QStringLiteral("checkmark.circle.fill") << QStringLiteral("xmark")
          << QStringLiteral("circle") << QStringLiteral("chevron.right") << QStringLiteral("doc")
          << QStringLiteral("person.badge.plus") << QStringLiteral("calendar.badge.plus")
          << QStringLiteral("person.2.wave.2")
          << QStringLiteral("exclamationmark.arrow.triangle.2.circlepath")
          << QStringLiteral("largecircle.fill.circle") << QStringLiteral("person.2")
          << QStringLiteral("person.2.fill") << QStringLiteral("person.2.circle") << QStringLiteral("plus")
          << QStringLiteral("sidebar.trailing")
          << QStringLiteral("person.crop.circle.badge.xmark") << QStringLiteral("person.crop.circle.badge.checkmark")
          << QStringLiteral("plus.square.on.square") << QStringLiteral("arrow.triangle.merge")
          << QStringLiteral("person.2.badge.gearshape") << QStringLiteral("person.crop.rectangle")
          << QStringLiteral("line.3.horizontal.decrease.circle.fill") << QStringLiteral("arrow.down.circle")
          << QStringLiteral("arrow.down.circle.fill") << QStringLiteral("shippingbox")
          << QStringLiteral("checkmark.shield") << QStringLiteral("checkmark.seal.fill") << QStringLiteral("folder")
          << QStringLiteral("folder.badge.questionmark") << QStringLiteral("globe");
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // Without a resource there is nothing to render, so the test stops at the first name that
        // has none; the trace says which one.
        ASSERT_FALSE(symbolIconResource(name).isEmpty());
        // The shipped picture renders, in the colour asked for.
        const QImage image = symbolPixmap(name, QSize(24, 24), Qt::red).toImage();
        ASSERT_FALSE(image.isNull());
        int inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Only pixels more than half opaque count as drawn. Fainter ones, such as smoothed
                // edges, are neither counted nor checked for colour.
                if (c.alpha() > 128) {
                    ++inked;
                    EXPECT_EQ(c.red(), 255);
                    EXPECT_EQ(c.green(), 0);
                }
            }
        }
        // The threshold catches a picture that loads without an error but comes out blank or
        // nearly so.
        EXPECT_GT(inked, 20);
    }
    // An unknown name yields an empty resource instead of a substitute picture, which is what
    // gives the check on each name above its meaning.
    EXPECT_TRUE(symbolIconResource(u"no.such.symbol").isEmpty());
    // The total is exact, so adding or removing a known symbol means changing this number as well.
    EXPECT_EQ(knownSymbolNames().size(), 133);
}

TEST(SidebarItem, VisiblePagesFollowTheHiddenList)
{
    const std::vector<S> roster = {S::teams, S::athletes, S::attendance};
    // The expected pages are the input without the hidden ones, in the input's order. In the third
    // case "Athletes" does not match because of its capital, so only teams goes and athletes
    // stays. In the pinned case all four pages are listed as hidden, but only codes is removed.
    const struct {
        const char* what;
        QStringList hidden;
        std::vector<S> pages;
        std::vector<S> expected;
    } cases[] = {
        {"no layout", {}, roster, roster},
        {"one hidden", {"teams"}, roster, {S::athletes, S::attendance}},
        {"listed twice, and a name of no page", {"teams", "teams", "nonsense", "Athletes"}, roster,
         {S::athletes, S::attendance}},
        {"all hidden", {"attendance", "teams", "athletes"}, roster, {}},
        {"pinned pages stay", {"home", "preferences", "about", "codes"},
         {S::home, S::preferences, S::codes, S::about}, {S::home, S::preferences, S::about}},
        {"empty input", {"teams"}, {}, {}},
        {"order is the input's", {}, {S::about, S::home}, {S::about, S::home}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(visibleSidebarItems(c.pages, c.hidden), c.expected);
    }
}

TEST(SidebarItem, EverythingHiddenLeavesHomePreferencesAndAbout)
{
    // The list names every case of the enum, including the pinned pages and filters, which is in
    // no section.
    QStringList hidden;
    for (S page : allCases<S>())
        hidden.append(rawValue(page));
    const auto sections = visibleSidebarSections(hidden);
    ASSERT_EQ(sections.size(), 8u); // the rail receives every section
    std::vector<std::pair<QString, std::vector<S>>> nonEmpty;
    for (const auto& s : sections) {
        if (!s.pages.empty())
            nonEmpty.emplace_back(s.title, s.pages);
    }
    const std::vector<std::pair<QString, std::vector<S>>> expected = {
        {QString(), {S::home}},
        {QStringLiteral("Setup"), {S::preferences}},
        {QStringLiteral("Data"), {S::about}},
    };
    EXPECT_EQ(nonEmpty, expected);
}

TEST(SidebarItem, RailHelpTextsNameTheSection)
{
    // An em dash joins the page title and the section title. Home's section has an empty title,
    // and then the dash is left out too.
    EXPECT_EQ(railHelpText(S::entries, QStringLiteral("Meets")), QStringLiteral("Entries \u2014 Meets"));
    EXPECT_EQ(railHelpText(S::home, QString()), QStringLiteral("Home"));
    EXPECT_EQ(railHelpText(S::about, QStringLiteral("Data")),
              QStringLiteral("Settings & About \u2014 Data"));
}

TEST(NavigationState, StartsAtHomeAndKeepsIDsAcrossPages)
{
    NavigationState nav;
    EXPECT_EQ(nav.selection(), S::home);
    EXPECT_FALSE(nav.meetID() || nav.teamID() || nav.athleteID() || nav.eventID());
    const QUuid meet = QUuid::createUuid();
    nav.setSelection(S::meets);
    nav.setMeetID(meet);
    nav.setSelection(S::results);
    // The meet was chosen on another page; changing the selection must not clear it.
    EXPECT_EQ(nav.meetID(), meet);

    // The counter is connected only now, so the earlier page changes are not in it. Selecting the
    // page that is already selected must not emit the signal.
    int changes = 0;
    QObject::connect(&nav, &NavigationState::selectionChanged, [&] { ++changes; });
    nav.setSelection(S::results);
    EXPECT_EQ(changes, 0);
    nav.setSelection(std::nullopt);
    selectHomeIfNone(nav);
    EXPECT_EQ(nav.selection(), S::home);
    // One change comes from clearing the selection and one from selectHomeIfNone putting home
    // back.
    EXPECT_EQ(changes, 2);
}

TEST(SidebarVisibility, TheShownStateIsRememberedOnThisComputer)
{
    // The settings go to a file in a temporary folder, which keeps the test away from the real
    // settings of whoever runs it. The folder is declared first, so it is removed only after
    // defaults is gone.
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("d.ini")));
    EXPECT_EQ(restoredColumnVisibility(defaults), ColumnVisibility::all);
    rememberSidebarVisibility(ColumnVisibility::detailOnly, defaults);
    // The fallback passed here is true, so false can only come from a stored value.
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("sidebar.visible"), true));
    EXPECT_EQ(restoredColumnVisibility(defaults), ColumnVisibility::detailOnly);
    rememberSidebarVisibility(ColumnVisibility::all, defaults);
    EXPECT_EQ(restoredColumnVisibility(defaults), ColumnVisibility::all);
}

TEST(SidebarVisibility, APendingImportSelectsTheImportPage)
{
    NavigationState nav;
    nav.setSelection(S::meets);
    showImportPageIfPending(nav, false);
    EXPECT_EQ(nav.selection(), S::meets);
    showImportPageIfPending(nav, true);
    EXPECT_EQ(nav.selection(), S::importData);

    // Connected after the jump to the import page, so that only the repeated call could be
    // counted.
    int changes = 0;
    QObject::connect(&nav, &NavigationState::selectionChanged, [&] { ++changes; });
    showImportPageIfPending(nav, true); // already there: unchanged
    EXPECT_EQ(changes, 0);
}

TEST(SidebarVisibility, TheToggleShortcutAvoidsSaveAs)
{
    const QKeySequence shortcut = sidebarToggleShortcut();
    EXPECT_FALSE(shortcut.isEmpty());
    const auto saveAs = QKeySequence::keyBindings(QKeySequence::SaveAs);
    for (const QKeySequence& s : saveAs)
        EXPECT_NE(shortcut, s);
    // Checked apart from the loop, because the bindings of Save As depend on the platform and the
    // list may be empty, in which case the loop compares nothing.
    EXPECT_NE(shortcut, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
}

// The user guide calls the sync page what the sidebar calls it: by the
// sync folder it uses unless iCloud is chosen.
TEST(SidebarItem, TheUserGuideNamesTheSyncPageAsTheSidebarDoes)
{
    // The path is joined at compile time, so QVL_FIXTURES_DIR must be a string literal. It leads
    // from the fixtures folder to the guide itself.
    QFile file(QStringLiteral(QVL_FIXTURES_DIR "/../../resources/help/UserGuide.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString guide = QString::fromUtf8(file.readAll());
    // The titles searched for come from syncPageTitle, so renaming the page in the code without
    // editing the guide fails here.
    const QString folderPage = syncPageTitle(QStringLiteral("folder"));
    EXPECT_EQ(folderPage, QStringLiteral("Folder Sync"));
    EXPECT_TRUE(guide.contains(QStringLiteral("<h2>") + folderPage + QStringLiteral("</h2>")));
    EXPECT_TRUE(guide.contains(QStringLiteral("Data \u25B8 ") + folderPage));
    EXPECT_FALSE(guide.contains(QStringLiteral("<h2>") + syncPageTitle(QStringLiteral("cloudkit")) + QStringLiteral("</h2>")));
    // The Relay Builder's section names its Ages box.
    const qsizetype relays = guide.indexOf(QStringLiteral("<h2>Relay Builder</h2>"));
    ASSERT_GE(relays, 0);
    // The search starts one character past the heading; starting at relays would find the same
    // heading again and leave an empty section to look in.
    const qsizetype next = guide.indexOf(QStringLiteral("<h2>"), relays + 1);
    EXPECT_TRUE(guide.mid(relays, next - relays).contains(QStringLiteral("<b>Ages</b>")));
}

} // namespace
} // namespace qvl
