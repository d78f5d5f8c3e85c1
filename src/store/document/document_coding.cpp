#include "store/document/document_coding.h"

#include "platform/first_frame_hold.h"
#include "store/document/document_layout.h"
#include "store/document/json_duplicate_names.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QScopeGuard>
#include <QThread>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace qvl {

namespace {

using document_layout::ByteRange;
using document_layout::ChunkFound;
using document_layout::Element;
using document_layout::forEachLargeList;
using document_layout::largeListKeys;
using document_layout::LayoutScanner;
using document_layout::minChunkBytes;
using document_layout::SplitList;
using document_layout::workers;

// ----- reading the root, on one thread -----------------------------------------------------------

const QStringList& databaseKeys()
{
    static const QStringList keys = [] {
        QStringList all = TeamDatabase().toJson().keys();
        all << QStringLiteral("facilitySetup") << QStringLiteral("databaseID");
        return all;
    }();
    return keys;
}

// Reads a parsed root object whose bytes are `bytes` (for the scan of
// repeated names).
TeamDatabase readRoot(QJsonObject root, const QByteArray& bytes)
{
    // Any JSON object would otherwise read as an empty database, which the
    // next autosave would write over the file.
    const QStringList& keys = databaseKeys();
    if (std::none_of(keys.cbegin(), keys.cend(), [&](const QString& key) { return root.contains(key); }))
        throw JsonReadError(QStringLiteral("The file does not hold a database."));

    // A name given twice in one object is unreadable content: the parser kept
    // one value and dropped the others. The values that lost are counted as
    // left out; a record holding a repeated name is left out as a whole, like
    // any record that cannot be read, so the report and the copy of the
    // original follow as for those.
    std::map<QString, qint64> repeated;
    const DuplicateMemberNames duplicates = findDuplicateMemberNames(bytes);
    for (const auto& [name, count] : duplicates.repeatedAtRoot) {
        if (keys.contains(name))
            repeated[name] += count;
    }
    for (const auto& [name, positions] : duplicates.damagedItems) {
        if (!keys.contains(name) || positions.empty())
            continue;
        const QJsonValue value = root.value(name);
        if (value.isArray() && !positions.contains(-1)) {
            QJsonArray array = value.toArray();
            for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
                if (*it < array.size())
                    array.removeAt(qsizetype(*it));
            }
            root.insert(name, array);
        } else {
            root.remove(name);
        }
        repeated[name] += qint64(positions.size());
    }
    TeamDatabase db = TeamDatabase::fromJson(root);
    for (const auto& [name, count] : repeated)
        db.droppedOnDecode[name] += count;
    return db;
}

// ----- running chunks of work on every core ------------------------------------------------------

// Runs every task once, on the calling thread and workers() - 1 others. The
// tasks must not throw.
void runAll(const std::vector<std::function<void()>>& tasks)
{
    if (tasks.empty())
        return;
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t i = next.fetch_add(1); i < tasks.size(); i = next.fetch_add(1))
            tasks[i]();
    };
    const size_t helpers = std::min(workers(), tasks.size()) - 1;
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (size_t i = 0; i < helpers; ++i) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break; // the threads already started and this one do the rest
        }
    }
    work();
    for (std::thread& thread : threads)
        thread.join();
}



// ----- reading the elements ---------------------------------------------------------------------

// What one chunk of a list's elements read to.
template <typename List>
struct DecodedChunk {
    List kept;
    qint64 lost = 0;
    QStringList unknown; // what this version cannot keep, under the list's key (JsonUnknownContent)
    bool invalid = false; // an element that is not valid JSON: the whole document goes to the one-thread reader
    std::exception_ptr failure;
};

qint64 membersIn(const QJsonArray& array);
qint64 membersIn(const QJsonObject& object);

// The members inside one value; read through the container's reference, so
// that values other than objects and lists are never copied out.
qint64 membersIn(const QJsonValueConstRef& value)
{
    switch (value.type()) {
    case QJsonValue::Object:
        return membersIn(value.toObject());
    case QJsonValue::Array:
        return membersIn(value.toArray());
    default:
        return 0;
    }
}

// The members of an object and of every object inside it, as the parser kept
// them: a name given twice in one object is kept once.
qint64 membersIn(const QJsonObject& object)
{
    qint64 count = object.size();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        count += membersIn(it.value());
    return count;
}

qint64 membersIn(const QJsonArray& array)
{
    qint64 count = 0;
    for (auto it = array.constBegin(); it != array.constEnd(); ++it)
        count += membersIn(*it);
    return count;
}

