// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

// The common beacon line settled without the general normaliser: plain ASCII of a payload's
// length to 64 bytes, the call sign and the name whole, and nothing that removing one could join.
// Every other line is left to the general path, which stays the reference for the rules.

#include "beacon_line.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kelma {

/// A payload of hex digits (upper case), with the numbers of its fields.
struct HexPayload {
    /// The payload's characters; the bytes after them are zero, for fixed-width copies.
    std::array<char, 32> text{};
    std::array<std::uint8_t, AnalogItemCount> analogFields{};  ///< the two-digit fields
    std::array<std::uint8_t, DigitFieldCount> digitFields{};   ///< the one-digit fields after them
};

/// The payload's characters as whole words of eight bytes, the last one padded.
inline constexpr std::size_t PayloadWords = (PayloadLength + 7) / 8;
static_assert(8 * PayloadWords <= HexPayload{}.text.size());

enum class FastLineVerdict {
    NotPayload,
    Payload,    ///< a payload, its characters in `text` as the line has them
    Undecided,  ///< only the general path can tell
};

/// The longest line the fast path takes; its masks are one 64-bit word.
inline constexpr std::size_t MaxFastLineLength = 64;

/// Where the line's candidates are, bit i for byte i: every blank, and every Q and K (either
/// case), where the call sign or the name may begin.
struct LineMasks {
    std::uint64_t blanks;
    std::uint64_t callSignStarts;
    std::uint64_t nameStarts;
};

namespace detail {

/// Eight bytes from `at`; the caller keeps eight readable bytes after every line.
inline std::uint64_t LoadWord(const char* at) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
        word = __builtin_bswap64(word);
    }
    return word;
}

/// Stores `word` with its lowest byte first, the inverse of `LoadWord`.
inline void StoreWord(char* at, std::uint64_t word) {
    if constexpr (std::endian::native == std::endian::big) {
        word = __builtin_bswap64(word);
    }
    std::memcpy(at, &word, sizeof word);
}

constexpr bool IsAsciiUpper(char c) {
    return c >= 'A' && c <= 'Z';
}

/// The word whose bytes, from the lowest, are `text` (up to eight characters) in lower case.
constexpr std::uint64_t LowerCaseWord(const char* text, std::size_t length) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = IsAsciiUpper(text[i]) ? static_cast<char>(text[i] | 0x20) : text[i];
        word |= std::uint64_t{static_cast<unsigned char>(c)} << (8 * i);
    }
    return word;
}

/// Folding with 0x20 lower-cases a letter and nothing else the word allows: the fold is
/// applied to the letters' bytes only, so that a control character cannot pass for a digit.
constexpr std::uint64_t CaseFoldBits(const char* text, std::size_t length) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (IsAsciiUpper(text[i])) {
            bits |= std::uint64_t{0x20} << (8 * i);
        }
    }
    return bits;
}

template <std::size_t N>
struct FastWord {
    static_assert(N - 1 <= 8, "a word the fast path compares in one load");
    explicit constexpr FastWord(const char (&upper)[N])
        : text(LowerCaseWord(upper, N - 1)),
          fold(CaseFoldBits(upper, N - 1)),
          span((std::uint64_t{1} << (8 * (N - 1))) - 1) {}
    bool IsAt(const char* at) const { return ((LoadWord(at) | fold) & span) == text; }
    static constexpr std::size_t Length = N - 1;
    /// The bits of a line's masks that the word covers, from where it starts.
    static constexpr std::uint64_t Bits = (std::uint64_t{1} << Length) - 1;
    std::uint64_t text;
    std::uint64_t fold;
    std::uint64_t span;
};

inline constexpr FastWord CallSignWord{BeaconCallSign};
inline constexpr FastWord NameWord{BeaconName};

/// Whether the byte before a call sign may be part of a name that the call sign's removal
/// completes ("KEL" + call sign + "MA"): only the name's letters but its last stand before a
/// rest of it.
inline bool MayJoinName(char before) {
    const char upper = static_cast<char>(before & ~0x20);
    bool joins = false;
    for (const char letter : NameText.substr(0, NameText.size() - 1)) {
        joins = joins || upper == letter;
    }
    return joins;
}

/// Whether no end of `first` begins `second`, so that an occurrence of each cannot share
/// a byte.
constexpr bool CannotOverlap(std::string_view first, std::string_view second) {
    for (std::size_t length = 1; length <= first.size() && length <= second.size(); ++length) {
        if (first.substr(first.size() - length) == second.substr(0, length)) {
            return false;
        }
    }
    return true;
}
static_assert(CannotOverlap(CallSignText, NameText) && CannotOverlap(NameText, CallSignText),
              "the scan removes every name left whole after the call signs");

/// Whether `GatherGrouped` fits the beacon's groups; any other shape of them is gathered by
/// positions.
inline constexpr bool GroupedGatherFits = AnalogItemCount == 8 && DigitFieldCount == 5;

/// The low bytes of the four 16-bit lanes, side by side in the low four bytes.
inline constexpr std::uint64_t LowBytesOfLanes(std::uint64_t lanes) {
    lanes &= 0x00FF00FF00FF00FFULL;
    lanes = (lanes | (lanes >> 8)) & 0x0000FFFF0000FFFFULL;
    return (lanes | (lanes >> 16)) & 0x00000000FFFFFFFFULL;
}

