// Triangle meshes the generator builds the level from: one MeshPart per material group of a
// node, with the small set of shapes the level needs. Parts are owned by the node that holds them.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quarn::levelgen {

struct MeshPart {
    std::string material;  // id of a material in the document
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<uint32_t> indices;  // three per triangle, counter-clockwise seen from outside
    int positionDecimals = 3;       // millimetres for parts authored in metres

    uint32_t addVertex(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv);
    void addTriangle(uint32_t a, uint32_t b, uint32_t c);
    size_t triangleCount() const { return indices.size() / 3; }
    // Applies a rigid transform (rotation and translation; normals turn with it).
    void transform(const glm::mat4& m);
    // Replaces every normal by the area-weighted mean of the faces meeting at that position.
    void smoothNormals();
};

// Axis-aligned box centred on `centre`; every face maps the whole texture (uvScale times).
void addBox(MeshPart& part, const glm::vec3& centre, const glm::vec3& halfExtents, float uvScale = 1.0f);
// A closed surface of revolution-like sphere: radius(direction) gives the distance from `centre`
// for each unit direction (z is the pole axis). UVs wrap once around and once pole to pole.
void addBlob(MeshPart& part, const glm::vec3& centre, int rings, int segments,
             const std::function<glm::vec3(const glm::vec3&)>& surfacePoint, glm::vec2 uvScale = glm::vec2(1.0f));
// The same kind of closed surface, built on the six faces of a cube instead of rings round a
// pole: no pinched poles, and every face maps the texture flat at about `texturesPerMetre`
// repeats per metre of a sphere of radius `meanRadius`, so nothing is stretched.
void addCubeBlob(MeshPart& part, const glm::vec3& centre, int cellsPerFace,
                 const std::function<glm::vec3(const glm::vec3&)>& surfacePoint, float meanRadius,
                 float texturesPerMetre);
// Capsule along z: sphere radius r, straight part of length cylinder, centred on `centre`.
void addCapsule(MeshPart& part, const glm::vec3& centre, float radius, float cylinder, int rings, int segments);
// Ring around `axis` through `centre`.
void addTorus(MeshPart& part, const glm::vec3& centre, const glm::vec3& axis, float majorRadius,
              float minorRadius, int majorSegments, int minorSegments, glm::vec2 uvScale = glm::vec2(1.0f));
// Round post from a to b, closed at both ends.
void addCylinder(MeshPart& part, const glm::vec3& a, const glm::vec3& b, float radius, int segments);
// Flat polygon (convex or star-shaped about its first point) extruded along z by thickness,
// centred on z = 0. UVs map x, y through uvOrigin and uvSize.
void addExtrudedPolygon(MeshPart& part, const std::vector<glm::vec2>& outline, float thickness,
                        glm::vec2 uvOrigin, glm::vec2 uvSize);
// Every vertex gets this one texture coordinate (for parts coloured from one spot of a texture).
void setAllUvs(MeshPart& part, const glm::vec2& uv);

}  // namespace quarn::levelgen
