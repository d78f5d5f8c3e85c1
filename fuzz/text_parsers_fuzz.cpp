// The parsers of field texts from imported files and the user: swim times,
// dates, ISO 8601 date-times, UUIDs, CSV, fixed-width columns and file names
// made from titles. Each input runs through all of them; what they accept
// must write back into a form they accept again.
//
// Input layout: byte 0 chooses the text's encoding (bit 0 set: UTF-16, so
// that lone surrogates reach the parsers; clear: UTF-8), bytes 1 and 2 are the
// column positions (signed), byte 3 a field width (signed); the rest is the
// text.

#include "fuzz/fuzz_target.h"
#include "model/dates.h"
#include "model/json_coding.h"
#include "model/swim_time.h"
#include "model/text_fields.h"

#include <cmath>
#include <cstring>

namespace {

bool isAsciiField(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    }
    return true;
}

void checkSwimTime(const QString& text)
{
    const std::optional<double> time = qvl::parseSwimTime(text);
    if (!time)
        return;
    QVL_FUZZ_CHECK(*time == 0 || qvl::isValidSwimTime(*time));
    if (*time == 0 || qvl::roundedToHundredths(*time) >= 999999.99)
        return;
    // The written form of a time reads back as the time to the hundredth.
    const std::optional<double> again = qvl::parseSwimTime(qvl::formatSwimTime(*time));
    QVL_FUZZ_CHECK(again.has_value());
    QVL_FUZZ_CHECK(std::abs(*again - qvl::roundedToHundredths(*time)) < 1e-6);
}

void checkDates(const QString& text)
{
    if (const std::optional<QDateTime> day = qvl::parseLenientDate(text)) {
        QVL_FUZZ_CHECK(day->isValid());
        const QDate date = qvl::sharedGregorianCalendar().day(*day);
        QVL_FUZZ_CHECK(date.year() >= 1 && date.year() <= 9999);
        // The year-first form with dashes is read for years after 1000 only
        // (slashes take any year); within that, a day written reads back.
        if (date.year() > 1000) {
            const std::optional<QDateTime> again = qvl::parseLenientDate(qvl::isoDayString(day));
            QVL_FUZZ_CHECK(again.has_value() && qvl::sharedGregorianCalendar().day(*again) == date);
        }
    }
    if (const std::optional<QDateTime> moment = qvl::parseIsoDate(text)) {
        QVL_FUZZ_CHECK(moment->isValid());
        // What the document reader accepts, the writer writes in a form the
        // reader accepts again; otherwise the record is lost at the next open.
        const std::optional<QDateTime> again = qvl::parseIsoDate(qvl::formatIsoDate(*moment));
        QVL_FUZZ_CHECK(again.has_value());
        // Written again, it reads as the same whole second (the writer drops
        // fractions; before 1970 a fraction moves the epoch count's
        // truncation, so the written forms are compared).
        QVL_FUZZ_CHECK(qvl::formatIsoDate(*again) == qvl::formatIsoDate(*moment));
    }
}

void checkUuid(const QString& text)
{
    const std::optional<QUuid> id = qvl::parseUuidText(text);
    if (!id)
        return;
    const QString written = qvl::uuidText(*id);
    QVL_FUZZ_CHECK(written.size() == 36);
    QVL_FUZZ_CHECK(qvl::parseUuidText(written) == id);
}

void checkCSV(const QString& text)
{
    const std::vector<QStringList> rows = qvl::parseCSVRows(text);
    if (rows.empty())
        return;
    for (const QStringList& row : rows)
        QVL_FUZZ_CHECK(!row.isEmpty());
    // Rows read, written and read again stay the same rows.
    const std::vector<QStringList> rest(rows.begin() + 1, rows.end());
    QVL_FUZZ_CHECK(qvl::parseCSVRows(qvl::csvDocument(rows.front(), rest)) == rows);
}

void checkFileName(const QString& title)
{
    const QString name = qvl::sanitizedFileName(title);
    QVL_FUZZ_CHECK(!name.isEmpty());
    QVL_FUZZ_CHECK(name != QLatin1String(".") && name != QLatin1String(".."));
    QVL_FUZZ_CHECK(!name.contains(QLatin1Char('/')) && !name.contains(QChar(0)));
    // A cut never splits a surrogate pair (a lone one in the title may stay).
    if (QStringView(title).isValidUtf16())
        QVL_FUZZ_CHECK(QStringView(name).isValidUtf16());
    QVL_FUZZ_CHECK(name.toUtf8().size() <= 255);
}

void checkFixedWidth(const QString& text, int from, int to, int width)
{
    qvl::columnText(text, from, to);
    qvl::rawColumnText(text, from, to);
    qvl::trimmedSpacesAndTabs(text);
    QVL_FUZZ_CHECK(isAsciiField(qvl::asciiFieldText(text)));

    const qint64 integer = text.toLongLong();
    const QString padded = qvl::padLeftInt(integer, width);
    QVL_FUZZ_CHECK(padded.size() == (width < 0 ? 0 : width));
    const QString decimal = qvl::padLeftDecimal(text.toDouble(), from, width);
    QVL_FUZZ_CHECK(decimal.size() == (width < 0 ? 0 : width));
}

} // namespace

QVL_FUZZ_TARGET(text_parsers)
{
    if (size < 4)
        return 0;
    const bool utf16 = (data[0] & 1) != 0;
    const int from = static_cast<signed char>(data[1]);
    const int to = static_cast<signed char>(data[2]);
    const int width = static_cast<signed char>(data[3]);
    const char* bytes = reinterpret_cast<const char*>(data + 4);
    const qsizetype length = static_cast<qsizetype>(size - 4);

    QString text;
    if (utf16) {
        text.resize(length / 2);
        std::memcpy(text.data(), bytes, static_cast<size_t>(text.size()) * 2);
    } else {
        text = QString::fromUtf8(bytes, length);
    }

    checkSwimTime(text);
    checkDates(text);
    checkUuid(text);
    checkCSV(text);
    checkFileName(text);
    checkFixedWidth(text, from, to, width);
    return 0;
}
