#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace qvl {

// Pages and controls name their pictures by SF-Symbol-style names
// ("house", "plus.magnifyingglass"). This is the one table that maps each
// such name to an icon the program ships as a Qt resource (monochrome SVGs
// drawn in black, to be tinted by whoever draws them).
//
// Returns the resource path (":/icons/house.svg") of the symbol, or an empty
// text for a name the table does not know. Pure lookup; cannot fail.
QString symbolIconResource(QStringView symbolName);

// Every symbol name the table maps, in table order.
QStringList knownSymbolNames();

} // namespace qvl
