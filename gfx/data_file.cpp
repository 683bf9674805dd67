#include "gfx/data_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace quarn {

std::string dataFileProblem(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::strerror(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return "not a regular file";
    }
    return std::string();
}

}  // namespace quarn
