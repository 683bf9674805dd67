// One node of a COLLADA file as meshes (one GL buffer per vertex attribute, CPU copies
// kept for collision cooking) with their materials. The scene object that imports it owns it.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/math.h"

struct aiMesh;
struct aiNode;
struct aiScene;
namespace Assimp {
class Importer;
}

namespace quarn {

class Shader;
class Texture;

struct Material {
    vec3 ambient = vec3(0.6f, 0.6f, 0.6f);
    vec3 diffuse = vec3(0.7f, 0.8f, 0.6f);
    vec3 specular = vec3(0.8f, 0.75f, 0.8f);
    float shininess = 32.0f;
};

class Mesh {
public:
    // Uploads the source mesh; attributes are wired by name in shader's program.
    Mesh(Shader* shader, const aiMesh* source, Texture* texture, Material material);
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    GLuint vao = 0;
    GLuint positionBuffer = 0;   // "position", 3 floats a vertex
    GLuint normalBuffer = 0;     // "normal", 3 floats a vertex
    GLuint uvBuffer = 0;         // "uv", 2 floats a vertex
    GLuint indexBuffer = 0;      // 3 indices a face
    GLuint tangentBuffer = 0;    // "tangentIN", 3 floats a vertex
    GLuint bitangentBuffer = 0;  // "bitangentIN", 3 floats a vertex
    Material material;
    Texture* texture = nullptr;  // non-owning; animated textures replace it at run time
    uint32_t vertexCount = 0;
    uint32_t faceCount = 0;      // triangles only: other faces of the source are skipped

    // CPU copies; an array is empty when its attribute is absent.
    std::vector<float> positions;   // 3 x vertexCount
    std::vector<float> normals;     // 3 x vertexCount
    std::vector<float> uvs;         // 2 x vertexCount
    std::vector<float> tangents;    // 3 x vertexCount
    std::vector<float> bitangents;  // 3 x vertexCount
    std::vector<uint32_t> indices;  // 3 x faceCount

    // From now on draws the triangles in the order of their centres along `direction`
    // (world space, through `toWorld`), lowest first. `indices`, which the collision is
    // cooked from, keeps the file's order.
    void sortDrawOrder(const mat4& toWorld, const vec3& direction);

private:
    // Uploads data to buffer (made on first use) and points attribute name at it.
    void wireAttribute(Shader* shader, const char* name, GLint components, const std::vector<float>& data,
                       GLuint& buffer);
    void computeFallbackTangents();
};

class Model {
public:
    // Imports node nodeName of the file at path (null nodeName: the root node). The shader
    // is only used to look attributes up; texture (may be null) goes to every mesh.
    Model(Shader* shader, const std::string& path, const char* nodeName, Texture* texture);
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // Draws every mesh with shader's program, which the caller has made current and whose
    // "model" uniform it has set.
    void draw(Shader* shader);

    mat4 transform = mat4(1.0f);  // the node's transform accumulated from the root
    std::vector<std::unique_ptr<Mesh>> meshes;

private:
    void buildFromScene(Shader* shader, const aiScene* scene, const char* nodeName, Texture* texture);
    void addMesh(Shader* shader, const aiScene* scene, unsigned int meshIndex, Texture* texture);
};

// While one exists, models imported from the same file share one parse of it instead of
// each reading the file anew: the level builds about twenty-five models from one file
// at start. The shared scenes are freed with the session. One session at a time.
class ImportSession {
public:
    ImportSession();
    ~ImportSession();
    ImportSession(const ImportSession&) = delete;
    ImportSession& operator=(const ImportSession&) = delete;

    // The scene of path imported with the model flags: parsed on first use, null (and
    // not kept) when the import fails; errorText then holds the importer's message.
    static const aiScene* activeScene(const std::string& path, std::string& errorText);
    static bool isActive();
    // The active session's scene of path when a session is active; otherwise importer's own
    // import of it with `flags`. Null on failure, with the importer's message in errorText.
    static const aiScene* read(Assimp::Importer& importer, const std::string& path, unsigned int flags,
                               std::string& errorText);

private:
    struct Imports;
    std::unique_ptr<Imports> imports;
};

// Depth-first, pre-order, exact byte-for-byte name match; null when nothing matches.
const aiNode* findNode(const aiNode* node, const char* name);

}  // namespace quarn
