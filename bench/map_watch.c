// Watches the display for top-level windows being mapped and prints one line for each, the moment
// the server says so: the wall-clock time in microseconds, then the window's title. The timer of
// startup_ratio.sh: it waits on the display instead of asking it again and again, so it costs the
// programs being timed no CPU and reports the map itself, not when a poll next saw it.
#include <X11/Xlib.h>
#include <stdio.h>
#include <time.h>

int main(void) {
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "map_watch: cannot open the display\n");
    return 1;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  // From here on no map is missed.
  printf("ready\n");
  fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != MapNotify) continue;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    char* title = NULL;
    XFetchName(display, event.xmap.window, &title);
    printf("%lld %s\n", (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000, title != NULL ? title : "");
    fflush(stdout);
    if (title != NULL) XFree(title);
  }
}
