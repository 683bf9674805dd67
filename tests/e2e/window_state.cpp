// Minimises a window and shows it again as a window manager would on the player's request,
// for a test on an X server that runs none: the ICCCM WM_STATE property set to IconicState
// (or NormalState) on the window, and the window unmapped (or mapped again).
//   window_state <window id> iconic|normal
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[2], "iconic") != 0 && std::strcmp(argv[2], "normal") != 0)) {
        std::fprintf(stderr, "usage: window_state <window id> iconic|normal\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "window_state: no X display\n");
        return 1;
    }
    const Window window = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    const bool iconic = std::strcmp(argv[2], "iconic") == 0;
    // WM_STATE: the state, then the icon window (none).
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    long state[2] = {iconic ? IconicState : NormalState, None};
    XChangeProperty(display, window, wmState, wmState, 32, PropModeReplace, reinterpret_cast<unsigned char*>(state), 2);
    if (iconic) {
        XUnmapWindow(display, window);
    } else {
        XMapWindow(display, window);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
