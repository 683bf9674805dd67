// One linked GLSL program with its vertex and fragment shader objects. Each of the
// eight process-wide slots owns one; everyone else reads `program`.
#pragma once

#include <GL/glew.h>

#include <glm/glm.hpp>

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

    // Uniforms of this program, which must be the one in use. Each looks its location up by
    // name every time (the game keeps no table of locations), and a name the program does
    // not have (location -1) is left alone.
    bool hasUniform(const char* name) const;
    void setInt(const char* name, GLint value) const;
    void setUInt(const char* name, GLuint value) const;
    void setFloat(const char* name, float value) const;
    void setVec3(const char* name, const glm::vec3& value) const;
    void setVec4(const char* name, const glm::vec4& value) const;
    void setMat4(const char* name, const glm::mat4& value) const;

private:
    void compileShaderFile(const std::string& path, GLenum type, GLuint& out);
    // The paths only name the files when linking fails.
    void linkProgram(const std::string& vertexPath, const std::string& fragmentPath);

    std::string vertexFile;
    std::string fragmentFile;
    std::string definitions;
};

}  // namespace quarn
