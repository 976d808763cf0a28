#include "MapDefinition.h"

namespace kvarnol::maps {

TablesById::TablesById(const MapDefinition& definition) {
    tables_.reserve(definition.items.size());
    for (const MapItem& item : definition.items)
        if (item.kind == ItemKind::Table && item.uniqueId)
            tables_.emplace(*item.uniqueId, &item); // the first of an id stays
}

const MapItem* TablesById::find(std::uint32_t id) const {
    const auto found = tables_.find(id);
    return found == tables_.end() ? nullptr : found->second;
}

} // namespace kvarnol::maps
