/*
 * Turns text into Windows-1252 bytes and uses ICU to rewrite letters the code page lacks. The
 * transliterations and the byte conversion do not call one another, so a caller has to apply them
 * first and convert last; whatever is still not held by then becomes "?". Each ICU object is made
 * on a thread's first use and kept for that thread, and a null one means the text passes through
 * unchanged.
 */
#include "formats/hytek/hytek_latin.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <array>
#include <memory>

namespace qvl {

namespace hytek_latin {
namespace {

// Windows-1252 for 0x80 to 0x9F; 0 marks the five bytes it leaves undefined.
constexpr std::array<char16_t, 32> kHighCharacters = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// One transliterator of each kind per thread: ICU's are not shared between
// threads, and making one reads its rules, which costs far more than using
// it.
const icu::Transliterator* transliterator(const char* id)
{
    UErrorCode status = U_ZERO_ERROR;
    // The unique_ptr owns the object until the status is checked; release then hands it to the
    // thread_local owner of the caller. A failure returns null, which that owner keeps too, so the
    // thread does not try again.
    std::unique_ptr<icu::Transliterator> made(
        icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8(id), UTRANS_FORWARD, status));
    if (U_FAILURE(status))
        made.reset();
    return made.release();
}

const icu::Transliterator* toLatin()
{
    // The parts run from left to right: the Russian rules come first, the general ones convert
    // what those leave, and NFC joins letters and accents at the end.
    thread_local const std::unique_ptr<const icu::Transliterator> instance(
        transliterator("Russian-Latin/BGN; Any-Latin; NFC"));
    return instance.get();
}

const icu::Transliterator* toPlainLatin()
{
    thread_local const std::unique_ptr<const icu::Transliterator> instance(transliterator("Latin-ASCII"));
    return instance.get();
}

QString transliterated(const icu::Transliterator* by, const QString& text)
{
    if (!by)
        return text;
    // Both string types hold UTF-16, so the casts change no data and the lengths count code units.
    icu::UnicodeString s(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    by->transliterate(s);
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

} // namespace
} // namespace hytek_latin

unsigned char windows1252Byte(char32_t codePoint)
{
    // In these two ranges the byte equals the code point, as 0xE9 for "é".
    if ((codePoint >= 0x20 && codePoint <= 0x7E) || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<unsigned char>(codePoint);
    if (codePoint < 0x100)
        return 0;
    for (size_t i = 0; i < hytek_latin::kHighCharacters.size(); ++i) {
        // The index gives the byte: 0x20AC at index 0 is 0x80, 0x0160 at index 10 is 0x8A.
        if (hytek_latin::kHighCharacters[i] != 0 && hytek_latin::kHighCharacters[i] == codePoint)
            return static_cast<unsigned char>(0x80 + i);
    }
    return 0;
}

bool windows1252Holds(char32_t codePoint)
{
    return windows1252Byte(codePoint) != 0;
}

QByteArray windows1252Bytes(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Copied directly so that control characters such as line ends survive; windows1252Byte
        // returns 0 for them, which would turn them into "?".
        if (u < 0x80) {
            bytes += char(u);
            continue;
        }
        const unsigned char b = windows1252Byte(u);
        bytes += b != 0 ? char(b) : '?';
    }
    return bytes;
}

bool hasNonLatinLetters(const QString& text)
{
    // Whole code points are needed here, since half of a surrogate pair has no script of its own.
    for (const char32_t cp : text.toUcs4()) {
        if (cp < 0x250)
            continue; // Latin-1 and the Latin Extended blocks
        if (!QChar::isLetter(cp))
            continue;
        const QChar::Script script = QChar::script(cp);
        if (script != QChar::Script_Latin && script != QChar::Script_Common && script != QChar::Script_Inherited)
            return true;
    }
    return false;
}

QString latinTransliteration(const QString& text)
{
    if (!hasNonLatinLetters(text))
        return text;
    return hytek_latin::transliterated(hytek_latin::toLatin(), text);
}

QString plainLatinLetters(const QString& text)
{
    return hytek_latin::transliterated(hytek_latin::toPlainLatin(), text);
}

} // namespace qvl
