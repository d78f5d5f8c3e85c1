// Text files of any origin are decoded before any reader looks at them: the
// decoding never fails and always gives well-formed text.

#include "fuzz/fuzz_target.h"
#include "store/document/text_decoding.h"

QVL_FUZZ_TARGET(text_file)
{
    const QByteArray bytes = qvl::fuzz::bytesOf(data, size);
    const QString text = qvl::decodeTextFile(bytes);
    QVL_FUZZ_CHECK(QStringView(text).isValidUtf16());
    QVL_FUZZ_CHECK(size == 0 || !text.isEmpty());
    // No decoding gives more UTF-16 code units than there are bytes.
    QVL_FUZZ_CHECK(text.size() <= qsizetype(size));

    const QString repaired = qvl::decodeUTF8Repairing(bytes);
    QVL_FUZZ_CHECK(QStringView(repaired).isValidUtf16());
    // Text that is well-formed UTF-8 decodes to itself through both.
    if (QString::fromUtf8(bytes).toUtf8() == bytes)
        QVL_FUZZ_CHECK(repaired == text);
    return 0;
}
