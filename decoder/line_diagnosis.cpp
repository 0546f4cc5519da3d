// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "line_diagnosis.h"

#include "beacon_line.h"
#include "detail/morse_neighbours.h"
#include "detail/normalise_stages.h"
#include "telemetry_item.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace kelma {

namespace {

/// The beacon's words as the line's units, to compare with them.
template <std::size_t N>
constexpr std::array<char16_t, N - 1> Widened(const char (&text)[N]) {
    std::array<char16_t, N - 1> units{};
    std::copy_n(text, N - 1, units.begin());
    return units;
}
constexpr auto CallSignUnits = Widened(BeaconCallSign);
constexpr auto NameUnits = Widened(BeaconName);
constexpr std::u16string_view CallSign{CallSignUnits.data(), CallSignUnits.size()};
constexpr std::u16string_view Name{NameUnits.data(), NameUnits.size()};

/// The widths of the groups a beacon line sends after the call sign and the name.
constexpr std::array<std::size_t, GroupCount> BeaconGroupWidths = [] {
    std::array<std::size_t, GroupCount> widths{};
    std::transform(BeaconGroups.begin(), BeaconGroups.end(), widths.begin(),
                   [](const PayloadGroup& group) { return group.width; });
    return widths;
}();

/// Beyond this a line is no copy of the beacon that one change could mend, and following
/// each of its units would cost more than hovering it is worth.
constexpr std::size_t MaxTrackedLength = 4096;

/// A unit of the normalised line, with where it stood in the line.
struct TrackedUnit {
    char16_t unit;
    std::size_t at;
    bool afterBlank;  ///< a blank stood between it and the unit kept before it
};

struct Tracked {
    std::vector<TrackedUnit> units;
    bool heldWords = false;
};

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

/// Upper-cases the line unit by unit as the normaliser does, keeping each unit's place.
std::vector<TrackedUnit> UpperCased(std::u16string_view line) {
    std::vector<TrackedUnit> units;
    units.reserve(line.size());
    for (std::size_t at = 0; at < line.size(); ++at) {
        const char16_t unit = line[at];
        if (IsHighSurrogate(unit) && at + 1 < line.size() && IsLowSurrogate(line[at + 1])) {
            const char32_t codePoint =
                0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{line[at + 1]} - 0xDC00);
            const char32_t upper = detail::SimpleUpperCase(codePoint) - 0x10000;
            units.push_back({static_cast<char16_t>(0xD800 + (upper >> 10)), at, false});
            units.push_back({static_cast<char16_t>(0xDC00 + (upper & 0x3FF)), at + 1, false});
            ++at;
            continue;
        }
        const bool lone = IsHighSurrogate(unit) || IsLowSurrogate(unit);
        units.push_back(
            {lone ? unit : static_cast<char16_t>(detail::SimpleUpperCase(unit)), at, false});
    }
    return units;
}

/// Drops every occurrence of `word`, left to right and not overlapping.
bool RemoveWord(std::vector<TrackedUnit>& units, std::u16string_view word) {
    std::vector<TrackedUnit> kept;
    kept.reserve(units.size());
    bool removed = false;
    for (std::size_t i = 0; i < units.size();) {
        const bool match = units.size() - i >= word.size() &&
                           std::equal(word.begin(), word.end(), units.begin() + i,
                                      [](char16_t w, const TrackedUnit& u) { return w == u.unit; });
        if (match) {
            i += word.size();
            removed = true;
        } else {
            kept.push_back(units[i++]);
        }
    }
    units = std::move(kept);
    return removed;
}

Tracked Track(std::u16string_view line) {
    Tracked tracked;
    std::vector<TrackedUnit> units = UpperCased(line);
    tracked.heldWords = RemoveWord(units, CallSign);
    tracked.heldWords = RemoveWord(units, Name) || tracked.heldWords;
    bool blankBefore = false;
    for (TrackedUnit unit : units) {
        if (unit.unit == u' ') {
            blankBefore = true;
            continue;
        }
        unit.afterBlank = blankBefore && !tracked.units.empty();
        blankBefore = false;
        tracked.units.push_back(unit);
    }
    return tracked;
}

std::vector<std::size_t> GroupWidths(const std::vector<TrackedUnit>& units) {
    std::vector<std::size_t> widths;
    for (const TrackedUnit& unit : units) {
        if (widths.empty() || unit.afterBlank) {
            widths.push_back(0);
        }
        ++widths.back();
    }
    return widths;
}

