/*
 * Reads, formats and writes the plain-text corridor table, and tells how far a position lies
 * horizontally from the centreline polyline it holds. readCorridorTable checks the magic line, the
 * width line, the point count, each point and that nothing follows; any failure sets *error and
 * returns an empty table. Corridor::nearest walks every segment of the centreline and keeps the
 * closest projection, and distance and contains build on it. Streams use the classic locale, so a
 * point is always the decimal separator.
 */
#include "trial/corridor.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <limits>
#include <optional>
#include <sstream>

#include "trial/record_file.h"

namespace quarn::trial {

namespace {

const char* const kMagic = "QUARN corridor 1";
// kMaxCorridorPoints lines of two numbers are well under this.
constexpr std::size_t kMaxTableBytes = 256 * 1024;

}  // namespace

std::string corridorTablePath(const std::string& levelFile) {
    return fileBesideLevel(levelFile, ".corridor");
}

CorridorTable readCorridorTable(const std::string& path, std::string* error) {
    // Returns a fresh CorridorTable, so points parsed before a failure are dropped; error must not
    // be null.
    const auto fail = [&](const std::string& what) {
        *error = "Corridor table " + path + ": " + what + "; records are not kept for this track";
        return CorridorTable();
    };
    std::string why;
    const std::optional<std::string> text = readRecord(path, kMaxTableBytes, &why);
    if (!text) {
        return fail(errno == ENOENT ? "missing" : errno == EFBIG ? "too large" : why);
    }
    std::istringstream in(*text);
    in.imbue(std::locale::classic());
    std::string line;
    if (!std::getline(in, line) || line != kMagic) {
        return fail("not a corridor table of this version");
    }
    CorridorTable table;
    std::string halfWord;
    std::string marginWord;
    if (!std::getline(in, line)) {
        return fail("no width");
    }
    std::istringstream widths(line);
    widths.imbue(std::locale::classic());
    // The line must read "halfWidth W margin M" in that order with nothing after it. W must be
    // above zero and M may be zero, so "halfWidth 6 margin 0" passes and "halfWidth 0 margin 2"
    // fails.
    if (!(widths >> halfWord >> table.halfWidth >> marginWord >> table.margin) || halfWord != "halfWidth" ||
        marginWord != "margin" || !std::isfinite(table.halfWidth) || !std::isfinite(table.margin) ||
        !(table.halfWidth > 0.0f) || table.margin < 0.0f || !(widths >> std::ws).eof()) {
        return fail("bad width");
    }
    std::string word;
    long long count = 0;
    if (!std::getline(in, line)) {
        return fail("no point count");
    }
    std::istringstream header(line);
    header.imbue(std::locale::classic());
    // At least two points make one segment, which is also what hasTable asks of a loaded table.
    if (!(header >> word >> count) || word != "points" || count < 2 ||
        count > static_cast<long long>(kMaxCorridorPoints)) {
        return fail("bad point count");
    }
    for (long long i = 0; i < count; ++i) {
        glm::vec2 point(0.0f);
        if (!std::getline(in, line)) {
            return fail("holds fewer points than it declares");
        }
        std::istringstream fields(line);
        fields.imbue(std::locale::classic());
        // Two finite numbers, x then z, and nothing else on the line.
        if (!(fields >> point.x >> point.y) || !(fields >> std::ws).eof() || !std::isfinite(point.x) ||
            !std::isfinite(point.y)) {
            return fail("point " + std::to_string(i + 1) + " is damaged");
        }
        table.centreline.push_back(point);
    }
    // The newline ending the last point leaves nothing more to read; a non-empty line after the
    // declared points fails.
    if (std::getline(in, line) && !line.empty()) {
        return fail("holds more than it declares");
    }
    return table;
}

std::string formatCorridorTable(const CorridorTable& table) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed);
    // Every number, widths and points alike, gets three decimals.
    out.precision(3);
    out << kMagic << "\n"
        << "halfWidth " << table.halfWidth << " margin " << table.margin << "\n"
        << "points " << table.centreline.size() << "\n";
    for (const glm::vec2& point : table.centreline) {
        out << point.x << ' ' << point.y << "\n";
    }
    return out.str();
}

bool writeCorridorTable(const std::string& path, const CorridorTable& table) {
    const std::string text = formatCorridorTable(table);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

Corridor Corridor::load(const std::string& levelFile) {
    std::string error;
    CorridorTable table = readCorridorTable(corridorTablePath(levelFile), &error);
    // A failed read leaves an empty centreline, so the Corridor built from it reports no table.
    if (table.centreline.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::fflush(stderr);
    }
    return Corridor(std::move(table));
}

float Corridor::distance(const glm::vec3& position) const {
    return nearest(position).distance;
}

// Projects the position onto each segment, clamped to the segment's ends, and keeps the nearest
// projection. For example, segment (0,0) to (10,0) and a position at x 4, z 3 give t 0.4, point
// (4,0), distance 3 and along (1,0).
CorridorPoint Corridor::nearest(const glm::vec3& position) const {
    const glm::vec2 p(position.x, position.z);
    CorridorPoint found;
    found.point = p;
    if (!hasTable()) {
        return found;
    }
    // Starting at the largest float lets the first segment with a direction always win; the strict
    // < below keeps the earlier segment on a tie.
    found.distance = std::numeric_limits<float>::max();
    for (size_t i = 0; i + 1 < table.centreline.size(); ++i) {
        const glm::vec2 a = table.centreline[i];
        const glm::vec2 ab = table.centreline[i + 1] - a;
        const float length2 = glm::dot(ab, ab);
        // A zero-length segment takes t 0 instead of dividing by zero.
        const float t = length2 > 0.0f ? glm::clamp(glm::dot(p - a, ab) / length2, 0.0f, 1.0f) : 0.0f;
        const glm::vec2 on = a + ab * t;
        const float distance = glm::length(p - on);
        // A repeated point has no direction: the segments either side give it.
        if (distance < found.distance && length2 > 0.0f) {
            found.point = on;
            found.along = ab / std::sqrt(length2);
            found.distance = distance;
        }
    }
    // This happens only when every segment has zero length, that is when all points are equal. The
    // first point is then the answer, and along stays zero.
    if (found.distance == std::numeric_limits<float>::max()) {
        found.distance = glm::length(p - table.centreline.front());
        found.point = table.centreline.front();
    }
    return found;
}

bool Corridor::contains(const glm::vec3& position) const {
    // The boundary counts as inside: with halfWidth 6 and margin 2, 8.0 metres is on the track and
    // 8.01 is off. Without a table the distance is 0 and both limits are 0, so every position is
    // inside.
    return distance(position) <= table.halfWidth + table.margin;
}

}  // namespace quarn::trial
