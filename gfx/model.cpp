/*
 * Turns a model file read by the Assimp importer into GPU meshes and draws them.
 * ImportSession::read checks the path with dataFileProblem, then reads into the caller's importer.
 * While a session exists it instead keeps one importer per path, so Models built from nodes of one
 * file parse it once. Model takes the root or a named node, keeps its global transform and makes a
 * Mesh for each mesh of that node or of its direct children. Each Mesh uploads its attributes and
 * triangles into one vertex array, which draw uses with the mesh's material.
 */
#include "gfx/model.h"

#include <assimp/Importer.hpp>
#include <assimp/cimport.h>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <iostream>

#include "gfx/data_file.h"
#include "gfx/shader.h"
#include "gfx/texture.h"

namespace quarn {

namespace {

// The importer's matrices are row-major with the translation in the fourth column;
// mat4 is column-major, so element (row r, column c) goes to m[c][r].
mat4 toMat4(const aiMatrix4x4& a) {
    mat4 m(1.0f);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Row r, column c of the source lands at m[c][r]: the translation x at a[0][3] becomes
            // m[3][0], in the fourth column, where glm keeps the translation.
            m[c][r] = a[r][c];
        }
    }
    return m;
}

// root · … · parent · node
aiMatrix4x4 globalTransform(const aiNode* node) {
    // The root carries its own transform; every other node recurses up to the root first and
    // multiplies its own local matrix on the right.
    if (node->mParent == nullptr) {
        return node->mTransformation;
    }
    aiMatrix4x4 accumulated = globalTransform(node->mParent);
    // The C call computes accumulated = accumulated · local, keeping the parent on the left so the
    // node's own matrix applies first to its vertices.
    aiMultiplyMatrix4(&accumulated, &node->mTransformation);
    return accumulated;
}

// Any unit vector perpendicular to n, for vertices whose UVs give no tangent direction.
void unitFrame(const vec3& normal, vec3& tangent, vec3& bitangent) {
    const float length = glm::length(normal);
    const vec3 n = length > 0.0f ? normal / length : vec3(0.0f, 0.0f, 1.0f);
    // Cross with the axis least aligned with n so the result is never near zero.
    const vec3 axis = std::fabs(n.x) < 0.9f ? vec3(1.0f, 0.0f, 0.0f) : vec3(0.0f, 1.0f, 0.0f);
    // Example: n = (1, 0, 0) has |x| ≥ 0.9, so Y is used: tangent = n × Y = (0, 0, 1), bitangent =
    // n × tangent = (0, −1, 0), both unit length.
    tangent = glm::normalize(glm::cross(n, axis));
    bitangent = glm::cross(n, tangent);
}

void printLine(const char* format, const char* text) {
    std::printf(format, text);
    std::fflush(stdout);
}

}  // namespace

// Depth-first, a node before its children and children in order, so with duplicate names the first
// one met wins; null when none matches. node must not be null.
const aiNode* findNode(const aiNode* node, const char* name) {
    if (std::strcmp(node->mName.C_Str(), name) == 0) {
        return node;
    }
    for (unsigned int i = 0; i < node->mNumChildren; ++i) {
        if (const aiNode* hit = findNode(node->mChildren[i], name)) {
            return hit;
        }
    }
    return nullptr;
}

namespace {

// Tangents for normal mapping, triangles only, and V flipped to match the image rows as
// they are uploaded. Identical vertices are deliberately not joined.
constexpr unsigned int kModelImportFlags = aiProcess_CalcTangentSpace | aiProcess_Triangulate | aiProcess_FlipUVs;

}  // namespace

// One importer per path, kept for the session: an importer owns the scene it read, so each scene
// handed out stays valid until the session is destroyed.
struct ImportSession::Imports {
    std::map<std::string, std::unique_ptr<Assimp::Importer>> byPath;
};

namespace {
ImportSession* activeSession = nullptr;
}  // namespace

ImportSession::ImportSession() : imports(std::make_unique<Imports>()) {
    activeSession = this;
}

