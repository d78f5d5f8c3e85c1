/*
 * Keeps the do-nothing bridge class private and hands out one shared, stateless instance through
 * its interface.
 */
#include "io/import/lenex_dsv_bridge.h"

namespace qvl {

namespace {

class NullDsvLenexBridge final : public DsvLenexBridge {
public:
    std::optional<DsvLenexList> lenexList(const QByteArray&, const TeamDatabase*) const override { return std::nullopt; }
    std::optional<QString> refusal(const QByteArray&) const override { return std::nullopt; }
    void afterImport(const DsvLenexList&, const LenexMeet&, TeamDatabase&, const ImportOptions&) const override {}
};

} // namespace

const DsvLenexBridge& nullDsvLenexBridge()
{
    // Built once, on the first call, even with several threads; it lives until program exit, so
    // callers may keep the reference.
    static const NullDsvLenexBridge bridge;
    return bridge;
}

} // namespace qvl
