#pragma once

#include <QByteArray>
#include <QStringList>

#include <functional>

namespace qvl::tools {

// qvlfmt export KIND --db DB [--meet NAME] [--team CODE] [--set NAME]
// [--version 6|7|8] --out PATH: a database's file written by the Export
// page's own build for that button. KIND is one of hy3 (results), hy3-entries,
// sd3, ev3, std, rec, dsv (entries), zkx, hrn (the phone-app backup) and csv
// (roster). Without --meet, --team or --set, every meet, team or set the
// page would write in its turn is written; several files need PATH to be a
// folder, where each takes the name the page proposes. The written names go
// to `out`, the page's warnings and left-out lines to `err`. 0 written,
// 1 nothing to write or refused, 2 usage or file error.
int exportCommand(const QStringList& arguments, QByteArray& out, QByteArray& err);

// Runs a command; a refusal of the program's own error type escaping it is
// printed as its title and detail, and the exit status is 1.
int refusalsExitOne(const std::function<int()>& command);

} // namespace qvl::tools
