// Surface properties of shapes. Made and owned by Physics; everyone else holds plain pointers.
#pragma once

namespace quarn::physics {

class Physics;

// Two touching materials combine by averaging each value (not by multiplying them).
class Material {
public:
    Material(Physics* owner, float staticFriction, float dynamicFriction, float restitution)
        : staticFriction(staticFriction), dynamicFriction(dynamicFriction), restitution(restitution),
          owner(owner) {}
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    // Frees the material now instead of with its Physics; shapes using it keep their values.
    void release();

    float staticFriction = 0.0f;
    float dynamicFriction = 0.0f;
    float restitution = 0.0f;

private:
    Physics* owner = nullptr;
};

}  // namespace quarn::physics
