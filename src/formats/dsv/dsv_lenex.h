#pragma once

// A read DSV list as LENEX 3.0 text: one meet with its sessions, events, age
// groups with places, and clubs with athletes and relays. Also the notes
// that tell the user, in German, what the conversion changed or left out.

#include "formats/dsv/dsv_document.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace qvl::dsv {

// The code a club gets in the LENEX text; none means defaultClubCode.
using ClubCodeProvider = std::function<QString(const Club&)>;

// The e-mail written for the list's program when the list names none.
inline const QString lenexContactEmail = QStringLiteral("support@quorvel.app");

// --- The XML text -----------------------------------------------------------

// Bytes appended into one QByteArray that grows by doubling and is handed
// over whole at the end, so the text is never copied piece by piece.
class Utf8Buffer {
public:
    explicit Utf8Buffer(qsizetype capacity = 4096) : m_bytes(capacity, Qt::Uninitialized) {}
    void reserve(qsizetype capacity)
    {
        if (capacity > m_bytes.size())
            m_bytes.resize(capacity);
    }
    void append(const char* data, qsizetype n)
    {
        if (n > 0)
            std::memcpy(room(n), data, size_t(n));
    }
    Utf8Buffer& operator+=(char c)
    {
        *room(1) = c;
        return *this;
    }
    Utf8Buffer& operator+=(const char* text)
    {
        append(text, qsizetype(std::strlen(text)));
        return *this;
    }
    void clear() { m_size = 0; }
    qsizetype size() const { return m_size; }
    const char* data() const { return m_bytes.constData(); }
    QByteArray bytes() const { return QByteArray(m_bytes.constData(), m_size); }
    QByteArray take()
    {
        m_bytes.resize(m_size);
        m_size = 0;
        return std::move(m_bytes);
    }

private:
    char* room(qsizetype n)
    {
        if (m_size + n > m_bytes.size())
            m_bytes.resize(std::max(m_size + n, 2 * m_bytes.size()));
        char* at = m_bytes.data() + m_size;
        m_size += n;
        return at;
    }
    QByteArray m_bytes;
    qsizetype m_size = 0;
};

// Builds the UTF-8 text straight into one buffer. An element is written
// either whole (openElement, emptyElement) or piece by piece: begin, its
// attributes, then open or end. Attributes with empty values are left out.
class LenexTextWriter {
public:
    using Attributes = std::vector<std::pair<QString, QString>>;

    LenexTextWriter();
    void openElement(const QString& name, const Attributes& attributes = {});
    void emptyElement(const QString& name, const Attributes& attributes = {});
    void closeElement(const QString& name);

    // Names are ASCII.
    void begin(const char* name);
    void attribute(const char* name, QStringView value);
    void attribute(const char* name, const char* value);
    void attribute(const char* name, qint64 value);
    void open();
    void end();
    void close(const char* name);

    Utf8Buffer& buffer() { return m_buffer; }
    QByteArray data() const { return m_buffer.bytes(); }
    QString text() const { return QString::fromUtf8(m_buffer.data(), m_buffer.size()); }
    int depth() const { return m_depth; }

private:
    Utf8Buffer m_buffer;
    int m_depth = 0;
};

QString xmlAttributes(const LenexTextWriter::Attributes& pairs);
// Markup characters escaped; control characters, U+FFFE and U+FFFF dropped.
QString xmlEscaped(const QString& text);
// "hh:mm:ss.hh"; "NT" for no time, one not above zero, not finite or above 10^9 s.
QString lenexTime(std::optional<double> seconds);
QString lenexDate(const std::optional<QDate>& date);

// --- The conversion ---------------------------------------------------------

struct AgeRange {
    qint64 agemin = -1;
    qint64 agemax = -1;
    bool total = false;
    bool operator==(const AgeRange&) const = default;
};

qint64 ageYear(const Document& document, const QDate& today);
AgeRange ageRange(const QString& classType, const QString& minimum, const QString& maximum, qint64 ageYear);
QString defaultClubCode(const Club& club);
bool isTechniqueEvent(const Event& event);
std::vector<Event> lenexEvents(const Document& document, bool includeTechniqueEvents);
qint64 lenexEventID(qint64 number, const QString& round);
QString lenexRound(const QString& round);
QString lenexStroke(const QString& stroke);
QString lenexGender(const QString& gender);
QString lenexStatus(const QString& reason);
QString lenexTechnique(const QString& exercise);

// `today` stands in for missing dates.
QString writeLENEX(const Document& document, const ClubCodeProvider& clubCode, bool includeTechniqueEvents,
                   const QDate& today);

// --- Entry points and notes -------------------------------------------------

Document prepareForLENEX(const Document& document, const QDate& today);
QByteArray lenexData(const Document& document, const ClubCodeProvider& clubCode, const QDate& today);
std::optional<QByteArray> lenexDataFromFile(const QByteArray& data, const ClubCodeProvider& clubCode,
                                            const QDate& today);

struct DiverseSwimmer {
    QString key;
    QString name;
    qint64 birthYear = 0;
    qint64 dsvID = 0;
};
std::vector<DiverseSwimmer> diverseGenderSwimmers(const Document& document);
QStringList lenexConversionNotes(const Document& document, bool includeTechniqueEvents);

} // namespace qvl::dsv
