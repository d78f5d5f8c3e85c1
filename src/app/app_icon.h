#pragma once

#include <QIcon>
#include <QList>

namespace qvl {

// The edge lengths the program's icon is drawn at for window managers,
// task bars and switchers that pick a fixed size.
QList<int> applicationIconSizes();

// The program's icon: the brand mark, drawn from its vector picture at each
// of `applicationIconSizes()`. Null when the picture cannot be read.
QIcon applicationIcon();

} // namespace qvl
