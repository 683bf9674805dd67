#version 430 core
// Light sources and the guiding arrows, unlit, in the camera's view. The sun's marker is not
// drawn as a box (the pass sets "paintSky" for it): its first triangle becomes a
// screen-filling triangle just in front of the far plane, so the sky is painted wherever the
// scene left the background, and its other triangles collapse to nothing.

layout(location = 0) in vec3 position;

uniform mat4 model;
uniform mat4 view;
uniform mat4 projection;
// 1 while the sun's marker is drawn: paint the sky with it.
uniform int paintSky;

// Direction of the pixel's ray in the world, not normalised; sky only.
out vec3 skyRay;
// 1 for the sky, 0 for the arrows.
flat out int sky;

void main() {
    skyRay = vec3(0.0);
    if (paintSky == 1) {
        sky = 1;
        if (gl_VertexID > 2) {
            gl_Position = vec4(0.0, 0.0, 0.0, 1.0);
            return;
        }
        // All three edges lie outside the screen, so the triangle also leaves no line in
        // wireframe mode.
        const vec2 corners[3] = vec2[3](vec2(-1.2, -1.2), vec2(5.0, -1.2), vec2(-1.2, 5.0));
        vec2 ndc = corners[gl_VertexID];
        // The view-space ray through this point of the screen, turned into the world.
        vec3 ray = vec3(ndc.x / projection[0][0], ndc.y / projection[1][1], -1.0);
        skyRay = transpose(mat3(view)) * ray;
        // Depth 0.999999: behind everything the far plane of 200 m keeps.
        gl_Position = vec4(ndc, 0.999999, 1.0);
        return;
    }
    sky = 0;
    gl_Position = projection * view * model * vec4(position, 1.0);
}
