# Installs the build into an empty prefix, as a fresh machine would see it,
# then checks the files are where the desktop looks for them, are valid, and
# that the installed program runs.
#   cmake -DBUILD_DIR=… -DPREFIX=… -DAPP_ID=… -DDESKTOP_FILE_VALIDATE=… -DAPPSTREAMCLI=… -P check_install.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(expected
  bin/zirn-device-manager
  bin/zirn-sensor-sim
  bin/zirn-calibrate
  share/applications/${APP_ID}.desktop
  share/metainfo/${APP_ID}.metainfo.xml
  share/icons/hicolor/48x48/apps/${APP_ID}.png
  share/icons/hicolor/128x128/apps/${APP_ID}.png
  share/icons/hicolor/256x256/apps/${APP_ID}.png
  share/icons/hicolor/scalable/apps/${APP_ID}.svg)
file(GLOB_RECURSE installed RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT installed)
set(sorted_expected ${expected})
list(SORT sorted_expected)
if(NOT installed STREQUAL sorted_expected)
  message(FATAL_ERROR "installed files:\n  ${installed}\nexpected:\n  ${sorted_expected}")
endif()

execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${PREFIX}/share/applications/${APP_ID}.desktop
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "desktop-file-validate failed on the installed file")
endif()
execute_process(COMMAND ${APPSTREAMCLI} validate --no-net ${PREFIX}/share/metainfo/${APP_ID}.metainfo.xml
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "appstreamcli validate failed on the installed file")
endif()

# Without a display: the installed program must run from its own prefix.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
                        ${PREFIX}/bin/zirn-device-manager --version
  OUTPUT_VARIABLE version RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT version STREQUAL "zirn-device-manager 1.0.0\n")
  message(FATAL_ERROR "installed zirn-device-manager --version: status ${status}, output '${version}'")
endif()
file(REMOVE_RECURSE ${PREFIX})
message(STATUS "installed into ${PREFIX}: ${expected}")
