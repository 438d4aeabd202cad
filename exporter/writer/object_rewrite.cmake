target_sources(exporter_logic PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/chunk_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object_rewrite.cpp)
