// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "cli/output_chunk.h"
#include "decoder/beacon_line.h"
#include "decoder/text_decoding.h"
#include "export/fast_frame_writer.h"
#include "log_generator.h"
#include "loginput/beacon_log_reader.h"
#include "loginput/fast_log_reader.h"
#include "loginput/utf8_decoder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The whole path from a log's bytes to frames: UTF-8, line ends, normalisation, decoding.
void ReadLog(benchmark::State& state) {
    const std::string log = kelma::bench::GenerateLog(state.range(0), 1);
    std::int64_t payloads = 0;
    double checksum = 0;
    kelma::BeaconLogReader reader([&](std::u16string_view payload, std::int64_t) {
        checksum += kelma::DecodeBeaconLine(payload).Value(1);
        ++payloads;
    });
    constexpr std::size_t BlockSize = 1 << 16;
    for (auto _ : state) {
        for (std::size_t start = 0; start < log.size(); start += BlockSize) {
            reader.Feed(std::string_view(log).substr(start, BlockSize));
        }
        reader.Finish();
        benchmark::DoNotOptimize(checksum);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(log.size()));
    state.counters["payloads"] = static_cast<double>(payloads / state.iterations());
}
BENCHMARK(ReadLog)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

/// Hands `log` to the fast reader a block at a time, as the batch decoder reads a file.
void ReadWhole(kelma::FastLogReader& reader, const std::string& log) {
    for (std::size_t start = 0; start < log.size(); start += kelma::FastLogReader::BlockSize) {
        const std::size_t count = std::min(kelma::FastLogReader::BlockSize, log.size() - start);
        std::memcpy(reader.FreeSpace(), log.data() + start, count);
        reader.Commit(count);
    }
    reader.Finish();
}

// The same with the fast line path in front of the general one.
void FastReadLog(benchmark::State& state) {
    const std::string log = kelma::bench::GenerateLog(state.range(0), 1);
    std::int64_t payloads = 0;
    unsigned checksum = 0;
    kelma::FastLogReader reader([&](std::span<const kelma::FoundPayload> batch) {
        for (const kelma::FoundPayload& found : batch) {
            checksum += found.hex.analogFields[0];
        }
        payloads += static_cast<std::int64_t>(batch.size());
    });
    for (auto _ : state) {
        ReadWhole(reader, log);
        benchmark::DoNotOptimize(checksum);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(log.size()));
    state.counters["payloads"] = static_cast<double>(payloads / state.iterations());
}
BENCHMARK(FastReadLog)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The fast path from a log's bytes to CSV records in memory, as the batch decoder writes them.
void FastCsvLog(benchmark::State& state) {
    const std::string log = kelma::bench::GenerateLog(state.range(0), 1);
    kelma::FastFrameWriter writer(kelma::ExportFormat::Csv, "pass.log");
    std::string out(1 << 20, '\0');
    std::int64_t frame = 0;
    std::size_t bytes = 0;
    kelma::FastLogReader reader([&](std::span<const kelma::FoundPayload> batch) {
        char* at = out.data();
        for (const kelma::FoundPayload& found : batch) {
            if (found.isHex) {
                at = writer.Write(at, found.line, ++frame, found.hex);
            }
        }
        bytes += static_cast<std::size_t>(at - out.data());
    });
    for (auto _ : state) {
        ReadWhole(reader, log);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(log.size()));
}
BENCHMARK(FastCsvLog)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

/// The hex payloads of a generated log, read beforehand so that a benchmark times only what
/// it does with them.
std::vector<kelma::FoundPayload> HexPayloadsOfLog() {
    std::vector<kelma::FoundPayload> payloads;
    kelma::FastLogReader reader([&](std::span<const kelma::FoundPayload> batch) {
        std::copy_if(batch.begin(), batch.end(), std::back_inserter(payloads),
                     [](const kelma::FoundPayload& found) { return found.isHex; });
    });
    ReadWhole(reader, kelma::bench::GenerateLog(1'000'000, 1));
    return payloads;
}

/// Where records go: a buffer of the size the batch decoder hands on, filled again and again.
class RecordBuffer {
  public:
    explicit RecordBuffer(std::size_t longestRecord)
        : m_bytes(kelma::cli::OutputChunk::FillTo + longestRecord, '\0') {}
    char* Start() { return m_bytes.data(); }
    /// Where the next record goes, after the one that ended at `end`.
    char* After(char* end) {
        if (static_cast<std::size_t>(end - m_bytes.data()) < kelma::cli::OutputChunk::FillTo) {
            return end;
        }
        m_filled += static_cast<std::size_t>(end - m_bytes.data());
        return m_bytes.data();
    }
    std::size_t Filled() const { return m_filled; }

  private:
    std::string m_bytes;
    std::size_t m_filled = 0;
};

// The table writer alone: CSV records (0), JSON Lines records (1), and the CSV records'
// lengths alone (2), which size an input held back until its place is known.
void FastWriteRecords(benchmark::State& state) {
    const std::vector<kelma::FoundPayload> payloads = HexPayloadsOfLog();
    const bool sizesOnly = state.range(0) == 2;
    const auto format =
        state.range(0) == 1 ? kelma::ExportFormat::JsonLines : kelma::ExportFormat::Csv;
    kelma::FastFrameWriter writer(format, "pass.log");
    RecordBuffer buffer(writer.MaxRecordLength());
    std::int64_t frame = 0;
    std::size_t lengths = 0;
    for (auto _ : state) {
        char* at = buffer.Start();
        for (const kelma::FoundPayload& found : payloads) {
            if (sizesOnly) {
                lengths += writer.RecordLength(found.line, ++frame, found.hex);
            } else {
                at = buffer.After(writer.Write(at, found.line, ++frame, found.hex));
            }
        }
        benchmark::DoNotOptimize(lengths + buffer.Filled());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(payloads.size()));
}
BENCHMARK(FastWriteRecords)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The floor under any writer of JSON Lines: as many bytes as each payload's record takes,
// copied whole with memcpy from one record's text.
void CopyJsonLinesBytes(benchmark::State& state) {
    kelma::FastFrameWriter writer(kelma::ExportFormat::JsonLines, "pass.log");
    std::vector<std::size_t> lengths;
    std::int64_t frame = 0;
    for (const kelma::FoundPayload& found : HexPayloadsOfLog()) {
        lengths.push_back(writer.RecordLength(found.line, ++frame, found.hex));
    }
    const std::string record(writer.MaxRecordLength(), '\0');
    RecordBuffer buffer(record.size());
    for (auto _ : state) {
        char* at = buffer.Start();
        for (const std::size_t length : lengths) {
            std::memcpy(at, record.data(), length);
            benchmark::ClobberMemory();
            at = buffer.After(at + length);
        }
        benchmark::DoNotOptimize(buffer.Filled());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lengths.size()));
}
BENCHMARK(CopyJsonLinesBytes)->Unit(benchmark::kMillisecond);

// What every keystroke in the window's paste box costs the core.
void DecodePastedText(benchmark::State& state) {
    const std::u16string text = kelma::DecodeUtf8(kelma::bench::GenerateLog(state.range(0), 2));
    kelma::FrameStore store;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kelma::DecodeText(store, text));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(DecodePastedText)->Arg(100)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
