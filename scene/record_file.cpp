/*
 * Reads a whole regular file into a string under a byte limit, and replaces a file with content
 * computed from what it currently holds. readRecord stats the path, turns away anything that is
 * not a regular file, and reads in 64 KiB chunks until end of file or the limit is passed.
 * replaceRecord reads the current content through readRecord and asks the caller's decide function
 * for new content. It writes that content to a ".tmp" file beside the target, syncs it and renames
 * it over the target. readRecord reports failures through its optional reason string, while
 * replaceRecord prints them to stderr.
 */
#include "scene/record_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace quarn::scene {

namespace {

// Leaves the reason unset when the caller passed no string.
void setWhy(std::string* why, const std::string& text) {
    if (why != nullptr) {
        *why = text;
    }
}

}  // namespace

std::optional<std::string> readRecord(const std::string& path, std::size_t maxBytes, std::string* why) {
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0) {
        setWhy(why, errno == ENOENT ? "no such file" : std::strerror(errno));
        return std::nullopt;
    }
    // A FIFO or a device would block or never end.
    if (!S_ISREG(info.st_mode)) {
        setWhy(why, "not a regular file");
        return std::nullopt;
    }
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        setWhy(why, std::strerror(errno));
        return std::nullopt;
    }
    std::string content;
    char buffer[65536];
    size_t got = 0;
    // One byte past the limit tells a file that is too big from one that just fits.
    while ((got = std::fread(buffer, 1, sizeof(buffer), in)) > 0) {
        content.append(buffer, got);
        // Checked after each whole chunk, so memory can pass the limit by up to one buffer: with
        // maxBytes 100, a 150-byte file arrives as one 150-byte chunk and then fails.
        if (content.size() > maxBytes) {
            std::fclose(in);
            setWhy(why, "larger than " + std::to_string(maxBytes) + " bytes");
            return std::nullopt;
        }
    }
    // A zero from fread means end of file or an error; ferror tells the two apart and must be read
    // before fclose releases the stream.
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) {
        setWhy(why, "read error");
        return std::nullopt;
    }
    return content;
}

bool replaceRecord(const std::string& path,
    const std::function<std::optional<std::string>(const std::optional<std::string>& current)>& decide) {
    // Records are small; the limit only keeps a stray huge file out of memory.
    constexpr std::size_t kMaxCurrentBytes = 64u << 20;
    // A missing, unreadable or oversized file all reach decide as none (the limit is 64 MiB).
    const std::optional<std::string> current = readRecord(path, kMaxCurrentBytes);
    const std::optional<std::string> next = decide(current);
    if (!next) {
        // Having nothing to write counts as success.
        return true;
    }
    const std::filesystem::path target(path);
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    if (error) {
        std::fprintf(stderr, "Record: cannot create %s (%s)\n", target.parent_path().c_str(), error.message().c_str());
        std::fflush(stderr);
        return false;
    }
    const std::string temporary = path + ".tmp";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "Record: cannot write %s (%s)\n", temporary.c_str(), std::strerror(errno));
        std::fflush(stderr);
        return false;
    }
    // Each later step runs even after an earlier one fails, so the stream is always closed;
    // written stays false once any step fails, and fsync puts the bytes on disk before the rename
    // exposes them.
    bool written = std::fwrite(next->data(), 1, next->size(), out) == next->size();
    written = std::fflush(out) == 0 && written;
    written = ::fsync(fileno(out)) == 0 && written;
    written = std::fclose(out) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "Record: cannot write %s (%s)\n", path.c_str(), std::strerror(errno));
        std::fflush(stderr);
        // Whether the write or the rename failed, the temporary file goes and the file at path
        // keeps its old content.
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace quarn::scene
