// The one place where keys, the cursor and mouse buttons are polled. The default
// source asks GLFW; a test installs a scripted source and sets its state per frame.
#pragma once

#include <set>

struct GLFWwindow;

namespace quarn {

class InputSource {
public:
    virtual ~InputSource() = default;
    // key: a GLFW key code; button: a GLFW mouse button.
    virtual bool keyDown(GLFWwindow* window, int key) = 0;
    virtual bool mouseButtonDown(GLFWwindow* window, int button) = 0;
    // Window pixels from the top-left corner, as GLFW reports them.
    virtual void cursorPosition(GLFWwindow* window, double* x, double* y) = 0;
};

// Asks GLFW about the given window.
class GlfwInput : public InputSource {
public:
    bool keyDown(GLFWwindow* window, int key) override;
    bool mouseButtonDown(GLFWwindow* window, int button) override;
    void cursorPosition(GLFWwindow* window, double* x, double* y) override;
};

// Reports exactly what a test has set; the window argument is ignored.
class ScriptedInput : public InputSource {
public:
    bool keyDown(GLFWwindow* window, int key) override;
    bool mouseButtonDown(GLFWwindow* window, int button) override;
    void cursorPosition(GLFWwindow* window, double* x, double* y) override;

    void press(int key) { keys.insert(key); }
    void release(int key) { keys.erase(key); }
    // Pressed and released before the next poll: down for that one poll only, as GLFW's
    // sticky keys report a tap that came and went between two polls.
    void tap(int key) { taps.insert(key); }
    void releaseAll() { keys.clear(); taps.clear(); buttons.clear(); }

    std::set<int> keys;
    std::set<int> taps;  // down for their next poll
    std::set<int> buttons;
    double cursorX = 0.0;
    double cursorY = 0.0;
};

// The source every poll goes through; GLFW unless a test has installed another.
InputSource& input();
// Installs a source (not owned); null restores the GLFW source.
void setInputSource(InputSource* source);

}  // namespace quarn
