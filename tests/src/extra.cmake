# The end-to-end tests place suns with the sky generator and decode BC6H with
# the codec's own header.
add_dependencies(convert_tests make_sky)
target_compile_definitions(convert_tests PRIVATE ENVCUBE_MAKE_SKY="$<TARGET_FILE:make_sky>")
target_include_directories(convert_tests PRIVATE ${PROJECT_SOURCE_DIR}/Lib/Texture/src)
target_compile_definitions(convert_tests PRIVATE ENVCUBE_VERSION="${PROJECT_VERSION}")  # what --version prints
