#pragma once

// The characters of the Windows code page the Hy-Tek and SDIF files are
// written in, and the Latin letters of a text in another script. A name in
// Cyrillic or Greek goes out readable, as ICU transliterates it to Latin,
// rather than as blanks a reader would take for no name at all.

#include <QByteArray>
#include <QString>

namespace qvl {

// Whether Windows-1252 holds the character: printable ASCII, the letters and
// signs of 0x80-0x9F (€, Š, š, Ž, ž, Œ, œ, Ÿ, ƒ, quotes and dashes) and
// 0xA0-0xFF.
bool windows1252Holds(char32_t codePoint);

// The character's byte in Windows-1252; 0 for one it does not hold.
unsigned char windows1252Byte(char32_t codePoint);

// The text's Windows-1252 bytes; a character the code page does not hold
// becomes "?" (the writers fold every such character before).
QByteArray windows1252Bytes(const QString& text);

// Whether the text holds a letter of a script other than Latin (Cyrillic,
// Greek, Han ...): a name the files cannot hold that is written
// transliterated.
bool hasNonLatinLetters(const QString& text);

// The text with its letters of other scripts transliterated to Latin by ICU
// (Russian by the BGN/PCGN romanisation, which reads as English speakers
// spell such names, "Щукин" as "Shchukin"; other scripts by ICU's general
// Latin transliteration), composed. Latin text comes back as it is; the text
// as it is too when ICU cannot make the transliterator.
QString latinTransliteration(const QString& text);

// A Latin letter the code page does not hold, as the nearest plain letters
// ICU knows ("Ł" as "L", "ő" as "o", "Đ" as "D"); a character it has none for
// comes back as it is.
QString plainLatinLetters(const QString& text);

} // namespace qvl
