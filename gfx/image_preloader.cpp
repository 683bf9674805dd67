#include "gfx/image_preloader.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace quarn {

namespace {
ImagePreloader* active = nullptr;
}  // namespace

ImagePreloader::ImagePreloader(std::vector<std::string> paths) : paths(std::move(paths)) {
    images.resize(this->paths.size());
    read.assign(this->paths.size(), 0);
    active = this;
    // A fatal error may end the process while the worker still reads: stop it first. The
    // image library is started here, so that its own shutdown at exit, registered as it
    // starts, runs after this stop (exit runs its handlers last registered first).
    initImageLibrary();
    static const bool registered = std::atexit(stopAtExit) == 0;
    (void)registered;
    worker = std::thread(&ImagePreloader::run, this);
}

ImagePreloader::~ImagePreloader() {
    stop();
    if (active == this) {
        active = nullptr;
    }
}

void ImagePreloader::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    if (worker.joinable()) {
        worker.join();
    }
}

void ImagePreloader::stopAtExit() {
    if (active != nullptr) {
        active->stop();
    }
}

void ImagePreloader::run() {
    for (size_t i = 0; i < paths.size(); ++i) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping) {
                break;
            }
        }
        DecodedImage image = readImageFile(paths[i]);
        std::lock_guard<std::mutex> lock(mutex);
        images[i] = std::move(image);
        read[i] = 1;
        ready = i + 1;
        readyChanged.notify_all();
    }
    std::lock_guard<std::mutex> lock(mutex);
    // Stopped early: take() stops waiting, finds the rest unread and reads them itself.
    ready = paths.size();
    readyChanged.notify_all();
}

bool ImagePreloader::take(const std::string& path, DecodedImage& image) {
    if (active == nullptr) {
        return false;
    }
    const auto found = std::find(active->paths.begin(), active->paths.end(), path);
    if (found == active->paths.end()) {
        // The caller will use the image library itself: the worker must be done with it.
        active->stop();
        return false;
    }
    const auto index = static_cast<size_t>(found - active->paths.begin());
    std::unique_lock<std::mutex> lock(active->mutex);
    active->readyChanged.wait(lock, [&] { return active->ready > index; });
    if (active->read[index] == 0) {
        // Not read (the worker stopped early) or already taken: the caller reads the file.
        lock.unlock();
        active->stop();
        return false;
    }
    image = std::move(active->images[index]);
    active->read[index] = 0;
    return true;
}

}  // namespace quarn
