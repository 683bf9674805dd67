// Small GLSL programs for tests: the sources are written to a temporary folder and built
// through the game's own Shader class. The caller owns the returned Shader.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "gfx/shader.h"

namespace quarn::test {

inline std::filesystem::path testTempDir() {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("quarn_test_" + std::to_string(static_cast<long>(getpid())));
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::unique_ptr<Shader> makeShader(const std::string& vertexSource, const std::string& fragmentSource) {
    static int counter = 0;
    const std::string stem = (testTempDir() / ("program" + std::to_string(counter++))).string();
    std::ofstream(stem + ".vert") << vertexSource;
    std::ofstream(stem + ".frag") << fragmentSource;
    return std::make_unique<Shader>(stem + ".vert", stem + ".frag");
}

// Number of triangles the GPU assembled while draw() ran.
template <typename Draw>
GLuint countTriangles(Draw draw) {
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    draw();
    glEndQuery(GL_PRIMITIVES_GENERATED);
    GLuint triangles = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &triangles);
    glDeleteQueries(1, &query);
    return triangles;
}

}  // namespace quarn::test
