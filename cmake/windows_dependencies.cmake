# What the Windows build takes from the Linux host: Boost's headers-only
# libraries (Asio, Exception, String Algorithms) from Debian, as they are, and
# GoogleTest built from Debian's sources.
set(ENVCUBE_BOOST_INCLUDE /usr/include CACHE PATH "Directory that holds Boost's boost/ headers")
if(NOT EXISTS ${ENVCUBE_BOOST_INCLUDE}/boost/version.hpp)
  message(FATAL_ERROR "Boost headers not found in ${ENVCUBE_BOOST_INCLUDE} (Debian: libboost-dev)")
endif()
# Only boost/ itself: the host's other headers must not shadow mingw's.
set(boost_headers ${CMAKE_BINARY_DIR}/boost-headers)
file(MAKE_DIRECTORY ${boost_headers})
file(CREATE_LINK ${ENVCUBE_BOOST_INCLUDE}/boost ${boost_headers}/boost SYMBOLIC)
add_library(Boost::headers INTERFACE IMPORTED)
target_include_directories(Boost::headers INTERFACE ${boost_headers})
# Asio starts Winsock with the process.
target_link_libraries(Boost::headers INTERFACE ws2_32 mswsock)

# Windows 10 interfaces; <windows.h> without its min/max macros and rarely used parts.
add_compile_definitions(_WIN32_WINNT=0x0A00 WIN32_LEAN_AND_MEAN NOMINMAX)
# 64-bit off_t, and stat and fstat with 64-bit sizes, as on Linux.
add_compile_definitions(_FILE_OFFSET_BITS=64)

if(ENVCUBE_TESTS)
  set(ENVCUBE_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources (Debian: googletest)")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${ENVCUBE_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
