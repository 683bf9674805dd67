/*
 * Builds a COLLADA 1.4.1 XML document as one string from the writer's materials and nodes, and
 * writes it to a file. document() emits lights, effects, materials and geometries first, then a
 * visual scene whose nodes refer back to them by ids built the same way (name plus "-light",
 * "-effect" or "-mesh"), so a change to one id spelling must be made on both sides. Every number
 * goes through formatFloat to keep the text short. write() opens the file before building the
 * document, so a path that cannot be opened costs no building.
 */
#include "tools/collada_writer.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace quarn::levelgen {

// Rounds to the given decimals with snprintf, then trims trailing zeros and a bare point: 2.5 at 3
// decimals prints "2.500" and comes out "2.5", 3.0 comes out "3".
std::string formatFloat(float v, int decimals) {
    char buffer[64] = {};
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(v));
    std::string s(buffer);
    // Trimming only after a point matters: at 0 decimals snprintf gives "100", which unguarded
    // trimming would turn into "1".
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') {
            s.pop_back();
        }
        if (!s.empty() && s.back() == '.') {
            s.pop_back();
        }
    }
    // A small negative value rounds to "-0.000" and trims to "-0"; it is written as plain "0".
    if (s == "-0") {
        s = "0";
    }
    return s;
}

namespace {

void appendColour(std::string& out, const char* tag, const glm::vec3& c) {
    out += "<";
    out += tag;
    // Alpha is always written as 1.
    out += "><color>" + formatFloat(c.r, 3) + " " + formatFloat(c.g, 3) + " " + formatFloat(c.b, 3) + " 1</color></";
    out += tag;
    out += ">";
}

std::string matrixText(const glm::mat4& m) {
    // COLLADA matrices are row-major with the translation in the last column.
    std::string s;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            if (!s.empty()) {
                s += " ";
            }
            // glm indexes column first, so reading m[col][row] row by row writes the rows out in
            // order, and the translation m[3] lands as the 4th, 8th and 12th values.
            s += formatFloat(m[col][row], 6);
        }
    }
    return s;
}

void appendSource(std::string& out, const std::string& id, const std::vector<float>& values, int stride,
                  const char* params, int decimals) {
    out += "<source id=\"" + id + "\"><float_array id=\"" + id + "-array\" count=\"" +
           std::to_string(values.size()) + "\">";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i != 0) {
            out += ' ';
        }
        out += formatFloat(values[i], decimals);
    }
    out += "</float_array><technique_common><accessor source=\"#" + id + "-array\" count=\"" +
           std::to_string(values.size() / static_cast<size_t>(stride)) + "\" stride=\"" + std::to_string(stride) +
           "\">";
    // Each character of params names one component, so "XYZ" yields params X, Y and Z and "ST"
    // yields S and T.
    for (const char* p = params; *p != '\0'; ++p) {
        out += "<param name=\"";
        out += *p;
        out += "\" type=\"float\"/>";
    }
    out += "</accessor></technique_common></source>\n";
}

}  // namespace

