/*
 * Looks up a table's axes and finds tables by id, with a shared empty axis standing in where an
 * item has none.
 */
#include "maps/MapDefinition.h"

namespace kvarnol::maps {

namespace {

// One static object, so the reference that x() and y() return stays valid after the call.
const Axis& noAxis() {
    static const Axis none;
    return none;
}

} // namespace

const Axis& MapItem::x() const {
    return axes ? axes->x : noAxis();
}

const Axis& MapItem::y() const {
    return axes ? axes->y : noAxis();
}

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
