target_include_directories(bench_bc6h PRIVATE ${PROJECT_SOURCE_DIR}/Lib/Texture/src)
target_link_libraries(bench_bc6h PRIVATE Texture)
