# The layer rules, kept by the build: every #include "..." of a source under
# ROOT is held against two tables, and a file that breaks one fails the build
# with the rule it broke.
#
#   cmake -DROOT=<source tree> [-DSTAMP=<file to touch>] -P cmake/layers.cmake
#
# Only includes that name a file of the tree by its folder (core/, platform/,
# program/, host/, tests/, bench/, tools/) are looked at; a header of the
# system, a generated one or one beside the including file is not.

# What each folder may include: the longest folder that holds the including
# file decides. Each row: folder | what it may include (folders end in "/")
# | the rule, as a failure names it.
set(layer_rules
  "core/|core/|the core includes only core/"
  "platform/|platform/|the platform includes only platform/"
  "program/|program/ core/ platform/win16.h platform/module.h platform/kernel/profile.h platform/kernel/profile_overrides.h|the program sees only platform/win16.h, platform/module.h and the profile headers"
  "host/|host/ program/molvane_program.h program/molvane_module.h core/ platform/host.h platform/module.h platform/win16.h|a front end drives the platform through platform/host.h and knows the program by program/molvane_program.h and its module"
  "tests/|tests/ host/ program/ core/ platform/host.h platform/module.h platform/win16.h platform/probe.h platform/kernel/profile.h platform/kernel/profile_overrides.h platform/gdi/glyphs.h platform/gdi/screen_memory.h platform/user/help_topic.h|tests see what front ends and the program see, platform/probe.h and the platform's plain logic (glyphs.h, screen_memory.h, help_topic.h)"
  "bench/|bench/ host/ program/ core/ platform/host.h platform/module.h platform/win16.h platform/probe.h|benchmarks see what front ends and the program see, and platform/probe.h"
  "tools/|tools/ host/ program/ core/ platform/host.h platform/module.h platform/win16.h platform/gdi/glyphs.h|tools see what front ends and the program see, and the glyph table's platform/gdi/glyphs.h"
)

# Within the platform, what is a part's own: each row: header | who may
# include it (folders end in "/") | the rule.
set(private_rules
  "platform/internal.h|platform/|platform/internal.h is the platform's own"
  "platform/kernel/kernel_state.h|platform/kernel/ platform/platform.cpp|the kernel's state is its own: other parts ask through platform/kernel/kernel.h"
  "platform/user/user_state.h|platform/user/ platform/platform.cpp|the windowing part's state is its own: other parts ask through platform/user/user.h"
  "platform/user/ui.h|platform/user/ platform/platform.cpp|platform/user/ui.h is the windowing part's own"
  "platform/user/controls.h|platform/user/|platform/user/controls.h is the windowing part's own"
  "platform/gdi/gdi_state.h|platform/gdi/ platform/platform.cpp|the drawing part's state is its own: other parts ask through platform/gdi/gdi.h"
  "platform/gdi/pixels.h|platform/gdi/|platform/gdi/pixels.h is the drawing part's own"
  "platform/kernel/profile_file.h|platform/kernel/|platform/kernel/profile_file.h is the kernel's own"
  "platform/user/help_folder.h|platform/user/|platform/user/help_folder.h is the windowing part's own"
)

cmake_minimum_required(VERSION 3.25)

set(checked_folders core platform program host tests bench tools)

if(NOT ROOT)
  message(FATAL_ERROR "layers.cmake: give -DROOT=<source tree>")
endif()

# Whether path lies in one of the entries (a folder ending in "/", or a file).
function(matches_any path entries out)
  set(${out} FALSE PARENT_SCOPE)
  foreach(entry IN LISTS entries)
    if(entry MATCHES "/$")
      string(FIND "${path}" "${entry}" at)
      if(at EQUAL 0)
        set(${out} TRUE PARENT_SCOPE)
        return()
      endif()
    elseif(path STREQUAL entry)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

set(failures "")
foreach(folder IN LISTS checked_folders)
  file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp" "${ROOT}/${folder}/*.c")
  foreach(source IN LISTS sources)
    # The rule of the longest folder that holds the file.
    set(allowed "")
    set(rule "")
    set(best 0)
    foreach(row IN LISTS layer_rules)
      string(REPLACE "|" ";" fields "${row}")
      list(GET fields 0 who)
      string(FIND "${source}" "${who}" at)
      string(LENGTH "${who}" length)
      if(at EQUAL 0 AND length GREATER best)
        set(best ${length})
        list(GET fields 1 allowed)
        list(GET fields 2 rule)
        string(REPLACE " " ";" allowed "${allowed}")
      endif()
    endforeach()
    file(STRINGS "${ROOT}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "\"([^\"]+)\"")
        continue()
      endif()
      set(header "${CMAKE_MATCH_1}")
      string(REGEX MATCH "^[^/]+" top "${header}")
      if(NOT header MATCHES "/" OR NOT top IN_LIST checked_folders)
        continue()
      endif()
      matches_any("${header}" "${allowed}" ok)
      if(NOT ok)
        string(APPEND failures "  ${source} includes ${header}: ${rule}\n")
        continue()
      endif()
      foreach(row IN LISTS private_rules)
        string(REPLACE "|" ";" fields "${row}")
        list(GET fields 0 private)
        if(NOT header STREQUAL private)
          continue()
        endif()
        list(GET fields 1 owners)
        list(GET fields 2 private_rule)
        string(REPLACE " " ";" owners "${owners}")
        matches_any("${source}" "${owners}" ok)
        if(NOT ok)
          string(APPEND failures "  ${source} includes ${header}: ${private_rule}\n")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "An include crosses the layers (docs/HACKING.md, cmake/layers.cmake):\n${failures}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
