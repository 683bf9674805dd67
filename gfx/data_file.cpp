/*
 * Reports why a path cannot serve as a data file, or an empty string when it can. stat follows
 * links and opens nothing; after it come the file-type check and the optional size check.
 */
#include "gfx/data_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace quarn {

std::string dataFileProblem(const std::string& path) {
    return dataFileProblem(path, -1);
}

std::string dataFileProblem(const std::string& path, long long maxBytes) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::strerror(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return "not a regular file";
    }
    if (maxBytes >= 0 && static_cast<long long>(info.st_size) > maxBytes) {
        return "larger than " + std::to_string(maxBytes >> 20) + " MB";
    }
    return std::string();
}

}  // namespace quarn
