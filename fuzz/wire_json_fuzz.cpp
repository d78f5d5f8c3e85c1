// Sync payloads from another device: the bytes as up to three JSON texts
// separated by NUL bytes (which no JSON text holds). Nothing may crash; every
// text read writes back and reads again equal, with the same bytes the second
// time; the comparison form is idempotent; carrying unknown members and the
// three-way merge over the texts end and give values that write and read back
// equal. Read with its layout, a text reads as it reads without, or fails
// as it does, and its tree takes no more than the layout counted.

#include "fuzz/fuzz_target.h"
#include "sync/wire/wire_json.h"
#include "sync/wire/wire_key_schema.h"

#include <optional>
#include <vector>

namespace wire_json_fuzz {

using qvl::WireJSON;

const QSet<QString>& preservedKeys()
{
    static const QSet<QString> keys{QStringLiteral("relayLegs"), QStringLiteral("prelimRelayLegs")};
    return keys;
}

void checkWritable(const WireJSON& value)
{
    const QByteArray written = value.write();
    const auto again = WireJSON::tryRead(written);
    QVL_FUZZ_CHECK(again.has_value());
    QVL_FUZZ_CHECK(again->write() == written);
}

// Values read from JSON hold no NaN, so they equal themselves.
void checkRead(const WireJSON& value)
{
    const QByteArray written = value.write();
    const auto again = WireJSON::tryRead(written);
    QVL_FUZZ_CHECK(again.has_value());
    QVL_FUZZ_CHECK(*again == value);
    QVL_FUZZ_CHECK(qHash(*again) == qHash(value));
    QVL_FUZZ_CHECK(again->write() == written);

    const WireJSON normal = value.normalized(preservedKeys());
    QVL_FUZZ_CHECK(normal.normalized(preservedKeys()).write() == normal.write());
}

} // namespace wire_json_fuzz

QVL_FUZZ_TARGET(wire_json)
{
    using namespace wire_json_fuzz;
    const QByteArray bytes = qvl::fuzz::bytesOf(data, size);
    std::vector<WireJSON> values;
    for (const QByteArray& part : bytes.split('\0')) {
        if (values.size() == 3)
            break;
        const WireJSON::Layout layout = WireJSON::layout(part);
        std::optional<WireJSON> laidOut;
        try {
            laidOut = WireJSON::read(part, layout);
        } catch (...) {
        }
        QVL_FUZZ_CHECK(laidOut == WireJSON::tryRead(part));
        if (laidOut)
            QVL_FUZZ_CHECK(layout.treeBytes >= qint64(sizeof(WireJSON)) + WireJSON::heldBytes(*laidOut));
        if (auto value = WireJSON::tryRead(part)) {
            checkRead(*value);
            values.push_back(std::move(*value));
        }
    }
    if (values.empty())
        return 0;
    const WireJSON& local = values[0];
    const WireJSON& base = values[values.size() > 2 ? 1 : 0];
    const WireJSON& remote = values.back();

    const qvl::WireKeySchema schema = qvl::WireKeySchema::meet();
    checkWritable(local.carryingUnknownKeys(remote, schema));
    const QByteArray carried = qvl::carryUnknownKeys(local.write(), remote.write(), schema);
    QVL_FUZZ_CHECK(WireJSON::tryRead(carried).has_value());

    checkWritable(WireJSON::threeWayMerge(local, &base, remote, preservedKeys()));
    checkWritable(WireJSON::threeWayMerge(local, nullptr, remote, preservedKeys()));
    // The remote side unchanged: the local value comes back.
    QVL_FUZZ_CHECK(WireJSON::threeWayMerge(local, &remote, remote, preservedKeys()).write() == local.write());
    return 0;
}
