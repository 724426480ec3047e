target_include_directories(bench_bc6h PRIVATE ${PROJECT_SOURCE_DIR}/Lib/Texture/src)
# The small faces come from the conversion's own lat-long input and filter.
target_link_libraries(bench_bc6h PRIVATE Texture convert)
