/*
 * Turns the bytes of a LENEX document into a meet program in two passes. An XML walk feeds element
 * starts and ends to a small state machine, which collects flat rows in document order; the second
 * pass then groups, sorts and converts those rows. Unbounded ages stay -1 and missing sessions
 * stay 0 until the second pass, which picks the defaults. The sorting and text helpers at the end
 * hold the ordering and conversion rules that this pass relies on.
 */
#include "io/import/lenex_meet_events_reader.h"

#include "formats/common/strict_values.h"
#include "formats/lenex/lenex_xml.h"
#include "model/dates.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <climits>

namespace qvl::LenexMeetEventsReader {

namespace {

// Wraps the pointer without copying the text, so the name must outlive the view; callers here pass
// string literals.
QLatin1String key(const char* name)
{
    return QLatin1String(name);
}

// An absent attribute and one that strictInt rejects both come back as none, so each caller picks
// its own default with value_or. The value is read as an int and then widened, so a parsed number
// always lies within int range.
std::optional<qint64> integer(const LenexAttributes& a, const char* name)
{
    const std::optional<QString> v = a.value(key(name));
    if (!v)
        return std::nullopt;
    const std::optional<int> n = strictInt(*v);
    return n ? std::optional<qint64>(*n) : std::nullopt;
}

// Holds what is open at the current point of the walk, because an element's meaning depends on its
// surroundings: a SWIMSTYLE or AGEGROUP counts only inside an open EVENT, and an EVENT only inside
// the first MEET. The handlers must therefore see starts and ends in document order.
class Delegate {
public:
    void start(const QString& name, const LenexAttributes& a);
    void end(const QString& name);
    Parsed result;

private:
    bool m_inMeet = false;
    // Set when the first MEET closes and never cleared, so a second MEET cannot reopen collection
    // or overwrite the name, city and course.
    bool m_meetDone = false;
    // The open SESSION, copied into each EVENT that starts inside it.
    std::optional<SessionRow> m_session;
    // The open EVENT. It reaches the result only at its end tag, so an event cut off by an XML
    // error is left out.
    std::optional<Row> m_current;
};

void Delegate::start(const QString& name, const LenexAttributes& a)
{
    if (name == QLatin1String("LENEX")) {
        result.sawLenex = true;
    } else if (name == QLatin1String("CONSTRUCTOR")) {
        if (result.constructor.isEmpty())
            result.constructor = a.text(key("name"));
    } else if (name == QLatin1String("MEET")) {
        if (m_meetDone)
            return;
        m_inMeet = true;
        result.sawMeet = true;
        result.name = a.text(key("name"));
        result.city = a.text(key("city"));
        result.nation = a.text(key("nation")).trimmed().toUpper();
        result.course = a.text(key("course")).toUpper();
    } else if (name == QLatin1String("AGEDATE")) {
        // The first AGEDATE with a value wins. A YEAR type keeps only the first four characters
        // and takes the last day of that year: "2024-06-01" becomes "2024-12-31".
        if (!m_inMeet || !result.ageDate.isEmpty())
            return;
        const QString v = a.text(key("value"));
        if (a.text(key("type")).toUpper() == QLatin1String("YEAR") && v.size() >= 4)
            result.ageDate = v.left(4) + QStringLiteral("-12-31");
        else
            result.ageDate = v;
    } else if (name == QLatin1String("FACILITY") || name == QLatin1String("POOL")) {
        // The venue is the first non-empty name among FACILITY and POOL elements, whichever comes
        // first in the document.
        if (m_inMeet && result.facility.isEmpty())
            result.facility = a.text(key("name"));
    } else if (name == QLatin1String("SESSION")) {
        if (!m_inMeet)
            return;
        SessionRow s{integer(a, "number").value_or(0), a.text(key("date")), a.text(key("daytime"))};
        m_session = s;
        result.sessions.push_back(s);
    } else if (name == QLatin1String("EVENT")) {
        if (!m_inMeet)
            return;
        Row r;
        r.eventID = a.text(key("eventid"));
        r.prevEventID = a.text(key("preveventid"));
        r.number = integer(a, "number").value_or(0);
        r.gender = a.text(key("gender")).toUpper();
        r.round = a.text(key("round"), QStringLiteral("TIM")).toUpper();
        // Kept optional rather than defaulted to 0, because programOrder places events with a
        // written order ahead of those without one.
        r.order = integer(a, "order");
        r.daytime = a.text(key("daytime"));
        // An event outside any SESSION keeps session number 0 and blank session texts.
        if (m_session) {
            r.sessionNumber = m_session->number;
            r.sessionDate = m_session->date;
            r.sessionDaytime = m_session->daytime;
        }
        m_current = r;
    } else if (name == QLatin1String("SWIMSTYLE")) {
        if (!m_current)
            return;
        m_current->distance = integer(a, "distance").value_or(0);
        // A missing, zero or negative count becomes 1, so the whole distance of an individual
        // event equals its written distance.
        m_current->relayCount = std::max<qint64>(integer(a, "relaycount").value_or(1), 1);
        m_current->stroke = a.text(key("stroke")).toUpper();
    } else if (name == QLatin1String("AGEGROUP")) {
        if (!m_current)
            return;
        const qint64 min = integer(a, "agemin").value_or(-1);
        const qint64 max = integer(a, "agemax").value_or(-1);
        Row& r = *m_current;
        // Several age groups merge into one span: 11-12 followed by 13-14 gives 11-14. The count
        // is needed because -1 alone cannot tell "no group yet" from "no bound". Once one group is
        // open on a side, that side stays -1 whatever follows.
        if (r.ageGroupCount == 0) {
            r.ageMin = min;
            r.ageMax = max;
        } else {
            r.ageMin = (r.ageMin < 0 || min < 0) ? -1 : std::min(r.ageMin, min);
            r.ageMax = (r.ageMax < 0 || max < 0) ? -1 : std::max(r.ageMax, max);
        }
        r.ageGroupCount += 1;
    } else if (name == QLatin1String("ZPHDIVINGEVENT")) {
        // A diving element carries its session and ages as its own attributes, so the row is
        // complete at the start tag and does not touch the open event or session.
        if (!m_inMeet)
            return;
        Row r;
        r.number = integer(a, "number").value_or(0);
        r.gender = a.text(key("gender")).toUpper();
        r.round = a.text(key("round"), QStringLiteral("TIM")).toUpper();
        r.order = integer(a, "order");
        r.daytime = a.text(key("daytime"));
        r.board = a.text(key("board")).toUpper();
        r.dives = integer(a, "dives").value_or(0);
        r.ageMin = integer(a, "agemin").value_or(-1);
        r.ageMax = integer(a, "agemax").value_or(-1);
        r.sessionNumber = integer(a, "sessionnumber").value_or(0);
        r.sessionDate = a.text(key("sessiondate"));
        r.sessionDaytime = a.text(key("sessiondaytime"));
        r.isDiving = true;
        if (r.number >= 1)
            result.rows.push_back(std::move(r));
    }
}

void Delegate::end(const QString& name)
{
    if (name == QLatin1String("EVENT")) {
        // Events numbered below 1 are dropped here. The reset below runs either way, so a later
        // style or age group cannot attach to a finished event.
        if (m_inMeet && m_current && m_current->number >= 1)
            result.rows.push_back(std::move(*m_current));
        m_current.reset();
    } else if (name == QLatin1String("SESSION")) {
        m_session.reset();
    } else if (name == QLatin1String("MEET")) {
        if (m_inMeet) {
            m_inMeet = false;
            m_meetDone = true;
        }
    }
}

// The whole distance of a swim row; none when it leaves `int`, which the
// program cannot store as an event distance.
std::optional<qint64> wholeDistance(const Row& row)
{
    // A relay stores one swimmer's distance, so 4 x 100 gives 400. The builtin reports 64-bit
    // overflow, and the other two tests reject products that fit 64 bits but not int.
    long long whole = 0;
    if (__builtin_mul_overflow((long long)row.distance, (long long)row.relayCount, &whole) || whole > INT_MAX
        || whole < INT_MIN)
        return std::nullopt;
    return whole;
}

// Only PRE, QUA and SEM affect the answer. PRE with SEM gives "PSF"; any of the three without that
// combination gives "PF", even when no final is listed; a group of only FIN or TIM rows gives "F".
QString roundsOf(const std::vector<const Row*>& rows)
{
    bool pre = false;
    bool qua = false;
    bool sem = false;
    for (const Row* r : rows) {
        pre = pre || r->round == QLatin1String("PRE");
        qua = qua || r->round == QLatin1String("QUA");
        sem = sem || r->round == QLatin1String("SEM");
    }
    if (sem && (pre || qua))
        return QStringLiteral("PSF");
    if (pre || qua || sem)
        return QStringLiteral("PF");
    return QStringLiteral("F");
}

} // namespace

// A women's 100 free for ages 11-12 numbered 5 gives "5|W|11|12|100x1FREE" when its gender is
// written W. The number is part of the key, so rounds numbered differently can join only through
// their previous event id. Diving uses the board's height, so "3" and "3M" match, and an
// unreadable board counts as 0.
QString Row::groupKey() const
{
    const QString style = isDiving
        ? QStringLiteral("D%1x%2").arg(boardHeight(board).value_or(0)).arg(dives)
        : QStringLiteral("%1x%2%3").arg(distance).arg(relayCount).arg(stroke);
    return QStringList{QString::number(number), gender, QString::number(ageMin), QString::number(ageMax), style}.join(
        u'|');
}

Parsed parse(const QByteArray& bytes)
{
    Delegate delegate;
    const LenexXmlHandlers handlers{
        [&delegate](const QString& name, const LenexAttributes& a) { delegate.start(name, a); },
        [&delegate](const QString& name) { delegate.end(name); },
    };
    // A document cut short keeps what was complete before the error.
    (void)walkLenexXml(bytes, handlers);
    // The result is a member of a local, which a plain return would copy; the explicit move avoids
    // that.
    return std::move(delegate.result);
}

std::optional<MeetEventsFile> read(const QByteArray& bytes)
{
    const Parsed parsed = parse(bytes);
    // Rows were already limited to numbers of 1 or more. A document whose rows are all skipped
    // later still yields a file, with notes and no events.
    if (!parsed.sawLenex || !parsed.sawMeet || parsed.rows.empty())
        return std::nullopt;
    return makeFile(parsed);
}

// The order of steps matters: sessions and days are settled first, unusable rows are removed
// before grouping, and rounds are sorted within a group before the groups are sorted by their
// first round.
MeetEventsFile makeFile(const Parsed& parsed)
{
    MeetEventsFile file;
    file.source = parsed.constructor.toLower().contains(QLatin1String("zephane")) ? QStringLiteral("Zephane (Lenex)")
                                                                                   : QStringLiteral("Lenex");
    file.name = parsed.name;
    file.city = parsed.city;
    // A country code is three letters (LENEX writes the IOC's); anything
    // else is not taken for one.
    static const QRegularExpression code(QStringLiteral("^[A-Z]{3}$"));
    if (code.match(parsed.nation).hasMatch())
        file.country = parsed.nation;
    file.location = parsed.facility.isEmpty() ? parsed.city : parsed.facility;
    file.courseMode = rawValue(courseFromCode(parsed.course.isEmpty() ? QStringLiteral("SCY") : parsed.course));
    file.ageUpDate = parseLenientDate(parsed.ageDate);

    // Sessions by number: those written as SESSION elements first, then
    // those only the events name; the first of a number wins.
    std::vector<SessionRow> table;
    QSet<qint64> known;
    for (const SessionRow& s : parsed.sessions) {
        if (s.number >= 1 && !known.contains(s.number)) {
            known.insert(s.number);
            table.push_back(s);
        }
    }
    // An EVENT takes its number from a SESSION already listed above, so for parsed input it is the
    // diving rows that can add sessions here.
    for (const Row& r : parsed.rows) {
        if (r.sessionNumber >= 1 && !known.contains(r.sessionNumber)) {
            known.insert(r.sessionNumber);
            table.push_back(SessionRow{r.sessionNumber, r.sessionDate, r.sessionDaytime});
        }
    }

    // The meet's days: every date text the program names, in text order.
    QStringList days;
    for (const SessionRow& s : table)
        days.append(s.date);
    for (const Row& r : parsed.rows)
        days.append(r.sessionDate);
    // A blank date would sort to the front and become the start date, so blanks go before the
    // sort. Text order matches calendar order for year-first dates such as 2024-03-09.
    days.removeAll(QString());
    days.removeDuplicates();
    std::sort(days.begin(), days.end());
    if (!days.isEmpty()) {
        file.startDate = parseLenientDate(days.first());
        file.endDate = parseLenientDate(days.last());
    }

    sortSessionRows(table);
    for (const SessionRow& s : table) {
        Session session;
        session.number = s.number;
        session.name = QStringLiteral("Session %1").arg(s.number);
        // Days count distinct dates, not calendar distance: with dates 2024-03-08 and 2024-03-10,
        // a session on the 10th is day 2. A session without a date goes to day 1.
        session.day = s.date.isEmpty() ? 1 : days.indexOf(s.date) + 1;
        session.date = parseLenientDate(s.date);
        session.startTime = s.daytime.isEmpty() ? QString() : twelveHourTime(s.daytime);
        file.sessions.push_back(std::move(session));
    }

    // Pointers into parsed.rows, which stays unchanged for the whole call.
    std::vector<const Row*> kept;
    for (const Row& r : parsed.rows) {
        // Every swim row kept past this test has a known stroke and a storable distance, which the
        // dereferences in the event loop below depend on. Diving rows carry neither and bypass it.
        if (!r.isDiving && (!stroke(r.stroke) || !wholeDistance(r))) {
            file.notes.append(QStringLiteral("Event %1 (%2 %3 %4) skipped: stroke not recognised.")
                                  .arg(r.number)
                                  .arg(r.gender)
                                  .arg(r.distance)
                                  .arg(r.stroke));
            continue;
        }
        kept.push_back(&r);
    }

    // Rounds of one event join by the previous round's id, else by their
    // group key.
    std::vector<std::vector<const Row*>> groups;
    // Both maps hold indexes into groups, which stay right when the vector grows and moves its
    // elements.
    QHash<QString, size_t> byID;
    QHash<QString, size_t> byKey;
    for (const Row* r : kept) {
        const QString groupKey = r->groupKey();
        size_t group = 0;
        // The link works only if the earlier round was kept and comes first in the document;
        // otherwise the key decides. A final numbered 101 with preveventid 1 joins the group of
        // event id 1 despite its different number.
        if (!r->prevEventID.isEmpty() && byID.contains(r->prevEventID)) {
            group = byID.value(r->prevEventID);
        } else if (byKey.contains(groupKey)) {
            group = byKey.value(groupKey);
        } else {
            group = groups.size();
            groups.emplace_back();
        }
        groups[group].push_back(r);
        // Each joined row registers its own id, so a chain works: a final pointing to a semifinal
        // lands in the group of the heats that the semifinal points to.
        if (!r->eventID.isEmpty())
            byID.insert(r->eventID, group);
        if (!byKey.contains(groupKey))
            byKey.insert(groupKey, group);
    }
    // Each group received a row as soon as it was created, so front() exists, and after this sort
    // it is the earliest round. The second sort compares groups by that row.
    for (std::vector<const Row*>& group : groups)
        std::stable_sort(group.begin(), group.end(), [](const Row* a, const Row* b) { return roundOrder(*a, *b); });
    std::stable_sort(groups.begin(), groups.end(), [](const std::vector<const Row*>& a,
                                                      const std::vector<const Row*>& b) {
        return programOrder(*a.front(), *b.front());
    });

    for (const std::vector<const Row*>& group : groups) {
        // The earliest round supplies the number, ages, session and style; later rounds contribute
        // only to the rounds code.
        const Row& lead = *group.front();
        MeetEvent e;
        e.kind = EventKind::entry;
        e.number = lead.number;
        e.letter.clear();
        e.gender = genderFromCode(lead.gender.isEmpty() ? QStringLiteral("M") : lead.gender);
        e.lowAge = lead.ageMin < 0 ? 0 : lead.ageMin;
        // Open above: at 109 for single ages, at 999 for a masters relay's
        // classes of summed ages (from 100), so no low is above its high.
        e.highAge = lead.ageMax < 0 ? (e.lowAge >= 100 ? 999 : 109) : lead.ageMax;
        // Bounds written in reverse are exchanged: a minimum of 14 with a maximum of 12 becomes 12
        // to 14.
        if (e.highAge < e.lowAge)
            std::swap(e.lowAge, e.highAge);
        e.session = lead.sessionNumber;
        e.fee = 0;
        e.rounds = roundsOf(group);
        e.maxEntriesPerTeam = 0;
        if (lead.isDiving) {
            e.isRelay = false;
            e.stroke = Stroke::diving;
            e.distance = 0;
            // A missing or non-positive dive count becomes 6.
            e.numDives = lead.dives < 1 ? 6 : lead.dives;
            e.diveBoard = boardHeight(lead.board);
        } else {
            e.isRelay = lead.relayCount > 1;
            e.stroke = *stroke(lead.stroke);
            e.distance = *wholeDistance(lead);
            e.numDives = 0;
            e.diveBoard = std::nullopt;
        }
        file.events.push_back(std::move(e));
    }
    return file;
}

// This also decides which swims makeFile keeps: a word that gives none here gets its event skipped
// with a note.
std::optional<Stroke> stroke(const QString& lenexStroke)
{
    const QString t = lenexStroke.toUpper();
    if (t == QLatin1String("FREE"))
        return Stroke::free;
    if (t == QLatin1String("BACK"))
        return Stroke::back;
    if (t == QLatin1String("BREAST"))
        return Stroke::breast;
    if (t == QLatin1String("FLY"))
        return Stroke::fly;
    if (t == QLatin1String("MEDLEY") || t == QLatin1String("IMRELAY"))
        return Stroke::im;
    return std::nullopt;
}

std::optional<qint64> boardHeight(const QString& board)
{
    const QString t = board.toUpper().trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Tested before any digits are read, so a platform text gives 10 even if it names another
    // height.
    if (t.startsWith(QLatin1String("PLAT")))
        return 10;
    QString number;
    for (QChar c : t) {
        if ((c >= u'0' && c <= u'9') || c == u'.')
            number.append(c);
    }
    const std::optional<double> v = strictDecimal(number);
    if (!v)
        return std::nullopt;
    if (*v >= 9.5)
        return 10;
    // Runs from high to low, so the first match is the tallest board not above the value: 7.5
    // gives 7, while 0.5 matches none.
    for (qint64 height : {7, 5, 3, 1}) {
        if (*v >= double(height))
            return height;
    }
    return std::nullopt;
}

// Compares upper-case text, as parse stores it. TIM falls to 0 and so ranks level with PRE.
int roundStage(const QString& round)
{
    if (round == QLatin1String("QUA"))
        return 1;
    if (round == QLatin1String("SEM"))
        return 2;
    if (round == QLatin1String("FIN"))
        return 3;
    return 0;
}

QString twelveHourTime(const QString& text)
{
    const QStringList pieces = text.split(u':', Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return text;
    const std::optional<int> hour = strictInt(pieces[0]);
    const std::optional<int> minute = strictInt(pieces[1]);
    if (!hour || !minute || *hour < 0 || *hour > 23 || *minute < 0 || *minute > 59)
        return text;
    // Hours 0 and 12 both leave remainder 0 and show as 12: "00:05" becomes "12:05 AM" and "12:30"
    // becomes "12:30 PM". Seconds are dropped.
    const int clock = *hour % 12 == 0 ? 12 : *hour % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(clock)
        .arg(*minute, 2, 10, QLatin1Char('0'))
        .arg(*hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

void sortSessionRows(std::vector<SessionRow>& rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const SessionRow& a, const SessionRow& b) { return a.number < b.number; });
}

// Stage decides first, so a semifinal precedes a final whatever their dates. Rounds of equal stage
// go by session date and time, compared as text.
bool roundOrder(const Row& a, const Row& b)
{
    const int sa = roundStage(a.round);
    const int sb = roundStage(b.round);
    if (sa != sb)
        return sa < sb;
    if (a.sessionDate != b.sessionDate)
        return a.sessionDate < b.sessionDate;
    return a.sessionDaytime < b.sessionDaytime;
}

bool programOrder(const Row& a, const Row& b)
{
    if (a.sessionDate != b.sessionDate)
        return a.sessionDate < b.sessionDate;
    if (a.sessionDaytime != b.sessionDaytime)
        return a.sessionDaytime < b.sessionDaytime;
    // An event with a written order precedes one without. Past this test both have an order or
    // neither does, so testing a.order alone is enough before reading both.
    if (a.order.has_value() != b.order.has_value())
        return a.order.has_value();
    if (a.order && *a.order != *b.order)
        return *a.order < *b.order;
    return a.number < b.number;
}

} // namespace qvl::LenexMeetEventsReader
