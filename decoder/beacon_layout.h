// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

// The shape of a beacon line worked out from its description at compile time: the counts,
// the groups and the words that every reader of a line takes its layout from. The checks
// below hold what the fast paths rely on, so that a row that breaks it fails to compile.

#include "beacon_format.h"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <type_traits>

namespace kelma {

inline constexpr int ItemCount = static_cast<int>(ItemCatalogue.size());

inline constexpr int AnalogItemCount = [] {
    int count = 0;
    for (const TelemetryItem& item : ItemCatalogue) {
        count += item.kind == ItemKind::Analog ? 1 : 0;
    }
    return count;
}();

inline constexpr std::string_view CallSignText = BeaconCallSign;
inline constexpr std::string_view NameText = BeaconName;

/// The characters of the call sign and the name together, blanks not counted.
inline constexpr std::size_t HeaderCharacters = CallSignText.size() + NameText.size();

/// A group of the payload as the beacon sends it, one blank before the next.
struct PayloadGroup {
    std::size_t position;  ///< 1-based position of its first character in the payload
    std::size_t width;
};

namespace detail {

/// Each field position once, in payload order: the items of one flag digit share a group.
constexpr std::size_t CountGroups() {
    std::size_t count = 0;
    std::size_t last = 0;
    for (const TelemetryItem& item : ItemCatalogue) {
        count += item.field.position != last ? 1 : 0;
        last = item.field.position;
    }
    return count;
}

}  // namespace detail

inline constexpr std::size_t GroupCount = detail::CountGroups();

inline constexpr std::array<PayloadGroup, GroupCount> BeaconGroups = [] {
    std::array<PayloadGroup, GroupCount> groups{};
    std::size_t count = 0;
    for (const TelemetryItem& item : ItemCatalogue) {
        if (count == 0 || groups[count - 1].position != item.field.position) {
            groups[count++] = {item.field.position, item.field.width};
        }
    }
    return groups;
}();

/// A beacon line is a payload when it normalises to exactly this many characters.
inline constexpr std::size_t PayloadLength =
    BeaconGroups.back().position + BeaconGroups.back().width - 1;

/// The one-character groups, which follow the two-character ones.
inline constexpr std::size_t DigitFieldCount =
    GroupCount - static_cast<std::size_t>(AnalogItemCount);

/// The groups that hold flags, which lead the one-character groups.
inline constexpr std::size_t FlagDigitCount = [] {
    std::size_t count = 0;
    std::size_t last = 0;
    for (const TelemetryItem& item : ItemCatalogue) {
        if (item.kind == ItemKind::Flag && item.field.position != last) {
            ++count;
            last = item.field.position;
        }
    }
    return count;
}();

/// What the fast paths and the tables built from the description rely on, each checked on
/// a list of items: the description must pass them all, or it fails to compile.
namespace layout_check {

using Items = std::span<const TelemetryItem>;

/// Fields of one position form one group; the groups follow one another without a gap.
constexpr bool GroupsTileThePayload(Items items) {
    std::size_t next = 1;
    std::size_t last = 0;
    for (const TelemetryItem& item : items) {
        if (item.field.position == last) {
            continue;
        }
        if (item.field.position != next) {
            return false;
        }
        last = item.field.position;
        next = last + item.field.width;
    }
    return true;
}

/// Items are numbered in order from 1. Analog items hold the two-character groups, one each,
/// ahead of every one-character group; flags come next, then digits of one item each. The
/// fast reader keeps the pairs and the digits in two arrays, and the fast writer keeps one
/// table for each of the three.
constexpr bool ItemsKeepTheirOrder(Items items) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TelemetryItem& item = items[i];
        const bool analog = item.kind == ItemKind::Analog;
        const bool flag = item.kind == ItemKind::Flag;
        if (item.number != static_cast<int>(i) + 1 || analog != (item.field.width == 2) ||
            flag != (item.field.bit != 0)) {
            return false;
        }
        if (i == 0) {
            continue;
        }
        const ItemKind before = items[i - 1].kind;
        const bool sharesField = item.field.position == items[i - 1].field.position;
        if ((analog && before != ItemKind::Analog) || (!flag && sharesField) ||
            (flag && before != ItemKind::Analog && before != ItemKind::Flag)) {
            return false;
        }
    }
    return true;
}

/// Each flag has one bit of its digit to itself.
constexpr bool FlagsHaveBitsOfTheirOwn(Items items) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        const PayloadField& field = items[i].field;
        if (items[i].kind != ItemKind::Flag) {
            continue;
        }
        if (field.bit != 1 && field.bit != 2 && field.bit != 4 && field.bit != 8) {
            return false;
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (items[j].field.position == field.position && items[j].field.bit == field.bit) {
                return false;
            }
        }
    }
    return true;
}

/// An analog item has its conversion, and no other item one.
constexpr bool ConversionFits(const TelemetryItem& item) {
    if (std::is_constant_evaluated()) {
        // GCC's null-pointer sanitizer makes every comparison of function pointers
        // non-constant, so the build asks the conversion for a value instead: a missing one
        // is no constant and stops the build as surely.
        if (item.kind == ItemKind::Analog) {
            static_cast<void>(item.formula(0.0));
        }
        return true;
    }
    return (item.kind == ItemKind::Analog) == (item.formula != nullptr);
}

/// Every analog item has its conversion and every flag its words: the table and the readout
/// would have nothing to show for them otherwise.
constexpr bool ItemsAreComplete(Items items) {
    for (const TelemetryItem& item : items) {
        if (!ConversionFits(item) || (item.kind == ItemKind::Flag) != !item.words.whenSet.empty() ||
            item.words.whenSet.empty() != item.words.whenClear.empty()) {
            return false;
        }
    }
    return true;
}

}  // namespace layout_check

static_assert(layout_check::GroupsTileThePayload(ItemCatalogue));
static_assert(layout_check::ItemsKeepTheirOrder(ItemCatalogue));
static_assert(layout_check::FlagsHaveBitsOfTheirOwn(ItemCatalogue));
static_assert(layout_check::ItemsAreComplete(ItemCatalogue));

/// The group of a payload's character `index` (0-based).
constexpr std::size_t GroupOf(std::size_t index) {
    std::size_t group = 0;
    while (group + 1 < GroupCount && BeaconGroups[group + 1].position <= index + 1) {
        ++group;
    }
    return group;
}

}  // namespace kelma
