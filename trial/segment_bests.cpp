/*
 * Keeps the best step count for each segment of one track in a small text file. The constructor
 * loads the file, and offer() takes a faster time and writes it back. Each write merges with what
 * is on disk, so every segment keeps the faster of the two values. Writes run either inline or on
 * a RecordWriter's thread. Results from that thread wait in a shared inbox until takeOutcomes()
 * merges them on the game's thread.
 */
#include "trial/segment_bests.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "trial/ghost_file.h"
#include "trial/record_file.h"
#include "trial/record_writer.h"

namespace quarn::trial {

namespace {

// A track has a few dozen gates at most; a file larger than this is not ours.
constexpr size_t kMaxSegmentBytes = 4096;
// Above a day: not a segment of this game, whatever the file says (as the best time).
constexpr unsigned long kLongestSegment = 60ul * 24ul * 60ul * 60ul;  // steps

// The first line's word before the track's identity.
const std::string kHead = "segments ";

void report(const std::string& line) {
    std::fprintf(stderr, "Sum of best: %s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace

SegmentBests::SegmentBests(size_t segments) : best(segments, 0) {}

SegmentBests::SegmentBests(std::string path, uint64_t identity, size_t segments, bool setAside)
    : file(std::move(path)), track(identity), best(segments, 0) {
    // With no file or no segments, the bests live in memory only, all zero.
    if (file.empty() || segments == 0) {
        return;
    }
    std::string why;
    const std::optional<std::string> text = readRecord(file, kMaxSegmentBytes, &why);
    if (!text) {
        // When errno reads ENOENT the file is simply absent, as on a first launch, and nothing is
        // said.
        if (errno != ENOENT) {
            report("cannot read " + file + " (" + why + "); starting afresh");
        }
        return;
    }
    // Another version of the track: its segments mean nothing here.
    const std::optional<uint64_t> onDisk = segmentsIdentity(*text);
    // A header that cannot be read gives no identity and falls through to parse(), which then
    // refuses the file as damaged; without setAside, another track's file is left alone silently.
    if (onDisk && *onDisk != identity) {
        if (setAside) {
            const std::string aside = setAsideRecord(file);
            report(file + " was run on another version of this track; " +
                   (aside.empty() ? "left in place" : "kept as " + aside) + ", starting afresh");
        }
        return;
    }
    const std::optional<std::vector<uint32_t>> read = parse(*text);
    if (!read) {
        report(file + " holds no valid segment times; starting afresh");
        return;
    }
    best = *read;
}

std::optional<std::vector<uint32_t>> SegmentBests::parse(const std::string& text) const {
    // A NUL byte or a header naming another track refuses the text outright.
    if (text.find('\0') != std::string::npos || segmentsIdentity(text) != track.value_or(0)) {
        return std::nullopt;
    }
    std::vector<uint32_t> steps;
    // Skips the header word and its 16 hex digits; segmentsIdentity() has already checked that the
    // line ends there in \n or \r\n, so one or two characters follow.
    const char* at = text.c_str() + kHead.size() + 16;
    at += *at == '\r' ? 2 : 1;
    while (true) {
        while (*at == ' ' || *at == '\t') {
            ++at;
        }
        if (*at == '\n' || *at == '\r' || *at == '\0') {
            break;
        }
        // Each number must start with a digit, and one number more than there are segments refuses
        // the file.
        if (*at < '0' || *at > '9' || steps.size() == best.size()) {
            return std::nullopt;
        }
        char* after = nullptr;
        errno = 0;
        const unsigned long value = std::strtoul(at, &after, 10);
        // strtoul sets ERANGE on overflow; anything above a day, 5,184,000 steps at 60 a second,
        // is refused too.
        if (errno != 0 || value > kLongestSegment) {
            return std::nullopt;
        }
        steps.push_back(static_cast<uint32_t>(value));
        at = after;
    }
    while (*at == '\n' || *at == '\r' || *at == ' ' || *at == '\t') {
        ++at;
    }
    // Only blanks and line ends may follow, and the count must match exactly: for four segments,
    // "612 728 870" is refused.
    if (*at != '\0' || steps.size() != best.size()) {
        return std::nullopt;
    }
    return steps;
}

std::optional<uint64_t> segmentsIdentity(const std::string& text) {
    if (text.compare(0, kHead.size(), kHead) != 0 || text.size() < kHead.size() + 17) {
        return std::nullopt;
    }
    uint64_t identity = 0;
    for (size_t i = kHead.size(); i < kHead.size() + 16; ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) {
            return std::nullopt;
        }
        // Each digit shifts in four bits, the first digit most significant.
        identity = identity << 4 | static_cast<uint64_t>(digit);
    }
    // The line ends there, as a text editor may have ended it ("\r\n").
    const size_t end = kHead.size() + 16;
    // A lone \r is not a line end here.
    if (text[end] != '\n' && !(text[end] == '\r' && text.size() > end + 1 && text[end + 1] == '\n')) {
        return std::nullopt;
    }
    return identity;
}

std::string SegmentBests::format(const std::vector<uint32_t>& steps) const {
    std::string text = "segments " + identityText(track.value_or(0)) + "\n";
    for (size_t i = 0; i < steps.size(); ++i) {
        text += (i == 0 ? "" : " ") + std::to_string(steps[i]);
    }
    return text + "\n";
}

bool SegmentBests::offer(size_t segment, uint32_t steps) {
    // Only a strictly faster, nonzero time is taken, and a 0 best takes any time: with a best of
    // 700, 700 is refused and 699 kept.
    if (segment >= best.size() || steps == 0 || (best[segment] != 0 && steps >= best[segment])) {
        return false;
    }
    best[segment] = steps;
    if (file.empty() || !track) {
        return true;
    }
    // Another copy may have run some segments faster meanwhile: the faster of each stays, in
    // the file and here. A damaged file on disk is replaced. The write takes a copy of this
    // record (without its writer): it may run on the writer's thread after this one is gone.
    SegmentBests self(best.size());
    self.file = file;
    self.track = track;
    self.best = best;
    const std::chrono::milliseconds lockWait = queue != nullptr ? kWriterLockWait : kLockWait;
    auto write = [self = std::move(self), lockWait]() -> std::optional<std::vector<uint32_t>> {
        std::vector<uint32_t> merged = self.best;
        std::string why;
        const bool written = replaceRecord(
            self.file,
            [&](const std::optional<std::string>& current) -> std::optional<std::string> {
                // A file that parse() refuses merges nothing, so format() overwrites it with these
                // bests.
                const std::optional<std::vector<uint32_t>> onDisk = current ? self.parse(*current) : std::nullopt;
                if (onDisk) {
                    for (size_t i = 0; i < merged.size(); ++i) {
                        const uint32_t other = (*onDisk)[i];
                        if (other != 0 && (merged[i] == 0 || other < merged[i])) {
                            merged[i] = other;
                        }
                    }
                }
                return self.format(merged);
            },
            &why, lockWait);
        if (!written) {
            report("cannot write " + why + "; the segments are kept until the game ends");
            return std::nullopt;
        }
        return merged;
    };
    // Without a writer the write runs here and its merged result is taken in at once; true is
    // returned even when the write failed, and the new best stays in memory.
    if (queue == nullptr) {
        if (const std::optional<std::vector<uint32_t>> merged = write()) {
            merge(*merged);
        }
        return true;
    }
    // The queued task holds its own share of the inbox, so a result can still be posted after this
    // object is gone.
    if (!inbox) {
        inbox = std::make_shared<SegmentsInbox>();
    }
    queue->submit([write = std::move(write), inbox = inbox]() {
        if (std::optional<std::vector<uint32_t>> merged = write()) {
            const std::lock_guard<std::mutex> hold(inbox->guard);
            inbox->posted.push_back(std::move(*merged));
        }
    });
    return true;
}

void SegmentBests::takeOutcomes() {
    if (!inbox) {
        return;
    }
    std::vector<std::vector<uint32_t>> taken;
    {
        const std::lock_guard<std::mutex> hold(inbox->guard);
        // Swapping under the lock keeps the writer's thread waiting only for the swap, not for the
        // merge.
        taken.swap(inbox->posted);
    }
    for (const std::vector<uint32_t>& onDisk : taken) {
        merge(onDisk);
    }
}

void SegmentBests::merge(const std::vector<uint32_t>& other) {
    for (size_t i = 0; i < best.size() && i < other.size(); ++i) {
        if (other[i] != 0 && (best[i] == 0 || other[i] < best[i])) {
            best[i] = other[i];
        }
    }
}

// For bests 612, 728, 870 and 0 there is no sum; with 900 in place of the 0 it is 3,110.
std::optional<uint32_t> SegmentBests::sum() const {
    if (best.empty()) {
        return std::nullopt;
    }
    uint32_t total = 0;
    for (const uint32_t steps : best) {
        if (steps == 0) {
            return std::nullopt;
        }
        total += steps;
    }
    return total;
}

// An empty best-time path gives an empty path, which the constructor treats as no file.
std::string segmentsPath(const std::string& bestTimeFile) {
    return bestTimeFile.empty() ? std::string() : bestTimeFile + ".segments";
}

}  // namespace quarn::trial
