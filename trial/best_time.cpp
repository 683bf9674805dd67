#include "trial/best_time.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "trial/ghost_file.h"
#include "trial/record_file.h"
#include "trial/record_writer.h"
#include "trial/run_clock.h"

namespace quarn::trial {

namespace {

// The record is two short lines and the splits: at most kMaxSplits numbers of up to eight
// characters each; anything longer is not ours.
constexpr size_t kMaxSplits = 256;
constexpr size_t kMaxRecordBytes = 64 + kMaxSplits * 9;

// Times are written with three places: one step is "0.017".
constexpr double kWrittenPrecision = 0.0005;  // seconds
// Above a day: not a run of this game, whatever the file says (a won run that long was
// walked off the track long before).
constexpr double kLongestRun = 24.0 * 60.0 * 60.0;  // seconds

void report(const std::string& line) {
    std::fprintf(stderr, "Best time: %s\n", line.c_str());
    std::fflush(stderr);
}

// What a record file says: the time in whole steps, the track when it names one, and the
// splits when it has them.
struct Record {
    uint32_t steps = 0;
    std::optional<uint64_t> track;
    std::optional<TableHashes> tables;
    std::vector<uint32_t> splits;
    bool splitsDamaged = false;  // a splits line was there but was not rising steps below the time
};

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The numbers of a splits line (from after "splits" to the end of its line): whole steps,
// rising, each below the run's time. None when anything else is there.
std::optional<std::vector<uint32_t>> parseSplits(const std::string& line, uint32_t time) {
    std::vector<uint32_t> splits;
    const char* at = line.c_str();
    while (true) {
        while (*at == ' ' || *at == '\t' || *at == '\r') {
            ++at;
        }
        if (*at == '\0') {
            return splits;
        }
        if (*at < '0' || *at > '9' || splits.size() == kMaxSplits) {
            return std::nullopt;
        }
        char* after = nullptr;
        errno = 0;
        const unsigned long value = std::strtoul(at, &after, 10);
        if (errno != 0 || value == 0 || value >= time || (!splits.empty() && value <= splits.back())) {
            return std::nullopt;
        }
        splits.push_back(static_cast<uint32_t>(value));
        at = after;
    }
}

// A number of seconds a run can take, then optionally the track line, with nothing but
// white space around them.
std::optional<Record> parseRecord(const std::string& text) {
    if (text.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(start, &end);
    if (end == start || errno != 0 || !std::isfinite(value) || value > kLongestRun) {
        return std::nullopt;
    }
    Record record;
    // Written from whole steps with three places: the nearest step is the one written.
    const double steps = std::round(value * kStepsPerSecond);
    if (steps < 1.0 || value < kStepTime - kWrittenPrecision) {
        return std::nullopt;  // no run is won in less than one step
    }
    record.steps = static_cast<uint32_t>(steps);
    while (isBlank(*end)) {
        ++end;
    }
    if (std::strncmp(end, "track ", 6) == 0) {
        const char* hex = end + 6;
        char* after = nullptr;
        errno = 0;
        const unsigned long long identity = std::strtoull(hex, &after, 16);
        if (after != hex + 16 || errno != 0) {
            return std::nullopt;
        }
        record.track = identity;
        end = after;
        while (isBlank(*end)) {
            ++end;
        }
        if (std::strncmp(end, "tables ", 7) == 0) {
            TableHashes tables;
            const char* at = end + 7;
            for (uint64_t* hash : {&tables.level, &tables.checkpoints, &tables.corridor}) {
                while (*at == ' ') {
                    ++at;
                }
                errno = 0;
                *hash = std::strtoull(at, &after, 16);
                if (after != at + 16 || errno != 0) {
                    return std::nullopt;
                }
                at = after;
            }
            record.tables = tables;
            end = after;
            while (isBlank(*end)) {
                ++end;
            }
        }
    }
    if (std::strncmp(end, "splits", 6) == 0 && (end[6] == ' ' || end[6] == '\n' || end[6] == '\0')) {
        char* lineEnd = std::strchr(end, '\n');
        const std::string line = lineEnd != nullptr ? std::string(end + 6, lineEnd) : std::string(end + 6);
        const std::optional<std::vector<uint32_t>> splits = parseSplits(line, record.steps);
        record.splitsDamaged = !splits;
        if (splits) {
            record.splits = *splits;
        }
        end = lineEnd != nullptr ? lineEnd : end + std::strlen(end);
        while (isBlank(*end)) {
            ++end;
        }
    }
    if (*end != '\0') {
        return std::nullopt;
    }
    return record;
}

// Milliseconds: finer than the overlay shows; steps / 60 comes back to the same step.
// Splits only with the track: they are bound to its gates.
std::string formatRecord(uint32_t steps, const std::optional<uint64_t>& track, const std::optional<TableHashes>& tables,
                         const std::vector<uint32_t>& splits) {
    char text[64] = {};
    std::snprintf(text, sizeof(text), "%.3f\n", stepSeconds(steps));
    std::string out = text;
    if (track) {
        out += "track " + identityText(*track) + "\n";
        if (tables) {
            out += "tables " + identityText(tables->level) + " " + identityText(tables->checkpoints) + " " +
                   identityText(tables->corridor) + "\n";
        }
        if (!splits.empty()) {
            out += "splits";
            for (const uint32_t split : splits) {
                out += " " + std::to_string(split);
            }
            out += "\n";
        }
    }
    return out;
}

}  // namespace

BestTime::BestTime(std::string path) : file(std::move(path)) {
    load(false);
}

BestTime::BestTime(std::string path, uint64_t identity, std::string ghostFile, bool setAside)
    : file(std::move(path)), ghost(std::move(ghostFile)), track(identity) {
    load(setAside);
}

BestTime::BestTime(std::string path, const TrackIdentity& identity, std::string ghostFile, bool setAside)
    : file(std::move(path)),
      ghost(std::move(ghostFile)),
      track(identity.whole),
      tables(TableHashes{identity.model, identity.checkpoints, identity.corridor}) {
    load(setAside);
}

std::optional<BestTimeIdentity> bestTimeIdentity(const std::string& text) {
    const std::optional<Record> record = parseRecord(text);
    if (!record || !record->track) {
        return std::nullopt;
    }
    return BestTimeIdentity{*record->track, record->tables};
}

double BestTime::best() const {
    return stepSeconds(steps);
}

void BestTime::load(bool setAside) {
    if (file.empty()) {
        report("no data folder (neither XDG_DATA_HOME nor HOME is set to an absolute folder); the best time is not "
               "kept");
        return;
    }
    std::string why;
    const std::optional<std::string> text = readRecord(file, kMaxRecordBytes, &why);
    if (!text) {
        // A first start has no record and nothing to say about it.
        if (errno != ENOENT) {
            report("cannot read " + file + " (" + why + "); starting without a best");
        }
        return;
    }
    const std::optional<Record> record = parseRecord(*text);
    if (!record) {
        report(file + " holds no valid time; starting without a best");
        return;
    }
    if (track && record->track && *record->track != *track) {
        if (setAside) {
            const std::string aside = setAsideRecord(file);
            report(file + " was set on another version of this track; " +
                   (aside.empty() ? "left in place" : "kept as " + aside) + ", starting without a best");
        }
        return;
    }
    known = true;
    steps = record->steps;
    splits = record->splits;
    if (record->splitsDamaged) {
        report(file + " holds damaged splits; the best stands without them");
    }
}

bool BestTime::record(uint32_t time, const RunRecord* run, const std::vector<uint32_t>& runSplits) {
    // Splits that are not the run's rising steps at its gates are not kept.
    std::vector<uint32_t> kept = runSplits;
    if (kept.size() > kMaxSplits || std::adjacent_find(kept.begin(), kept.end(), std::greater_equal<uint32_t>()) !=
                                         kept.end() || (!kept.empty() && (kept.front() == 0 || kept.back() >= time))) {
        kept.clear();
    }
    if (time == 0 || (known && time >= steps)) {
        offerToFive(time);
        return false;
    }
    if (file.empty()) {
        offerToFive(time);
        known = true;
        steps = time;
        splits = kept;
        return true;
    }
    // The ghost goes first and the best time last; both are written or neither (see
    // replaceRecords), so the ghost on disk is always the run of the best time on disk. The
    // write takes copies of all it needs: it may run on the writer's thread after this
    // record has moved or gone.
    const uint64_t ticket = ++tickets;
    const std::string bestFile = file;
    const std::string ghostFile = ghost;
    const std::optional<uint64_t> identity = track;
    const std::string text = formatRecord(time, track, tables, kept);
    std::optional<RunRecord> ghostRun;
    if (!ghost.empty() && run != nullptr && track && run->keptSteps() == time) {
        ghostRun = *run;
    }
    const std::chrono::milliseconds lockWait = queue != nullptr ? kWriterLockWait : kLockWait;
    // The table of the five fastest is decided in the same breath, on what is on disk. Behind
    // the game, the table in memory decides now as well, for the card's place.
    const std::string today = todayText();
    const bool withFive = five && !five->path().empty();
    std::optional<BestFive> fiveCopy;
    BestFive* fiveHere = nullptr;
    if (withFive && queue != nullptr) {
        fiveCopy = *five;
        five->decide(std::nullopt, time, today);
    } else if (withFive) {
        fiveHere = &*five;
    } else if (five) {
        five->decide(std::nullopt, time, today);
    }
    auto write = [ticket, bestFile, ghostFile, identity, text, time, lockWait, today, withFive, fiveCopy, fiveHere,
                  ghostRun = std::move(ghostRun)]() {
        std::optional<BestFive> copy = fiveCopy;
        BestFive* table = fiveHere != nullptr ? fiveHere : (copy ? &*copy : nullptr);
        std::vector<std::string> paths;
        std::optional<std::string> ghostBytes;
        if (ghostRun) {
            paths.push_back(ghostFile);
            ghostBytes = encodeGhost(*ghostRun, *identity);
        }
        paths.push_back(bestFile);
        const size_t bestAt = paths.size() - 1;
        if (withFive) {
            paths.push_back(table->path());
        }
        // Another copy of the game may have written a faster time since this one started:
        // the faster of the two stays, and only a time faster than both is a new best. A
        // record of another track on disk is no best to beat.
        BestTimeOutcome outcome;
        outcome.ticket = ticket;
        std::string why;  // the file that failed (the record, the ghost, the folder or its lock) and why
        const bool replaced = replaceRecords(
            paths,
            [&](const RecordContents& current) -> std::optional<RecordContents> {
                const std::optional<std::string>& best = current[bestAt];
                const std::optional<std::string> fiveBytes =
                    withFive ? table->decide(current.back(), time, today) : std::nullopt;
                const std::optional<Record> record = best ? parseRecord(*best) : std::nullopt;
                if (record && (!identity || !record->track || *record->track == *identity) && record->steps <= time) {
                    outcome.state = SaveState::Overtaken;
                    outcome.steps = record->steps;
                    outcome.splits = record->splits;
                    if (!fiveBytes) {
                        return std::nullopt;
                    }
                    RecordContents tableOnly(paths.size());
                    tableOnly.back() = fiveBytes;
                    return tableOnly;
                }
                RecordContents bytes;
                if (ghostBytes) {
                    bytes.push_back(ghostBytes);
                }
                bytes.push_back(text);
                if (withFive) {
                    bytes.push_back(fiveBytes);
                }
                return bytes;
            },
            nullptr, &why, lockWait);
        if (outcome.state != SaveState::Overtaken && !replaced) {
            outcome.state = SaveState::Failed;
            report("cannot write " + why + "; the best time" + (ghostBytes ? " and its ghost are" : " is") +
                   " kept until the game ends");
        }
        return outcome;
    };
    known = true;
    steps = time;
    splits = kept;
    saved = SaveState::Pending;
    if (queue == nullptr) {
        apply(write());
        return saved != SaveState::Overtaken;
    }
    if (!inbox) {
        inbox = std::make_shared<BestTimeInbox>();
    }
    queue->submit([write = std::move(write), inbox = inbox]() {
        BestTimeOutcome outcome = write();
        const std::lock_guard<std::mutex> hold(inbox->guard);
        inbox->posted.push_back(std::move(outcome));
    });
    return true;
}

void BestTime::offerToFive(uint32_t time) {
    if (!five) {
        return;
    }
    const std::string today = todayText();
    if (five->path().empty() || file.empty()) {
        five->decide(std::nullopt, time, today);
        return;
    }
    // Behind the game, the table in memory decides now (the card's place) and the write decides
    // again, on what is on disk under the lock; in step with the game both are one decision.
    const bool behind = queue != nullptr;
    std::optional<BestFive> mine;
    if (behind) {
        mine = *five;
        five->decide(std::nullopt, time, today);
    }
    BestFive* table = behind ? nullptr : &*five;
    auto write = [mine, table, time, today]() {
        std::optional<BestFive> copy = mine;
        BestFive& deciding = table != nullptr ? *table : *copy;
        std::string why;
        const bool written = replaceRecord(
            deciding.path(),
            [&](const std::optional<std::string>& current) { return deciding.decide(current, time, today); }, &why,
            table != nullptr ? kLockWait : kWriterLockWait);
        if (!written && errno != 0) {
            report("cannot write " + why + "; the table of the best five is kept until the game ends");
        }
    };
    if (!behind) {
        write();
        return;
    }
    queue->submit(write);
}

void BestTime::takeOutcomes() {
    if (!inbox) {
        return;
    }
    std::vector<BestTimeOutcome> taken;
    {
        const std::lock_guard<std::mutex> hold(inbox->guard);
        taken.swap(inbox->posted);
    }
    for (const BestTimeOutcome& outcome : taken) {
        apply(outcome);
    }
}

void BestTime::apply(const BestTimeOutcome& outcome) {
    // A faster record on disk is the best, unless this copy has since queued a faster one.
    if (outcome.state == SaveState::Overtaken && (!known || outcome.steps <= steps)) {
        known = true;
        steps = outcome.steps;
        splits = outcome.splits;
    }
    if (outcome.ticket == tickets) {
        saved = outcome.state;
    }
}

std::string bestTimePath() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/') {
        return std::string(dataHome) + "/quarn/best_time";
    }
    // A relative HOME would put the records wherever the game was started (the asset folder).
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/.local/share/quarn/best_time";
    }
    return std::string();
}

std::string bestTimePath(int track) {
    const std::string first = bestTimePath();
    if (track == 1 || first.empty()) {
        return first;
    }
    return first + "_track" + std::to_string(track);
}

}  // namespace quarn::trial
