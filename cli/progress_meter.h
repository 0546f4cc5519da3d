// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelma::cli {

/// A progress line on standard error for large inputs, shown only when standard error is a
/// terminal, so that logs and pipes never receive it.
class ProgressMeter {
  public:
    ProgressMeter();

    /// Starts the input `name` (its bytes, shown as `TerminalText` makes them) of
    /// `totalBytes`, or of unknown size.
    void Begin(std::string_view name, std::optional<std::uint64_t> totalBytes);
    void Update(std::uint64_t bytesRead);
    /// Clears the line, if one was shown.
    void End();

  private:
    void Show(std::uint64_t bytesRead);

    bool m_enabled;
    bool m_shown = false;
    std::string m_name;
    std::optional<std::uint64_t> m_totalBytes;
    std::uint64_t m_nextUpdate = 0;
};

}  // namespace kelma::cli
