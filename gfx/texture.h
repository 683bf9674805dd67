// One 2-D texture loaded from an image file, with the unit it binds to. Owned by the
// Scene (level textures and animation frames); meshes and objects hold plain pointers.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <string>

namespace quarn {

// How every texture samples at its next bind: the player's filter choice (F4, F5), handed
// over by the frame loop before each frame is drawn.
struct TextureSampling {
    bool bilinear = true;
    uint32_t mipmapMode = 2;  // 0 off, 1 nearest mip level, 2 blend of two levels
};
extern TextureSampling textureSampling;

class Texture {
public:
    // Loads the image and uploads it with a full mip-map chain. An image that cannot be
    // loaded leaves a 1 x 1 grey texture (and one line on standard error).
    Texture(const std::wstring& path, GLuint unit);
    ~Texture();
    Texture(Texture&& other) noexcept;
    Texture& operator=(Texture&& other) noexcept;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Activates GL_TEXTURE0 + unit, binds the texture there (and leaves that unit active)
    // and applies textureSampling.
    void bind(GLuint unit);

    GLuint handle = 0;
    GLuint unit = 0;     // 0 means GL_TEXTURE0
    bool repeat = false;
};

}  // namespace quarn
