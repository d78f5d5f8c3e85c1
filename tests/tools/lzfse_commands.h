#pragma once

#include <QByteArray>
#include <QStringList>

namespace qvl::tools {

// The LZFSE commands of the format tool; arguments IN OUT. The result is the
// exit status (0 done, 1 refused, 2 usage or file error); `err` says why.
// lzfse-pack: IN packed into OUT, with a line on the blocks written.
int lzfsePack(const QStringList& arguments, QByteArray& out, QByteArray& err);
// lzfse-unpack: IN unpacked into OUT under the default output cap.
int lzfseUnpack(const QStringList& arguments, QByteArray& out, QByteArray& err);

} // namespace qvl::tools
