#pragma once

// The entries spreadsheet commands of the format tool: a meet's entries
// written by a built-in template, and the Japanese entry sheet.

#include "model/team_database.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace qvl::tools {

// The bytes of the entries file of the meet named `meetName` (every team, or
// the team whose code, else short name, is `teamCode`) by the built-in
// template `templateID`; a message when the meet, team or template is not
// there.
std::variant<QByteArray, QString> entriesCSVFile(const TeamDatabase& db, const QString& meetName,
                                                 const QString& teamCode, const QString& templateID);

// The Japanese entry sheet of the meet: the CSV text as UTF-8 with a
// byte-order mark, or Shift_JIS; with `printable`, the printable sheet as its
// title, subtitle and orientation lines followed by one line per body part.
std::variant<QByteArray, QString> japanSheetFile(const TeamDatabase& db, const QString& meetName,
                                                 const QString& teamCode, bool manualTimes, bool shiftJIS,
                                                 bool printable);

// qvlfmt entries-csv --db DB --meet NAME [--team CODE] --template ID --out FILE
// qvlfmt japan-sheet --db DB --meet NAME [--team CODE] [--manual] [--shift-jis] --out FILE
// (FILE ending ".html": the printable sheet). The result is the exit status:
// 0 written, 1 refused, 2 usage or file error.
int entriesCSVCommand(const QStringList& arguments, QByteArray& err);
int japanSheetCommand(const QStringList& arguments, QByteArray& err);

} // namespace qvl::tools
