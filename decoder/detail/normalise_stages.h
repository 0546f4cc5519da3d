// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

// The normalisation of a beacon line as a chain of stages that each see one UTF-16 unit at
// a time. Working unit by unit lets a log line of any length be normalised while it streams
// past, without ever being held whole.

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

/// Removes every occurrence of `word`, scanning left to right without overlaps: the units of
/// a possible occurrence are held back until it completes (and is dropped) or fails.
template <typename Next>
class WordRemover {
  public:
    WordRemover(Next& next, std::u16string_view word) : m_next(next), m_word(word) {}

    void Put(char16_t unit) {
        if (unit == m_word[m_matched]) {
            if (++m_matched == m_word.size()) {
                m_matched = 0;
            }
            return;
        }
        if (m_matched == 0) {
            m_next.Put(unit);
            return;
        }
        // The occurrence that began m_matched units ago failed. Its first unit is final; the
        // scan resumes one unit after it, over the held units and then this one.
        const std::size_t held = m_matched;
        m_matched = 0;
        m_next.Put(m_word[0]);
        for (std::size_t i = 1; i < held; ++i) {
            Put(m_word[i]);
        }
        Put(unit);
    }

    void Flush() {
        for (std::size_t i = 0; i < m_matched; ++i) {
            m_next.Put(m_word[i]);
        }
        m_matched = 0;
        m_next.Flush();
    }

  private:
    Next& m_next;
    std::u16string_view m_word;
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

/// The whole normalisation in front of `Sink`, which receives the normalised units.
template <typename Sink>
class NormalisingChain {
  public:
    NormalisingChain() = default;
    NormalisingChain(const NormalisingChain&) = delete;
    NormalisingChain& operator=(const NormalisingChain&) = delete;

    void Put(char16_t unit) { m_upper.Put(unit); }
    void Put(std::u16string_view units) {
        for (const char16_t unit : units) {
            m_upper.Put(unit);
        }
    }
    /// Ends the line: units held back for a possible match go on to the sink.
    void Flush() { m_upper.Flush(); }

    Sink& Output() { return m_sink; }
    const Sink& Output() const { return m_sink; }

  private:
    // Declared in data-flow order backwards, so each stage is built after the one it feeds.
    Sink m_sink;
    BlankRemover<Sink> m_blanks{m_sink};
    WordRemover<BlankRemover<Sink>> m_name{m_blanks, u"KELMA"};
    WordRemover<WordRemover<BlankRemover<Sink>>> m_callSign{m_name, u"QX7KVN"};
    UpperCaser<WordRemover<WordRemover<BlankRemover<Sink>>>> m_upper{m_callSign};
};

}  // namespace kelma::detail
