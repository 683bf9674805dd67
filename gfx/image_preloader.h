// Reads a list of image files (and makes their mip levels) on a worker thread while
// start-up does other things: the window, the programs, the render targets and the level's
// import. While one exists, a Texture made from one of its files takes the image from it
// instead of reading the file. One at a time; made and destroyed on the thread that makes
// the textures. The worker stops early if the process exits.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gfx/image_file.h"

namespace quarn {

class ImagePreloader {
public:
    explicit ImagePreloader(std::vector<std::string> paths);
    ~ImagePreloader();
    ImagePreloader(const ImagePreloader&) = delete;
    ImagePreloader& operator=(const ImagePreloader&) = delete;

    // Moves the image of path into `image`, waiting for the worker to reach it, and returns
    // true; false when no active preloader has path (then the worker has finished with the
    // image library, so the caller may read the file itself).
    static bool take(const std::string& path, DecodedImage& image);

private:
    void run();
    void stop();
    static void stopAtExit();

    std::vector<std::string> paths;
    std::vector<DecodedImage> images;
    std::vector<char> read;  // per image: read and not yet taken
    size_t ready = 0;        // the worker is past images[0, ready)
    bool stopping = false;
    std::mutex mutex;
    std::condition_variable readyChanged;
    std::thread worker;
};

}  // namespace quarn
