// The officials a club lists for a meet's DSV entries, as kept in the
// settings file, which anything can have edited: reading never fails hard,
// and whatever is read writes out and reads back the same.

#include "formats/dsv/dsv_officials_store.h"
#include "fuzz/fuzz_target.h"

QVL_FUZZ_TARGET(dsv_officials)
{
    using namespace qvl::DSVEntriesExport;
    const std::vector<OfficialInfo> officials = officialsFromJSON(qvl::fuzz::bytesOf(data, size));
    QVL_FUZZ_CHECK(officialsFromJSON(officialsJSON(officials)) == officials);
    return 0;
}
