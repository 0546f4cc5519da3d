// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

// The normalisation of a beacon line as a chain of stages that each see one UTF-16 unit at
// a time. Working unit by unit lets a log line of any length be normalised while it streams
// past, without ever being held whole.

#include "../beacon_format.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace kelma::detail {

/// Simple (one-to-one) upper case of a code point; a mapping that would change the number
/// of UTF-16 units is not applied, so upper-casing never changes a line's length.
char32_t SimpleUpperCase(char32_t codePoint);

template <typename Next>
class UpperCaser {
  public:
    explicit UpperCaser(Next& next) : m_next(next) {}

    void Put(char16_t unit) {
        if (unit < 0x80 && m_pendingHigh == 0) {
            m_next.Put(unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 0x20) : unit);
            return;
        }
        PutOther(unit);
    }

    bool IsIdle() const { return m_pendingHigh == 0; }

    void Flush() {
        if (m_pendingHigh != 0) {
            m_next.Put(m_pendingHigh);
            m_pendingHigh = 0;
        }
        m_next.Flush();
    }

  private:
    static bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
    static bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

    void PutOther(char16_t unit) {
        if (m_pendingHigh != 0) {
            const char16_t high = m_pendingHigh;
            m_pendingHigh = 0;
            if (IsLowSurrogate(unit)) {
                const char32_t codePoint =
                    0x10000 + ((char32_t{high} - 0xD800) << 10) + (char32_t{unit} - 0xDC00);
                const char32_t upper = SimpleUpperCase(codePoint) - 0x10000;
                m_next.Put(static_cast<char16_t>(0xD800 + (upper >> 10)));
                m_next.Put(static_cast<char16_t>(0xDC00 + (upper & 0x3FF)));
                return;
            }
            m_next.Put(high);
        }
        if (IsHighSurrogate(unit)) {
            m_pendingHigh = unit;
            return;
        }
        if (IsLowSurrogate(unit)) {
            m_next.Put(unit);
            return;
        }
        m_next.Put(static_cast<char16_t>(SimpleUpperCase(unit)));
    }

    Next& m_next;
    char16_t m_pendingHigh = 0;
};

/// A word to remove, fixed at compile time so that the comparisons against it fold.
template <std::size_t N>
struct Word {
    // Implicit, so that the beacon's words can stand as the template argument of WordRemover.
    constexpr Word(const char (&text)[N]) {  // NOLINT(google-explicit-constructor)
        for (std::size_t i = 0; i + 1 < N; ++i) {
            units[i] = text[i];
        }
    }
    constexpr char16_t operator[](std::size_t i) const { return units[i]; }
    static constexpr std::size_t size() { return N - 1; }

    std::array<char16_t, N - 1> units{};
};

/// Removes every occurrence of `TheWord`, scanning left to right without overlaps: the units
/// of a possible occurrence are held back until it completes (and is dropped) or fails.
template <typename Next, Word TheWord>
class WordRemover {
  public:
    explicit WordRemover(Next& next) : m_next(next) {}

    /// Nothing held back: a unit that cannot start the word passes straight through.
    bool IsIdle() const { return m_matched == 0; }
    static constexpr char16_t FirstUnit = TheWord[0];

    void Put(char16_t unit) {
        if (unit == TheWord[m_matched]) {
            if (++m_matched == TheWord.size()) {
                m_matched = 0;
            }
            return;
        }
        if (m_matched == 0) {
            m_next.Put(unit);
            return;
        }
        Mismatch(unit);
    }

    void Flush() {
        for (std::size_t i = 0; i < m_matched; ++i) {
            m_next.Put(TheWord[i]);
        }
        m_matched = 0;
        m_next.Flush();
    }

  private:
    /// The occurrence that began m_matched units ago failed at `unit`. Its first unit is
    /// final; the scan resumes one unit after it, over the held units and then this one.
    void Mismatch(char16_t unit) {
        const std::size_t held = m_matched;
        m_matched = 0;
        m_next.Put(TheWord[0]);
        for (std::size_t i = 1; i < held; ++i) {
            Put(TheWord[i]);
        }
        Put(unit);
    }

    Next& m_next;
    std::size_t m_matched = 0;
};

template <typename Next>
class BlankRemover {
  public:
    explicit BlankRemover(Next& next) : m_next(next) {}

    void Put(char16_t unit) {
        if (unit != u' ') {
            m_next.Put(unit);
        }
    }
    void Flush() { m_next.Flush(); }

  private:
    Next& m_next;
};