// Gives the memory of the whole pages inside [begin, end) back to the system:
// their bytes read as zeros afterwards. What a chunk decoded is no longer
// needed, and a large document would otherwise stay whole in memory beside
// the records made from it.
bool releasePages(char* begin, char* end)
{
#if defined(__linux__) && defined(MADV_DONTNEED)
    static const std::uintptr_t page = std::uintptr_t(std::max<long>(4096, ::sysconf(_SC_PAGESIZE)));
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) & ~(page - 1);
    const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(end) & ~(page - 1);
    if (to <= from)
        return false;
    return ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED) == 0;
#else
    Q_UNUSED(begin);
    Q_UNUSED(end);
    return false;
#endif
}

// One element read the old way, through Qt's document: for the forms the
// tree declines, so that each of them is judged as before.
template <typename List>
bool decodeThroughDocument(const char* bytes, qsizetype size, qint64 members, DecodedChunk<List>& chunk)
{
    using T = typename List::value_type;
    QJsonParseError error;
    const QJsonDocument element = QJsonDocument::fromJson(QByteArray::fromRawData(bytes, size), &error);
    if (error.error != QJsonParseError::NoError || !element.isObject()) {
        chunk.invalid = true;
        return false;
    }
    // As in the whole document: a record holding a repeated name is left
    // out as a whole. Each colon of valid JSON begins a member, so the
    // parser kept fewer exactly when a name came twice.
    if (membersIn(element.object()) != members) {
        ++chunk.lost;
        return true;
    }
    try {
        chunk.kept.append(JsonCoder<T>::read(QJsonValue(element.object())));
    } catch (const JsonReadError&) {
        ++chunk.lost;
    }
    return true;
}

template <typename List>
void decodeChunk(const char* key, const char* base, const Element* first, const Element* last, DecodedChunk<List>& chunk)
{
    using T = typename List::value_type;
    try {
        chunk.kept.reserve(qsizetype(last - first));
        // What the records hold that this version cannot keep is noted as
        // they are read, as the one-thread reader notes it.
        JsonUnknownContent found;
        const auto keepUnknown = qScopeGuard([&] { chunk.unknown = found.places(); });
        // Each record is read straight from its bytes; Qt's document is built
        // only for a record in a form the tree does not take.
        JsonTree tree;
        for (const Element* range = first; range != last; ++range) {
            const JsonUnknownContent::Kept unknown(&found, key);
            const char* bytes = base + range->begin;
            const qsizetype size = range->end - range->begin;
            if (!tree.parse(std::string_view(bytes, size_t(size)))) {
                if (!decodeThroughDocument(bytes, size, range->members, chunk))
                    return;
                continue;
            }
            if (tree.hasRepeatedName()) {
                ++chunk.lost;
                continue;
            }
            try {
                chunk.kept.append(JsonCoder<T>::read(tree.root()));
            } catch (const JsonReadError&) {
                ++chunk.lost;
            }
        }
    } catch (...) {
        chunk.failure = std::current_exception();
    }
}

// The chunks' tasks, added by the scan while the workers take them.
class ChunkQueue {
public:
    void push(std::function<void()> task)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_ready.notify_one();
    }

    // No more tasks come; with `drop`, those not yet taken are not run.
    void close(bool drop)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_closed = true;
            if (drop)
                m_next = m_tasks.size();
        }
        m_ready.notify_all();
    }

    // Runs tasks until the queue is closed and none is left; `afterTask`,
    // when given, after each.
    void work(const std::function<void()>& afterTask = {})
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_ready.wait(lock, [this] { return m_next < m_tasks.size() || m_closed; });
            if (m_next >= m_tasks.size())
                return;
            std::function<void()> task = std::move(m_tasks[m_next++]);
            lock.unlock();
            task();
            if (afterTask)
                afterTask();
            lock.lock();
        }
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_tasks;
    size_t m_next = 0;
    bool m_closed = false;
};

// The threads that work through a queue beside the calling thread; the
// queue is closed, dropping what is left, and the threads joined however the
// calling thread leaves.
// While a starting window holds the helpers back (see first_frame_hold.h),
// only those the idle cores allow are started, the rest once it lets them
// go: the calling thread asks again as it goes (`startUnlessHeld`).
class ChunkWorkers {
public:
    ChunkWorkers(ChunkQueue& queue, size_t threads) : m_queue(queue), m_wanted(threads) { startUnlessHeld(); }

