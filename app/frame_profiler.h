// An optional observer of the frame loop's passes, for the benchmark: told when each
// pass begins and ends and when a frame has been presented. Not owned by the loop.
#pragma once

namespace quarn {

enum class FramePass { Update, Shadow, Main, LightSources, Overlay, Bloom, PostProcess, Present, Sound, Count };

class FrameProfiler {
public:
    virtual ~FrameProfiler() = default;
    virtual void beginPass(FramePass pass) = 0;
    virtual void endPass(FramePass pass) = 0;
    // After the buffer swap; returns false to close the window.
    virtual bool framePresented() = 0;
};

// Installs a profiler (null removes it).
void setFrameProfiler(FrameProfiler* profiler);

}  // namespace quarn
