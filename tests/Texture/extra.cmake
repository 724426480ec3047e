# BC6H tests: the codec's private header, and Mesa's OSMesa for the cross-check.
target_include_directories(texture_tests PRIVATE ${PROJECT_SOURCE_DIR}/Lib/Texture/src)
if(NOT WIN32)
  target_link_libraries(texture_tests PRIVATE OSMesa GL)
endif()
