// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "awkward_logs.h"

#include <ostream>
#include <string_view>

namespace kelma::test {

namespace {

// Builds a table of named logs, each bending one property of a plain beacon log: line ends,
// encoding, damage, spacing or length. Nearly all are assembled from two spaced beacon lines of 46
// bytes and the bare 21 digits that the first of them carries. Small helpers pad lines, join them,
// turn them into UTF-16 and spread payloads over line numbers. Once the table stands, the cases
// that can share one log are joined into a last entry, so a new case joins that entry too unless
// the filter leaves it out.
constexpr std::string_view Beacon = "QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 A 3 A";
constexpr std::string_view LowerBeacon = "kelma qx7kvn 3f 80 07 c0 de ad be ef 1 2 3 4 5";
constexpr std::string_view Digits = "00B41E209088807095A3A";

/// `text` followed by blanks up to `length` bytes.
std::string PaddedTo(std::string_view text, std::size_t length) {
    // resize also cuts, so a length below the text's own would lose digits. The table asks for 22
    // to 65 bytes from texts of 21 to 46.
    std::string line(text);
    line.resize(length, ' ');
    return line;
}

std::string Lines(std::initializer_list<std::string_view> lines, std::string_view end) {
    std::string log;
    for (const std::string_view line : lines) {
        // The end follows the last line too, so these logs have no unfinished line.
        log += line;
        log += end;
    }
    return log;
}

/// The same text in UTF-16 with its byte-order mark, little- or big-endian.
std::string Utf16(std::string_view ascii, bool littleEndian) {
    std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (const char c : ascii) {
        // The braces make a string of exactly these two bytes, while parentheses would take the
        // first as a count. A zero partner byte is right for ASCII only: 'Q' becomes 51 00 or 00
        // 51.
        bytes += littleEndian ? std::string{c, '\0'} : std::string{'\0', c};
    }
    return bytes;
}

/// Line and frame numbers that gain a digit by steps of one, of a few and of more than ten.
std::string NumbersGainingDigits(const std::string& beacon) {
    std::string log;
    for (int line = 1; line <= 1010; ++line) {
        const bool payload = line <= 120 || line == 131 || line == 995 || line == 1003 ||
                             line == 1009 || line == 1010;
        log += payload ? beacon + "\n" : "\n";
    }
    return log;
}

}  // namespace

// GoogleTest finds this when it prints a parameter. The name alone keeps NUL bytes and megabytes
// of blanks out of the test output.
void PrintTo(const AwkwardLog& log, std::ostream* out) {
    *out << log.name;
}

std::vector<AwkwardLog> AwkwardLogs() {
    const std::string beacon(Beacon);
    const std::string digits(Digits);
    // Some cases sit just beside a valid length. SurrogatePairs ends with 20 digits and U+1F4E1,
    // which is 21 code points but 22 UTF-16 units. LineLengths brackets 64 bytes from both sides:
    // 43 blanks and 21 digits make 64, 44 blanks make 65. A NUL is added as std::string(1, '\0'),
    // because a literal turned into a string would end at it.
    std::vector<AwkwardLog> logs = {
        {"Empty", ""},
        {"OnlyLineEnds", "\r\n\n\r\r\n\r"},
        {"CrLf", Lines({Beacon, "vvv", LowerBeacon, Beacon}, "\r\n")},
        {"LoneCr", Lines({Beacon, LowerBeacon, "", Beacon}, "\r")},
        {"MixedLineEnds", beacon + "\r\n" + beacon + "\n" + beacon + "\r" + beacon + "\n\r" +
                              beacon + "\r\r\n" + beacon},
        {"NoFinalLineEnd", beacon + "\n" + beacon},
        {"Utf8MarkAtStart", "\xEF\xBB\xBF" + beacon + "\n" + beacon + "\n"},
        {"Utf8MarkTwiceAtStart", "\xEF\xBB\xBF\xEF\xBB\xBF" + digits + "\n" + beacon + "\n"},
        {"ByteOrderMarkOnLaterLines",
         beacon + "\n\xEF\xBB\xBF" + digits + "\n\xEF\xBB\xBF" + beacon},
        {"Utf8MarkCutShort", "\xEF\xBB" + beacon + "\n"},
        {"Utf16LittleEndian", Utf16(beacon + "\r\n" + beacon + "\r\n", true)},
        {"Utf16BigEndian", Utf16(beacon + "\n" + beacon, false)},
        {"NulFirst", std::string(1, '\0') + "\n" + beacon + "\n"},
        {"NulInLine", beacon + std::string(1, '\0') + "\n" + beacon.substr(0, 40) +
                          std::string(1, '\0') + beacon.substr(40) + "\n"},
        {"InvalidUtf8", beacon + "\xC3\n" + "\xFF" + digits + "\n" + digits.substr(0, 20) +
                            "\xE2\x82\n" + beacon + "\n"},
        {"SurrogatePairs", "QX7KVN \xF0\x9F\x93\xA1 KELMA 00 B4 1E 20 90 88 80 70 9 5 A 3 A\n" +
                               digits.substr(0, 20) + "\xF0\x9F\x93\xA1\n"},
        // U+017F upper-cases to S and U+0131 to I, each one unit for one unit.
        {"LongS", "QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 A 3 \xC5\xBF\n" + beacon + "\n"},
        {"DotlessI", "\xC4\xB1" + digits.substr(1) + "\nqx7kvn kelma " + digits + "\xC4\xB1\n"},
        {"NameJoinedAcrossCallSign", "KELQX7KVNMA " + digits + "\n" + "KQX7KVNELMA " + digits +
                                         "\nKELMQX7KVNA" + digits + "\nkelqx7kvnma " + digits +
                                         "\n" + "MQX7KVNKELMA" + digits + "\n"},
        {"CallSignsBackToBack", "QX7KVNQX7KVNKELMAKELMA" + digits + "\nQX7KVN" + digits +
                                    "QX7KVN\nQX7KVQX7KVNN" + digits + "\n"},
        {"BrokenWords", "QX7 KVN KELMA " + digits + "\nQX7KVN KEL MA " + digits.substr(0, 11) +
                            "\nQX\x17KVN" + digits + "\n"},
        {"NonHexFields", "QX7KVN KELMA 0X B4 &H 20 90 88 80 70 9 5 A 3 A\n" +
                             std::string("QX7KVN KELMA 00 B4 1E 20 90 88 80 7G 9 5 A 3 Z\n") +
                             "QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 A 3 ,\n" +
                             "QX7KVN KELMA \"0 B4 1E 20 90 88 80 70 9 5 A 3 =\n" +
                             "=+-@ 00 B4 1E 20 90 88 80 70 9 5 A\n"},
        {"Tabs", "QX7KVN\tKELMA " + digits + "\n" +
                     "QX7KVN KELMA 00 B4 1E 20 90 88 80 70\t9 5 A 3\n" + "\t" + digits + "\n"},
        {"LineLengths",
         Lines({digits.substr(0, 20), digits, PaddedTo(digits, 22), PaddedTo(digits, 63),
                PaddedTo(digits, 64), PaddedTo(digits, 65), PaddedTo(beacon, 64),
                PaddedTo(beacon, 65), PaddedTo(" " + digits, 64), std::string(43, ' ') + digits,
                std::string(44, ' ') + digits},
               "\n")},
        // A saved transcript's comments, whole and damaged, are no beacon lines.
        {"TranscriptComments",
         Lines({"# utc 2026-03-01T12:00:03.250Z", beacon, "# utc 2026-03-01T12:00:03.250",
                "# utc 2026-03-01T12:00:03.250Z " + digits, "#utc" + digits, beacon},
               "\r\n")},
        {"NumbersGainingDigits", NumbersGainingDigits(beacon)},
        {"ThreeMebibyteLine",
         std::string(1536 * 1024, ' ') + beacon + std::string(1536 * 1024, ' ') + "\r\n" + beacon +
             "\r\n" + std::string(3 << 20, 'x') + "\n" + std::string(3 << 20, ' ') + digits},
    };
    std::string all;
    for (const AwkwardLog& log : logs) {
        // rfind with position 0 looks only at the start, so it tests for a prefix. The cases left
        // out depend on the first bytes of a log or on its being UTF-16 throughout, and would lose
        // their meaning in the middle of another.
        if (log.name.rfind("Utf16", 0) != 0 && log.name != "NulFirst" && !log.bytes.empty() &&
            log.name.rfind("Utf8Mark", 0) != 0) {
            all += log.bytes;
            // Keeps a case without a final line end from running into the next one. After a case
            // that ends in CR it completes a CR LF.
            all += "\n";
        }
    }
    // Added after the loop, since growing the vector inside it could move the elements being read.
    logs.push_back({"AllInOne", all});
    return logs;
}

}  // namespace kelma::test
