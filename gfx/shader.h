// One linked GLSL program with its vertex and fragment shader objects. Each of the
// eight process-wide slots owns one; everyone else reads `program`.
#pragma once

#include <GL/glew.h>

#include <memory>
#include <string>

namespace quarn {

class Shader {
public:
    // Builds and links the program; any failure ends the process (fatalExit). `defines`
    // (whole "#define" lines) go in right after each source's "#version" line.
    Shader(const std::string& vertexPath, const std::string& fragmentPath, const std::string& defines = "");
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    GLuint program = 0;
    GLuint vertexShader = 0;
    GLuint fragmentShader = 0;

    // The same sources built again with `defines`: a program specialised by the
    // preprocessor, which the caller owns.
    std::unique_ptr<Shader> variant(const std::string& defines) const;

private:
    void compileShaderFile(const std::string& path, GLenum type, GLuint& out);
    // The paths only name the files when linking fails.
    void linkProgram(const std::string& vertexPath, const std::string& fragmentPath);

    std::string vertexFile;
    std::string fragmentFile;
    std::string definitions;
};

}  // namespace quarn