ImportSession::~ImportSession() {
    // Cleared only when this is still the active session, so destroying an older session leaves a
    // newer one in use.
    if (activeSession == this) {
        activeSession = nullptr;
    }
}

bool ImportSession::isActive() {
    return activeSession != nullptr;
}

const aiScene* ImportSession::activeScene(const std::string& path, std::string& errorText) {
    // Needs an active session, which it dereferences. A path already read returns its cached scene
    // and leaves errorText alone; a failed read is not cached, so the next call tries again.
    auto& byPath = activeSession->imports->byPath;
    const auto found = byPath.find(path);
    if (found != byPath.end()) {
        return found->second->GetScene();
    }
    // The importer would wait for good on a FIFO: anything but a file cannot be imported, nor
    // a file that would take the memory before it failed.
    errorText = dataFileProblem(path, kMaxModelBytes);
    if (!errorText.empty()) {
        return nullptr;
    }
    auto importer = std::make_unique<Assimp::Importer>();
    const aiScene* scene = importer->ReadFile(path, kModelImportFlags);
    if (scene == nullptr) {
        errorText = importer->GetErrorString();
        return nullptr;
    }
    // Stored only after a good read; moving the unique_ptr leaves the importer object in place, so
    // scene stays the pointer it owns.
    byPath.emplace(path, std::move(importer));
    return scene;
}

const aiScene* ImportSession::read(Assimp::Importer& importer, const std::string& path, unsigned int flags,
                                   std::string& errorText) {
    // While a session is active the caller's importer and flags go unused: the scene comes from
    // the session, read with kModelImportFlags, and lives as long as the session.
    if (isActive()) {
        return activeScene(path, errorText);
    }
    errorText = dataFileProblem(path, kMaxModelBytes);
    if (!errorText.empty()) {
        return nullptr;
    }
    const aiScene* scene = importer.ReadFile(path, flags);
    errorText = importer.GetErrorString();
    return scene;
}

