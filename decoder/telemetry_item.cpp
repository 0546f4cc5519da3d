// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "telemetry_item.h"

#include <cassert>

namespace kelma {

// The spellings are the beacon documentation's own, oddities included (two blanks in item 4,
// "switch" in item 12, no sign in item 14, items 11 and 22 sharing a name): stations compare
// them with other tools' output.
const std::array<TelemetryItem, ItemCount> ItemCatalogue = {{
    {1, u"Battery Voltage", u"mV", ItemKind::Analog},
    {2, u"Battery Current", u"mA", ItemKind::Analog},
    {3, u"Battery Temp_1", u"C", ItemKind::Analog},
    {4, u"Battery  Temp_2", u"C", ItemKind::Analog},
    {5, u"Antenna S-Band Temp", u"C", ItemKind::Analog},
    {6, u"1200TX Temp", u"C", ItemKind::Analog},
    {7, u"Board Temp", u"C", ItemKind::Analog},
    {8, u"9600TX Temp", u"C", ItemKind::Analog},
    {9, u"Share Memory", u"", ItemKind::Flag},
    {10, u"Reservation Command", u"", ItemKind::Flag},
    {11, u"Operation Mode", u"", ItemKind::Flag},
    {12, u"Kill switch MAIN", u"", ItemKind::Flag},
    {13, u"Kill Switch COM", u"", ItemKind::Flag},
    {14, u"Solar Cell X", u"", ItemKind::Flag},
    {15, u"Solar Cell +Y", u"", ItemKind::Flag},
    {16, u"Solar Cell -Y", u"", ItemKind::Flag},
    {17, u"Solar Cell +Z", u"", ItemKind::Flag},
    {18, u"Solar Cell -Z", u"", ItemKind::Flag},
    {19, u"SW_AODS", u"", ItemKind::Flag},
    {20, u"MUX_OBO", u"", ItemKind::Flag},
    {21, u"Time (hr from restart)", u"", ItemKind::HoursCounter},
    {22, u"Operation Mode", u"", ItemKind::MissionMode},
}};

const TelemetryItem& CatalogueItem(int number) {
    assert(number >= 1 && number <= ItemCount);
    return ItemCatalogue[static_cast<std::size_t>(number - 1)];
}

std::u16string ItemCaption(int number) {
    const TelemetryItem& item = CatalogueItem(number);
    std::u16string_view name = item.name;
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
