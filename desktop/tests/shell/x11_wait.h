/* The window test's X11 helpers wait for their next event with a deadline: select on the display's
   connection a tenth of a second at a time, so that a helper nobody answers still ends. */
#pragma once

#include <X11/Xlib.h>
#include <sys/select.h>
#include <time.h>

/* The next event into *event (1), or 0 once `end` has passed without one. */
static inline int x11_next_event(Display* display, XEvent* event, time_t end) {
  const int fd = ConnectionNumber(display);
  while (XPending(display) == 0) {
    if (time(NULL) >= end) return 0;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    struct timeval wait = {0, 100000};
    select(fd + 1, &readable, NULL, NULL, &wait);
  }
  XNextEvent(display, event);
  return 1;
}