bool FitsBeaconGroups(const std::vector<std::size_t>& widths) {
    return std::equal(widths.begin(), widths.end(), BeaconGroupWidths.begin(),
                      BeaconGroupWidths.end());
}

/// The first item carried by the frame's character at 1-based `position`.
int FirstItemAt(std::size_t position) {
    for (const TelemetryItem& item : ItemCatalogue) {
        if (position >= item.field.position && position < item.field.position + item.field.width) {
            return item.number;
        }
    }
    return 0;
}

std::optional<GroupMisfit> FindGroupMisfit(const std::vector<std::size_t>& widths) {
    if (widths.size() != BeaconGroupWidths.size()) {
        return std::nullopt;
    }
    std::optional<GroupMisfit> misfit;
    for (std::size_t g = 0; g < widths.size(); ++g) {
        const std::size_t expected = BeaconGroupWidths[g];
        if (widths[g] == expected) {
            continue;
        }
        const std::size_t off = widths[g] > expected ? widths[g] - expected : expected - widths[g];
        if (off != 1 || misfit) {
            return std::nullopt;
        }
        misfit = GroupMisfit{static_cast<int>(g + 1), FirstItemAt(BeaconGroups[g].position),
                             widths[g], expected};
    }
    return misfit;
}

/// The misfits of a payload; `at(i)` tells where unit i of the payload stands in the line.
template <typename Place>
std::vector<HexMisfit> FindHexMisfits(std::u16string_view payload, Place&& at) {
    std::vector<HexMisfit> misfits;
    for (std::size_t i = 0; i < payload.size(); ++i) {
        const char16_t unit = payload[i];
        if (IsHexDigit(unit)) {
            continue;
        }
        char32_t character = unit;
        if (IsHighSurrogate(unit) && i + 1 < payload.size() && IsLowSurrogate(payload[i + 1])) {
            character =
                0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{payload[i + 1]} - 0xDC00);
        }
        const int item = FirstItemAt(i + 1);
        const PayloadField& field = CatalogueItem(item).field;
        const std::int16_t value = HexFieldValue(payload.substr(field.position - 1u, field.width));
        misfits.push_back({i + 1, at(i), character, item, value});
        if (character > 0xFFFF) {
            ++i;
        }
    }
    return misfits;
}

/// The call sign or the name that normalisation left because a blank broke it.
struct BrokenWord {
    std::size_t start;    ///< in the line
    std::u16string text;  ///< as the line has it, blanks and letter case included
};

std::optional<BrokenWord> FindBrokenWord(std::u16string_view line,
                                         const std::vector<TrackedUnit>& units) {
    for (const std::u16string_view word : {CallSign, Name}) {
        for (std::size_t i = 0; i + word.size() <= units.size(); ++i) {
            const bool match =
                std::equal(word.begin(), word.end(), units.begin() + i,
                           [](char16_t w, const TrackedUnit& u) { return w == u.unit; });
            const std::size_t start = units[i].at;
            const std::size_t end = units[i + word.size() - 1].at + 1;
            if (match && end - start > word.size()) {
                return BrokenWord{start, std::u16string(line.substr(start, end - start))};
            }
        }
    }
    return std::nullopt;
}

// Candidates for a nearest reading.

struct Candidate {
    NearestReading reading;
    double cost;
};

/// Finds the single changes, each a usual slip of a Morse copy, that turn a line into a
/// clean frame.
class CandidateFinder {
  public:
    CandidateFinder(std::u16string_view line, const Tracked& tracked,
                    std::span<const CharacterDoubt> doubts)
        : m_line(line), m_units(tracked.units), m_doubts(doubts) {
        for (const TrackedUnit& unit : m_units) {
            m_nonHex += IsHexDigit(unit.unit) ? 0 : 1;
            m_hasGroups = m_hasGroups || unit.afterBlank;
        }
    }

    std::vector<Candidate> Find() {
        const std::size_t length = m_units.size();
        if (const std::optional<BrokenWord> broken = FindBrokenWord(m_line, m_units)) {
            FindJoined(*broken);
        }
        if (length == PayloadLength && m_nonHex == 1) {
            FindNeighbours();
        } else if (length + 1 == PayloadLength) {
            FindMerged();
        } else if (length == PayloadLength + 1) {
            FindExtras();
            FindSplit();
        }
        return std::move(m_found);
    }

  private:
    /// Every unit outside [from, to) of the normalised line is a hex digit.
    bool RestIsHex(std::size_t from, std::size_t to) const {
        std::size_t nonHexInside = 0;
        for (std::size_t i = from; i < to; ++i) {
            nonHexInside += IsHexDigit(m_units[i].unit) ? 0 : 1;
        }
        return nonHexInside == m_nonHex;
    }

