#include "MapDefinition.h"

namespace kvarnol::maps {

const MapItem* MapDefinition::tableWithId(std::uint32_t id) const {
    for (const MapItem& item : items)
        if (item.kind == ItemKind::Table && item.uniqueId == id)
            return &item;
    return nullptr;
}

} // namespace kvarnol::maps
