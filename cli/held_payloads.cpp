// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "held_payloads.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace kelma::cli {

namespace {

// Spilled bytes are read back at most 1 MiB at a time, wherever entries begin or end, so an entry
// can be cut at the end of a block.
constexpr std::size_t ReadBlock = 1 << 20;

/// An unlinked file in the temporary folder, gone with its descriptor; -1 if none can be made.
int UnlinkedFile() {
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string folder = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // Only these three errors lead to the named file. Any other is returned as -1 with errno
    // intact, which Spill() records.
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
        return fd;
    }
    // A file system without O_TMPFILE: a named file, unlinked at once.
    std::string path = folder + "/kelma4-decode-XXXXXX";
    // mkostemp writes the chosen name into `path` itself, which is why the unlink below finds the
    // right file.
    const int named = ::mkostemp(path.data(), O_CLOEXEC);
    if (named >= 0) {
        ::unlink(path.c_str());
    }
    return named;
}

}  // namespace

HeldPayloads::HeldPayloads(std::int64_t firstLine, std::size_t heldInMemory)
    : m_firstLine(firstLine), m_lastLine(firstLine), m_heldInMemory(heldInMemory) {}

HeldPayloads::~HeldPayloads() {
    if (m_spillFd >= 0) {
        ::close(m_spillFd);
    }
}

// `at` is the offset of the record's tag byte, and the four length bytes after it must already be
// in `block`. With `at` 10 and a length of 20, the block must reach 35 bytes. Growing it may move
// its storage, so offsets stay good but pointers into it do not.
bool HeldPayloads::ReadWholeRecord(std::vector<char>& block, std::uint64_t& from, std::size_t at) {
    std::uint32_t length = 0;
    std::memcpy(&length, block.data() + at + 1, sizeof length);
    // Longer than a block: the rest of it comes first.
    const std::size_t need = at + 1 + sizeof length + length;
    while (block.size() < need) {
        const std::size_t before = block.size();
        // ReadBack() also succeeds when nothing is left, so a block that did not grow means the
        // record is cut short; without this test the loop would not end.
        if (!ReadBack(block, from) || block.size() == before) {
            return Fail(EIO);
        }
    }
    return true;
}

bool HeldPayloads::Fail(int error) {
    // The first error is kept, and never as 0, since a nonzero m_error is what stops later adding
    // and reading.
    if (m_error == 0) {
        m_error = error != 0 ? error : EIO;
    }
    return false;
}

/// Room for `count` bytes after those held in memory; the caller counts what it used. The
/// storage grows by doubling, so that an entry costs no clearing of its bytes.
char* HeldPayloads::Room(std::size_t count) {
    // Spilling empties the memory first, so an entry goes whole to one side. One larger than the
    // limit still gets its room from the std::max below. The pointer holds only until the next
    // call, which may resize or spill.
    if (m_error != 0 || (m_used + count > m_heldInMemory && !Spill())) {
        return nullptr;
    }
    if (m_used + count > m_bytes.size()) {
        m_bytes.resize(
            std::max(m_used + count, std::min(2 * m_bytes.size() + 4096, m_heldInMemory)));
    }
    return m_bytes.data() + m_used;
}

// Lines are stored as steps from the previous payload. A step from 0 up to LongStep - 1 is the tag
// byte itself; a larger or negative one is written in full after a LongStep tag.
bool HeldPayloads::AddHex(std::int64_t line, const HexPayload& payload) {
    const std::int64_t step = line - m_lastLine;
    const bool longStep = step < 0 || step >= LongStep;
    char* out = Room(MaxEntry);
    if (out == nullptr) {
        return false;
    }
    char* at = out;
    *at++ = static_cast<char>(longStep ? LongStep : step);
    if (longStep) {
        std::memcpy(at, &step, sizeof step);
        at += sizeof step;
    }
    std::memcpy(at, payload.analogFields.data(), AnalogItemCount);
    std::memcpy(at + AnalogItemCount, payload.digitFields.data(), payload.digitFields.size());
    at += AnalogItemCount + payload.digitFields.size();
    // MaxEntry was only reserved; just the bytes written are counted, so the next entry follows
    // directly.
    m_used += static_cast<std::size_t>(at - out);
    m_lastLine = line;
    return true;
}

// Stored as tag, length, then text. m_lastLine stays as it is, so records between payloads do not
// affect their steps.
bool HeldPayloads::AddRecord(std::string_view record) {
    const auto length = static_cast<std::uint32_t>(record.size());
    char* out = Room(1 + sizeof length + record.size());
    if (out == nullptr) {
        return false;
    }
    *out = static_cast<char>(Record);
    std::memcpy(out + 1, &length, sizeof length);
    std::memcpy(out + 1 + sizeof length, record.data(), record.size());
    m_used += 1 + sizeof length + record.size();
    return true;
}

bool HeldPayloads::Spill() {
    if (m_spillFd < 0 && (m_spillFd = UnlinkedFile()) < 0) {
        return Fail(errno);
    }
    // pwrite may write only part, so the loop goes on from where it stopped. m_spilled moves only
    // after all is written.
    for (std::size_t written = 0; written < m_used;) {
        const ssize_t count = ::pwrite(m_spillFd, m_bytes.data() + written, m_used - written,
                                       static_cast<off_t>(m_spilled + written));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return Fail(count < 0 ? errno : EIO);
        }
        written += static_cast<std::size_t>(count);
    }
    m_spilled += m_used;
    m_used = 0;
    return true;
}

// Appends the next bytes to `block`, keeping what it holds, and moves `from` on. With 2.5 MiB
// spilled, calls give 1, 1 and 0.5 MiB, then the bytes in memory, then nothing, still returning
// true. Adding must be over by then, as a spill would shift the end that `from` is compared with.
bool HeldPayloads::ReadBack(std::vector<char>& block, std::uint64_t& from) {
    if (m_error != 0) {
        return false;
    }
    if (from < m_spilled) {
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(ReadBlock, m_spilled - from));
        const std::size_t at = block.size();
        block.resize(at + wanted);
        for (std::size_t done = 0; done < wanted;) {
            const ssize_t count = ::pread(m_spillFd, block.data() + at + done, wanted - done,
                                          static_cast<off_t>(from + done));
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                return Fail(count < 0 ? errno : EIO);
            }
            done += static_cast<std::size_t>(count);
        }
        from += wanted;
    } else if (from == m_spilled) {
        // The bytes still in memory come last, once.
        block.insert(block.end(), m_bytes.begin(),
                     m_bytes.begin() + static_cast<std::ptrdiff_t>(m_used));
        // One past m_spilled marks the memory as delivered, so further calls match neither branch.
        ++from;
    }
    return true;
}

}  // namespace kelma::cli
