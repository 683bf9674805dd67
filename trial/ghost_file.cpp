/*
 * Encodes a recorded run into the binary ghost format and decodes it back with checks on every
 * field. The file is a fixed header (magic, format version, game version text, track identity,
 * step rate, step count, end step, clock start, result), then one pose per step plus one, one byte
 * of actions per step, and a checksum over everything before it. All integers are little-endian.
 * decodeGhost reads formats 1 to kGhostFormatVersion, whose headers differ in length, and
 * trackIdentity ties a ghost to the exact level file and its two tables. Ghost and last-run files
 * live in the directory of the best-time file.
 */
#include "trial/ghost_file.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "trial/checkpoint_table.h"
#include "trial/corridor.h"
#include "trial/record_file.h"

#ifndef QUARN_GAME_VERSION
// Used when the build defines no game version; encodeGhost keeps at most its first kVersionBytes
// bytes.
#define QUARN_GAME_VERSION "unknown"
#endif

namespace quarn::trial {

namespace {

constexpr char kMagic[8] = {'Q', 'U', 'A', 'R', 'N', 'G', 'H', 'O'};
constexpr size_t kVersionBytes = 16;
// Header offsets: magic 0, format 8, game version 12 to 27, track 28, step rate 36, step count 40,
// end step 44, clock start 48, result 52, so 56 bytes.
constexpr size_t kHeaderBytes = 56;
constexpr size_t kSecondHeaderBytes = 52;  // version 2: no result
constexpr size_t kFirstHeaderBytes = 48;   // version 1: no clock start either
// The result field distinguishes a won run, whose end step is its finish, from a lost one, whose
// end step is where it was lost.
constexpr uint32_t kResultWon = 1;
constexpr uint32_t kResultLost = 2;
constexpr size_t kPoseBytes = 60;      // 14 floats and a 4-byte swing kind
constexpr size_t kChecksumBytes = 8;
// The largest file a ghost can be: the longest record's poses and actions.
constexpr size_t kMaxGhostBytes =
    kHeaderBytes + (kMaxRecordedSteps + 1) * kPoseBytes + kMaxRecordedSteps + kChecksumBytes;

constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

// Any one byte changed changes the hash: each step is a bijection of the running value.
uint64_t fnv1a(const char* data, size_t size, uint64_t hash = kFnvOffset) {
    for (size_t i = 0; i < size; ++i) {
        hash ^= static_cast<unsigned char>(data[i]);
        hash *= kFnvPrime;
    }
    return hash;
}

// Least significant byte first, so the file is the same on any host.
void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xffu));
    }
}

void putU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xffu));
    }
}

void putFloat(std::string& out, float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof(bits));
    putU32(out, bits);
}

// Reads four bytes from at; callers must make sure they lie inside in, and decodeGhost checks the
// length before any read.
uint32_t getU32(const std::string& in, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        v |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    }
    return v;
}

uint64_t getU64(const std::string& in, size_t at) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) {
        v |= static_cast<uint64_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    }
    return v;
}

// Keeps the exact bit pattern, NaN and infinity included; decodeGhost rejects those after reading.
float getFloat(const std::string& in, size_t at) {
    const uint32_t bits = getU32(in, at);
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

// why may be null when the caller needs no reason.
std::optional<GhostRun> refuse(std::string* why, const std::string& reason) {
    if (why != nullptr) {
        *why = reason;
    }
    return std::nullopt;
}

}  // namespace

// The two table hashes are folded into whole, so comparing whole covers them.
bool operator==(const TrackIdentity& a, const TrackIdentity& b) {
    return a.model == b.model && a.whole == b.whole;
}

// Returns nothing when the level file itself cannot be read.
std::optional<TrackIdentity> trackIdentity(const std::string& levelFile) {
    // The generated track is about a megabyte; the limit only keeps a stray file out.
    constexpr size_t kMaxTrackBytes = 256u << 20;
    const std::optional<std::string> bytes = readRecord(levelFile, kMaxTrackBytes);
    if (!bytes) {
        return std::nullopt;
    }
    TrackIdentity identity;
    identity.model = fnv1a(bytes->data(), bytes->size());
    identity.whole = identity.model;
    // Each table's size goes in before its bytes, so moving a byte from one to the other
    // changes the identity too.
    const std::pair<std::string, uint64_t*> tables[] = {{checkpointTablePath(levelFile), &identity.checkpoints},
                                                         {corridorTablePath(levelFile), &identity.corridor}};
    for (const auto& [table, own] : tables) {
        // A missing table is hashed as empty text, so a track without tables still has an
        // identity, and adding a table later changes whole.
        const std::string text = readRecord(table, kMaxTrackBytes).value_or(std::string());
        std::string size;
        putU64(size, text.size());
        identity.whole = fnv1a(size.data(), size.size(), identity.whole);
        identity.whole = fnv1a(text.data(), text.size(), identity.whole);
        *own = fnv1a(text.data(), text.size());
    }
    return identity;
}

