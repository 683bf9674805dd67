/*
 * Reads, formats and writes a level's checkpoint table: a versioned text file beside the level
 * that gives each gate a centre, a horizontal unit direction, a half width and a vertical span.
 * readCheckpointTable accepts only a small regular file with the exact header line, a gate count
 * from 1 to kMaxGates and that many well-formed gates. On any error it returns an empty list and a
 * message. formatCheckpointTable writes the layout the reader expects. Both go through the classic
 * locale, so decimal points never turn into commas.
 */
#include "scene/checkpoint_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace quarn::scene {

namespace {

const char* const kMagic = "QUARN checkpoints 1";
// A table of kMaxGates gates of eight numbers is well under this.
constexpr size_t kMaxTableBytes = 64 * 1024;
// A gate's direction is written with six decimals: its length is one within this.
constexpr float kUnitTolerance = 1e-3f;

// The whole file, read without ever blocking on something that is not a regular file.
bool readSmallFile(const std::string& path, std::string* text, std::string* why) {
    // O_NONBLOCK keeps open from hanging on a FIFO; the type check below then turns away anything
    // that is not a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *why = "missing or unreadable";
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        *why = "not a regular file";
        return false;
    }
    // The size is checked first to refuse big files cheaply. The loop checks again because the
    // file can grow between fstat and read.
    if (static_cast<size_t>(info.st_size) > kMaxTableBytes) {
        ::close(fd);
        *why = "too large";
        return false;
    }
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof(buffer))) > 0) {
        text->append(buffer, static_cast<size_t>(got));
        if (text->size() > kMaxTableBytes) {
            break;
        }
    }
    ::close(fd);
    // A negative got is a read error; a loop ended by 0 reached end of file.
    if (got < 0 || text->size() > kMaxTableBytes) {
        *why = got < 0 ? "unreadable" : "too large";
        return false;
    }
    return true;
}

bool finite(const CheckpointGate& gate) {
    // forward.y is left out, since the reader always sets it to zero.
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
    const std::string extension = ".dae";
    // For example, track.dae becomes track.checkpoints. A name without the suffix, or exactly
    // ".dae", gets ".checkpoints" appended.
    if (levelFile.size() > extension.size() &&
        levelFile.compare(levelFile.size() - extension.size(), extension.size(), extension) == 0) {
        return levelFile.substr(0, levelFile.size() - extension.size()) + ".checkpoints";
    }
    return levelFile + ".checkpoints";
}

std::vector<CheckpointGate> readCheckpointTable(const std::string& path, std::string* error) {
    std::string text;
    std::string why;
    std::vector<CheckpointGate> gates;
    // Every failure goes through fail, so the caller never gets a partial list along with the
    // message.
    const auto fail = [&](const std::string& what) {
        *error = "Checkpoint table " + path + ": " + what + "; records are not kept for this track";
        gates.clear();
        return gates;
    };
    if (!readSmallFile(path, &text, &why)) {
        return fail(why);
    }
    std::istringstream in(text);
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
    // The count is read as a long long so that a huge or negative number fails the range check
    // instead of wrapping.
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
        // Eight numbers per line. The ws-then-eof test rejects anything after them, such as a
        // ninth field.
        if (!(fields >> gate.centre.x >> gate.centre.y >> gate.centre.z >> dx >> dz >> gate.halfWidth >>
              gate.bottom >> gate.top) ||
            !(fields >> std::ws).eof()) {
            return fail("gate " + std::to_string(i + 1) + " is damaged");
        }
        gate.forward = glm::vec3(dx, 0.0f, dz);
        // The direction must be unit length within 0.001; for example (0.6, 0.8) passes and (1, 1)
        // fails. The half width must be positive and the top above the bottom.
        if (!finite(gate) || std::fabs(glm::length(gate.forward) - 1.0f) > kUnitTolerance || !(gate.halfWidth > 0.0f) ||
            !(gate.top > gate.bottom)) {
            return fail("gate " + std::to_string(i + 1) + " is damaged");
        }
        gates.push_back(gate);
    }
    // Only the line right after the gates is checked. An empty one, such as a trailing blank line,
    // is accepted.
    if (std::getline(in, line) && !line.empty()) {
        return fail("holds more than it declares");
    }
    return gates;
}

std::string formatCheckpointTable(const std::vector<CheckpointGate>& gates) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << kMagic << "\n" << "gates " << gates.size() << "\n";
    // Positions and sizes get three decimals and the direction gets six, well within
    // kUnitTolerance when it is read back.
    out.setf(std::ios::fixed);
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
    // The table is written in place. The result is false if opening, writing or closing fails.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose runs even after a short write, so the handle is always closed.
    return std::fclose(file) == 0 && written;
}

}  // namespace quarn::scene
