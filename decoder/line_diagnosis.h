// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelma {

/// A character of a frame that cannot be a hex digit. The line still decodes: the field that
/// holds it reads as `HexFieldValue` makes of it.
struct HexMisfit {
    std::size_t position;     ///< 1-based, among the frame's characters
    std::size_t at;           ///< 0-based UTF-16 unit of the line where it stands
    char32_t character;       ///< as normalisation left it (upper case)
    int item;                 ///< the first item of the field that holds it
    std::int16_t fieldValue;  ///< what that field decodes as
};

/// A blank-separated group of the line that has one character more or less than the beacon
/// sends there, when every other group fits.
struct GroupMisfit {
    int group;  ///< 1-based, counted after the call sign and the name
    int item;   ///< the first item the group carries
    std::size_t width;
    std::size_t expectedWidth;
};

/// How a nearest reading differs from the line, as a Morse copy goes wrong.
enum class ReadingChange {
    Neighbour,  ///< one character read as another one Morse element away (O for 0)
    Doubled,    ///< one character copied twice
    Stray,      ///< a character that noise made (a lone dot or dash: E or T)
    Merged,     ///< two characters sent close together, read as one
    Split,      ///< one character read as two
    Joined,     ///< the call sign or the name broken by a blank, which keeps it in the frame
};

/// A line one small change away from a clean frame: every character a hex digit.
struct NearestReading {
    std::u16string line;  ///< the whole line, the change made and everything else as it was
    ReadingChange change;
    std::u16string read;  ///< the characters the line has where the change is
    std::u16string sent;  ///< the characters the reading has there (empty for Doubled, Stray,
                          ///< Joined)
};

/// A character a receiver was unsure of, as the audio decoder reports it. Where the line
/// needs a change, one at a doubtful character to one of its alternatives is the likeliest.
struct CharacterDoubt {
    std::size_t position;         ///< 0-based UTF-16 unit of the line
    double confidence;            ///< 0 to 1
    std::u16string alternatives;  ///< other characters it may have been, likeliest first
};

/// Why a beacon line is or is not a clean frame, in facts a reason can be worded from.
struct LineDiagnosis {
    /// UTF-16 units left once the call sign, the name and the blanks are dropped: the
    /// decoder's own count, in which a character beyond the Basic Multilingual Plane is two.
    std::size_t length = 0;
    /// The line held the call sign or the satellite's name (in any letter case).
    bool holdsBeaconWords = false;
    /// Nothing but blanks, or nothing at all.
    bool isBlank = false;
    /// The call sign or the name as the line has it when a blank breaks it (KEL MA), so that
    /// normalisation leaves its letters; empty otherwise.
    std::u16string brokenWord;
    std::vector<HexMisfit> misfits;  ///< only for a line of a payload's length
    std::optional<GroupMisfit> group;
    /// Readings one change away, likeliest first; none when nothing stands out.
    std::vector<NearestReading> readings;

    bool IsPayload() const;
    bool IsCleanPayload() const { return IsPayload() && misfits.empty(); }
};

/// Looks at one line as the decoder does, and says what keeps it from being a clean frame
/// and what one change would make it one. Nothing here changes how the line decodes.
LineDiagnosis DiagnoseBeaconLine(std::u16string_view line,
                                 std::span<const CharacterDoubt> doubts = {});

/// The reason in words, such as "20 characters: one short of a frame"; empty for a clean
/// frame. Readings are not included: see `ReadingText`.
std::u16string LineReason(const LineDiagnosis& diagnosis);

/// A nearest reading in words, such as "0 read as O: QX7KVN KELMA 00 …".
std::u16string ReadingText(const NearestReading& reading);

/// A line that is not a payload but looks like a beacon line that went wrong: it holds the
/// call sign or the name (even broken by a blank), or its length is within two of a frame's.
bool LooksLikeDamagedBeaconLine(const LineDiagnosis& diagnosis);

}  // namespace kelma
