#include "engine/ControlUnitType.h"

namespace kvarnol {

const ControlUnitType* controlUnitTypeById(std::string_view id) {
    for (const ControlUnitType& type : controlUnitTypes)
        if (type.id == id)
            return &type;
    return nullptr;
}

} // namespace kvarnol
