# Fails when a file under src/ includes a project header from a folder its
# own folder may not include: no include points from a lower layer to a
# higher one. Run as a test: cmake -DSOURCE_DIR=<src> -P check_include_layers.cmake
#
# Layers, bottom up:
#   text, look                 number and byte texts; colours, theme, icons,
#                              the shapes of groups and dialog buttons
#   state                      the state parts
#   serial, simulator          the link, decoders and commands; the virtual
#                              sensor
#   connection                 connect, scan, streaming: the session
#   calibration, console,      workflows and the logic under each group of
#   visualization, settings,   widgets (calibration: its maths and its
#   logging, update, platform  workflows); platform: the desktop's file and
#                              folder opener
#   <folder>/widgets           widgets: their folder's logic, what it may
#                              include, and the shared look
#   app                        the application: anything
#
# Folder -> the folders it may include (itself always). A new folder needs a
# row: until it has one, the check fails for its files.
set(allowed_text "")
set(allowed_look "")
set(allowed_state "text;look")
set(allowed_serial "state;text")
set(allowed_calibration "connection;serial;state;text")
set(allowed_simulator "serial;text")
set(allowed_connection "serial;state;text")
set(allowed_console "connection;serial;state;text")
set(allowed_visualization "serial;state;text;look")
set(allowed_settings "connection;serial;calibration;state;text;platform")
set(allowed_logging "connection;serial;calibration;state;text;platform")
set(allowed_update "connection;serial;state;text;platform")
set(allowed_platform "state;text")
set(allowed_app "*")

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR not set")
endif()
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
set(violations "")
foreach(source ${sources})
  string(REGEX MATCH "^[^/]+" folder "${source}")
  string(FIND "${source}" "/widgets/" in_widgets)
  if(NOT DEFINED allowed_${folder})
    string(APPEND violations "\n  ${source}: its folder '${folder}' has no row in the table")
    continue()
  endif()
  set(allowed ${allowed_${folder}} ${folder})
  if(NOT in_widgets EQUAL -1)
    list(APPEND allowed "${folder}/widgets" look)
  endif()
  file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" header "${line}")
    if(NOT EXISTS "${SOURCE_DIR}/${header}")
      continue()  # not one of ours
    endif()
    string(REGEX MATCH "^[^/]+" target "${header}")
    set(target_folder "${target}")
    string(FIND "${header}" "/widgets/" target_widgets)
    if(NOT target_widgets EQUAL -1)
      set(target_folder "${target}/widgets")
    endif()
    list(FIND allowed "${target_folder}" found)
    list(FIND allowed "*" anything)
    if(found EQUAL -1 AND anything EQUAL -1)
      string(APPEND violations "\n  ${source} includes ${header}")
    endif()
  endforeach()
endforeach()
if(violations)
  message(FATAL_ERROR "Includes that point to a folder this one may not include:${violations}")
endif()
message(STATUS "Include layers: ${CMAKE_CURRENT_LIST_FILE} holds, over all files")
