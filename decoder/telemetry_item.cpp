// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "telemetry_item.h"

#include <cassert>

namespace kelma {

// Turns a 1-based item number into an index from 0 into the catalogue, so item 1 is entry 0, and
// builds captions on that lookup; callers must keep the number within 1 to `ItemCount`.
const TelemetryItem& CatalogueItem(int number) {
    assert(number >= 1 && number <= ItemCount);
    return ItemCatalogue[static_cast<std::size_t>(number - 1)];
}

std::u16string ItemCaption(int number) {
    const TelemetryItem& item = CatalogueItem(number);
    std::u16string_view name = item.name;
    // Only the view shrinks, so the catalogue's own name keeps its padding.
    while (!name.empty() && name.back() == u' ') {
        name.remove_suffix(1);
    }
    std::u16string caption(name);
    if (!item.unit.empty()) {
        caption.append(u" [").append(item.unit).append(u"]");
    }
    return caption;
}

}  // namespace kelma
