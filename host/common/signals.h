// SIGTERM, SIGINT and SIGHUP: the ways a desktop, a saver daemon or a
// terminal asks a program to end. The handlers only note the request; the
// hosts look for it whenever the program waits or looks at its queue and then
// end the program through its own end (platform_end_program), so the saver
// window is destroyed, its timer stops and its bitmap is freed as on any
// other end.
#pragma once

// Installs the handlers (once; later calls do nothing), and ignores SIGPIPE
// for the whole process: a write to a pipe whose reader has gone (standard
// error piped into a logger that died) fails with EPIPE and the run goes on.
// False, with errno set, when the system refuses.
bool end_signals_install();
// From now on, once one of the signals has come, the process ends with
// status 0 at the latest ms milliseconds later, wherever it waits then: for
// runs whose way out waits on a display server, which may not answer (one
// stopped, or hung). Call after end_signals_install.
void end_signals_bound(unsigned ms);
// Whether one of the signals has come since the handlers were installed.
bool end_signal_caught();
// Becomes readable when a signal has come and stays so: a host that blocks
// in poll() adds it to the descriptors it waits on. -1 before install.
int end_signal_fd();
