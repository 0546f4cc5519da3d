// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "run_export.h"

#include "frame_export.h"

namespace kelma {

// Turns stored records into CSV text: RunCsv walks the store from record 1 and passes each
// position to AppendStoreRecord, which joins the record, its origin and its heard data into one
// frame for the shared exporter.
void AppendStoreRecord(FrameExporter& exporter, std::string& out, const FrameStore& store,
                       int position, std::span<const HeardRecord> heard) {
    const RecordOrigin& origin = store.Origin(position);
    const auto index = static_cast<std::size_t>(position - 1);
    // Records count from 1 but `heard` from 0, and it may be shorter than the store: with 2
    // entries, position 3 gives index 2 and blank values.
    const HeardRecord when = index < heard.size() ? heard[index] : HeardRecord{};
    exporter.Append(out, {origin.Line(), position, origin.Payload(), store.Record(position),
                          when.seconds, when.confidence, when.utcMilliseconds});
}

std::string RunCsv(const FrameStore& store, std::u16string_view file,
                   std::span<const HeardRecord> heard) {
    std::string fileBytes;
    AppendUtf8(fileBytes, file);
    FrameExporter exporter(ExportFormat::Csv, fileBytes);
    std::string csv = CsvHeader();
    for (int position = 1; position <= store.FrameCount(); ++position) {
        AppendStoreRecord(exporter, csv, store, position, heard);
    }
    return csv;
}

}  // namespace kelma
