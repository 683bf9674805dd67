// The physics engine object; filled in with the physics layer.
