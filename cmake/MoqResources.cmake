# The plug-in's resources folder, assembled in the build tree: the source folder
# "resources" as it is, plus the files that ship in more than one place, kept once
# in the source. The default script is both the resource "default.as" (fallback and
# template) and "Distribution Folder/Factory Scripts/default.as" (installed into
# Documents). Programs and tests use ${MOQ_RESOURCES_BUILD_DIR}.
set(MOQ_RESOURCES_BUILD_DIR ${CMAKE_BINARY_DIR}/resources)
file(GLOB_RECURSE _moq_resource_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*)
set(_moq_resources_stamp ${CMAKE_BINARY_DIR}/resources.stamp)
add_custom_command(
  OUTPUT ${_moq_resources_stamp}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${MOQ_RESOURCES_BUILD_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/resources ${MOQ_RESOURCES_BUILD_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/resources/default.as
          "${MOQ_RESOURCES_BUILD_DIR}/Distribution Folder/Factory Scripts/default.as"
  COMMAND ${CMAKE_COMMAND} -E touch ${_moq_resources_stamp}
  DEPENDS ${_moq_resource_files}
  COMMENT "Assembling the resources folder"
  VERBATIM)
add_custom_target(moq_resources ALL DEPENDS ${_moq_resources_stamp})
