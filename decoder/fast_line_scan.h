// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

// The common beacon line settled without the general normaliser: plain ASCII of 21 to 64
// bytes, the call sign and the name whole, and nothing that removing one could join. Every
// other line is left to the general path, which stays the reference for the rules.

#include "beacon_line.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace kelma {

/// A payload of 21 hex digits (upper case), with the numbers of its fields.
struct HexPayload {
    /// The payload's characters; the bytes after them are zero, for fixed-width copies.
    std::array<char, 32> text{};
    std::array<std::uint8_t, AnalogItemCount> analogFields{};  ///< two-digit fields 1 to 8
    std::array<std::uint8_t, 5> digitFields{};                 ///< one-digit fields 9 to 13
};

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

/// The word whose bytes, from the lowest, are `text` (up to eight characters).
constexpr std::uint64_t TextWord(const char* text, std::size_t length) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < length; ++i) {
        word |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
    }
    return word;
}

/// Folding with 0x20 lower-cases a letter and nothing else the word allows: the fold is
/// applied to the letters' bytes only, so that a control character cannot pass for a digit.
constexpr std::uint64_t CaseFoldBits(const char* text, std::size_t length) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c >= 'a' && c <= 'z') {
            bits |= std::uint64_t{0x20} << (8 * i);
        }
    }
    return bits;
}

template <std::size_t N>
struct FastWord {
    explicit constexpr FastWord(const char (&lower)[N])
        : text(TextWord(lower, N - 1)),
          fold(CaseFoldBits(lower, N - 1)),
          span((std::uint64_t{1} << (8 * (N - 1))) - 1) {}
    bool IsAt(const char* at) const { return ((LoadWord(at) | fold) & span) == text; }
    static constexpr std::size_t Length = N - 1;
    std::uint64_t text;
    std::uint64_t fold;
    std::uint64_t span;
};

inline constexpr FastWord CallSignWord{"qx7kvn"};
inline constexpr FastWord NameWord{"kelma"};

/// Whether the byte before a call sign may be part of a name that the call sign's removal
/// completes ("KEL" + call sign + "MA"): only K, E, L and M stand before a rest of the name.
inline bool MayJoinName(char before) {
    const char upper = static_cast<char>(before & ~0x20);
    return upper == 'K' || upper == 'E' || upper == 'L' || upper == 'M';
}

/// The low bytes of the four 16-bit lanes, side by side in the low four bytes.
inline constexpr std::uint64_t LowBytesOfLanes(std::uint64_t lanes) {
    lanes &= 0x00FF00FF00FF00FFULL;
    lanes = (lanes | (lanes >> 8)) & 0x0000FFFF0000FFFFULL;
    return (lanes | (lanes >> 16)) & 0x00000000FFFFFFFFULL;
}

/// The payload's characters as the beacon spaces them ("38 73 67 C6 FC CF EC 2E 2 7 5 7 4"
/// from `first`), closed up in three words: each load takes two pairs, or four single digits.
inline std::array<std::uint64_t, 3> GatherGrouped(const char* first) {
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

    /// Where the beacon's spacing puts character `i`: pairs three bytes apart, then single
    /// digits two apart.
    static constexpr std::size_t GroupedOffset(std::size_t i) {
        constexpr std::size_t PairCharacters = 2 * AnalogItemCount;
        return i < PairCharacters ? 3 * (i / 2) + i % 2
                                  : 3 * AnalogItemCount + 2 * (i - PairCharacters);
    }

    std::array<Layout, std::size_t{1} << IndexBits> m_layouts{};
};

/// Settles `line` (no CR or LF in it, every byte below 0x80, 21 to 64 bytes, eight readable
/// bytes after it). For a payload, its characters are written to `text`, as they stand.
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
            removed |= std::uint64_t{0x3F} << at;
        }
    }
    // The call sign and the name cannot overlap, so every name left whole is removed.
    for (std::uint64_t candidates = masks.nameStarts & inLine & ~removed; candidates != 0;
         candidates &= candidates - 1) {
        const auto at = static_cast<std::size_t>(std::countr_zero(candidates));
        if (detail::NameWord.IsAt(line + at)) {
            removed |= std::uint64_t{0x1F} << at;
        }
    }
    const KeptByteLayouts::Layout& layout = layouts.Find(inLine & ~removed & ~masks.blanks);
    if (layout.count != PayloadLength) {
        return FastLineVerdict::NotPayload;
    }

    // The 21 characters as three words of eight bytes (the last one of five), gathered in
    // registers; they are read later, a batch of lines at a time.
    const auto gather = [&](std::size_t first, std::size_t count) {
        std::uint64_t word = 0;
        for (std::size_t i = 0; i < count; ++i) {
            word |= std::uint64_t{static_cast<unsigned char>(line[layout.positions[first + i]])}
                    << (8 * i);
        }
        return word;
    };
    const std::array<std::uint64_t, 3> words =
        layout.grouped ? detail::GatherGrouped(line + layout.positions[0])
                       : std::array<std::uint64_t, 3>{gather(0, 8), gather(8, 8),
                                                      gather(16, PayloadLength - 16)};
    for (std::size_t w = 0; w < words.size(); ++w) {
        detail::StoreWord(payload.text.data() + 8 * w, words[w]);  // word by word: no stall
    }
    return FastLineVerdict::Payload;
}

}  // namespace kelma