/// The payload's characters as the beacon spaces them ("38 73 67 C6 FC CF EC 2E 2 7 5 7 4"
/// from `first`), closed up in three words: each load takes two pairs, or four single digits.
/// A template only so that a beacon of other groups, which never calls it, need not compile it.
template <std::size_t Words>
std::array<std::uint64_t, Words> GatherGrouped(const char* first) {
    static_assert(Words == 3 && GroupedGatherFits);
    const auto twoPairs = [first](std::size_t pair) {
        const std::uint64_t word = LoadWord(first + 3 * pair);  // "XX XX..": bytes 0, 1, 3, 4
        return (word & 0xFFFF) | ((word >> 8) & 0xFFFF0000);
    };
    const std::uint64_t singles = LowBytesOfLanes(LoadWord(first + 24)) |
                                  (std::uint64_t{static_cast<unsigned char>(first[32])} << 32);
    return {twoPairs(0) | (twoPairs(2) << 32), twoPairs(4) | (twoPairs(6) << 32), singles};
}

}  // namespace detail

/// Where the kept bytes of a line lie, by the mask of them. A log's beacon lines come in few
/// layouts (the spacing of a copy changes little), so the positions are worked out once per
/// layout; gathering by positions then costs independent loads, not one long chain of bit
/// operations per byte.
class KeptByteLayouts {
  public:
    struct Layout {
        std::uint64_t kept = 0;
        std::uint8_t count = 0;  ///< how many bytes are kept, up to one more than a payload
        /// The payload as the beacon spaces it, each field after one blank: "38 73 ... 2 7 4".
        bool grouped = false;
        std::array<std::uint8_t, PayloadLength> positions{};
    };

    const Layout& Find(std::uint64_t kept) {
        Layout& layout = m_layouts[(kept * 0x9E3779B97F4A7C15ULL) >> (64 - IndexBits)];
        if (layout.kept != kept || layout.count == 0) {
            Fill(layout, kept);
        }
        return layout;
    }

  private:
    static constexpr int IndexBits = 10;

    static void Fill(Layout& layout, std::uint64_t kept) {
        layout.kept = kept;
        std::uint8_t count = 0;
        for (; kept != 0 && count <= PayloadLength; kept &= kept - 1, ++count) {
            if (count < PayloadLength) {
                layout.positions[count] = static_cast<std::uint8_t>(std::countr_zero(kept));
            }
        }
        // A line with nothing kept is stored as one that keeps too much: never a payload.
        layout.count = count == 0 ? static_cast<std::uint8_t>(PayloadLength + 1) : count;
        layout.grouped = count == PayloadLength;
        for (std::size_t i = 0; i < PayloadLength && layout.grouped; ++i) {
            layout.grouped = layout.positions[i] == layout.positions[0] + GroupedOffset(i);
        }
    }

    /// Where the beacon's spacing puts character `i`: one blank after each group before it.
    static constexpr std::size_t GroupedOffset(std::size_t i) { return i + GroupOf(i); }

    std::array<Layout, std::size_t{1} << IndexBits> m_layouts{};
};

/// Settles `line` (no CR or LF in it, every byte below 0x80, `PayloadLength` to 64 bytes, eight
/// readable bytes after it). For a payload, its characters are written to `text`, as they stand.
[[gnu::always_inline]] inline FastLineVerdict ScanFastLine(const char* line, std::size_t length,
                                                           const LineMasks& masks,
                                                           KeptByteLayouts& layouts,
                                                           HexPayload& payload) {
    const std::uint64_t inLine =
        length == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << length) - 1;
    std::uint64_t removed = 0;
    for (std::uint64_t candidates = masks.callSignStarts & inLine; candidates != 0;
         candidates &= candidates - 1) {
        const auto at = static_cast<std::size_t>(std::countr_zero(candidates));
        if (detail::CallSignWord.IsAt(line + at)) {
            if (at > 0 && detail::MayJoinName(line[at - 1])) {
                return FastLineVerdict::Undecided;
            }
            removed |= detail::CallSignWord.Bits << at;
        }
    }
    // The call sign and the name cannot overlap, so every name left whole is removed.
    for (std::uint64_t candidates = masks.nameStarts & inLine & ~removed; candidates != 0;
         candidates &= candidates - 1) {
        const auto at = static_cast<std::size_t>(std::countr_zero(candidates));
        if (detail::NameWord.IsAt(line + at)) {
            removed |= detail::NameWord.Bits << at;
        }
    }
    const KeptByteLayouts::Layout& layout = layouts.Find(inLine & ~removed & ~masks.blanks);
    if (layout.count != PayloadLength) {
        return FastLineVerdict::NotPayload;
    }

    // The characters as words of eight bytes (the last one padded), gathered in registers;
    // they are read later, a batch of lines at a time.
    const auto gather = [&] {
        std::array<std::uint64_t, PayloadWords> gathered{};
        for (std::size_t i = 0; i < PayloadLength; ++i) {
            gathered[i / 8] |= std::uint64_t{static_cast<unsigned char>(line[layout.positions[i]])}
                               << (8 * (i % 8));
        }
        return gathered;
    };
    std::array<std::uint64_t, PayloadWords> words;  // NOLINT: set just below
    if constexpr (detail::GroupedGatherFits) {
        words = layout.grouped ? detail::GatherGrouped<PayloadWords>(line + layout.positions[0])
                               : gather();
    } else {
        words = gather();
    }
    for (std::size_t w = 0; w < words.size(); ++w) {
        detail::StoreWord(payload.text.data() + 8 * w, words[w]);  // word by word: no stall
    }
    return FastLineVerdict::Payload;
}

}  // namespace kelma