std::string ColladaWriter::document() const {
    std::string out;
    // One mebibyte up front cuts reallocation while the document grows; the string still grows
    // past it if needed.
    out.reserve(1 << 20);
    out += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
           "<asset><contributor><authoring_tool>quarn_levelgen</authoring_tool></contributor>"
           "<created>2024-01-01T00:00:00</created><modified>2024-01-01T00:00:00</modified>"
           "<unit name=\"meter\" meter=\"1\"/><up_axis>Y_UP</up_axis></asset>\n";

    out += "<library_lights>\n";
    // Only light nodes get a light entry, with the same "-light" id the scene's instance_light
    // uses further down.
    for (const ColladaNode& node : nodes) {
        if (node.isLight) {
            const glm::vec3& c = node.lightColour;
            out += "<light id=\"" + node.name + "-light\" name=\"" + node.name +
                   "\"><technique_common><directional><color>" + formatFloat(c.r, 3) + " " + formatFloat(c.g, 3) +
                   " " + formatFloat(c.b, 3) + "</color></directional></technique_common></light>\n";
        }
    }
    out += "</library_lights>\n<library_effects>\n";
    for (const ColladaMaterial& m : materials) {
        out += "<effect id=\"" + m.id + "-effect\"><profile_COMMON><technique sid=\"common\"><phong>";
        appendColour(out, "ambient", m.ambient);
        appendColour(out, "diffuse", m.diffuse);
        appendColour(out, "specular", m.specular);
        out += "<shininess><float>" + formatFloat(m.shininess, 2) +
               "</float></shininess></phong></technique></profile_COMMON></effect>\n";
    }
    out += "</library_effects>\n<library_materials>\n";
    for (const ColladaMaterial& m : materials) {
        out += "<material id=\"" + m.id + "\" name=\"" + m.id + "\"><instance_effect url=\"#" + m.id +
               "-effect\"/></material>\n";
    }
    out += "</library_materials>\n<library_geometries>\n";
    for (const ColladaNode& node : nodes) {
        if (node.parts.empty()) {
            continue;
        }
        const std::string g = node.name + "-mesh";
        std::vector<float> positions;
        std::vector<float> normals;
        std::vector<float> uvs;
        // All of a node's parts share one positions array, so it takes the finest positionDecimals
        // among them, never below 3.
        int decimals = 3;
        for (const MeshPart& part : node.parts) {
            decimals = std::max(decimals, part.positionDecimals);
            // Normals and texture coordinates are read by the position index, so each part needs
            // at least as many of them as positions.
            for (size_t i = 0; i < part.positions.size(); ++i) {
                positions.insert(positions.end(), {part.positions[i].x, part.positions[i].y, part.positions[i].z});
                normals.insert(normals.end(), {part.normals[i].x, part.normals[i].y, part.normals[i].z});
                uvs.insert(uvs.end(), {part.uvs[i].x, part.uvs[i].y});
            }
        }
        out += "<geometry id=\"" + g + "\" name=\"" + node.name + "\"><mesh>\n";
        appendSource(out, g + "-positions", positions, 3, "XYZ", decimals);
        appendSource(out, g + "-normals", normals, 3, "XYZ", 3);
        appendSource(out, g + "-map", uvs, 2, "ST", 4);
        out += "<vertices id=\"" + g + "-vertices\"><input semantic=\"POSITION\" source=\"#" + g +
               "-positions\"/></vertices>\n";
        // One index per corner serves position, normal and texture coordinate alike.
        uint32_t base = 0;
        for (const MeshPart& part : node.parts) {
            out += "<triangles material=\"" + part.material + "\" count=\"" + std::to_string(part.triangleCount()) +
                   "\"><input semantic=\"VERTEX\" source=\"#" + g +
                   "-vertices\" offset=\"0\"/><input semantic=\"NORMAL\" source=\"#" + g +
                   "-normals\" offset=\"0\"/><input semantic=\"TEXCOORD\" source=\"#" + g +
                   "-map\" offset=\"0\" set=\"0\"/><p>";
            for (size_t i = 0; i < part.indices.size(); ++i) {
                if (i != 0) {
                    out += ' ';
                }
                // Parts are concatenated into shared arrays, so each index is shifted by the
                // vertices of earlier parts: after a first part of 4 vertices, the second part's
                // index 0 becomes 4.
                out += std::to_string(part.indices[i] + base);
            }
            out += "</p></triangles>\n";
            base += static_cast<uint32_t>(part.positions.size());
        }
        out += "</mesh></geometry>\n";
    }
    out += "</library_geometries>\n<library_visual_scenes><visual_scene id=\"Scene\" name=\"Scene\">\n";
    for (const ColladaNode& node : nodes) {
        out += "<node id=\"" + node.name + "\" name=\"" + node.name + "\" type=\"NODE\"><matrix sid=\"transform\">" +
               matrixText(node.matrix) + "</matrix>";
        if (node.isLight) {
            out += "<instance_light url=\"#" + node.name + "-light\"/>";
        }
        if (!node.parts.empty()) {
            out += "<instance_geometry url=\"#" + node.name + "-mesh\" name=\"" + node.name +
                   "\"><bind_material><technique_common>";
            // Several parts may share a material; each is bound once per node, in first-use order.
            std::vector<std::string> bound;
            for (const MeshPart& part : node.parts) {
                if (std::find(bound.begin(), bound.end(), part.material) != bound.end()) {
                    continue;
                }
                bound.push_back(part.material);
                out += "<instance_material symbol=\"" + part.material + "\" target=\"#" + part.material +
                       "\"><bind_vertex_input semantic=\"UVMap\" input_semantic=\"TEXCOORD\" "
                       "input_set=\"0\"/></instance_material>";
            }
            out += "</technique_common></bind_material></instance_geometry>";
        }
        out += "</node>\n";
    }
    out += "</visual_scene></library_visual_scenes>\n"
           "<scene><instance_visual_scene url=\"#Scene\"/></scene>\n</COLLADA>\n";
    return out;
}

bool ColladaWriter::write(const std::string& path) const {
    std::ofstream file(path, std::ios::binary);
    // On failure one line names the path on standard error and false comes back.
    if (!file) {
        std::fprintf(stderr, "levelgen: could not write %s\n", path.c_str());
        return false;
    }
    const std::string text = document();
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    // The stream's state after writing is returned, so a failed write also gives false.
    return static_cast<bool>(file);
}

}  // namespace quarn::levelgen