/// The whole normalisation in front of `Sink`, which receives the normalised units through
/// `Put` and `PutIf`, and may end a line's input early by turning `IsFull`.
template <typename Sink>
class NormalisingChain {
  public:
    NormalisingChain() = default;
    NormalisingChain(const NormalisingChain&) = delete;
    NormalisingChain& operator=(const NormalisingChain&) = delete;

    /// Takes UTF-16 units, or ASCII bytes (all below 0x80), of the current line.
    template <typename Unit>
    void Put(std::basic_string_view<Unit> units) {
        std::size_t next = 0;
        while (next < units.size() && !m_sink.IsFull()) {
            next = PutPassingRun(units, next);
            if (next < units.size()) {
                m_upper.Put(static_cast<char16_t>(units[next++]));
            }
        }
    }

    /// Ends the line: units held back for a possible match go on to the sink.
    void Flush() { m_upper.Flush(); }

    Sink& Output() { return m_sink; }
    const Sink& Output() const { return m_sink; }

  private:
    static constexpr Word CallSign{BeaconCallSign};
    static constexpr Word Name{BeaconName};
    using Blanks = BlankRemover<Sink>;
    using NameRemover = WordRemover<Blanks, Name>;
    using CallSignRemover = WordRemover<NameRemover, CallSign>;

    enum class AsciiClass : unsigned char { Passes, Blank, MayStartWord };

    static constexpr char16_t AsciiUpperCase(char16_t unit) {
        return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 0x20) : unit;
    }

    static constexpr std::array<char16_t, 0x80> AsciiUpperCases = [] {
        std::array<char16_t, 0x80> upper{};
        for (char16_t unit = 0; unit < 0x80; ++unit) {
            upper[unit] = AsciiUpperCase(unit);
        }
        return upper;
    }();

    static constexpr std::array<AsciiClass, 0x80> AsciiClasses = [] {
        std::array<AsciiClass, 0x80> classes{};
        for (char16_t unit = 0; unit < 0x80; ++unit) {
            const char16_t upper = AsciiUpperCase(unit);
            if (unit == u' ') {
                classes[unit] = AsciiClass::Blank;
            } else if (upper == CallSignRemover::FirstUnit || upper == NameRemover::FirstUnit) {
                classes[unit] = AsciiClass::MayStartWord;
            }
        }
        return classes;
    }();

    bool IsIdle() const { return m_upper.IsIdle() && m_callSign.IsIdle() && m_name.IsIdle(); }

    template <auto TheWord, typename Unit>
    static bool HasWordAt(std::basic_string_view<Unit> units, std::size_t at) {
        if (units.size() - at < TheWord.size()) {
            return false;
        }
        for (std::size_t i = 0; i < TheWord.size(); ++i) {
            if (AsciiUpperCase(static_cast<char16_t>(units[at + i])) != TheWord[i]) {
                return false;
            }
        }
        return true;
    }

    /// The length of the call sign or name that starts at `at`, or 0. While every stage is
    /// idle, a whole word in the input is exactly what its remover would drop; the call sign
    /// holds neither letter that starts the name, so the name's remover never sees it.
    template <typename Unit>
    static std::size_t WholeWordAt(std::basic_string_view<Unit> units, std::size_t at) {
        if (HasWordAt<CallSign>(units, at)) {
            return CallSign.size();
        }
        if (HasWordAt<Name>(units, at)) {
            return Name.size();
        }
        return 0;
    }

    /// Most units of a beacon line are digits and blanks, which no stage holds back while
    /// nothing is pending: settles a run of those here instead of passing each down the
    /// chain. Returns where the run ends.
    template <typename Unit>
    std::size_t PutPassingRun(std::basic_string_view<Unit> units, std::size_t next) {
        if (!IsIdle()) {
            return next;
        }
        for (; next < units.size() && !m_sink.IsFull(); ++next) {
            const auto unit = static_cast<char16_t>(units[next]);
            if (unit >= 0x80) {
                break;
            }
            const AsciiClass unitClass = AsciiClasses[unit];
            if (unitClass == AsciiClass::MayStartWord) {
                // Every beacon line starts with both words: drop a whole one at once.
                const std::size_t wordLength = WholeWordAt(units, next);
                if (wordLength == 0) {
                    break;
                }
                next += wordLength - 1;
                continue;
            }
            // Blanks and other units alternate unpredictably: no branch between them.
            m_sink.PutIf(AsciiUpperCases[unit], unitClass == AsciiClass::Passes);
        }
        return next;
    }

    // Declared in data-flow order backwards, so each stage is built after the one it feeds.
    Sink m_sink;
    Blanks m_blanks{m_sink};
    NameRemover m_name{m_blanks};
    CallSignRemover m_callSign{m_name};
    UpperCaser<CallSignRemover> m_upper{m_callSign};
};

}  // namespace kelma::detail
