target_sources(exporter_logic PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/result_logs.cpp)
