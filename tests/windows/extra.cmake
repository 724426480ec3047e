# Checks of the Windows build itself, run on the Linux host.
if(NOT WIN32)
  return()
endif()

# AVX code spills 32- and 64-byte vectors to a stack that Windows aligns to 16
# bytes only: an aligned move there faults. None may be in the program.
find_program(ENVCUBE_OBJDUMP x86_64-w64-mingw32-objdump REQUIRED)
add_test(NAME WindowsBuild.NoAlignedVectorMovesOnTheStack
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/no_aligned_stack_moves.sh ${ENVCUBE_OBJDUMP} $<TARGET_FILE:envcube>)

# The same bytes as the Linux tool: given a Linux build of this tree, both tools
# convert the same skies and every output and the report must match.
set(ENVCUBE_LINUX_BUILD "" CACHE PATH "A Linux build of this tree, for comparing outputs")
if(ENVCUBE_LINUX_BUILD)
  add_test(NAME WindowsBuild.WritesTheBytesOfTheLinuxBuild
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/same_bytes.sh
                   ${ENVCUBE_LINUX_BUILD}/src/envcube $<TARGET_FILE:envcube> ${CMAKE_CROSSCOMPILING_EMULATOR}
                   ${ENVCUBE_LINUX_BUILD}/tools/make_sky ${PROJECT_SOURCE_DIR}/sample/sky.hdr
                   ${CMAKE_CURRENT_BINARY_DIR}/same_bytes)
  set_tests_properties(WindowsBuild.WritesTheBytesOfTheLinuxBuild PROPERTIES TIMEOUT 600)
endif()
