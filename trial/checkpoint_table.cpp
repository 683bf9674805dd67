/*
 * Reads, formats and writes the plain-text checkpoint table, where each gate is eight numbers and
 * its forward direction keeps only its x and z parts. readCheckpointTable checks, in order, the
 * magic line, the gate count, each gate and that nothing follows; any failure sets *error and
 * returns no gates. formatCheckpointTable produces text in the layout the reader checks, and
 * writeCheckpointTable puts that text in a file. Every stream uses the classic locale, so a point
 * is the decimal separator whatever the process locale is.
 */
#include "trial/checkpoint_table.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <optional>
#include <sstream>

#include "trial/record_file.h"

namespace quarn::trial {

namespace {

const char* const kMagic = "QUARN checkpoints 1";
// A table of kMaxGates gates of eight numbers is well under this.
constexpr std::size_t kMaxTableBytes = 64 * 1024;
// A gate's direction is written with six decimals: its length is one within this.
constexpr float kUnitTolerance = 1e-3f;

// Checks each number read from a gate line; forward.y is left out because the reader always sets
// it to zero.
bool finite(const CheckpointGate& gate) {
    const float values[] = {gate.centre.x, gate.centre.y, gate.centre.z, gate.forward.x,
                            gate.forward.z, gate.halfWidth, gate.bottom, gate.top};
    for (float v : values) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string checkpointTablePath(const std::string& levelFile) {
    return fileBesideLevel(levelFile, ".checkpoints");
}

std::vector<CheckpointGate> readCheckpointTable(const std::string& path, std::string* error) {
    std::string why;
    std::vector<CheckpointGate> gates;
    // Every failure goes through here. It clears any gates already pushed, so a table damaged at
    // gate 5 still yields an empty vector. It writes through error, which must not be null.
    const auto fail = [&](const std::string& what) {
        *error = "Checkpoint table " + path + ": " + what + "; records are not kept for this track";
        gates.clear();
        return gates;
    };
    // Read without ever blocking on something that is not a regular file.
    const std::optional<std::string> text = readRecord(path, kMaxTableBytes, &why);
    if (!text) {
        // ENOENT is reported as missing and EFBIG as too large; any other failure passes on
        // readRecord's own reason.
        return fail(errno == ENOENT ? "missing" : errno == EFBIG ? "too large" : why);
    }
    std::istringstream in(*text);
    in.imbue(std::locale::classic());
    std::string line;
    if (!std::getline(in, line) || line != kMagic) {
        return fail("not a checkpoint table of this version");
    }
    std::string word;
    long long count = 0;
    if (!std::getline(in, line)) {
        return fail("no gate count");
    }
    std::istringstream header(line);
    header.imbue(std::locale::classic());
    // The count is read as long long, so a negative or very large number fails the 1 to kMaxGates
    // range instead of wrapping.
    if (!(header >> word >> count) || word != "gates" || count < 1 || count > static_cast<long long>(kMaxGates)) {
        return fail("bad gate count");
    }
    for (long long i = 0; i < count; ++i) {
        if (!std::getline(in, line)) {
            return fail("holds fewer gates than it declares");
        }
        std::istringstream fields(line);
        fields.imbue(std::locale::classic());
        CheckpointGate gate;
        float dx = 0.0f;
        float dz = 0.0f;
        // Exactly eight numbers: a missing one fails the extraction, and anything but whitespace
        // after the eighth fails the eof test.
        if (!(fields >> gate.centre.x >> gate.centre.y >> gate.centre.z >> dx >> dz >> gate.halfWidth >>
              gate.bottom >> gate.top) ||
            !(fields >> std::ws).eof()) {
            return fail("gate " + std::to_string(i + 1) + " is damaged");
        }
        gate.forward = glm::vec3(dx, 0.0f, dz);
        // The stored direction must be unit length within kUnitTolerance: dx 0.6, dz 0.8 gives
        // length 1 and passes, while dx 0.6, dz 0.7 gives about 0.922 and fails. The width must be
        // positive and the top strictly above the bottom.
        if (!finite(gate) || std::fabs(glm::length(gate.forward) - 1.0f) > kUnitTolerance || !(gate.halfWidth > 0.0f) ||
            !(gate.top > gate.bottom)) {
            return fail("gate " + std::to_string(i + 1) + " is damaged");
        }
        gates.push_back(gate);
    }
    // The newline ending the last gate leaves nothing more to read; a non-empty line after the
    // declared gates fails.
    if (std::getline(in, line) && !line.empty()) {
        return fail("holds more than it declares");
    }
    return gates;
}

std::string formatCheckpointTable(const std::vector<CheckpointGate>& gates) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    // readCheckpointTable accepts this text only when it holds 1 to kMaxGates gates.
    out << kMagic << "\n" << "gates " << gates.size() << "\n";
    out.setf(std::ios::fixed);
    // Positions, width and heights get three decimals (millimetres). The direction gets six, so
    // 0.6 is written 0.600000 and its length stays well inside kUnitTolerance when read back.
    out.precision(3);
    for (const CheckpointGate& gate : gates) {
        out << gate.centre.x << ' ' << gate.centre.y << ' ' << gate.centre.z << ' ';
        out.precision(6);
        out << gate.forward.x << ' ' << gate.forward.z << ' ';
        out.precision(3);
        out << gate.halfWidth << ' ' << gate.bottom << ' ' << gate.top << "\n";
    }
    return out.str();
}

bool writeCheckpointTable(const std::string& path, const std::vector<CheckpointGate>& gates) {
    const std::string text = formatCheckpointTable(gates);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose is checked as well, because buffered bytes may fail to reach the file only when it
    // closes; "wb" replaces any earlier table.
    return std::fclose(file) == 0 && written;
}

}  // namespace quarn::trial
