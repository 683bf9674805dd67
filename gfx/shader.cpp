/*
 * Builds one GLSL program from a vertex file and a fragment file, and sets its uniforms by name.
 * The constructor creates the program, compiles the vertex stage and then the fragment stage into
 * the shader ids, and links them; every failure goes to fatalExit. The stored paths and
 * definitions let variant rebuild the same sources with more definition lines. Each uniform setter
 * looks up the location on every call and skips names that report -1.
 */
#include "gfx/shader.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "gfx/data_file.h"
#include "gfx/fatal.h"

namespace quarn {

Shader::Shader(const std::string& vertexPath, const std::string& fragmentPath, const std::string& defines)
    : vertexFile(vertexPath), fragmentFile(fragmentPath), definitions(defines) {
    // Made first: linkProgram attaches both compiled stages to this id.
    program = glCreateProgram();
    if (program == 0) {
        fatalExit("Failed to create shader program");
    }
    compileShaderFile(vertexPath, GL_VERTEX_SHADER, vertexShader);
    compileShaderFile(fragmentPath, GL_FRAGMENT_SHADER, fragmentShader);
    linkProgram(vertexPath, fragmentPath);
}

std::unique_ptr<Shader> Shader::variant(const std::string& variantDefines) const {
    // The stored definitions come first and the extra ones follow, so both sets land after each
    // #version line.
    return std::make_unique<Shader>(vertexFile, fragmentFile, definitions + variantDefines);
}

bool Shader::hasUniform(const char* name) const {
    // A uniform the GLSL compiler dropped as unused also reports -1, so this is false for it too.
    return glGetUniformLocation(program, name) != -1;
}

void Shader::setInt(const char* name, GLint value) const {
    const GLint location = glGetUniformLocation(program, name);
    if (location != -1) {
        glUniform1i(location, value);
    }
}

void Shader::setUInt(const char* name, GLuint value) const {
    const GLint location = glGetUniformLocation(program, name);
    if (location != -1) {
        glUniform1ui(location, value);
    }
}

void Shader::setFloat(const char* name, float value) const {
    const GLint location = glGetUniformLocation(program, name);
    if (location != -1) {
        glUniform1f(location, value);
    }
}

void Shader::setVec3(const char* name, const glm::vec3& value) const {
    const GLint location = glGetUniformLocation(program, name);
    if (location != -1) {
        glUniform3f(location, value.x, value.y, value.z);
    }
}

void Shader::setVec4(const char* name, const glm::vec4& value) const {
    const GLint location = glGetUniformLocation(program, name);
    if (location != -1) {
        glUniform4f(location, value.x, value.y, value.z, value.w);
    }
}

void Shader::setMat4(const char* name, const glm::mat4& value) const {
    const GLint location = glGetUniformLocation(program, name);
    if (location != -1) {
        // GL_FALSE because glm already stores matrices column by column, as GL expects.
        glUniformMatrix4fv(location, 1, GL_FALSE, &value[0][0]);
    }
}

Shader::~Shader() {
    glDeleteProgram(program);
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
}

void Shader::compileShaderFile(const std::string& path, GLenum type, GLuint& out) {
    // Opening a FIFO would wait for a writer for good: only a file is a shader file.
    std::ifstream file;
    // An empty problem text means the path is usable; otherwise the stream is failed by hand, so
    // the not-found check below reports it.
    if (dataFileProblem(path).empty()) {
        // Read whole into memory, and the driver's compiler takes a copy: a file far beyond any
        // shader would take the memory before it failed.
        const std::string tooLarge = dataFileProblem(path, kMaxShaderBytes);
        // The second check adds the kMaxShaderBytes limit, so an oversized file fails before
        // anything is read.
        if (!tooLarge.empty()) {
            fatalExit("Shader file is " + tooLarge + ": " + path);
        }
        file.open(path);
    } else {
        file.setstate(std::ios::failbit);
    }
    if (!file) {
        fatalExit("Shader file could not be found or does not exist: " + path);
    }
    if (!file.is_open()) {
        fatalExit("Could not open file (maybe unauthorized): " + path);
    }
    if (!file.good()) {
        fatalExit("Failed to parse shader file (bad/damaged): " + path);
    }
    std::string source((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    file.close();
    // The definitions go on the line after "#version", which GLSL wants before anything else.
    if (!definitions.empty()) {
        const size_t version = source.find("#version");
        const size_t lineEnd = version == std::string::npos ? std::string::npos : source.find('\n', version);
        // A #version line with no newline after it counts as missing, since there is no next line
        // to insert at.
        if (lineEnd == std::string::npos) {
            fatalExit("Shader file has no #version line to put definitions after: " + path);
        }
        // For a source starting "#version 330 core\n", the newline sits at index 17, so the
        // definitions go in at 18 and become the second line.
        source.insert(lineEnd + 1, definitions);
    }

    out = glCreateShader(type);
    if (out == 0) {
        fatalExit("Failed to create shader");
    }
    const char* text = source.c_str();
    glShaderSource(out, 1, &text, nullptr);
    glCompileShader(out);

    GLint status = GL_FALSE;
    glGetShaderiv(out, GL_COMPILE_STATUS, &status);
    // Success needs both a true compile status and a valid shader id.
    if (status == GL_TRUE && glIsShader(out) == GL_TRUE) {
        return;
    }
    GLint length = 0;
    glGetShaderiv(out, GL_INFO_LOG_LENGTH, &length);
    // One extra zeroed byte keeps log.data() terminated even when the reported length is 0.
    std::vector<char> log(static_cast<size_t>(length) + 1, '\0');
    glGetShaderInfoLog(out, length, nullptr, log.data());
    fatalExit(std::string("Failed to compile shader\n") + log.data() + "\nShader file failed to compile: " + path);
}

void Shader::linkProgram(const std::string& vertexPath, const std::string& fragmentPath) {
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);

    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    // On failure the log is read the same way as for compiling, and both paths are named in the
    // message.
    if (status == GL_TRUE) {
        return;
    }
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<size_t>(length) + 1, '\0');
    glGetProgramInfoLog(program, length, nullptr, log.data());
    fatalExit(std::string("Failed to link prog\n") + log.data() + "\nShader files failed to link: " + vertexPath +
              " and " + fragmentPath);
}

}  // namespace quarn
