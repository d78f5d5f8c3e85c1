#pragma once

#include <QByteArray>
#include <QStringList>

namespace qvl::tools {

// The DSV commands of the format tool. `args` are the words after the
// command name; the result is the exit status (0 done, 1 refused, 2 usage).
int dsvDump(const QByteArray& bytes, QByteArray& out, QByteArray& err);
int dsvLenex(const QStringList& args, const QByteArray& bytes, QByteArray& out, QByteArray& err);
int dsvWrite(const QStringList& args, const QByteArray& bytes, QByteArray& out, QByteArray& err);

} // namespace qvl::tools
