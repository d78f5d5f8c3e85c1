/*
 * Three commands that read a DSV list from bytes and print a summary, write it again as DSV, or
 * convert it to Lenex. All go through load(), which puts the reason for a failure in err, and the
 * command then returns 1. Where a command takes options, they are checked before the bytes are
 * read, so a usage error returns 2 even when the data is unreadable too.
 */
#include "tools/dsv_commands.h"

#include "formats/dsv/dsv_lenex.h"
#include "formats/dsv/dsv_loading.h"
#include "formats/dsv/dsv_lookups.h"
#include "formats/dsv/dsv_reader.h"
#include "formats/dsv/dsv_writer.h"

#include <QSet>

namespace qvl::tools {

namespace {

// Works in three steps: find the list within the bytes, decode its text, parse it. A missing list
// and a ReadError both end as one line in err and an empty result; other exceptions pass through
// to the caller.
std::optional<dsv::Document> load(const QByteArray& bytes, QByteArray& err)
{
    const std::optional<QByteArray> list = dsv::extractListData(bytes);
    if (!list) {
        err += "no DSV list found\n";
        return std::nullopt;
    }
    try {
        return dsv::parseDocument(dsv::decodeText(*list));
    } catch (const dsv::ReadError& e) {
        err += e.errorDescription().toUtf8() + '\n';
        return std::nullopt;
    }
}

void count(QByteArray& out, const char* name, size_t n)
{
    out += QByteArray(name) + ": " + QByteArray::number(qulonglong(n)) + '\n';
}

} // namespace

int dsvDump(const QByteArray& bytes, QByteArray& out, QByteArray& err)
{
    const std::optional<dsv::Document> d = load(bytes, err);
    if (!d)
        return 1;
    out += "list: " + dsv::rawValue(d->listType).toUtf8() + '\n';
    out += "version: " + QByteArray::number(d->version) + '\n';
    out += "meet: " + d->meetName.toUtf8() + " (" + d->meetCity.toUtf8() + ")\n";
    count(out, "sessions", d->sessions.size());
    count(out, "events", d->events.size());
    count(out, "rankings", d->rankings.size());
    count(out, "qualifyingTimes", d->qualifyingTimes.size());
    count(out, "fees", d->fees.size());
    count(out, "clubs", d->clubs.size());
    count(out, "officials", d->officials.size());
    count(out, "panel", d->panel.size());
    count(out, "coaches", d->coaches.size());
    count(out, "persons", d->persons.size());
    count(out, "starts", d->starts.size());
    // Counts starts whose time is absent, which the plain count above cannot show.
    count(out, "startsWithoutTime",
          size_t(std::count_if(d->starts.begin(), d->starts.end(), [](const dsv::Start& s) { return !s.time; })));
    count(out, "relayTeams", d->relayTeams.size());
    count(out, "relayStarts", d->relayStarts.size());
    count(out, "relayMembers", d->relayMembers.size());
    count(out, "results", d->results.size());
    count(out, "relayResults", d->relayResults.size());
    count(out, "splits", d->splits.size());
    count(out, "relaySplits", d->relaySplits.size());
    count(out, "reactions", d->reactions.size());
    count(out, "relayReactions", d->relayReactions.size());
    // Counts distinct people by club number, club name and id together. The separator keeps
    // neighbouring fields apart, and a total below "persons" means some keys occur more than once.
    QSet<QString> keys;
    for (const dsv::Person& p : d->persons)
        keys.insert(QString::number(p.clubNumber) + u'|' + p.club + u'|' + QString::number(p.id));
    count(out, "personKeys", size_t(keys.size()));
    for (const dsv::Club& c : d->clubs)
        out += "club: " + c.name.toUtf8() + " " + QByteArray::number(c.number) + '\n';
    // Warnings are part of the normal output and leave the status at 0.
    for (const QString& w : d->warnings)
        out += "warning: " + w.toUtf8() + '\n';
    return 0;
}

int dsvWrite(const QStringList& args, const QByteArray& bytes, QByteArray& out, QByteArray& err)
{
    std::optional<dsv::ListType> type;
    qint64 version = 8;
    // Options come in pairs of name and value, hence the step of two.
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--type"))
            type = dsv::listTypeFromText(args[i + 1]);
        else if (args[i] == QLatin1String("--version"))
            version = args[i + 1].toLongLong();
        else
            return 2;
    }
    const std::optional<dsv::Document> d = load(bytes, err);
    if (!d)
        return 1;
    // Without --type the list keeps the type it was read with, whereas the version defaults to 8
    // whatever the source had.
    out += dsv::writeList(*d, type.value_or(d->listType), version).toUtf8();
    return 0;
}

int dsvLenex(const QStringList& args, const QByteArray& bytes, QByteArray& out, QByteArray& err)
{
    bool notes = false;
    for (const QString& a : args) {
        if (a != QLatin1String("--notes"))
            return 2;
        notes = true;
    }
    const std::optional<dsv::Document> d = load(bytes, err);
    if (!d)
        return 1;
    // The Lenex data goes to out and the notes to err, so asking for notes does not alter the
    // data.
    out += dsv::lenexData(*d, {}, QDate::currentDate());
    if (notes) {
        for (const QString& note : dsv::lenexConversionNotes(*d, false))
            err += note.toUtf8() + '\n';
        if (const auto madeUp = dsv::madeUpIDNote(*d))
            err += madeUp->toUtf8() + '\n';
    }
    return 0;
}

} // namespace qvl::tools
