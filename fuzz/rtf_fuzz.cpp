// RTF from a phone backup's practice logs: any bytes read within the reader's
// bounds, never crashing; what it gives fits its output bound.

#include "fuzz/fuzz_target.h"
#include "platform/rtf/plain_text.h"

QVL_FUZZ_TARGET(rtf)
{
    const QByteArray bytes = qvl::fuzz::bytesOf(data, size);
    const QString text = qvl::plainTextFromRTF(bytes);
    QVL_FUZZ_CHECK(text.size() <= qvl::rtf::maxOutputChars);
    // The same bytes read as a document that starts as RTF.
    (void)qvl::plainTextFromRTF(QByteArray("{\\rtf1 ") + bytes);
    return 0;
}
