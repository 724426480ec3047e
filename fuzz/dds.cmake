target_link_libraries(fuzz_dds PRIVATE Texture)
