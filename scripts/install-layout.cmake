# Where an installed Postlet keeps its files, and the two calls that put a file there.
#
# The program's directory (bin/) holds the executable, every library the program loads by file
# name (LoadLibrary looks in the program's directory first) and the program's help file, which
# the program looks for beside itself. The platform library, and the display backend's library
# that it loads from beside itself, are private ones of this program and go to lib/postlet/, out
# of the way of the system's shared libraries. Every installed binary
# finds it through a run path relative to its own place ($ORIGIN), so an install into any
# prefix, moved anywhere afterwards, runs as it is.
include(GNUInstallDirs)
set(POSTLET_PROGRAM_DIR ${CMAKE_INSTALL_BINDIR})
set(POSTLET_PRIVATE_LIBRARY_DIR ${CMAKE_INSTALL_LIBDIR}/postlet)
file(RELATIVE_PATH _postlet_program_to_library /prefix/${POSTLET_PROGRAM_DIR}
     /prefix/${POSTLET_PRIVATE_LIBRARY_DIR})
set(POSTLET_INSTALL_RPATH "$ORIGIN/${_postlet_program_to_library}")

# postlet_install_program(TARGET): the executable, installed into the program's directory.
function(postlet_install_program target)
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "${POSTLET_INSTALL_RPATH}")
  install(TARGETS ${target} RUNTIME DESTINATION ${POSTLET_PROGRAM_DIR})
endfunction()

# postlet_platform_library(TARGET): a library of the platform layer, installed into the private
# library folder; it finds the others there through its own run path.
function(postlet_platform_library target)
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${target} LIBRARY DESTINATION ${POSTLET_PRIVATE_LIBRARY_DIR})
endfunction()

# postlet_runtime_library(TARGET NAME): a library that the program loads with LoadLibrary by the
# file name NAME (e.g. WINSOCK.DLL). It is built beside the program, as the tests run it, and
# installed beside it.
function(postlet_runtime_library target name)
  get_filename_component(base ${name} NAME_WE)
  get_filename_component(suffix ${name} EXT)
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${base} SUFFIX ${suffix}
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin INSTALL_RPATH "${POSTLET_INSTALL_RPATH}")
  install(TARGETS ${target} LIBRARY DESTINATION ${POSTLET_PROGRAM_DIR})
endfunction()

# postlet_program_file(FILE...): files the program reads from its own directory, such as its
# help file; a file made at build time is named by its path in the build tree, and the target
# that makes it must be part of the default build.
function(postlet_program_file)
  install(FILES ${ARGN} DESTINATION ${POSTLET_PROGRAM_DIR})
endfunction()
