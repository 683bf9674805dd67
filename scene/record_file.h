// Small files of the player's records, replaced whole or not at all and read with a size
// limit. Used by the records' own readers and writers; holds nothing.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace quarn::scene {

// Replaces the file at path with what decide returns, given the file's current content
// (none when there is no file). decide returning none leaves the file as it is. The new
// content goes to a temporary file beside it that is then renamed over it, so a reader
// sees the old file or the new, never half of one. False when it could not be written
// (the reason is printed in one line naming the file).
bool replaceRecord(const std::string& path,
    const std::function<std::optional<std::string>(const std::optional<std::string>& current)>& decide);

// The whole content of the regular file at path; none, with the reason in why, when there
// is no such file, it cannot be read, or it holds more than maxBytes.
std::optional<std::string> readRecord(const std::string& path, std::size_t maxBytes, std::string* why = nullptr);

}  // namespace quarn::scene
