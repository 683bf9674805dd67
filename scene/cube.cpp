/*
 * Uploads a unit box's fixed vertex data into GL buffers for each instance, records their layout
 * in a vertex array, and draws it as 36 indexed triangles. The constructor fills separate
 * position, normal and texture-coordinate buffers, then wires each one to the matching shader
 * attribute if the program has it. update copies a physics actor's pose into the model matrix once
 * an actor is set. draw binds the optional texture and then draws through the vertex array. The
 * destructor frees the buffers and the array.
 */
#include "scene/cube.h"

#include "gfx/shader.h"
#include "gfx/texture.h"
#include "physics/actor.h"

namespace quarn::scene {

namespace {

// Edge 1, centred on the origin; four vertices a face, faces -z, +z, +y, -y, +x, -x.
const float kPositions[24 * 3] = {
    -0.5f, -0.5f, -0.5f,  -0.5f, 0.5f, -0.5f,   0.5f, 0.5f, -0.5f,    0.5f, -0.5f, -0.5f,
    -0.5f, -0.5f, 0.5f,   0.5f, -0.5f, 0.5f,    0.5f, 0.5f, 0.5f,     -0.5f, 0.5f, 0.5f,
    0.5f, 0.5f, 0.5f,     0.5f, 0.5f, -0.5f,    -0.5f, 0.5f, -0.5f,   -0.5f, 0.5f, 0.5f,
    0.5f, -0.5f, 0.5f,    -0.5f, -0.5f, 0.5f,   -0.5f, -0.5f, -0.5f,  0.5f, -0.5f, -0.5f,
    0.5f, 0.5f, 0.5f,     0.5f, -0.5f, 0.5f,    0.5f, -0.5f, -0.5f,   0.5f, 0.5f, -0.5f,
    -0.5f, 0.5f, 0.5f,    -0.5f, 0.5f, -0.5f,   -0.5f, -0.5f, -0.5f,  -0.5f, -0.5f, 0.5f,
};

// Each face's four vertices share that face's outward unit normal, which is why corners are
// repeated per face instead of the box sharing eight.
const float kNormals[24 * 3] = {
    0.0f, 0.0f, -1.0f,  0.0f, 0.0f, -1.0f,  0.0f, 0.0f, -1.0f,  0.0f, 0.0f, -1.0f,
    0.0f, 0.0f, 1.0f,   0.0f, 0.0f, 1.0f,   0.0f, 0.0f, 1.0f,   0.0f, 0.0f, 1.0f,
    0.0f, 1.0f, 0.0f,   0.0f, 1.0f, 0.0f,   0.0f, 1.0f, 0.0f,   0.0f, 1.0f, 0.0f,
    0.0f, -1.0f, 0.0f,  0.0f, -1.0f, 0.0f,  0.0f, -1.0f, 0.0f,  0.0f, -1.0f, 0.0f,
    1.0f, 0.0f, 0.0f,   1.0f, 0.0f, 0.0f,   1.0f, 0.0f, 0.0f,   1.0f, 0.0f, 0.0f,
    -1.0f, 0.0f, 0.0f,  -1.0f, 0.0f, 0.0f,  -1.0f, 0.0f, 0.0f,  -1.0f, 0.0f, 0.0f,
};

const float kUvs[24 * 2] = {
    1.0f, 0.0f,  1.0f, 1.0f,  0.0f, 1.0f,  0.0f, 0.0f,
    0.0f, 0.0f,  1.0f, 0.0f,  1.0f, 1.0f,  0.0f, 1.0f,
    0.0f, 0.0f,  1.0f, 0.0f,  1.0f, 1.0f,  0.0f, 1.0f,
    0.0f, 0.0f,  1.0f, 0.0f,  1.0f, 1.0f,  0.0f, 1.0f,
    0.0f, 0.0f,  1.0f, 0.0f,  1.0f, 1.0f,  0.0f, 1.0f,
    0.0f, 0.0f,  1.0f, 0.0f,  1.0f, 1.0f,  0.0f, 1.0f,
};

// Two triangles a face: (4k, 4k+1, 4k+2) and (4k, 4k+2, 4k+3).
const GLuint kIndices[36] = {
    0,  1,  2,  0,  2,  3,  4,  5,  6,  4,  6,  7,  8,  9,  10, 8,  10, 11,
    12, 13, 14, 12, 14, 15, 16, 17, 18, 16, 18, 19, 20, 21, 22, 20, 22, 23,
};

// Creates a static array buffer holding bytes of data and unbinds it before returning the name, so
// no array buffer stays bound between uploads.
GLuint makeArrayBuffer(const float* data, GLsizeiptr bytes) {
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, bytes, data, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return buffer;
}

}  // namespace

Cube::Cube(const mat4& matrix, Shader* shader, GLFWwindow* window, Texture* texture)
    : SceneObject(matrix, window), shader(shader), texture(texture) {
    positionBuffer = makeArrayBuffer(kPositions, sizeof(kPositions));
    normalBuffer = makeArrayBuffer(kNormals, sizeof(kNormals));
    uvBuffer = makeArrayBuffer(kUvs, sizeof(kUvs));

    // The element buffer is uploaded with the vertex array bound: a core profile has no
    // default vertex array to hold the binding otherwise.
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(kIndices), kIndices, GL_STATIC_DRAW);

    struct Attribute {
        const char* name;
        GLuint buffer;
        GLint components;
    };
    // Component counts must match the tables: 3 floats for each position and normal, 2 for each
    // uv. A stride of 0 below means the floats are tightly packed.
    const Attribute attributes[] = {{"position", positionBuffer, 3}, {"normal", normalBuffer, 3}, {"uv", uvBuffer, 2}};
    for (const Attribute& attribute : attributes) {
        // The main shader has all three; a program without one simply does not get it.
        const GLint location = glGetAttribLocation(shader->program, attribute.name);
        if (location == -1) {
            continue;
        }
        // glVertexAttribPointer captures whatever buffer is bound to GL_ARRAY_BUFFER at the moment
        // of the call, so this bind ties each attribute to its own buffer.
        glBindBuffer(GL_ARRAY_BUFFER, attribute.buffer);
        glEnableVertexAttribArray(static_cast<GLuint>(location));
        glVertexAttribPointer(static_cast<GLuint>(location), attribute.components, GL_FLOAT, GL_FALSE, 0, nullptr);
    }

    // The element-buffer binding is part of the vertex array's state, so the array must be unbound
    // first. Unbinding the element buffer while the array was still bound would detach the indices
    // from it.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

Cube::~Cube() {
    glDeleteBuffers(1, &normalBuffer);
    glDeleteBuffers(1, &positionBuffer);
    glDeleteBuffers(1, &indexBuffer);
    glDeleteBuffers(1, &uvBuffer);
    glDeleteVertexArrays(1, &vao);
}

void Cube::update(float deltaTime) {
    if (actor == nullptr) {
        return;
    }
    const physics::Transform pose = actor->getGlobalPose();
    // Until an actor is set, the matrix given to the constructor stays in use.
    modelMatrix = poseToMatrix(pose.q.x, pose.q.y, pose.q.z, pose.q.w, pose.p);
}

void Cube::draw(Shader* shader) {
    const GLint sampler = glGetUniformLocation(shader->program, "colorTextureSampler");
    if (sampler != -1 && texture != nullptr) {
        texture->bind(texture->unit);
        glUniform1i(sampler, 0);
    }
    glBindVertexArray(vao);
    // 36 = 6 faces × 2 triangles × 3 indices, the full length of kIndices.
    glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    if (texture != nullptr) {
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

}  // namespace quarn::scene
