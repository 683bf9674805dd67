/*
 * Holds the table of every binding, with its file name, its title for the player and its default
 * key and gamepad button. It turns key and button codes to and from the names a bindings file
 * stores and the names shown on screen. KeyBindings keeps one key and one button per binding in
 * the table's order, and its lookups run back from a code to the binding. reservedKey and
 * reservedButton single out Escape, F1 to F11, L and the gamepad's Back.
 */
#include "scene/key_bindings.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cctype>
#include <utility>

namespace quarn {

namespace {

// One row of the table: name is the binding's word in the file, title what the player reads, key
// and button its defaults (a button may be kUnbound).
struct BindingInfo {
    const char* name;
    const char* title;
    int key;
    int button;
};

// In the order of Binding.
const BindingInfo kBindings[kBindingCount] = {
    {"walk_forward", "Walk forwards", GLFW_KEY_UP, GLFW_GAMEPAD_BUTTON_DPAD_UP},
    {"walk_backward", "Walk backwards", GLFW_KEY_DOWN, GLFW_GAMEPAD_BUTTON_DPAD_DOWN},
    {"turn_left", "Turn left", GLFW_KEY_LEFT, GLFW_GAMEPAD_BUTTON_DPAD_LEFT},
    {"turn_right", "Turn right", GLFW_KEY_RIGHT, GLFW_GAMEPAD_BUTTON_DPAD_RIGHT},
    {"jump", "Jump", GLFW_KEY_SPACE, GLFW_GAMEPAD_BUTTON_A},
    {"clear_result", "Go on after a result", GLFW_KEY_R, GLFW_GAMEPAD_BUTTON_B},
    {"new_run", "New run", GLFW_KEY_ENTER, GLFW_GAMEPAD_BUTTON_START},
    {"pause", "Pause", GLFW_KEY_P, kUnbound},
    {"mute", "Sound on or off", GLFW_KEY_M, kUnbound},
    {"ghost", "Ghost on or off", GLFW_KEY_G, kUnbound},
    {"next_track", "Next track", GLFW_KEY_N, kUnbound},
    {"track_list", "Track list", GLFW_KEY_TAB, kUnbound},
    {"quality", "Picture quality", GLFW_KEY_F12, kUnbound},
};

// The enum's value is the row, so the table must list the bindings in Binding's order.
const BindingInfo& info(Binding binding) {
    return kBindings[static_cast<size_t>(binding)];
}

// The keys GLFW does not name by the layout, by their file names.
const std::pair<int, const char*> kNamedKeys[] = {
    {GLFW_KEY_SPACE, "SPACE"},
    {GLFW_KEY_APOSTROPHE, "APOSTROPHE"},
    {GLFW_KEY_COMMA, "COMMA"},
    {GLFW_KEY_MINUS, "MINUS"},
    {GLFW_KEY_PERIOD, "PERIOD"},
    {GLFW_KEY_SLASH, "SLASH"},
    {GLFW_KEY_SEMICOLON, "SEMICOLON"},
    {GLFW_KEY_EQUAL, "EQUAL"},
    {GLFW_KEY_LEFT_BRACKET, "LEFT_BRACKET"},
    {GLFW_KEY_BACKSLASH, "BACKSLASH"},
    {GLFW_KEY_RIGHT_BRACKET, "RIGHT_BRACKET"},
    {GLFW_KEY_GRAVE_ACCENT, "GRAVE_ACCENT"},
    {GLFW_KEY_WORLD_1, "WORLD_1"},
    {GLFW_KEY_WORLD_2, "WORLD_2"},
    {GLFW_KEY_ESCAPE, "ESCAPE"},
    {GLFW_KEY_ENTER, "ENTER"},
    {GLFW_KEY_TAB, "TAB"},
    {GLFW_KEY_BACKSPACE, "BACKSPACE"},
    {GLFW_KEY_INSERT, "INSERT"},
    {GLFW_KEY_DELETE, "DELETE"},
    {GLFW_KEY_RIGHT, "RIGHT"},
    {GLFW_KEY_LEFT, "LEFT"},
    {GLFW_KEY_DOWN, "DOWN"},
    {GLFW_KEY_UP, "UP"},
    {GLFW_KEY_PAGE_UP, "PAGE_UP"},
    {GLFW_KEY_PAGE_DOWN, "PAGE_DOWN"},
    {GLFW_KEY_HOME, "HOME"},
    {GLFW_KEY_END, "END"},
    {GLFW_KEY_CAPS_LOCK, "CAPS_LOCK"},
    {GLFW_KEY_SCROLL_LOCK, "SCROLL_LOCK"},
    {GLFW_KEY_NUM_LOCK, "NUM_LOCK"},
    {GLFW_KEY_PRINT_SCREEN, "PRINT_SCREEN"},
    {GLFW_KEY_PAUSE, "PAUSE"},
    {GLFW_KEY_KP_DECIMAL, "KP_DECIMAL"},
    {GLFW_KEY_KP_DIVIDE, "KP_DIVIDE"},
    {GLFW_KEY_KP_MULTIPLY, "KP_MULTIPLY"},
    {GLFW_KEY_KP_SUBTRACT, "KP_SUBTRACT"},
    {GLFW_KEY_KP_ADD, "KP_ADD"},
    {GLFW_KEY_KP_ENTER, "KP_ENTER"},
    {GLFW_KEY_KP_EQUAL, "KP_EQUAL"},
    {GLFW_KEY_LEFT_SHIFT, "LEFT_SHIFT"},
    {GLFW_KEY_LEFT_CONTROL, "LEFT_CONTROL"},
    {GLFW_KEY_LEFT_ALT, "LEFT_ALT"},
    {GLFW_KEY_LEFT_SUPER, "LEFT_SUPER"},
    {GLFW_KEY_RIGHT_SHIFT, "RIGHT_SHIFT"},
    {GLFW_KEY_RIGHT_CONTROL, "RIGHT_CONTROL"},
    {GLFW_KEY_RIGHT_ALT, "RIGHT_ALT"},
    {GLFW_KEY_RIGHT_SUPER, "RIGHT_SUPER"},
    {GLFW_KEY_MENU, "MENU"},
};

// Indexed by GLFW's gamepad button code, from A as 0 to DPAD_LEFT as 14, so the order must match
// GLFW's.
const char* const kButtonNames[GLFW_GAMEPAD_BUTTON_LAST + 1] = {
    "A", "B", "X", "Y", "LEFT_BUMPER", "RIGHT_BUMPER", "BACK", "START",
    "GUIDE", "LEFT_THUMB", "RIGHT_THUMB", "DPAD_UP", "DPAD_RIGHT", "DPAD_DOWN", "DPAD_LEFT",
};

}  // namespace

KeyBindings KeyBindings::defaults() {
    KeyBindings bindings;
    for (int i = 0; i < kBindingCount; ++i) {
        bindings.keys[static_cast<size_t>(i)] = kBindings[i].key;
        bindings.buttons[static_cast<size_t>(i)] = kBindings[i].button;
    }
    return bindings;
}

std::optional<Binding> KeyBindings::actionOfKey(int key) const {
    for (int i = 0; i < kBindingCount; ++i) {
        // Gives the first binding in table order that holds the key. kUnbound never matches, so
        // asking for it finds nothing, even when several bindings are unbound.
        if (key != kUnbound && keys[static_cast<size_t>(i)] == key) {
            return static_cast<Binding>(i);
        }
    }
    return std::nullopt;
}

std::optional<Binding> KeyBindings::actionOfButton(int button) const {
    for (int i = 0; i < kBindingCount; ++i) {
        if (button != kUnbound && buttons[static_cast<size_t>(i)] == button) {
            return static_cast<Binding>(i);
        }
    }
    return std::nullopt;
}

const char* bindingTitle(Binding binding) {
    return info(binding).title;
}

const char* bindingName(Binding binding) {
    return info(binding).name;
}

std::optional<Binding> bindingNamed(const std::string& name) {
    for (int i = 0; i < kBindingCount; ++i) {
        // Matched exactly, case included, against the table's file names.
        if (name == kBindings[i].name) {
            return static_cast<Binding>(i);
        }
    }
    return std::nullopt;
}

bool reservedKey(int key) {
    // F12 is left out of the reserved range, so it can be bound; picture quality uses it by
    // default.
    return (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F11) || key == GLFW_KEY_ESCAPE || key == GLFW_KEY_L;
}

// The fixed keys declared elsewhere are checked against GLFW's codes at compile time.
static_assert(kSettingsCardKey == GLFW_KEY_O, "the settings card's key is O");
static_assert(kWatchLastRunKey == GLFW_KEY_V && kWatchBestRunKey == GLFW_KEY_B, "V and B watch runs");

bool reservedButton(int button) {
    return button == GLFW_GAMEPAD_BUTTON_BACK;
}

std::string keyFileName(int key) {
    // GLFW's codes for letters and digits are their ASCII characters, so the code is the name: 65
    // gives A.
    if ((key >= GLFW_KEY_A && key <= GLFW_KEY_Z) || (key >= GLFW_KEY_0 && key <= GLFW_KEY_9)) {
        return std::string(1, static_cast<char>(key));
    }
    if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F25) {
        // Counted from F1: F1 plus 4 gives F5.
        return "F" + std::to_string(key - GLFW_KEY_F1 + 1);
    }
    if (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_9) {
        // Keypad digits are named the same way: KP_0 plus 3 gives KP_3.
        return "KP_" + std::to_string(key - GLFW_KEY_KP_0);
    }
    for (const auto& named : kNamedKeys) {
        if (named.first == key) {
            return named.second;
        }
    }
    // Empty for a code with no name; keyFromFileName skips such codes.
    return std::string();
}

