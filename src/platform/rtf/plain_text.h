#pragma once

// The plain text of an RTF document, read by our own small reader: the phone
// app stores practice logs as RTF, and nothing else here needs formatting.
// Text, paragraph and line breaks ("\n") and tabs are kept; fonts, colours,
// styles, pictures, document information, headers, footers and field
// instructions are skipped. Characters come from "\'hh" through the
// document's code page (Windows-1252 unless "\ansicpg" names another) and
// from "\uN", with the "\ucN" fallback characters after it skipped.
//
// Bounded: at most `maxInputBytes` of input, `maxGroupDepth` nested groups
// and `maxOutputChars` characters of text. Any breach, and any input that is
// not RTF or is malformed, gives an empty text.

#include <QByteArray>
#include <QString>

namespace qvl {

QString plainTextFromRTF(const QByteArray& bytes);

namespace rtf {
constexpr qsizetype maxInputBytes = qsizetype(16) * 1024 * 1024;
constexpr int maxGroupDepth = 100;
constexpr qsizetype maxOutputChars = qsizetype(1) * 1024 * 1024;
} // namespace rtf

} // namespace qvl
