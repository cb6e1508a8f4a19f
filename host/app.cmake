# The molvane executable: its command line, the SDL2 host, the GIF recorder
# and the single-instance lock. Included from host/CMakeLists.txt.

add_library(molvane_host_options STATIC
  ${CMAKE_CURRENT_LIST_DIR}/options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scale.cpp
  ${CMAKE_CURRENT_LIST_DIR}/instance_lock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core_dumps.cpp)
target_include_directories(molvane_host_options PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(molvane_host_options PRIVATE MOLVANE_VERSION="${PROJECT_VERSION}")

find_package(GIF QUIET)
if(GIF_FOUND)
  add_library(molvane_gif STATIC ${CMAKE_CURRENT_LIST_DIR}/gif_recorder.cpp)
  target_include_directories(molvane_gif PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(molvane_gif PUBLIC GIF::GIF PRIVATE molvane_links)
else()
  message(STATUS "giflib not found: no recordings, no molvane executable")
endif()

# Frames into an X window through Xlib and shared memory (MIT-SHM), for both
# the SDL host on X11 and the embedded one.
find_package(X11 QUIET)
if(X11_FOUND AND TARGET X11::Xext AND X11_XShm_INCLUDE_PATH AND TARGET molvane_platform)
  add_library(molvane_host_x11_present STATIC ${CMAKE_CURRENT_LIST_DIR}/x11_present.cpp)
  target_include_directories(molvane_host_x11_present PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(molvane_host_x11_present PUBLIC molvane_platform molvane_host_signals
    PRIVATE molvane_host_options X11::X11 X11::Xext)
endif()

find_package(SDL2 CONFIG QUIET)
if(NOT TARGET SDL2::SDL2)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(SDL2 IMPORTED_TARGET sdl2)
    if(TARGET PkgConfig::SDL2)
      add_library(SDL2::SDL2 ALIAS PkgConfig::SDL2)
    endif()
  endif()
endif()
if(TARGET SDL2::SDL2)
  add_library(molvane_host_sdl STATIC
    ${CMAKE_CURRENT_LIST_DIR}/sdl_host.cpp ${CMAKE_CURRENT_LIST_DIR}/sdl_keys.cpp
    ${CMAKE_CURRENT_LIST_DIR}/input_grab.cpp ${CMAKE_CURRENT_LIST_DIR}/x11_screens.cpp)
  target_include_directories(molvane_host_sdl PUBLIC ${PROJECT_SOURCE_DIR})
  find_package(Threads REQUIRED)
  target_link_libraries(molvane_host_sdl PUBLIC SDL2::SDL2 molvane_host_signals Threads::Threads)
  # On X11 the input grab of a protected saver is confirmed with Xlib, and a
  # server's screens beyond the first get their windows through it.
  find_package(X11 QUIET)
  if(X11_FOUND)
    target_compile_definitions(molvane_host_sdl PRIVATE MOLVANE_HAVE_X11)
    target_link_libraries(molvane_host_sdl PRIVATE X11::X11)
    # Frames through Xlib and shared memory rather than SDL's window surface.
    if(TARGET molvane_host_x11_present)
      target_compile_definitions(molvane_host_sdl PRIVATE MOLVANE_HAVE_X11_PRESENT)
      target_link_libraries(molvane_host_sdl PRIVATE molvane_host_x11_present)
    endif()
  endif()
  if(TARGET molvane_platform)
    target_link_libraries(molvane_host_sdl PUBLIC molvane_platform)
  endif()
else()
  message(STATUS "SDL2 not found: no molvane executable")
endif()

# Embedded in another program's X window (xscreensaver): plain Xlib with
# MIT-SHM. Without it the executable still builds and says so when asked.
if(TARGET molvane_host_x11_present)
  add_library(molvane_host_x11 STATIC ${CMAKE_CURRENT_LIST_DIR}/x11_embed.cpp)
  target_include_directories(molvane_host_x11 PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(molvane_host_x11 PUBLIC molvane_platform molvane_host_signals
    PRIVATE molvane_host_x11_present molvane_host_options X11::X11)
else()
  message(STATUS "Xlib with MIT-SHM (libx11-dev, libxext-dev) not found: no -root, no --window-id")
endif()

set(molvane_exe_needs molvane_program molvane_platform molvane_host_headless molvane_host_sdl molvane_gif)
set(molvane_exe_missing "")
foreach(t ${molvane_exe_needs})
  if(NOT TARGET ${t})
    list(APPEND molvane_exe_missing ${t})
  endif()
endforeach()
if(molvane_exe_missing STREQUAL "")
  add_executable(molvane ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
  target_link_libraries(molvane PRIVATE ${molvane_exe_needs} molvane_host_options)
  if(TARGET molvane_host_x11)
    target_link_libraries(molvane PRIVATE molvane_host_x11)
    target_compile_definitions(molvane PRIVATE MOLVANE_HAVE_X11_EMBED)
  endif()
else()
  message(STATUS "molvane executable not built yet; missing: ${molvane_exe_missing}")
endif()
