// SIGTERM, SIGINT and SIGHUP: the ways a desktop, a saver daemon or a
// terminal asks a program to end. The handlers only note the request; the
// hosts look for it whenever the program waits or looks at its queue and then
// end the program through its own end (platform_end_program), so the saver
// window is destroyed, its timer stops and its bitmap is freed as on any
// other end.
#pragma once

// Installs the handlers (once; later calls do nothing). False, with errno
// set, when the system refuses.
bool end_signals_install();
// Whether one of the signals has come since the handlers were installed.
bool end_signal_caught();
// Becomes readable when a signal has come and stays so: a host that blocks
// in poll() adds it to the descriptors it waits on. -1 before install.
int end_signal_fd();
