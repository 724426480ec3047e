# The calendar and date tests again with a zone of its own: a half-hour offset
# east of UTC, where local midnight is not UTC midnight. ICU reads TZ only as a
# zone name, and once per process.
if(TARGET lang_util_tests)
  gtest_discover_tests(lang_util_tests DISCOVERY_TIMEOUT 120
                       TEST_PREFIX "Asia/Kolkata."
                       TEST_FILTER "LangUtilCalendar*:LangUtilDates*"
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                       PROPERTIES ENVIRONMENT TZ=Asia/Kolkata)
  # And with a zone given as a POSIX rule, which the C runtime follows and ICU
  # does not (it stays at UTC): the dates and the times written must still
  # come from one zone.
  gtest_discover_tests(lang_util_tests DISCOVERY_TIMEOUT 120
                       TEST_PREFIX "EST5EDT."
                       TEST_FILTER "LangUtilCalendar*:LangUtilDates*"
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                       PROPERTIES ENVIRONMENT "TZ=EST5EDT,M3.2.0,M11.1.0")
endif()

# The translated texts come from catalogs that msgfmt compiles at run time.
if(TARGET lang_util_tests)
  find_program(ENVCUBE_MSGFMT msgfmt REQUIRED)
  target_compile_definitions(lang_util_tests PRIVATE ENVCUBE_MSGFMT="${ENVCUBE_MSGFMT}")
endif()

# The thread pool tests make thread starts fail through a hook in front of
# pthread_create (tests/Util/thread_start_failure_windows.cpp).
if(WIN32)
  target_link_options(util_tests PRIVATE -Wl,--wrap=pthread_create)
endif()
