# MPFR and the GMP it stands on, as the imported target MPFR::MPFR, with
# MPFR_FOUND. Debian's libmpfr-dev has the native build's; a cross build
# finds its target's where its toolchain file points the search (the ARM
# one at Debian's multiarch libmpfr-dev:arm64); MinGW-w64 has none.
find_path(MPFR_INCLUDE_DIR mpfr.h)
find_path(MPFR_GMP_INCLUDE_DIR gmp.h)
find_library(MPFR_LIBRARY mpfr)
find_library(MPFR_GMP_LIBRARY gmp)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(MPFR
  REQUIRED_VARS MPFR_LIBRARY MPFR_GMP_LIBRARY MPFR_INCLUDE_DIR MPFR_GMP_INCLUDE_DIR)

if(MPFR_FOUND AND NOT TARGET MPFR::MPFR)
  add_library(MPFR::GMP UNKNOWN IMPORTED)
  set_target_properties(MPFR::GMP PROPERTIES
    IMPORTED_LOCATION "${MPFR_GMP_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${MPFR_GMP_INCLUDE_DIR}")
  add_library(MPFR::MPFR UNKNOWN IMPORTED)
  set_target_properties(MPFR::MPFR PROPERTIES
    IMPORTED_LOCATION "${MPFR_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${MPFR_INCLUDE_DIR}"
    INTERFACE_LINK_LIBRARIES MPFR::GMP)
endif()
mark_as_advanced(MPFR_INCLUDE_DIR MPFR_GMP_INCLUDE_DIR MPFR_LIBRARY MPFR_GMP_LIBRARY)
