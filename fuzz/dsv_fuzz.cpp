// DSV lists from outside: finding the list in file bytes (plain or zipped),
// reading it, writing what was read as every list type, and converting it to
// LENEX. Only the reader's own refusals may end a run; written lists must
// read again and the LENEX text must close every element it opens.

#include "formats/dsv/dsv_lenex.h"
#include "formats/dsv/dsv_loading.h"
#include "formats/dsv/dsv_reader.h"
#include "formats/dsv/dsv_writer.h"
#include "fuzz/fuzz_target.h"

QVL_FUZZ_TARGET(dsv)
{
    const QByteArray bytes = qvl::fuzz::bytesOf(data, size);
    const std::optional<QByteArray> list = qvl::dsv::extractListData(bytes);
    (void)qvl::dsv::validationMessage(bytes);
    if (!list)
        return 0;
    qvl::dsv::Document document;
    try {
        document = qvl::dsv::parseDocument(qvl::dsv::decodeText(*list));
    } catch (const qvl::dsv::ReadError&) {
        return 0;
    }
    QVL_FUZZ_CHECK(document.version >= 6 && document.version <= 8);
    for (qvl::dsv::ListType type : qvl::dsv::allListTypes) {
        for (int version : {7, 8}) {
            const QString text = qvl::dsv::writeList(document, type, version);
            const qvl::dsv::Document again = qvl::dsv::parseDocument(text);
            QVL_FUZZ_CHECK(again.listType == type && again.version == version);
            QVL_FUZZ_CHECK(again.warnings.isEmpty());
        }
    }
    const QByteArray xml = qvl::dsv::lenexData(document, {}, QDate(2025, 6, 1));
    QVL_FUZZ_CHECK(xml.endsWith("</LENEX>\n"));
    (void)qvl::dsv::lenexConversionNotes(document, true);
    return 0;
}
