# stb_image (libstb-dev) is a benchmark-only dependency, header-only.
target_link_libraries(bench_rgbe_read PRIVATE Util)
