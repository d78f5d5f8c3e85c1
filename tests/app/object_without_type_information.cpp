// Built without run-time type information, as the web engine's own items
// are: the objects made here are what an accessibility factory meets when
// such an item takes focus.
#include "object_without_type_information.h"

namespace qvl::test {
namespace {

class ObjectWithoutTypeInformation : public QObject {
public:
    using QObject::QObject;

    bool event(QEvent* event) override { return QObject::event(event); }
};

} // namespace

QObject* makeObjectWithoutTypeInformation(QObject* parent)
{
    return new ObjectWithoutTypeInformation(parent);
}

} // namespace qvl::test