std::optional<int> keyFromFileName(const std::string& name) {
    // Works as the inverse by scanning every code from SPACE to LAST, naming each one and
    // comparing. A name is found only if keyFileName gives it, and codes GLFW leaves unused name
    // nothing and are passed over.
    for (int key = GLFW_KEY_SPACE; key <= GLFW_KEY_LAST; ++key) {
        const std::string known = keyFileName(key);
        if (!known.empty() && known == name) {
            return key;
        }
    }
    return std::nullopt;
}

std::string buttonFileName(int button) {
    // A code outside GLFW's range of buttons gives an empty name instead of an index past the
    // table.
    if (button < 0 || button > GLFW_GAMEPAD_BUTTON_LAST) {
        return std::string();
    }
    return kButtonNames[button];
}

std::optional<int> buttonFromFileName(const std::string& name) {
    for (int button = 0; button <= GLFW_GAMEPAD_BUTTON_LAST; ++button) {
        if (name == kButtonNames[button]) {
            return button;
        }
    }
    return std::nullopt;
}

std::string keyName(int key) {
    // GLFW names only the keys that print a character, as this keyboard's layout has them.
    const char* printed = key >= GLFW_KEY_APOSTROPHE && key <= GLFW_KEY_WORLD_2 ? glfwGetKeyName(key, 0) : nullptr;
    std::string name = printed != nullptr && printed[0] != '\0' ? printed : keyFileName(key);
    if (name.empty()) {
        return "?";
    }
    for (char& c : name) {
        // Underscores become spaces and letters capitals, so LEFT_SHIFT shows as LEFT SHIFT; each
        // byte goes through unsigned char before toupper.
        c = c == '_' ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
}

}  // namespace quarn