    void startUnlessHeld()
    {
        if (m_threads.size() >= m_wanted)
            return;
        const size_t allowed = first_frame_hold::helpersAllowed(m_wanted);
        while (m_threads.size() < allowed) {
            try {
                m_threads.emplace_back([queue = &m_queue] { queue->work(); });
            } catch (const std::system_error&) {
                m_wanted = m_threads.size(); // those started and the calling thread do the rest
                break;
            }
        }
    }
    ~ChunkWorkers()
    {
        m_queue.close(true);
        for (std::thread& thread : m_threads)
            thread.join();
    }
    ChunkWorkers(const ChunkWorkers&) = delete;
    ChunkWorkers& operator=(const ChunkWorkers&) = delete;

private:
    ChunkQueue& m_queue;
    size_t m_wanted;
    std::vector<std::thread> m_threads;
};

// The chunks of one large list: made by the scan, read by the workers, put
// together into the database once every chunk is read.
class ListChunks {
public:
    virtual ~ListChunks() = default;
    // The task that reads one chunk (made on the scanning thread only).
    virtual std::function<void()> task(std::vector<Element> elements) = 0;
    virtual bool allParsed() const = 0; // false: an element is not valid JSON
    virtual void finish(TeamDatabase& db) = 0;
};

template <typename List>
class TypedListChunks final : public ListChunks {
public:
    TypedListChunks(const char* key, List TeamDatabase::*member, const QByteArray& bytes, char* writable,
                    std::atomic<bool>& released)
        : m_key(key), m_member(member), m_bytes(bytes), m_writable(writable), m_released(released)
    {
    }

    std::function<void()> task(std::vector<Element> elements) override
    {
        // A deque keeps the chunks already handed out where they are.
        DecodedChunk<List>* chunk = &m_chunks.emplace_back();
        return [this, chunk, elements = std::move(elements)] {
            const Element* first = elements.data();
            const Element* last = first + elements.size();
            decodeChunk(m_key, m_bytes.constData(), first, last, *chunk);
            if (m_writable && releasePages(m_writable + first->begin, m_writable + (last - 1)->end))
                m_released.store(true, std::memory_order_relaxed);
        };
    }

    bool allParsed() const override
    {
        return std::none_of(m_chunks.begin(), m_chunks.end(), [](const DecodedChunk<List>& c) { return c.invalid; });
    }

    void finish(TeamDatabase& db) override
    {
        qint64 lost = 0;
        qsizetype kept = 0;
        for (const DecodedChunk<List>& chunk : m_chunks) {
            if (chunk.failure)
                std::rethrow_exception(chunk.failure);
            lost += chunk.lost;
            kept += chunk.kept.size();
            db.unknownOnDecode += chunk.unknown;
        }
        if (m_chunks.empty())
            return;
        List& list = db.*m_member;
        list.reserve(kept);
        for (DecodedChunk<List>& chunk : m_chunks) {
            list.append(std::move(chunk.kept));
            chunk.kept = List();
        }
        if (lost > 0)
            db.droppedOnDecode[QString::fromLatin1(m_key)] += lost;
    }

private:
    const char* m_key;
    List TeamDatabase::*m_member;
    const QByteArray& m_bytes;
    char* m_writable;
    std::atomic<bool>& m_released;
    std::deque<DecodedChunk<List>> m_chunks;
};

// ----- writing ------------------------------------------------------------------------------------

// One value written compactly, as the document writer writes it inside an
// object or a list.
QByteArray compactValue(const QJsonValue& value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

struct EncodedChunk {
    QByteArray bytes;
    bool failed = false;
};

template <typename List>
void encodeChunk(const List& list, qsizetype first, qsizetype last, EncodedChunk& chunk)
{
    using T = typename List::value_type;
    try {
        for (qsizetype i = first; i < last; ++i) {
            const QJsonValue value = JsonCoder<T>::write(list.at(i));
            if (!value.isObject()) {
                chunk.failed = true;
                return;
            }
            if (i > first)
                chunk.bytes += ',';
            chunk.bytes += QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
        }
    } catch (...) {
        // The one-thread writer reports the first record that fails.
        chunk.failed = true;
    }
}

} // namespace

TeamDatabase decodeDocumentSequentially(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw JsonReadError(QStringLiteral("The file is not valid JSON (%1 at byte %2).")
                                .arg(error.errorString())
                                .arg(error.offset));
    if (!doc.isObject())
        throw JsonReadError(QStringLiteral("The file does not hold a database."));
    return readRoot(doc.object(), bytes);
}

