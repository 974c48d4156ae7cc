# cmake -DSOURCE_DIR=<sources> -DBUILD_DIR=<build> -DPREFIX=<prefix> -P check_install.cmake
# Installs the build as make install does, into a private scratch DESTDIR under PREFIX, and checks that a
# desktop finds the program: the executables, the desktop entry with the icon under the names it gives,
# the metadata, the manual pages and the bash completion, all under DESTDIR/PREFIX and nowhere else.
# The scratch folder is removed whatever the outcome.
foreach(var SOURCE_DIR BUILD_DIR PREFIX)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

execute_process(COMMAND mktemp -d OUTPUT_VARIABLE DESTDIR RESULT_VARIABLE made OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT made EQUAL 0 OR NOT IS_DIRECTORY "${DESTDIR}")
  message(FATAL_ERROR "mktemp -d could not make a scratch folder")
endif()
function(fail text)
  file(REMOVE_RECURSE "${DESTDIR}")
  message(FATAL_ERROR "${text}")
endfunction()

set(app_id io.github.velandra.Velandra)
set(root "${DESTDIR}${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${DESTDIR}" "${CMAKE_COMMAND}" --install "${BUILD_DIR}"
                        --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  fail("cmake --install failed (${result}):\n${output}")
endif()

file(GLOB_RECURSE installed RELATIVE "${DESTDIR}" "${DESTDIR}/*")
foreach(file ${installed})
  string(FIND "/${file}" "${PREFIX}/" at)
  if(NOT at EQUAL 0)
    fail("${file} is installed outside the prefix ${PREFIX}")
  endif()
endforeach()

set(missing "")
# The "Componenti reali" view, where the program looks for it: <bin>/../lib/velandra/plugins.
foreach(file bin/velandra bin/velandra-calc lib/velandra/plugins/libvelandra_real_parts.so
             share/applications/${app_id}.desktop
             share/metainfo/${app_id}.metainfo.xml share/icons/hicolor/scalable/apps/${app_id}.svg
             share/man/man1/velandra.1.gz share/man/man1/velandra-calc.1.gz
             share/bash-completion/completions/velandra-calc)
  if(NOT EXISTS "${root}/${file}" OR IS_DIRECTORY "${root}/${file}")
    list(APPEND missing "${file}")
  endif()
endforeach()
if(missing)
  fail("not installed: ${missing}\ninstalled:\n${output}")
endif()
foreach(program velandra velandra-calc)
  execute_process(COMMAND test -x "${root}/bin/${program}" RESULT_VARIABLE not_executable)
  if(not_executable)
    fail("bin/${program} is not executable")
  endif()
endforeach()

execute_process(COMMAND "${CMAKE_COMMAND}" -DPROGRAM=${root}/bin/velandra
                        -DLIBRARY=${root}/lib/velandra/plugins/libvelandra_real_parts.so
                        -P "${SOURCE_DIR}/tests/app/check_lazy_view.cmake"
                RESULT_VARIABLE lazy OUTPUT_VARIABLE lazy_output ERROR_VARIABLE lazy_output)
if(NOT lazy EQUAL 0)
  fail("the installed view:\n${lazy_output}")
endif()

# A PNG's IHDR holds width and height at bytes 16..23: each NxN folder takes only an NxN picture.
foreach(size 16 22 24 32 48 64 128 256)
  set(icon "${root}/share/icons/hicolor/${size}x${size}/apps/${app_id}.png")
  if(NOT EXISTS "${icon}")
    fail("the ${size}x${size} icon is not installed")
  endif()
  file(READ "${icon}" header HEX LIMIT 24)
  math(EXPR side "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(REGEX REPLACE "^0x" "" side "${side}")
  string(LENGTH "${side}" digits)
  while(digits LESS 8)
    string(PREPEND side "0")
    math(EXPR digits "${digits} + 1")
  endwhile()
  if(NOT header MATCHES "^89504e470d0a1a0a" OR NOT header MATCHES "${side}${side}$")
    fail("hicolor/${size}x${size}/apps/${app_id}.png is not a ${size}x${size} PNG (header ${header})")
  endif()
endforeach()

# The entry starts bin/<Exec> and shows the icon <Icon>: both must be what was installed.
file(STRINGS "${root}/share/applications/${app_id}.desktop" exec_line REGEX "^Exec=")
file(STRINGS "${root}/share/applications/${app_id}.desktop" icon_line REGEX "^Icon=")
string(REGEX REPLACE "^Exec=([^ ]+).*" "\\1" exec "${exec_line}")
string(REGEX REPLACE "^Icon=" "" icon "${icon_line}")
if(NOT EXISTS "${root}/bin/${exec}")
  fail("the desktop entry starts '${exec}', which is not in bin/")
endif()
if(NOT icon STREQUAL app_id)
  fail("the desktop entry shows icon '${icon}', not the application id ${app_id}")
endif()

# The metadata names the same entry and the same id.
file(READ "${root}/share/metainfo/${app_id}.metainfo.xml" metainfo)
if(NOT metainfo MATCHES "<id>${app_id}</id>" OR NOT metainfo MATCHES "<launchable type=\"desktop-id\">${app_id}.desktop</launchable>")
  fail("the metainfo's id or launchable is not ${app_id}")
endif()

# The program says who it is with the same id, so a desktop matches its windows to the entry.
file(READ "${SOURCE_DIR}/app/main.cpp" main_source)
if(NOT main_source MATCHES "setDesktopFileName\\(QStringLiteral\\(\"${app_id}\"\\)\\)")
  fail("app/main.cpp does not set the desktop file name ${app_id}")
endif()
file(REMOVE_RECURSE "${DESTDIR}")
message(STATUS "installed into a scratch folder under ${PREFIX}: programs, the view's library, desktop entry, icons, metadata, manuals, completion")
