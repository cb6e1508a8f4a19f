# The rows of the layer rules' test: name | the including file | what it
# includes | the rule its refusal names, or "-" when the include is allowed.
set(rows
  "CoreIncludesCore|core/a.cpp|core/ran0.h|-"
  "CoreReachesThePlatform|core/a.cpp|platform/win16.h|the core includes only core/"
  "ProgramIncludesTheOldSystem|program/a.cpp|platform/win16.h|-"
  "ProgramIncludesTheProfile|program/a.cpp|platform/kernel/profile_overrides.h|-"
  "ProgramDrivesThePlatform|program/a.cpp|platform/host.h|the program sees only"
  "ProgramReachesInside|program/a.cpp|platform/internal.h|the program sees only"
  "FrontEndDrivesThePlatform|host/x11/a.cpp|platform/host.h|-"
  "FrontEndReachesInside|host/headless/a.cpp|platform/kernel/kernel.h|a front end drives the platform through platform/host.h"
  "FrontEndReadsTheProgramsGlobals|host/x11/a.cpp|program/gasmain.h|a front end drives the platform through platform/host.h"
  "PartIncludesItsOwnState|platform/gdi/a.cpp|platform/gdi/gdi_state.h|-"
  "PartAsksAnotherThroughItsCalls|platform/gdi/a.cpp|platform/user/user.h|-"
  "PartReadsAnothersState|platform/gdi/a.cpp|platform/user/user_state.h|the windowing part's state is its own"
  "KernelReadsTheDrawingState|platform/kernel/a.cpp|platform/gdi/gdi_state.h|the drawing part's state is its own"
  "DrawingReachesTheDialogManager|platform/gdi/a.cpp|platform/user/ui.h|platform/user/ui.h is the windowing part's own"
  "DrawingReachesTheProfilesFiles|platform/gdi/a.cpp|platform/kernel/profile_file.h|platform/kernel/profile_file.h is the kernel's own"
  "PlatformComposesTheStates|platform/platform.cpp|platform/kernel/kernel_state.h|-"
  "PlatformReachesUp|platform/user/a.cpp|program/gasmain.h|the platform includes only platform/"
  "TestProbesThePlatform|tests/platform/a.cpp|platform/probe.h|-"
  "TestReachesInside|tests/platform/a.cpp|platform/user/ui.h|tests see what front ends and the program see"
  "SystemHeaderIsNotLookedAt|program/a.cpp|X11/Xlib.h|-"
)
