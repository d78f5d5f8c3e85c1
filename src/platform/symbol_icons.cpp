/*
 * Turns symbol names into icon resource paths by searching one constant table. Each row pairs a
 * name that callers use with the base name of a picture, and several names may lead to the same
 * picture. The lookup walks the rows from the top and builds a path from the first match, while
 * the listing function walks the same rows and hands out only their names, so a new row shows up
 * in both without further changes. The table is fixed at compile time and nothing here modifies
 * it, so calls need no set-up, order or locking.
 */
#include "platform/symbol_icons.h"

#include <array>
#include <string_view>

namespace qvl {

namespace {

// One row of the table. Both views point into string literals, which live as long as the program,
// so a row owns no memory and can be built at compile time. A new row needs a picture of the given
// file name among the resources: the lookup builds the path from the text alone and does not check
// that the picture exists.
struct SymbolEntry {
    // Compared whole and case-sensitively with the requested name, so it must be spelled exactly
    // as callers write it.
    std::string_view symbol;
    // May differ from the symbol: "square.grid.3x3" has "tablecells" here and shares that picture
    // with the symbol "tablecells".
    std::string_view file; // under resources/icons/, without ".svg"
};

// The shipped files carry the symbol's own name; the table still lists the
// file separately so that two symbols may share one picture.
constexpr std::array kSymbols = {
    SymbolEntry{"house", "house"},
    SymbolEntry{"gearshape", "gearshape"},
    SymbolEntry{"tag", "tag"},
    SymbolEntry{"arrow.left.arrow.right", "arrow.left.arrow.right"},
    SymbolEntry{"line.3.horizontal.decrease.circle", "line.3.horizontal.decrease.circle"},
    SymbolEntry{"person.2.crop.square.stack", "person.2.crop.square.stack"},
    SymbolEntry{"building.2", "building.2"},
    SymbolEntry{"icloud", "icloud"},
    SymbolEntry{"person.3", "person.3"},
    SymbolEntry{"person.crop.rectangle.stack", "person.crop.rectangle.stack"},
    SymbolEntry{"checkmark.circle", "checkmark.circle"},
    SymbolEntry{"calendar", "calendar"},
    SymbolEntry{"list.bullet.clipboard", "list.bullet.clipboard"},
    SymbolEntry{"tablecells", "tablecells"},
    SymbolEntry{"square.grid.3x3", "tablecells"},
    SymbolEntry{"stopwatch", "stopwatch"},
    SymbolEntry{"number.square", "number.square"},
    SymbolEntry{"chart.bar", "chart.bar"},
    SymbolEntry{"trophy", "trophy"},
    SymbolEntry{"flag.checkered", "flag.checkered"},
    SymbolEntry{"graduationcap", "graduationcap"},
    SymbolEntry{"wand.and.stars", "wand.and.stars"},
    SymbolEntry{"person.2.gobackward", "person.2.gobackward"},
    SymbolEntry{"figure.pool.swim", "figure.pool.swim"},
    SymbolEntry{"calendar.badge.clock", "calendar.badge.clock"},
    SymbolEntry{"square.split.2x2", "square.split.2x2"},
    SymbolEntry{"book", "book"},
    SymbolEntry{"list.bullet.rectangle", "list.bullet.rectangle"},
    SymbolEntry{"timer", "timer"},
    SymbolEntry{"clock.arrow.circlepath", "clock.arrow.circlepath"},
    SymbolEntry{"speedometer", "speedometer"},
    SymbolEntry{"arrow.triangle.2.circlepath", "arrow.triangle.2.circlepath"},
    SymbolEntry{"doc.text", "doc.text"},
    SymbolEntry{"square.and.arrow.down", "square.and.arrow.down"},
    SymbolEntry{"square.and.arrow.up", "square.and.arrow.up"},
    SymbolEntry{"externaldrive", "externaldrive"},
    SymbolEntry{"info.circle", "info.circle"},
    SymbolEntry{"arrow.counterclockwise", "arrow.counterclockwise"},
    SymbolEntry{"minus.magnifyingglass", "minus.magnifyingglass"},
    SymbolEntry{"minus", "minus"},
    SymbolEntry{"plus.magnifyingglass", "plus.magnifyingglass"},
    SymbolEntry{"textformat.size", "textformat.size"},
    SymbolEntry{"sidebar.left", "sidebar.left"},
    SymbolEntry{"paintpalette", "paintpalette"},
    SymbolEntry{"circle.lefthalf.filled", "circle.lefthalf.filled"},
    SymbolEntry{"sun.max", "sun.max"},
    SymbolEntry{"moon", "moon"},
    SymbolEntry{"square.and.arrow.down.on.square", "square.and.arrow.down.on.square"},
    SymbolEntry{"externaldrive.badge.timemachine", "externaldrive.badge.timemachine"},
    SymbolEntry{"doc.text.magnifyingglass", "doc.text.magnifyingglass"},
    SymbolEntry{"square.grid.2x2", "square.grid.2x2"},
    SymbolEntry{"exclamationmark.triangle.fill", "exclamationmark.triangle.fill"},
    SymbolEntry{"checkmark.circle.fill", "checkmark.circle.fill"},
    SymbolEntry{"xmark", "xmark"},
    SymbolEntry{"circle", "circle"},
    SymbolEntry{"chevron.left", "chevron.left"},
    SymbolEntry{"chevron.right", "chevron.right"},
    SymbolEntry{"ellipsis.circle", "ellipsis.circle"},
    SymbolEntry{"camera", "camera"},
    SymbolEntry{"minus.circle", "minus.circle"},
    SymbolEntry{"plus.rectangle.on.rectangle", "plus.rectangle.on.rectangle"},
    SymbolEntry{"doc", "doc"},
    SymbolEntry{"doc.on.doc", "doc.on.doc"},
    SymbolEntry{"clock", "clock"},
    SymbolEntry{"play.fill", "play.fill"},
    SymbolEntry{"arrow.uturn.backward", "arrow.uturn.backward"},
    SymbolEntry{"mountain.2", "mountain.2"},
    SymbolEntry{"link", "link"},
    SymbolEntry{"star", "star"},
    SymbolEntry{"star.fill", "star.fill"},
    SymbolEntry{"person.badge.plus", "person.badge.plus"},
    SymbolEntry{"calendar.badge.checkmark", "calendar.badge.checkmark"},
    SymbolEntry{"calendar.badge.plus", "calendar.badge.plus"},
    // The season planner's placeholder, build button and day pane.
    SymbolEntry{"chart.line.uptrend.xyaxis", "chart.bar"},
    SymbolEntry{"hammer", "wand.and.stars"},
    SymbolEntry{"hand.tap", "calendar.badge.checkmark"},
    SymbolEntry{"trash", "trash"},
    SymbolEntry{"percent", "percent"},
    SymbolEntry{"clock.badge.exclamationmark", "clock.badge.exclamationmark"},
    SymbolEntry{"person.text.rectangle", "person.text.rectangle"},
    SymbolEntry{"pencil", "pencil"},
    SymbolEntry{"eye.slash", "eye.slash"},
    SymbolEntry{"person.2.wave.2", "person.2.wave.2"},
    SymbolEntry{"exclamationmark.arrow.triangle.2.circlepath", "exclamationmark.arrow.triangle.2.circlepath"},
    SymbolEntry{"largecircle.fill.circle", "largecircle.fill.circle"},
    SymbolEntry{"person.2", "person.2"},
    SymbolEntry{"person.2.fill", "person.2.fill"},
    SymbolEntry{"person.2.circle", "person.2.circle"},
    SymbolEntry{"plus", "plus"},
    SymbolEntry{"trophy.fill", "trophy"},
    SymbolEntry{"sum", "sum"},
    SymbolEntry{"list.number", "list.number"},
    SymbolEntry{"arrow.clockwise", "arrow.clockwise"},
    SymbolEntry{"arrow.down.circle", "arrow.down.circle"},
    SymbolEntry{"arrow.down.circle.fill", "arrow.down.circle.fill"},
    SymbolEntry{"shippingbox", "shippingbox"},
    SymbolEntry{"checkmark.shield", "checkmark.shield"},
    SymbolEntry{"checkmark.seal.fill", "checkmark.seal.fill"},
    SymbolEntry{"folder", "folder"},
    SymbolEntry{"folder.badge.questionmark", "folder.badge.questionmark"},
    SymbolEntry{"globe", "globe"},
    SymbolEntry{"slider.horizontal.3", "slider.horizontal.3"},
    SymbolEntry{"printer", "printer"},
    SymbolEntry{"sidebar.trailing", "sidebar.trailing"},
    SymbolEntry{"person.crop.circle.badge.xmark", "person.crop.circle.badge.xmark"},
    SymbolEntry{"person.crop.circle.badge.checkmark", "person.crop.circle.badge.checkmark"},
    SymbolEntry{"plus.square.on.square", "plus.square.on.square"},
    SymbolEntry{"arrow.triangle.merge", "arrow.triangle.merge"},
    SymbolEntry{"person.2.badge.gearshape", "person.2.badge.gearshape"},
    SymbolEntry{"person.crop.rectangle", "person.crop.rectangle"},
    SymbolEntry{"line.3.horizontal.decrease.circle.fill", "line.3.horizontal.decrease.circle.fill"},
    SymbolEntry{"lock", "lock"},
    SymbolEntry{"plus.circle", "plus.circle"},
    SymbolEntry{"arrow.up", "arrow.up"},
    SymbolEntry{"arrow.down", "arrow.down"},
    SymbolEntry{"doc.plaintext", "doc.plaintext"},
    SymbolEntry{"exclamationmark.triangle", "exclamationmark.triangle"},
    // The Database page's New Database and Back Up To… buttons, and the
    // Zephane import card: the plain document and drive pictures.
    SymbolEntry{"doc.badge.plus", "doc"},
    SymbolEntry{"externaldrive.badge.plus", "externaldrive"},
    SymbolEntry{"doc.badge.gearshape", "doc"},
    // The Results page's Tools menu: no wrench is shipped, the gear stands in.
    SymbolEntry{"wrench.adjustable", "gearshape"},
    // The sync status, its banners, cards and buttons.
    SymbolEntry{"icloud.and.arrow.up", "icloud.and.arrow.up"},
    SymbolEntry{"icloud.and.arrow.down", "icloud.and.arrow.down"},
    SymbolEntry{"checkmark.icloud", "checkmark.icloud"},
    SymbolEntry{"icloud.slash", "icloud.slash"},
    SymbolEntry{"exclamationmark.icloud", "exclamationmark.icloud"},
    SymbolEntry{"pause.circle", "pause.circle"},
    SymbolEntry{"person.crop.circle", "person.crop.circle"},
    SymbolEntry{"person.crop.circle.badge.exclamationmark", "person.crop.circle.badge.exclamationmark"},
    SymbolEntry{"wifi.slash", "wifi.slash"},
    SymbolEntry{"arrow.up.circle", "arrow.up.circle"},
    SymbolEntry{"externaldrive.badge.checkmark", "externaldrive.badge.checkmark"},
    SymbolEntry{"desktopcomputer", "desktopcomputer"},
};

// Makes a QString with its own copy of the characters, so the result does not depend on the view.
// Each byte becomes one character, which is right for the plain ASCII names in the table; a name
// with other characters, stored as UTF-8, would come out garbled.
QString fromView(std::string_view s)
{
    // The length is passed along because a string_view does not promise a terminating zero. The
    // cast is needed since its size is unsigned and Qt's is signed.
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

} // namespace

// Scans the table from the top and stops at the first row whose symbol equals the name. For
// "trophy.fill" the matching row holds the file "trophy", so the result is ":/icons/trophy.svg",
// the same path that "trophy" gives. Were a symbol listed twice, the upper row would win and the
// lower one would never be reached. The cost grows with the length of the table, as there is no
// index.
QString symbolIconResource(QStringView symbolName)
{
    for (const auto& entry : kSymbols) {
        // The row's bytes are wrapped as a Latin-1 view, so comparing creates no temporary QString
        // per row; strings are built only for the match. The whole name has to agree: "person.2"
        // does not match the row "person.2.fill", so the order of rows with different names does
        // not matter.
        if (symbolName == QLatin1StringView(entry.symbol.data(), qsizetype(entry.symbol.size())))
            return QStringLiteral(":/icons/") + fromView(entry.file) + QStringLiteral(".svg");
    }
    // Reached when no row matched, which includes an empty name and one in different case such as
    // "House". Callers can test the result with isEmpty().
    return {};
}

// Builds a fresh list on each call, with one entry per row. These are the symbols, not the files,
// so every entry can be passed to symbolIconResource and gives a non-empty path. Different entries
// may give equal paths: "doc", "doc.badge.plus" and "doc.badge.gearshape" all lead to
// ":/icons/doc.svg".
QStringList knownSymbolNames()
{
    QStringList names;
    // The final size is known from the table, so the list allocates its storage once instead of
    // growing while it is filled.
    names.reserve(qsizetype(kSymbols.size()));
    for (const auto& entry : kSymbols)
        names.append(fromView(entry.symbol));
    return names;
}

} // namespace qvl