// Sixteen lowercase hex digits, zero-padded, plus room for the terminator: 255 becomes
// "00000000000000ff".
std::string identityText(uint64_t identity) {
    char text[17] = {};
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(identity));
    return text;
}

// Returns the 1-based step of the first move, or 0 when none. For example, actions of nothing,
// nothing, then WalkForward give 3.
uint32_t firstMoveStep(const std::vector<ActionSet>& actions) {
    const ActionSet moves = actionBit(Action::WalkForward) | actionBit(Action::WalkBackward) |
                            actionBit(Action::TurnLeft) | actionBit(Action::TurnRight) | actionBit(Action::Jump);
    for (size_t i = 0; i < actions.size(); ++i) {
        if ((actions[i] & moves) != 0) {
            return static_cast<uint32_t>(i + 1);
        }
    }
    return 0;
}

// Writes the header fields in the order decodeGhost reads them. decodeGhost accepts the result
// only when poses number stepCount() + 1 and actions number stepCount().
std::string encodeGhost(const RunRecord& record, uint64_t track) {
    std::string out(kMagic, sizeof(kMagic));
    putU32(out, kGhostFormatVersion);
    std::string version = QUARN_GAME_VERSION;
    // Cuts a longer version text to 16 bytes and pads a shorter one with NULs.
    version.resize(kVersionBytes, '\0');
    out += version;
    putU64(out, track);
    putU32(out, kGhostStepRate);
    putU32(out, record.stepCount());
    putU32(out, record.endStep());
    putU32(out, record.clockStartStep);
    putU32(out, record.lostFirst() ? kResultLost : kResultWon);
    for (const HeroPose& pose : record.poses) {
        for (float f : pose.body) {
            putFloat(out, f);
        }
        putFloat(out, pose.armSwing);
        putFloat(out, pose.legSwing);
        putU32(out, static_cast<uint32_t>(pose.limbs));
    }
    out.append(reinterpret_cast<const char*>(record.actions.data()), record.actions.size());
    // The checksum covers every byte before it, header included.
    putU64(out, fnv1a(out.data(), out.size()));
    return out;
}

