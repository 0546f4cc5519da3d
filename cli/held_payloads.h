// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "decoder/fast_line_scan.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace kelma::cli {

/// The payloads of a task whose records cannot be written yet (their offset waits on the
/// sizes of the tasks before it), kept small: a hex payload is its line's distance from the
/// last one and its field values, about a third of the log's bytes and a twelfth of the
/// CSV's, so that writing the records later costs neither a second reading of the log nor a
/// second copy of the records on disk. Any other payload is kept as its finished record. The
/// first few megabytes stay in memory, the rest go to an unlinked temporary file.
class HeldPayloads {
  public:
    static constexpr std::size_t HeldInMemory = 4 << 20;

    explicit HeldPayloads(std::int64_t firstLine, std::size_t heldInMemory = HeldInMemory);
    HeldPayloads(const HeldPayloads&) = delete;
    HeldPayloads& operator=(const HeldPayloads&) = delete;
    ~HeldPayloads();

    /// Each returns false once a write to the temporary file failed (see `Error`).
    bool AddHex(std::int64_t line, const HexPayload& payload);
    bool AddRecord(std::string_view record);

    /// Hands every payload back in order: `onHex(line, payload)` or `onRecord(record)`, each
    /// returning whether to go on. Returns false if reading failed or a handler stopped.
    template <typename OnHex, typename OnRecord>
    bool ForEach(OnHex&& onHex, OnRecord&& onRecord);

    /// The errno of the first failed write or read of the temporary file, or 0.
    int Error() const { return m_error; }

  private:
    char* Room(std::size_t count);
    bool Spill();
    /// Appends the next bytes held, from the file at `from` or else from memory, to `block`.
    bool ReadBack(std::vector<char>& block, std::uint64_t& from);
    /// Reads on until the record whose entry begins at `block[at]` lies whole in `block`.
    bool ReadWholeRecord(std::vector<char>& block, std::uint64_t& from, std::size_t at);
    /// Reads the hex payload entry after its tag, from `entry` on, onto the line before;
    /// returns its length.
    static std::size_t ReadHexEntry(std::uint8_t tag, const char* entry, std::int64_t& line,
                                    HexPayload& payload);
    bool Fail(int error);

    /// The longest entry of a hex payload: tag, a long step, the fields.
    static constexpr std::size_t MaxEntry = 1 + 8 + AnalogItemCount + DigitFieldCount;

    static constexpr std::uint8_t LongStep = 254;  ///< a line further on than a byte holds
    static constexpr std::uint8_t Record = 255;    ///< a finished record, with its length

    std::int64_t m_firstLine;
    std::int64_t m_lastLine;
    std::size_t m_heldInMemory;
    std::vector<char> m_bytes;
    std::size_t m_used = 0;  ///< of `m_bytes`: the payloads held in memory
    int m_spillFd = -1;
    std::uint64_t m_spilled = 0;
    int m_error = 0;
};

inline std::size_t HeldPayloads::ReadHexEntry(std::uint8_t tag, const char* entry,
                                              std::int64_t& line, HexPayload& payload) {
    static constexpr std::string_view HexDigits = "0123456789ABCDEF";
    // The two digits of every field value, to copy two at a time.
    static constexpr std::array<char, 512> HexPairs = [] {
        std::array<char, 512> pairs{};
        for (std::size_t i = 0; i < 256; ++i) {
            pairs[2 * i] = HexDigits[i >> 4];
            pairs[2 * i + 1] = HexDigits[i & 0xF];
        }
        return pairs;
    }();
    std::size_t at = 0;
    if (tag == LongStep) {
        std::int64_t step = 0;
        std::memcpy(&step, entry, sizeof step);
        line += step;
        at += sizeof step;
    } else {
        line += tag;
    }
    std::memcpy(payload.analogFields.data(), entry + at, AnalogItemCount);
    std::memcpy(payload.digitFields.data(), entry + at + AnalogItemCount,
                payload.digitFields.size());
    at += AnalogItemCount + payload.digitFields.size();
    for (std::size_t k = 0; k < AnalogItemCount; ++k) {
        std::memcpy(payload.text.data() + 2 * k, HexPairs.data() + 2 * payload.analogFields[k], 2);
    }
    for (std::size_t j = 0; j < payload.digitFields.size(); ++j) {
        payload.text[2 * AnalogItemCount + j] = HexDigits[payload.digitFields[j]];
    }
    return at;
}

template <typename OnHex, typename OnRecord>
bool HeldPayloads::ForEach(OnHex&& onHex, OnRecord&& onRecord) {
    std::vector<char> block;
    std::uint64_t from = 0;
    std::size_t at = 0;
    std::int64_t line = m_firstLine;
    HexPayload payload;
    for (;;) {
        // What is left of the block, with the next block of the file or the bytes in memory.
        if (block.size() - at < MaxEntry) {
            block.erase(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(at));
            at = 0;
            if (!ReadBack(block, from)) {
                return false;
            }
        }
        if (at == block.size()) {
            return true;
        }
        const auto tag = static_cast<std::uint8_t>(block[at]);
        if (tag == Record) {
            std::uint32_t length = 0;
            std::memcpy(&length, block.data() + at + 1, sizeof length);
            if (!ReadWholeRecord(block, from, at) ||
                !onRecord(std::string_view(block.data() + at + 1 + sizeof length, length))) {
                return false;
            }
            at += 1 + sizeof length + length;
            continue;
        }
        ++at;
        at += ReadHexEntry(tag, block.data() + at, line, payload);
        if (!onHex(line, payload)) {
            return false;
        }
    }
}

}  // namespace kelma::cli