void Mesh::sortDrawOrder(const mat4& toWorld, const vec3& direction) {
    // Faces are reordered by where their centres lie along direction, smallest projection first,
    // and only the GPU copy changes: indices keeps the import order, so each call sorts from
    // scratch.
    if (faceCount == 0 || positions.empty()) {
        return;
    }
    std::vector<std::pair<float, uint32_t>> order(faceCount);
    for (uint32_t face = 0; face < faceCount; ++face) {
        vec3 centre(0.0f);
        for (uint32_t corner = 0; corner < 3; ++corner) {
            // Indices count vertices while positions hold three floats a vertex, so vertex 5
            // starts at float 15.
            const size_t vertex = 3 * static_cast<size_t>(indices[3 * face + corner]);
            centre += vec3(positions[vertex], positions[vertex + 1], positions[vertex + 2]);
        }
        // The centre goes to world space with w = 1 so toWorld's translation counts; scaling
        // direction by a positive number leaves the order unchanged.
        order[face] = {glm::dot(vec3(toWorld * vec4(centre / 3.0f, 1.0f)), direction), face};
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<uint32_t> drawn;
    drawn.reserve(indices.size());
    for (const auto& entry : order) {
        const size_t first = 3 * static_cast<size_t>(entry.second);
        drawn.insert(drawn.end(), indices.begin() + static_cast<std::ptrdiff_t>(first),
                     indices.begin() + static_cast<std::ptrdiff_t>(first + 3));
    }
    // Through a target that is not the vertex array's, which keeps its element buffer.
    glBindBuffer(GL_COPY_WRITE_BUFFER, indexBuffer);
    // drawn holds as many indices as the buffer was created with, so this overwrites the whole
    // buffer in place.
    glBufferSubData(GL_COPY_WRITE_BUFFER, 0, static_cast<GLsizeiptr>(drawn.size() * sizeof(uint32_t)), drawn.data());
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

Model::Model(Shader* shader, const std::string& path, const char* nodeName, Texture* texture) {
    Assimp::Importer importer;
    // Only a readability probe, which never opens the file (a FIFO would block): the
    // import below reports its own failure.
    if (!dataFileProblem(path).empty()) {
        printLine("Couldn't open file: %s\n", path.c_str());
        printLine("%s\n", importer.GetErrorString());
    }

    std::string errorText;
    // Without a session, importer owns this scene, and buildFromScene copies what it needs before
    // importer goes out of scope.
    const aiScene* scene = ImportSession::read(importer, path, kModelImportFlags, errorText);
    if (scene == nullptr) {
        printLine("Unable to load model: %s\n", errorText.c_str());
        // On failure the Model keeps no meshes and its default transform, and draw then issues
        // nothing.
        return;
    }
    buildFromScene(shader, scene, nodeName, texture);
}

void Model::buildFromScene(Shader* shader, const aiScene* scene, const char* nodeName, Texture* texture) {
    if (scene->mRootNode == nullptr) {
        std::printf("There is no root node!\n");
        std::fflush(stdout);
        return;
    }
    // No name means the root node; a name that is not found ends the build with no meshes.
    const aiNode* node = nodeName == nullptr ? scene->mRootNode : findNode(scene->mRootNode, nodeName);
    if (node == nullptr) {
        printLine("Could not find/load node: %s\n", nodeName);
        return;
    }
    transform = toMat4(globalTransform(node));

    // A node with children stands for a group: its direct children's meshes are drawn and
    // its own are not (the level file keeps geometry on leaf nodes).
    if (node->mNumChildren == 0) {
        for (unsigned int i = 0; i < node->mNumMeshes; ++i) {
            // Mesh indices point into the scene's mesh array, so a mesh used by several nodes is
            // built once per use.
            addMesh(shader, scene, node->mMeshes[i], texture);
        }
        return;
    }
    for (unsigned int c = 0; c < node->mNumChildren; ++c) {
        const aiNode* child = node->mChildren[c];
        for (unsigned int i = 0; i < child->mNumMeshes; ++i) {
            addMesh(shader, scene, child->mMeshes[i], texture);
        }
    }
}

void Model::addMesh(Shader* shader, const aiScene* scene, unsigned int meshIndex, Texture* texture) {
    // Material starts from its defaults; each colour missing from the record, or a material index
    // out of range, leaves that default in place.
    const aiMesh* source = scene->mMeshes[meshIndex];
    Material material;
    if (source->mMaterialIndex < scene->mNumMaterials) {
        const aiMaterial* record = scene->mMaterials[source->mMaterialIndex];
        aiColor4D colour;
        if (aiGetMaterialColor(record, AI_MATKEY_COLOR_AMBIENT, &colour) == AI_SUCCESS) {
            material.ambient = vec3(colour.r, colour.g, colour.b);
        }
        if (aiGetMaterialColor(record, AI_MATKEY_COLOR_DIFFUSE, &colour) == AI_SUCCESS) {
            material.diffuse = vec3(colour.r, colour.g, colour.b);
        }
        if (aiGetMaterialColor(record, AI_MATKEY_COLOR_SPECULAR, &colour) == AI_SUCCESS) {
            material.specular = vec3(colour.r, colour.g, colour.b);
        }
    }
    meshes.push_back(std::make_unique<Mesh>(shader, source, texture, material));
}

void Model::draw(Shader* shader) {
    const GLuint program = shader->program;
    for (const std::unique_ptr<Mesh>& mesh : meshes) {
        const GLint ambient = glGetUniformLocation(program, "material.ambient");
        const GLint diffuse = glGetUniformLocation(program, "material.diffuse");
        const GLint specular = glGetUniformLocation(program, "material.specular");
        const GLint shininess = glGetUniformLocation(program, "material.shininess");
        // Material uniforms are set only when the program declares all four; otherwise the values
        // set before stay.
        if (ambient != -1 && diffuse != -1 && specular != -1 && shininess != -1) {
            // A fixed, nearly black ambient: the light's own ambient term does the work.
            glUniform3f(ambient, 0.01f, 0.01f, 0.01f);
            glUniform3f(diffuse, mesh->material.diffuse.x, mesh->material.diffuse.y, mesh->material.diffuse.z);
            glUniform3f(specular, mesh->material.specular.x, mesh->material.specular.y, mesh->material.specular.z);
            glUniform1f(shininess, mesh->material.shininess);
        }

        const GLint sampler = glGetUniformLocation(program, "colorTextureSampler");
        if (sampler != -1 && mesh->texture != nullptr) {
            mesh->texture->bind(mesh->texture->unit);
            glUniform1i(sampler, 0);
        }

        glBindVertexArray(mesh->vao);
        // The element buffer recorded in vao supplies 3 × faceCount indices, starting at offset 0.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(3 * mesh->faceCount), GL_UNSIGNED_INT, nullptr);
        glBindVertexArray(0);

        if (mesh->texture != nullptr) {
            glBindTexture(GL_TEXTURE_2D, 0);
        }
    }
}

Mesh::Mesh(Shader* shader, const aiMesh* source, Texture* texture, Material material)
    : material(material), texture(texture), vertexCount(source->mNumVertices) {
    // The vertex array is bound first so every attribute pointer and the element buffer set below
    // are recorded in it.
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);

    const bool hasVertices = vertexCount > 0;
    // Each attribute is wired only when the importer supplied it; a missing one keeps an empty
    // vector and a zero buffer name.
    const bool hasPositions = hasVertices && source->mVertices != nullptr;
    const bool hasUvs = hasVertices && source->mTextureCoords[0] != nullptr;

    if (hasPositions) {
        positions.reserve(3 * vertexCount);
        for (uint32_t i = 0; i < vertexCount; ++i) {
            const aiVector3D& p = source->mVertices[i];
            positions.insert(positions.end(), {p.x, p.y, p.z});
        }
        wireAttribute(shader, "position", 3, positions, positionBuffer);
    }
    if (hasVertices && source->mNormals != nullptr) {
        normals.reserve(3 * vertexCount);
        for (uint32_t i = 0; i < vertexCount; ++i) {
            const aiVector3D& n = source->mNormals[i];
            normals.insert(normals.end(), {n.x, n.y, n.z});
        }
        wireAttribute(shader, "normal", 3, normals, normalBuffer);
    }
    if (hasUvs) {
        uvs.reserve(2 * vertexCount);
        for (uint32_t i = 0; i < vertexCount; ++i) {
            const aiVector3D& t = source->mTextureCoords[0][i];
            uvs.insert(uvs.end(), {t.x, t.y});
        }
        wireAttribute(shader, "uv", 2, uvs, uvBuffer);
    }

    // Triangulation leaves points and lines as they are; they are skipped, so the draw
    // and the collision cooking see the same triangles.
    if (source->mFaces != nullptr) {
        indices.reserve(3 * static_cast<size_t>(source->mNumFaces));
        for (unsigned int f = 0; f < source->mNumFaces; ++f) {
            const aiFace& face = source->mFaces[f];
            if (face.mNumIndices != 3) {
                continue;
            }
            indices.insert(indices.end(), {face.mIndices[0], face.mIndices[1], face.mIndices[2]});
        }
    }
    // Example: 10 faces of which 2 are lines give 8 triangles, 24 indices and faceCount 8.
    faceCount = static_cast<uint32_t>(indices.size() / 3);
    if (faceCount > 0) {
        glGenBuffers(1, &indexBuffer);
        // Bound while the vertex array is: it records the element buffer.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

    // Tangents need UVs for a direction and positions for the edges; the importer's pair is used
    // only when it gives both.
    if (hasPositions && hasUvs) {
        if (source->mTangents != nullptr && source->mBitangents != nullptr) {
            tangents.reserve(3 * vertexCount);
            bitangents.reserve(3 * vertexCount);
            for (uint32_t i = 0; i < vertexCount; ++i) {
                const aiVector3D& t = source->mTangents[i];
                const aiVector3D& b = source->mBitangents[i];
                tangents.insert(tangents.end(), {t.x, t.y, t.z});
                bitangents.insert(bitangents.end(), {b.x, b.y, b.z});
            }
        } else {
            computeFallbackTangents();
        }
        wireAttribute(shader, "tangentIN", 3, tangents, tangentBuffer);
        wireAttribute(shader, "bitangentIN", 3, bitangents, bitangentBuffer);
    }

    glBindVertexArray(0);
}

Mesh::~Mesh() {
    // A zero name marks a buffer never made (a missing attribute or no triangles), so it is
    // skipped.
    const GLuint buffers[] = {positionBuffer, normalBuffer, uvBuffer, indexBuffer, tangentBuffer, bitangentBuffer};
    for (const GLuint buffer : buffers) {
        if (buffer != 0) {
            glDeleteBuffers(1, &buffer);
        }
    }
    if (vao != 0) {
        glDeleteVertexArrays(1, &vao);
    }
}

void Mesh::wireAttribute(Shader* shader, const char* name, GLint components, const std::vector<float>& data,
                         GLuint& buffer) {
    // Must run while the vertex array is bound. If the program lacks the attribute, no buffer is
    // made and the data stays on the processor only.
    const GLint location = glGetAttribLocation(shader->program, name);
    if (location == -1) {
        std::cerr << "Unable to get attribute location for " << name << std::endl;
        return;
    }
    if (buffer == 0) {
        glGenBuffers(1, &buffer);
    }
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    // The pointer captures the buffer bound to GL_ARRAY_BUFFER now, so unbinding afterwards leaves
    // the attribute reading this buffer.
    glVertexAttribPointer(static_cast<GLuint>(location), components, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(static_cast<GLuint>(location));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Only for meshes the importer gave no tangents (it needs normals to compute them). Each
// vertex takes its frame from itself and the next two vertices of the array.
void Mesh::computeFallbackTangents() {
    // Called only with positions and UVs for every vertex; normals may be empty, and then +Z
    // stands in.
    tangents.assign(3 * vertexCount, 0.0f);
    bitangents.assign(3 * vertexCount, 0.0f);
    const auto position = [this](uint32_t i) { return vec3(positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]); };
    const auto uv = [this](uint32_t i) { return vec2(uvs[2 * i], uvs[2 * i + 1]); };
    const auto normal = [this](uint32_t i) {
        return normals.empty() ? vec3(0.0f, 0.0f, 1.0f) : vec3(normals[3 * i], normals[3 * i + 1], normals[3 * i + 2]);
    };

    for (uint32_t i = 0; i < vertexCount; ++i) {
        vec3 tangent(0.0f);
        vec3 bitangent(0.0f);
        float determinant = 0.0f;
        // With 5 vertices, vertices 0 to 2 use a triangle of the array, and vertices 3 and 4 fall
        // back to unitFrame.
        if (i + 2 < vertexCount) {
            const vec3 e1 = position(i + 1) - position(i);
            const vec3 e2 = position(i + 2) - position(i);
            const vec2 d1 = uv(i + 1) - uv(i);
            const vec2 d2 = uv(i + 2) - uv(i);
            // Example: e1 = (1, 0, 0), e2 = (0, 1, 0), d1 = (1, 0), d2 = (0, 1) give determinant
            // 1, tangent (1, 0, 0) and bitangent (0, 1, 0), not normalised.
            determinant = d1.x * d2.y - d2.x * d1.y;
            if (determinant != 0.0f) {
                const float r = 1.0f / determinant;
                tangent = r * (d2.y * e1 - d1.y * e2);
                bitangent = r * (d1.x * e2 - d2.x * e1);
            }
        }
        // The last two vertices have no triangle of their own, and a triangle whose UVs are
        // collinear gives no direction: use any frame around the normal instead.
        if (determinant == 0.0f || !std::isfinite(tangent.x + tangent.y + tangent.z + bitangent.x + bitangent.y +
                                                   bitangent.z)) {
            unitFrame(normal(i), tangent, bitangent);
        }
        tangents[3 * i] = tangent.x;
        tangents[3 * i + 1] = tangent.y;
        tangents[3 * i + 2] = tangent.z;
        bitangents[3 * i] = bitangent.x;
        bitangents[3 * i + 1] = bitangent.y;
        bitangents[3 * i + 2] = bitangent.z;
    }
}

}  // namespace quarn
