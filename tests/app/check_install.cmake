# cmake -DBUILD_DIR=<build> -DPREFIX=<scratch> -P check_install.cmake
# Installs the build into PREFIX (emptied first) and checks that a desktop finds the program:
# the executable, the desktop entry, and the icon under the names the entry gives.
foreach(var BUILD_DIR PREFIX)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${result}):\n${output}")
endif()

set(missing "")
foreach(file bin/velandra share/applications/velandra.desktop
             share/icons/hicolor/scalable/apps/velandra.svg share/icons/hicolor/256x256/apps/velandra.png)
  if(NOT EXISTS "${PREFIX}/${file}" OR IS_DIRECTORY "${PREFIX}/${file}")
    list(APPEND missing "${file}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "not installed: ${missing}\ninstalled:\n${output}")
endif()
execute_process(COMMAND test -x "${PREFIX}/bin/velandra" RESULT_VARIABLE not_executable)
if(not_executable)
  message(FATAL_ERROR "bin/velandra is not executable")
endif()

# A PNG's IHDR holds width and height at bytes 16..23: the 256x256 folder takes only a 256x256 picture.
file(READ "${PREFIX}/share/icons/hicolor/256x256/apps/velandra.png" header HEX LIMIT 24)
if(NOT header MATCHES "^89504e470d0a1a0a" OR NOT header MATCHES "0000010000000100$")
  message(FATAL_ERROR "hicolor/256x256/apps/velandra.png is not a 256x256 PNG (header ${header})")
endif()

# The entry starts bin/<Exec> and shows the icon <Icon>: both must be what was installed.
file(STRINGS "${PREFIX}/share/applications/velandra.desktop" exec_line REGEX "^Exec=")
file(STRINGS "${PREFIX}/share/applications/velandra.desktop" icon_line REGEX "^Icon=")
string(REGEX REPLACE "^Exec=([^ ]+).*" "\\1" exec "${exec_line}")
string(REGEX REPLACE "^Icon=" "" icon "${icon_line}")
if(NOT EXISTS "${PREFIX}/bin/${exec}")
  message(FATAL_ERROR "the desktop entry starts '${exec}', which is not in bin/")
endif()
foreach(file scalable/apps/${icon}.svg 256x256/apps/${icon}.png)
  if(NOT EXISTS "${PREFIX}/share/icons/hicolor/${file}")
    message(FATAL_ERROR "the desktop entry shows icon '${icon}', but hicolor/${file} is not installed")
  endif()
endforeach()
message(STATUS "installed into ${PREFIX}: bin/velandra, desktop entry and icons")
