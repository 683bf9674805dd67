// Writes the level as one COLLADA 1.4.1 document (Y up, metres): flat list of leaf nodes, each
// with its own geometry, one <triangles> group per MeshPart. The writer owns copies of all it holds.
#pragma once

#include "tools/mesh_builder.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace quarn::levelgen {

struct ColladaMaterial {
    std::string id;
    glm::vec3 ambient{0.1f};
    glm::vec3 diffuse{0.8f};
    glm::vec3 specular{0.2f};
    float shininess = 10.0f;
};

struct ColladaNode {
    std::string name;       // id and name both
    glm::mat4 matrix{1.0f};
    std::vector<MeshPart> parts;
    bool isLight = false;
    glm::vec3 lightColour{1.0f};
};

class ColladaWriter {
public:
    void addMaterial(const ColladaMaterial& material) { materials.push_back(material); }
    void addNode(ColladaNode node) { nodes.push_back(std::move(node)); }
    const std::vector<ColladaNode>& allNodes() const { return nodes; }
    std::string document() const;
    // Prints and returns false when the file cannot be written.
    bool write(const std::string& path) const;

private:
    std::vector<ColladaMaterial> materials;
    std::vector<ColladaNode> nodes;
};

// Shortest decimal text of v with at most `decimals` places ("0.5", "-12", never "-0").
std::string formatFloat(float v, int decimals);

}  // namespace quarn::levelgen
