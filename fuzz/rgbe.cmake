target_link_libraries(fuzz_rgbe PRIVATE Util)
# Writes the seed corpus fuzz/corpus/rgbe/ (run by hand; the seeds are committed).
add_executable(make_rgbe_seeds ${CMAKE_CURRENT_SOURCE_DIR}/seed_tools/make_rgbe_seeds.cpp)
target_link_libraries(make_rgbe_seeds PRIVATE Util)
