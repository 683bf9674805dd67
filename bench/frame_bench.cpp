// Runs the real game chain on the generated level for a fixed number of frames and
// prints the median time of each pass (GPU timer queries, the wall clock and the main
// thread's processor time), of the whole
// frame, and the time from process start to the first presented frame.
//
// Usage, from the asset folder on an X display:
//   xvfb-run -a ../bench/frame_bench [frames] [width height] [--quality LEVEL] [--help-lines]
// "--help-lines" shows the overlay's help lines (F1), the overlay's fullest frame. At auto it
// also prints the scale it ended on, how often it changed, and the median frame since the
// last change (the frames it settled on).
#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "app/audio.h"
#include "app/frame_loop.h"
#include "app/frame_profiler.h"
#include "app/render_settings.h"
#include "app/startup.h"

namespace {

using Clock = std::chrono::steady_clock;

const Clock::time_point processStart = Clock::now();

constexpr size_t kPassCount = static_cast<size_t>(quarn::FramePass::Count);
const char* const kPassNames[kPassCount] = {"update", "shadow", "main", "light sources",
                                            "overlay", "bloom", "post-processing", "present", "sound"};

// The main thread's own processor time, seconds: with LP_NUM_THREADS=0 the software
// renderer draws on it, so a pass's figure is its work whatever else the machine runs.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1.0e-9;
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

class BenchProfiler : public quarn::FrameProfiler {
public:
    explicit BenchProfiler(int frames) : framesToRun(frames) {}

    void beginPass(quarn::FramePass pass) override {
        const size_t i = static_cast<size_t>(pass);
        if (pending.size() == queryPool.size()) {
            GLuint query = 0;
            glGenQueries(1, &query);
            queryPool.push_back(query);
        }
        pending.push_back({i, queryPool[pending.size()]});
        glBeginQuery(GL_TIME_ELAPSED, pending.back().query);
        cpuStart[i] = Clock::now();
        threadStart[i] = threadSeconds();
    }

    void endPass(quarn::FramePass pass) override {
        const size_t i = static_cast<size_t>(pass);
        glEndQuery(GL_TIME_ELAPSED);
        cpuThisFrame[i] += std::chrono::duration<double, std::milli>(Clock::now() - cpuStart[i]).count();
        threadThisFrame[i] += (threadSeconds() - threadStart[i]) * 1000.0;
        used[i] = true;
    }

    bool framePresented() override {
        // The passes' timer results are read once the frame is out, as the naive chain
        // reads its own: asking after each pass would make every pass wait for the last.
        for (const PendingQuery& entry : pending) {
            GLuint64 nanoseconds = 0;
            glGetQueryObjectui64v(entry.query, GL_QUERY_RESULT, &nanoseconds);
            gpuThisFrame[entry.pass] += static_cast<double>(nanoseconds) / 1.0e6;
        }
        pending.clear();
        const Clock::time_point now = Clock::now();
        if (frame == 0) {
            startupMs = std::chrono::duration<double, std::milli>(now - processStart).count();
            soundLoadMs = quarn::audioLoadMilliseconds();
        } else {
            frameMs.push_back(std::chrono::duration<double, std::milli>(now - lastPresent).count());
            // Auto's frames since its last change: the scale the next frame draws at is known now.
            if (quarn::autoScaleController().changes() != autoChanges) {
                autoChanges = quarn::autoScaleController().changes();
                settledMs.clear();
            } else {
                settledMs.push_back(frameMs.back());
            }
        }
        lastPresent = now;
        // The first frame builds lazily made objects; it only counts for start-up.
        if (frame > 0) {
            for (size_t i = 0; i < kPassCount; ++i) {
                if (used[i]) {
                    gpu[i].push_back(gpuThisFrame[i]);
                    cpu[i].push_back(cpuThisFrame[i]);
                    thread[i].push_back(threadThisFrame[i]);
                }
            }
        }
        gpuThisFrame.fill(0.0);
        cpuThisFrame.fill(0.0);
        threadThisFrame.fill(0.0);
        used.fill(false);
        ++frame;
        return frame <= framesToRun;
    }

    void report() const {
        std::printf("\nframe benchmark: %d frames at quality %s\n", framesToRun,
                    quarn::qualityLevel(quarn::renderSettings.quality).name);
        std::printf("%-16s %12s %12s %16s\n", "pass", "gpu ms", "cpu ms", "main thread ms");
        for (size_t i = 0; i < kPassCount; ++i) {
            std::printf("%-16s %12.2f %12.2f %16.2f\n", kPassNames[i], median(gpu[i]), median(cpu[i]),
                        median(thread[i]));
        }
        std::printf("%-16s %12.2f\n", "whole frame", median(frameMs));
        std::printf("%-16s %12.2f\n", "start-up", startupMs);
        if (quarn::renderSettings.quality == quarn::Quality::Auto) {
            std::printf("%-16s %12.3f  (%d changes)\n", "auto scale", static_cast<double>(quarn::renderSettings.autoScale),
                        autoChanges);
            std::printf("%-16s %12.2f  (%zu frames since the last change)\n", "settled frame", median(settledMs),
                        settledMs.size());
        }
        std::printf("%-16s %12.2f  (all files; 0 without an audio device)\n", "sound loading", soundLoadMs);
    }

private:
    struct PendingQuery {
        size_t pass = 0;
        GLuint query = 0;
    };

    int framesToRun = 0;
    int frame = 0;
    // One query per pass drawn this frame (the overlay may be drawn twice), reused frame
    // after frame.
    std::vector<GLuint> queryPool;
    std::vector<PendingQuery> pending;
    std::array<Clock::time_point, kPassCount> cpuStart{};
    std::array<double, kPassCount> gpuThisFrame{};
    std::array<double, kPassCount> cpuThisFrame{};
    std::array<double, kPassCount> threadStart{};
    std::array<double, kPassCount> threadThisFrame{};
    std::array<std::vector<double>, kPassCount> thread;
    std::array<bool, kPassCount> used{};
    std::array<std::vector<double>, kPassCount> gpu;
    std::array<std::vector<double>, kPassCount> cpu;
    std::vector<double> frameMs;
    std::vector<double> settledMs;
    int autoChanges = 0;
    double startupMs = 0.0;
    double soundLoadMs = 0.0;
    Clock::time_point lastPresent;
};

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    // The rest of the arguments are the game's own (width, height, --quality).
    std::vector<const char*> gameArguments = {argv[0]};
    for (int i = 2; i < argc; ++i) {
        if (std::string(argv[i]) == "--help-lines") {
            quarn::renderSettings.showHelp = true;
        } else {
            gameArguments.push_back(argv[i]);
        }
    }
    BenchProfiler profiler(frames);
    quarn::setFrameProfiler(&profiler);
    const int status = quarn::runGame(static_cast<int>(gameArguments.size()), gameArguments.data());
    profiler.report();
    return status;
}
