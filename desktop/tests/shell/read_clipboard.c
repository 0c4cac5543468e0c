/* The window test's clipboard reader: asks the owner of the X11 CLIPBOARD selection for its text as
   UTF8_STRING and prints it, so that the test can see what a text field of the program holds once
   it is copied. Fails (status 1) when nobody owns the selection or no answer comes in the seconds
   given (5 by default).
   usage: qv_read_clipboard [seconds] */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "x11_wait.h"

int main(int argc, char** argv) {
  if (argc > 2) {
    fprintf(stderr, "usage: qv_read_clipboard [seconds]\n");
    return 2;
  }
  const long seconds = argc == 2 ? strtol(argv[1], NULL, 10) : 5;
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "qv_read_clipboard: no display\n");
    return 1;
  }
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const Atom property = XInternAtom(display, "QV_READ_CLIPBOARD", False);
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XConvertSelection(display, clipboard, utf8, property, window, CurrentTime);
  XFlush(display);

  int status = 1;
  int answered = 0;
  const time_t end = time(NULL) + seconds;
  XEvent event;
  while (x11_next_event(display, &event, end)) {
    if (event.type != SelectionNotify) continue;
    answered = 1;
    if (event.xselection.property == None) {
      fprintf(stderr, "qv_read_clipboard: the clipboard holds no text\n");
      break;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = NULL;
    if (XGetWindowProperty(display, window, property, 0, 1L << 24, True, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success &&
        data != NULL && format == 8) {
      fwrite(data, 1, count, stdout);
      status = 0;
    } else {
      fprintf(stderr, "qv_read_clipboard: the clipboard's text could not be read\n");
    }
    if (data != NULL) XFree(data);
    break;
  }
  if (!answered) fprintf(stderr, "qv_read_clipboard: no answer from the clipboard\n");
  XCloseDisplay(display);
  return status;
}