    void FindNeighbours() {
        for (std::size_t i = 0; i < m_units.size(); ++i) {
            if (IsHexDigit(m_units[i].unit)) {
                continue;
            }
            for (const detail::MorseNeighbour& neighbour : detail::HexNeighbours(m_units[i].unit)) {
                Offer(ReadingChange::Neighbour, i, 1, std::u16string(1, neighbour.digit),
                      neighbour.cost);
            }
        }
    }

    /// One short: a character of the line may be two digits sent too close together.
    void FindMerged() {
        for (std::size_t i = 0; i < m_units.size(); ++i) {
            if (!RestIsHex(i, i + 1)) {
                continue;
            }
            for (const std::u16string& pair : detail::HexPairsReadAs(m_units[i].unit)) {
                Offer(ReadingChange::Merged, i, 1, pair, 1);
            }
        }
    }

    /// One too many: a character copied twice, or one that noise made.
    void FindExtras() {
        for (std::size_t i = 0; i < m_units.size(); ++i) {
            if (!RestIsHex(i, i + 1)) {
                continue;
            }
            const char16_t unit = m_units[i].unit;
            const bool doubled = (i > 0 && m_units[i - 1].unit == unit) ||
                                 (i + 1 < m_units.size() && m_units[i + 1].unit == unit);
            if (doubled) {
                Offer(ReadingChange::Doubled, i, 1, {}, 1);
            } else if (!IsHexDigit(unit) || unit == u'E') {
                // A lone dot or dash is what a crackle most often reads as.
                const bool oneElement = unit == u'E' || unit == u'T';
                Offer(ReadingChange::Stray, i, 1, {}, oneElement ? 1 : 2);
            }
        }
    }

    /// One too many: two characters of the line may be one digit with a gap read inside it.
    void FindSplit() {
        for (std::size_t i = 0; i + 1 < m_units.size(); ++i) {
            if (!RestIsHex(i, i + 2)) {
                continue;
            }
            const std::optional<char16_t> digit =
                detail::HexDigitReadAs(m_units[i].unit, m_units[i + 1].unit);
            if (digit) {
                Offer(ReadingChange::Split, i, 2, std::u16string(1, *digit), 1);
            }
        }
    }

    /// The call sign or the name with a blank inside it, joined up again.
    void FindJoined(const BrokenWord& broken) {
        std::u16string line(m_line.substr(0, broken.start));
        for (const char16_t unit : broken.text) {
            if (unit != u' ') {
                line.push_back(unit);
            }
        }
        line += m_line.substr(broken.start + broken.text.size());
        OfferLine(std::move(line), ReadingChange::Joined, broken.text, {}, 1, broken.start);
    }

    /// Offers the line with `count` normalised units from `first` replaced by `sent`.
    void Offer(ReadingChange change, std::size_t first, std::size_t count, std::u16string sent,
               int cost) {
        std::u16string line(m_line);
        std::u16string read;
        // From the back, so that the places of the earlier units stay as they were.
        for (std::size_t k = count; k-- > 0;) {
            const TrackedUnit& unit = m_units[first + k];
            read.insert(read.begin(), unit.unit);
            if (k == 0 && !sent.empty()) {
                line.replace(unit.at, 1, sent);
            } else {
                EraseUnit(line, unit.at);
            }
        }
        OfferLine(std::move(line), change, std::move(read), std::move(sent), cost,
                  m_units[first].at);
    }

    void OfferLine(std::u16string line, ReadingChange change, std::u16string read,
                   std::u16string sent, int cost, std::size_t at) {
        // A change could make or break a call sign or a name around it: only a line that
        // really decodes as a clean frame is offered.
        const Tracked changed = Track(line);
        const bool clean = changed.units.size() == PayloadLength &&
                           std::all_of(changed.units.begin(), changed.units.end(),
                                       [](const TrackedUnit& u) { return IsHexDigit(u.unit); });
        if (!clean) {
            return;
        }
        // Where the copy keeps the beacon's groups, they tell where the slip is: a reading
        // must put every group in its place. Without them only a character that cannot be a
        // hex digit does: a slip among digits could be anywhere.
        if (m_hasGroups ? !FitsBeaconGroups(GroupWidths(changed.units))
                        : std::all_of(read.begin(), read.end(), IsHexDigit)) {
            return;
        }
        const double total = cost - DoubtBonus(at, change, sent);
        m_found.push_back({{std::move(line), change, std::move(read), std::move(sent)}, total});
    }