std::optional<GhostRun> decodeGhost(const std::string& bytes, const TrackIdentity& track, std::string* why) {
    // The smallest header, that of format 1, must be present before the format field at offset 8
    // can be read.
    if (bytes.size() < kFirstHeaderBytes + kChecksumBytes) {
        return refuse(why, "truncated: " + std::to_string(bytes.size()) + " bytes, shorter than the header");
    }
    if (std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0) {
        return refuse(why, "not a ghost file");
    }
    const uint32_t format = getU32(bytes, 8);
    if (format == 0 || format > kGhostFormatVersion) {
        return refuse(why, "format version " + std::to_string(format) + ", this game reads versions 1 to " +
                               std::to_string(kGhostFormatVersion));
    }
    // Format 1 stops before the clock start, format 2 before the result, and later formats carry
    // all 56 bytes.
    const size_t header = format == 1 ? kFirstHeaderBytes : (format == 2 ? kSecondHeaderBytes : kHeaderBytes);
    if (bytes.size() < header + kChecksumBytes) {
        return refuse(why, "truncated: " + std::to_string(bytes.size()) + " bytes, shorter than the header");
    }
    const uint32_t steps = getU32(bytes, 40);
    if (steps == 0 || steps > kMaxRecordedSteps) {
        return refuse(why, "declares " + std::to_string(steps) + " steps; a ghost holds 1 to " +
                               std::to_string(kMaxRecordedSteps));
    }
    // Checked against the limit above, the count cannot overflow here.
    const size_t expected = header + (size_t{steps} + 1) * kPoseBytes + steps + kChecksumBytes;
    // For example, format 3 with 100 steps needs 56 + 101 * 60 + 100 + 8 = 6224 bytes exactly.
    if (bytes.size() < expected) {
        return refuse(why, "truncated: declares " + std::to_string(steps) + " steps (" + std::to_string(expected) +
                               " bytes) but holds " + std::to_string(bytes.size()) + " bytes");
    }
    if (bytes.size() > expected) {
        return refuse(why, std::to_string(bytes.size() - expected) + " bytes after the end of the run");
    }
    // The checksum is verified before any field other than the format and step count is trusted.
    if (fnv1a(bytes.data(), expected - kChecksumBytes) != getU64(bytes, expected - kChecksumBytes)) {
        return refuse(why, "damaged: the checksum does not match");
    }
    // Format 1 hashed only the level file, so it is compared with model; later formats are
    // compared with whole.
    if (getU64(bytes, 28) != (format == 1 ? track.model : track.whole)) {
        return refuse(why, kOtherTrack);
    }
    const uint32_t rate = getU32(bytes, 36);
    if (rate != kGhostStepRate) {
        return refuse(why, "recorded at " + std::to_string(rate) + " steps a second, this game steps " +
                               std::to_string(kGhostStepRate));
    }
    // Formats without a result field are read as wins.
    const uint32_t result = format < 3 ? kResultWon : getU32(bytes, 52);
    if (result != kResultWon && result != kResultLost) {
        return refuse(why, "result " + std::to_string(result) + ", neither won (1) nor lost (2)");
    }
    const bool won = result == kResultWon;
    // The end step must be within 1 to steps, whether it is a finish or a loss.
    const uint32_t finish = getU32(bytes, 44);
    if (finish == 0 || finish > steps) {
        return refuse(why, std::string(won ? "finish" : "end") + " step " + std::to_string(finish) +
                               " outside the run's " + std::to_string(steps) + " steps");
    }

    // A run lost before the hero moved never started its clock.
    const uint32_t clockStart = format == 1 ? 0 : getU32(bytes, 48);
    // A win needs a clock start of at least 1, a loss may have 0, and neither may start after its
    // end step.
    if (format != 1 && ((won && clockStart == 0) || clockStart > finish)) {
        return refuse(why, "clock start step " + std::to_string(clockStart) + " outside the run's " +
                               std::to_string(finish) + " steps to its " + (won ? "finish" : "end"));
    }

    GhostRun run;
    run.gameVersion = std::string(bytes.data() + 12, kVersionBytes);
    // Cuts the text at the first NUL padding byte; sixteen non-NUL bytes are kept whole.
    run.gameVersion.resize(std::strlen(run.gameVersion.c_str()));
    // The one end field fills whichever of finishStep and lossStep the result names, and the other
    // stays 0.
    run.record.finishStep = won ? finish : 0;
    run.record.lossStep = won ? 0 : finish;
    run.record.poses.resize(size_t{steps} + 1);
    size_t at = header;
    for (HeroPose& pose : run.record.poses) {
        for (float& f : pose.body) {
            f = getFloat(bytes, at);
            at += 4;
        }
        pose.armSwing = getFloat(bytes, at);
        pose.legSwing = getFloat(bytes, at + 4);
        const uint32_t limbs = getU32(bytes, at + 8);
        at += 12;
        bool finite = std::isfinite(pose.armSwing) && std::isfinite(pose.legSwing);
        for (float f : pose.body) {
            finite = finite && std::isfinite(f);
        }
        // Every float must be finite, and the limb kind must be a LimbSwing value no greater than
        // Turn.
        if (!finite || limbs > static_cast<uint32_t>(LimbSwing::Turn)) {
            return refuse(why, "a pose out of range");
        }
        pose.limbs = static_cast<LimbSwing>(limbs);
    }
    // The exact-size check has already placed these steps bytes right before the checksum.
    run.record.actions.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                              bytes.begin() + static_cast<std::ptrdiff_t>(at + steps));
    for (ActionSet acted : run.record.actions) {
        // Bits outside kAllActions mean the byte is not a set of known actions.
        if ((acted & ~kAllActions) != 0) {
            return refuse(why, "an action out of range");
        }
    }
    // Format 1 stored no clock start, so the clock is taken to start at the first step with a move
    // action.
    run.record.clockStartStep = format == 1 ? firstMoveStep(run.record.actions) : clockStart;
    if (won && run.record.keptSteps() == 0) {
        return refuse(why, "the run's clock never started before its finish");
    }
    return run;
}

// Example: a best-time file "saves/best_times" and track 2 give "saves/ghost_track2". An empty
// best-time file gives an empty path.
std::string ghostPath(const std::string& bestTimeFile, int track) {
    if (bestTimeFile.empty()) {
        return std::string();
    }
    return (std::filesystem::path(bestTimeFile).parent_path() / ("ghost_track" + std::to_string(track))).string();
}

// The same limit readGhostFile passes to readRecord, so a larger file is refused before decoding.
std::size_t maxGhostFileBytes() {
    return kMaxGhostBytes;
}

// Sits beside the ghost with the same parent directory, so "saves/best_times" and track 2 give
// "saves/last_run_track2".
std::string lastRunPath(const std::string& bestTimeFile, int track) {
    if (bestTimeFile.empty()) {
        return std::string();
    }
    return (std::filesystem::path(bestTimeFile).parent_path() / ("last_run_track" + std::to_string(track))).string();
}

// Reading stops at kMaxGhostBytes; a file that fits is then checked by decodeGhost against the
// given track identity.
std::optional<GhostRun> readGhostFile(const std::string& path, const TrackIdentity& track, std::string* why) {
    std::string reason;
    const std::optional<std::string> bytes = readRecord(path, kMaxGhostBytes, &reason);
    if (!bytes) {
        // No file yet is no ghost yet, not a fault: said in words the caller can tell apart.
        return refuse(why, errno == ENOENT ? "no such file" : reason);
    }
    return decodeGhost(*bytes, track, why);
}

}  // namespace quarn::trial
