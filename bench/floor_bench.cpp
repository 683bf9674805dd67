// The floor of a frame at a given size: one full-screen pass that fetches one texel of a
// window-sized float texture and writes it to another, as cheap as a full-screen pass can
// be on this renderer. A frame's cost divided by this is its cost in full-screen passes.
//
// Usage, on an X display:   floor_bench [width height [passes]]
// Prints "FLOOR ms=<median milliseconds of one pass>".
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const char* const kVertexSource = R"(#version 430 core
void main() {
    // One triangle over the whole viewport: corners (-1,-1), (3,-1), (-1,3).
    vec2 corner = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    gl_Position = vec4(corner, 0.0, 1.0);
})";

const char* const kFragmentSource = R"(#version 430 core
uniform sampler2D image;
out vec4 fragColor;
void main() {
    fragColor = vec4(texelFetch(image, ivec2(gl_FragCoord.xy), 0).rgb, 1.0);
})";

GLuint compile(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        std::fprintf(stderr, "floor_bench: shader failed to compile\n");
        std::exit(1);
    }
    return shader;
}

// A float colour target like the game's scene and bloom textures.
GLuint makeTarget(GLsizei width, GLsizei height, GLuint* texture) {
    glGenTextures(1, texture);
    glBindTexture(GL_TEXTURE_2D, *texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16F, width, height, 0, GL_RGB, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, *texture, 0);
    return framebuffer;
}

}  // namespace

int main(int argc, char** argv) {
    const int width = argc > 2 ? std::max(1, std::atoi(argv[1])) : 800;
    const int height = argc > 2 ? std::max(1, std::atoi(argv[2])) : 600;
    const int passes = argc > 3 ? std::max(3, std::atoi(argv[3])) : 60;

    if (glfwInit() == GLFW_FALSE) {
        std::fprintf(stderr, "floor_bench: no display\n");
        return 1;
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    GLFWwindow* window = glfwCreateWindow(width, height, "floor", nullptr, nullptr);
    if (window == nullptr) {
        std::fprintf(stderr, "floor_bench: no OpenGL 4.3 context\n");
        glfwTerminate();
        return 1;
    }
    glfwMakeContextCurrent(window);
    glewExperimental = GL_TRUE;
    glewInit();

    const GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, kVertexSource));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, kFragmentSource));
    glLinkProgram(program);
    glUseProgram(program);
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);

    GLuint textures[2] = {0, 0};
    const GLuint framebuffers[2] = {makeTarget(width, height, &textures[0]), makeTarget(width, height, &textures[1])};
    glViewport(0, 0, width, height);

    // Ping-pong between the two targets, one finished pass at a time.
    std::vector<double> times;
    for (int pass = 0; pass < passes; ++pass) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[pass % 2]);
        glBindTexture(GL_TEXTURE_2D, textures[(pass + 1) % 2]);
        const Clock::time_point start = Clock::now();
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glFinish();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("FLOOR ms=%.3f\n", times[times.size() / 2]);

    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