namespace {

// `writable` is the bytes' own memory when each chunk's pages may be given
// back once it is decoded, else null; `released` tells whether any were.
std::optional<TeamDatabase> decodeInParallel(const QByteArray& bytes, char* writable, std::atomic<bool>& released)
{
    // Chunks of about the same number of bytes, several per core so that
    // one slow chunk does not hold up the rest.
    const qsizetype chunkBytes = std::max<qsizetype>(minChunkBytes, bytes.size() / qsizetype(workers() * 8));
    std::vector<std::unique_ptr<ListChunks>> lists;
    forEachLargeList([&](const char* key, auto member) {
        using List = std::remove_cvref_t<decltype(std::declval<TeamDatabase&>().*member)>;
        lists.push_back(std::make_unique<TypedListChunks<List>>(key, member, bytes, writable, released));
    });

    ChunkQueue queue;
    std::optional<std::vector<SplitList>> layout;
    QByteArray rest;
    QJsonDocument restDocument;
    TeamDatabase db;
    std::exception_ptr restFailure;
    {
        // The elements are read on the other cores while this one scans; a
        // document of a few chunks is read on this thread alone.
        ChunkWorkers helpers(queue, std::min(workers() - 1, size_t(bytes.size() / chunkBytes)));
        layout = LayoutScanner(bytes, chunkBytes, [&](size_t list, std::vector<Element> elements) {
                     queue.push(lists[list]->task(std::move(elements)));
                     helpers.startUnlessHeld();
                 }).scan();
        if (!layout)
            return std::nullopt;
        queue.close(false);

        // The rest of the document: its bytes with each large list emptied.
        qsizetype size = bytes.size();
        for (const SplitList& list : *layout)
            size -= list.array.end - list.array.begin - 2;
        rest.reserve(size);
        qsizetype from = 0;
        for (const SplitList& list : *layout) {
            rest.append(bytes.constData() + from, list.array.begin - from);
            rest.append("[]", 2);
            from = list.array.end;
        }
        rest.append(bytes.constData() + from, bytes.size() - from);
        QJsonParseError error;
        restDocument = QJsonDocument::fromJson(rest, &error);
        if (error.error != QJsonParseError::NoError || !restDocument.isObject())
            return std::nullopt;
        // The rest is read while the other threads still read the lists;
        // what it throws waits until every element is known to parse.
        try {
            db = readRoot(restDocument.object(), rest);
        } catch (...) {
            restFailure = std::current_exception();
        }
        queue.work([&] { helpers.startUnlessHeld(); });
    }

    // Every element must have parsed before anything can be refused, so that
    // a document that is not valid JSON gets the parser's message, as before.
    if (!std::all_of(lists.begin(), lists.end(), [](const auto& list) { return list->allParsed(); }))
        return std::nullopt;
    if (restFailure)
        std::rethrow_exception(restFailure);
    for (const auto& list : lists)
        list->finish(db);
    // Sorted and each place once, as the one-thread reader gives them.
    db.unknownOnDecode.sort();
    db.unknownOnDecode.removeDuplicates();
    if (db.unknownOnDecode.size() > JsonUnknownContent::maxPlaces)
        db.unknownOnDecode.resize(JsonUnknownContent::maxPlaces);
    return db;
}

} // namespace

std::optional<TeamDatabase> decodeDocumentInParallel(const QByteArray& bytes)
{
    std::atomic<bool> released{false};
    return decodeInParallel(bytes, nullptr, released);
}

std::optional<TeamDatabase> decodeDocumentInParallelReleasing(QByteArray& bytes)
{
    std::atomic<bool> released{false};
    // Below a megabyte the memory is not worth a second read of the file
    // where the bytes are needed after all.
    constexpr qsizetype worthReleasing = qsizetype(1) << 20;
    if (bytes.size() < worthReleasing)
        return decodeInParallel(bytes, nullptr, released);
    // Only memory of the bytes' own: data() makes a shared copy its own first.
    std::optional<TeamDatabase> db;
    try {
        db = decodeInParallel(bytes, bytes.data(), released);
    } catch (...) {
        if (released.load())
            bytes = QByteArray();
        throw;
    }
    if (released.load())
        bytes = QByteArray();
    return db;
}

QByteArray encodeDocumentSequentially(const TeamDatabase& database)
{
    // QJsonObject keeps its keys sorted, so every object comes out with
    // sorted keys.
    return QJsonDocument(database.toJson()).toJson(QJsonDocument::Compact);
}

