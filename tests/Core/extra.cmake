# The translation tests compile their catalogs from .po texts at run time.
if(TARGET intl_tests)
  find_program(ENVCUBE_MSGFMT msgfmt REQUIRED)
  target_compile_definitions(intl_tests PRIVATE ENVCUBE_MSGFMT="${ENVCUBE_MSGFMT}")
endif()