    /// Erases one unit, and a blank with it when the unit stood alone between two.
    static void EraseUnit(std::u16string& line, std::size_t at) {
        line.erase(at, 1);
        if (at > 0 && at < line.size() && line[at - 1] == u' ' && line[at] == u' ') {
            line.erase(at, 1);
        }
    }

    /// A change where the receiver was unsure is likelier, and likelier still when it puts
    /// in what the receiver thought it might have been.
    double DoubtBonus(std::size_t at, ReadingChange change, std::u16string_view sent) const {
        for (const CharacterDoubt& doubt : m_doubts) {
            if (doubt.position != at) {
                continue;
            }
            const bool offered = change == ReadingChange::Neighbour &&
                                 doubt.alternatives.find(sent) != std::u16string::npos;
            return offered ? 1.5 : 0.5;
        }
        return 0;
    }

    std::u16string_view m_line;
    const std::vector<TrackedUnit>& m_units;
    std::span<const CharacterDoubt> m_doubts;
    std::size_t m_nonHex = 0;
    bool m_hasGroups = false;
    std::vector<Candidate> m_found;
};

/// The best candidates, when few enough of them tie to be worth a choice.
std::vector<NearestReading> BestReadings(std::vector<Candidate> candidates) {
    constexpr std::size_t MostReadingsOffered = 3;
    std::vector<NearestReading> readings;
    if (candidates.empty()) {
        return readings;
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.cost < b.cost; });
    for (Candidate& candidate : candidates) {
        const bool seen =
            std::any_of(readings.begin(), readings.end(),
                        [&](const NearestReading& r) { return r.line == candidate.reading.line; });
        if (candidate.cost == candidates.front().cost && !seen) {
            readings.push_back(std::move(candidate.reading));
        }
    }
    if (readings.size() > MostReadingsOffered) {
        readings.clear();
    }
    return readings;
}

bool ContainsIgnoringAsciiCase(std::u16string_view line, std::u16string_view word) {
    // Only ASCII letters upper-case into the letters of the call sign and the name.
    const auto equal = [](char16_t a, char16_t b) {
        return (a >= u'a' && a <= u'z' ? a - 0x20 : a) == b;
    };
    return std::search(line.begin(), line.end(), word.begin(), word.end(), equal) != line.end();
}

// Words of the reasons.

std::u16string Number(std::size_t n) {
    std::string digits = std::to_string(n);
    return {digits.begin(), digits.end()};
}

/// Small counts as words, the way a person says how far off something is.
std::u16string CountWord(std::size_t n) {
    constexpr std::array<std::u16string_view, 10> Words = {
        u"no", u"one", u"two", u"three", u"four", u"five", u"six", u"seven", u"eight", u"nine"};
    return n < Words.size() ? std::u16string(Words[n]) : Number(n);
}

std::u16string CharacterName(char32_t character) {
    if (character == u'\t') {
        return u"a tab";
    }
    if (character < 0x20 || (character >= 0x7F && character < 0xA0)) {
        constexpr std::u16string_view Hex = u"0123456789ABCDEF";
        std::u16string name = u"U+";
        for (int shift = 12; shift >= 0; shift -= 4) {
            name.push_back(Hex[(character >> shift) & 0xF]);
        }
        return name;
    }
    if (character > 0xFFFF) {
        const char32_t offset = character - 0x10000;
        return {static_cast<char16_t>(0xD800 + (offset >> 10)),
                static_cast<char16_t>(0xDC00 + (offset & 0x3FF))};
    }
    return std::u16string(1, static_cast<char16_t>(character));
}

/// What a field is called: its item, or for a digit of flags, their numbers.
std::u16string FieldName(int item) {
    const TelemetryItem& first = CatalogueItem(item);
    if (first.kind == ItemKind::Flag) {
        int last = item;
        while (last < ItemCount && CatalogueItem(last + 1).field.position == first.field.position) {
            ++last;
        }
        return u"items " + Number(static_cast<std::size_t>(item)) + u" to " +
               Number(static_cast<std::size_t>(last));
    }
    return std::u16string(first.name);
}

std::u16string LengthReason(std::size_t length) {
    std::u16string reason = Number(length) + (length == 1 ? u" character: " : u" characters: ");
    if (length < PayloadLength) {
        return reason + CountWord(PayloadLength - length) + u" short of a frame";
    }
    return reason + CountWord(length - PayloadLength) + u" too many";
}

std::u16string GroupReason(const GroupMisfit& group) {
    return u"group " + Number(static_cast<std::size_t>(group.group)) + u" (" +
           FieldName(group.item) + u") has " + Number(group.width) + u", not " +
           Number(group.expectedWidth);
}

