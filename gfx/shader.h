// One linked GLSL program with its vertex and fragment shader objects. Each of the
// eight process-wide slots owns one; everyone else reads `program`.
#pragma once

#include <GL/glew.h>

#include <string>

namespace quarn {

class Shader {
public:
    // Builds and links the program; any failure ends the process (fatalExit).
    Shader(const std::string& vertexPath, const std::string& fragmentPath);
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    GLuint program = 0;
    GLuint vertexShader = 0;
    GLuint fragmentShader = 0;

private:
    void compileShaderFile(const std::string& path, GLenum type, GLuint& out);
    // The paths only name the files when linking fails.
    void linkProgram(const std::string& vertexPath, const std::string& fragmentPath);
};

}  // namespace quarn