std::optional<FileBytes> encodeDocumentInParts(const TeamDatabase& database)
{
    TeamDatabase rest = database;
    forEachLargeList([&](const char*, auto member) { rest.*member = {}; });
    QJsonObject root;
    try {
        root = rest.toJson();
    } catch (const JsonWriteError&) {
        return std::nullopt;
    }

    std::vector<std::function<void()>> tasks;
    std::map<QString, std::vector<EncodedChunk>> encoded;
    forEachLargeList([&](const char* key, auto member) {
        const auto& list = database.*member;
        std::vector<EncodedChunk>& chunks = encoded[QString::fromLatin1(key)];
        const qsizetype count = list.size();
        const size_t target = std::max<size_t>(16, size_t(count) / (workers() * 8));
        chunks.resize(size_t((count + qsizetype(target) - 1) / qsizetype(target)));
        for (size_t c = 0; c < chunks.size(); ++c) {
            const qsizetype first = qsizetype(c * target);
            const qsizetype last = std::min(count, first + qsizetype(target));
            tasks.emplace_back([&list, first, last, chunk = &chunks[c]] { encodeChunk(list, first, last, *chunk); });
        }
    });
    runAll(tasks);

    for (const auto& [key, chunks] : encoded) {
        for (const EncodedChunk& chunk : chunks) {
            if (chunk.failed)
                return std::nullopt;
        }
    }

    // The root as the document writer writes it: keys in the object's order
    // (sorted), no space anywhere. The lists' chunks become parts as they
    // are; the root's own small pieces between them are gathered into one
    // part each.
    FileBytes document;
    QByteArray glue;
    const auto addChunk = [&](QByteArray&& chunk) {
        if (chunk.isEmpty())
            return;
        document.append(std::exchange(glue, QByteArray()));
        document.append(std::move(chunk));
    };
    glue += '{';
    bool firstMember = true;
    for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
        if (!firstMember)
            glue += ',';
        firstMember = false;
        glue += compactValue(QJsonValue(it.key()));
        glue += ':';
        const auto list = encoded.find(it.key());
        if (list == encoded.end()) {
            glue += compactValue(it.value());
            continue;
        }
        glue += '[';
        bool firstChunk = true;
        for (EncodedChunk& chunk : list->second) {
            if (chunk.bytes.isEmpty())
                continue;
            if (!firstChunk)
                glue += ',';
            firstChunk = false;
            addChunk(std::move(chunk.bytes));
        }
        glue += ']';
    }
    glue += '}';
    document.append(std::move(glue));
    return document;
}

std::optional<QByteArray> encodeDocumentInParallel(const TeamDatabase& database)
{
    std::optional<FileBytes> document = encodeDocumentInParts(database);
    if (!document)
        return std::nullopt;
    // At this size, even the first touch of the output's pages is worth
    // sharing: the parts are copied into place on every core.
    const std::vector<QByteArray>& parts = document->parts();
    QByteArray out(document->size(), Qt::Uninitialized);
    std::vector<std::function<void()>> copies;
    constexpr qsizetype copyBytes = 4 * 1024 * 1024;
    size_t first = 0;
    qsizetype offset = 0;
    qsizetype firstOffset = 0;
    qsizetype pending = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        pending += parts[i].size();
        offset += parts[i].size();
        if (pending >= copyBytes || i + 1 == parts.size()) {
            copies.emplace_back([&parts, first, last = i + 1, to = out.data() + firstOffset] {
                char* at = to;
                for (size_t p = first; p < last; ++p) {
                    std::memcpy(at, parts[p].constData(), size_t(parts[p].size()));
                    at += parts[p].size();
                }
            });
            first = i + 1;
            firstOffset = offset;
            pending = 0;
        }
    }
    runAll(copies);
    return out;
}

QByteArray encodeDatabase(const TeamDatabase& database)
{
    if (std::optional<QByteArray> bytes = encodeDocumentInParallel(database))
        return std::move(*bytes);
    return encodeDocumentSequentially(database);
}

FileBytes encodeDatabaseInParts(const TeamDatabase& database)
{
    if (std::optional<FileBytes> parts = encodeDocumentInParts(database))
        return std::move(*parts);
    return FileBytes(encodeDocumentSequentially(database));
}

TeamDatabase decodeDatabase(const QByteArray& bytes)
{
    if (std::optional<TeamDatabase> db = decodeDocumentInParallel(bytes))
        return std::move(*db);
    return decodeDocumentSequentially(bytes);
}

ReadingForWaitingWindow::ReadingForWaitingWindow()
    : m_before(std::exchange(document_layout::readingForWaitingWindow, true))
{
}

ReadingForWaitingWindow::~ReadingForWaitingWindow()
{
    document_layout::readingForWaitingWindow = m_before;
}

} // namespace qvl