std::u16string MisfitReason(const std::vector<HexMisfit>& misfits) {
    std::u16string reason = Number(PayloadLength) + u" characters, but ";
    const HexMisfit& first = misfits.front();
    if (misfits.size() == 1) {
        return reason + CharacterName(first.character) + u" (character " + Number(first.position) +
               u" of the frame) is not a hex digit; its field (" + FieldName(first.item) +
               u") reads " + Number(static_cast<std::size_t>(first.fieldValue));
    }
    for (std::size_t i = 0; i < misfits.size(); ++i) {
        if (i > 0) {
            reason += i + 1 == misfits.size() ? u" and " : u", ";
        }
        reason += CharacterName(misfits[i].character) + u" (" + Number(misfits[i].position) + u")";
    }
    return reason + u" are not hex digits";
}

}  // namespace

bool LineDiagnosis::IsPayload() const {
    return length == PayloadLength;
}

LineDiagnosis DiagnoseBeaconLine(std::u16string_view line, std::span<const CharacterDoubt> doubts) {
    LineDiagnosis diagnosis;
    diagnosis.isBlank =
        std::all_of(line.begin(), line.end(), [](char16_t unit) { return unit == u' '; });
    if (line.size() > MaxTrackedLength) {
        const std::u16string normalised = NormaliseBeaconLine(line);
        diagnosis.length = normalised.size();
        diagnosis.holdsBeaconWords =
            ContainsIgnoringAsciiCase(line, CallSign) || ContainsIgnoringAsciiCase(line, Name);
        if (diagnosis.IsPayload()) {
            // Where each unit stood is not followed in a line this long.
            diagnosis.misfits = FindHexMisfits(normalised, [](std::size_t) { return SIZE_MAX; });
        }
        return diagnosis;
    }
    const Tracked tracked = Track(line);
    diagnosis.length = tracked.units.size();
    diagnosis.holdsBeaconWords = tracked.heldWords;
    if (diagnosis.IsPayload()) {
        std::u16string payload;
        for (const TrackedUnit& unit : tracked.units) {
            payload.push_back(unit.unit);
        }
        diagnosis.misfits =
            FindHexMisfits(payload, [&](std::size_t i) { return tracked.units[i].at; });
    }
    if (!diagnosis.IsCleanPayload()) {
        if (const std::optional<BrokenWord> broken = FindBrokenWord(line, tracked.units)) {
            diagnosis.brokenWord = broken->text;
        }
        diagnosis.group = FindGroupMisfit(GroupWidths(tracked.units));
        diagnosis.readings = BestReadings(CandidateFinder(line, tracked, doubts).Find());
    }
    return diagnosis;
}

std::u16string LineReason(const LineDiagnosis& diagnosis) {
    if (diagnosis.IsCleanPayload()) {
        return {};
    }
    if (diagnosis.length == 0) {
        return diagnosis.isBlank ? u"An empty line"
                                 : u"Nothing is left once the call sign, the name and the blanks "
                                   u"are dropped";
    }
    std::u16string reason =
        diagnosis.IsPayload() ? MisfitReason(diagnosis.misfits) : LengthReason(diagnosis.length);
    if (!diagnosis.brokenWord.empty()) {
        reason += u"; " + diagnosis.brokenWord + u" is broken by a blank, so its letters count";
    } else if (diagnosis.group) {
        reason += u"; " + GroupReason(*diagnosis.group);
    }
    return reason;
}

std::u16string ReadingText(const NearestReading& reading) {
    std::u16string change;
    switch (reading.change) {
        case ReadingChange::Doubled:
            change = reading.read + u" doubled";
            break;
        case ReadingChange::Stray:
            change = u"a stray " + reading.read;
            break;
        case ReadingChange::Joined:
            change = reading.read + u" joined";
            break;
        case ReadingChange::Neighbour:
        case ReadingChange::Merged:
        case ReadingChange::Split:
            change = reading.read + u" for " + reading.sent;
            break;
    }
    return change + u": " + reading.line;
}

bool LooksLikeDamagedBeaconLine(const LineDiagnosis& diagnosis) {
    constexpr std::size_t Nearness = 2;
    const bool nearFrame = diagnosis.length + Nearness >= PayloadLength &&
                           diagnosis.length <= PayloadLength + Nearness;
    const bool holdsWords = diagnosis.holdsBeaconWords || !diagnosis.brokenWord.empty();
    return !diagnosis.IsPayload() && (holdsWords || nearFrame);
}

}  // namespace kelma
