# The GLSL sources are data: copied beside the generated level into the asset folder
# the game starts in.
set(QUARN_SHADER_SOURCES
  depth_shader.vert depth_shader.frag
  main_shader.vert main_shader.frag
  debug_depth_shader.vert debug_depth_shader.frag
  text_shader.vert text_shader.frag
  light_source_shader.vert light_source_shader.frag
  gaussian_blur_shader.vert gaussian_blur_shader.frag
  alternative_blur_shader.vert alternative_blur_shader.frag
  post_processing_shader.vert post_processing_shader.frag
  bright_tiles_shader.vert bright_tiles_shader.frag
)
set(shader_outputs "")
foreach(name IN LISTS QUARN_SHADER_SOURCES)
  set(out ${CMAKE_BINARY_DIR}/assets/Shader/${name})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/assets/Shader/${name} ${out}
    DEPENDS ${PROJECT_SOURCE_DIR}/assets/Shader/${name})
  list(APPEND shader_outputs ${out})
endforeach()
add_custom_target(quarn_shaders ALL DEPENDS ${shader_outputs})
