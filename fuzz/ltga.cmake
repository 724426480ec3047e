target_link_libraries(fuzz_ltga PRIVATE io)
# Writes the seed corpus fuzz/corpus/ltga/ (run by hand; the seeds are committed).
add_executable(make_ltga_seeds ${CMAKE_CURRENT_SOURCE_DIR}/seed_tools/make_ltga_seeds.cpp)
target_include_directories(make_ltga_seeds PRIVATE ${PROJECT_SOURCE_DIR})
