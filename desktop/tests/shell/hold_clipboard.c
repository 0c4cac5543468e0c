/* The window test's clipboard: owns the X11 CLIPBOARD selection with the text of a file and hands
   it to whoever asks (as UTF8_STRING, STRING or TEXT; TARGETS lists them), so that the test can paste
   a long input into the program far faster than it could type it. It gives up the selection when
   another client takes it, or after the seconds given (10 by default).
   usage: qv_hold_clipboard <file> [seconds]; prints "ready" once it owns the selection and "sent"
   each time it has handed the text over. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "x11_wait.h"

static char* read_file(const char* path, long* size) {
  FILE* file = fopen(path, "rb");
  if (file == NULL) return NULL;
  char* text = NULL;
  if (fseek(file, 0, SEEK_END) == 0 && (*size = ftell(file)) >= 0 && fseek(file, 0, SEEK_SET) == 0) {
    text = malloc((size_t)*size + 1);
    if (text != NULL && fread(text, 1, (size_t)*size, file) != (size_t)*size) {
      free(text);
      text = NULL;
    }
  }
  fclose(file);
  return text;
}

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    fprintf(stderr, "usage: qv_hold_clipboard <file> [seconds]\n");
    return 2;
  }
  const long seconds = argc == 3 ? strtol(argv[2], NULL, 10) : 10;
  long size = 0;
  char* text = read_file(argv[1], &size);
  if (text == NULL) {
    fprintf(stderr, "qv_hold_clipboard: cannot read %s\n", argv[1]);
    return 1;
  }
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "qv_hold_clipboard: no display\n");
    return 1;
  }
  /* One property change must carry the whole text: no incremental transfer here. */
  const long limit = XExtendedMaxRequestSize(display) > 0 ? XExtendedMaxRequestSize(display) : XMaxRequestSize(display);
  if (size > (limit - 64) * 4) {
    fprintf(stderr, "qv_hold_clipboard: %ld bytes is more than one request carries\n", size);
    return 1;
  }
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  const Atom targets = XInternAtom(display, "TARGETS", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const Atom text_atom = XInternAtom(display, "TEXT", False);
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(display, clipboard, window, CurrentTime);
  if (XGetSelectionOwner(display, clipboard) != window) {
    fprintf(stderr, "qv_hold_clipboard: could not own the clipboard\n");
    return 1;
  }
  printf("ready\n");
  fflush(stdout);

  const time_t end = time(NULL) + seconds;
  XEvent event;
  while (x11_next_event(display, &event, end)) {
    if (event.type == SelectionClear) break;
    if (event.type != SelectionRequest) continue;
    const XSelectionRequestEvent* request = &event.xselectionrequest;
    XSelectionEvent reply = {0};
    reply.type = SelectionNotify;
    reply.display = request->display;
    reply.requestor = request->requestor;
    reply.selection = request->selection;
    reply.target = request->target;
    reply.time = request->time;
    reply.property = request->property != None ? request->property : request->target;
    if (request->target == targets) {
      const Atom offered[] = {targets, utf8, XA_STRING, text_atom};
      XChangeProperty(display, request->requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                      (const unsigned char*)offered, 4);
    } else if (request->target == utf8 || request->target == XA_STRING || request->target == text_atom) {
      XChangeProperty(display, request->requestor, reply.property, request->target, 8, PropModeReplace,
                      (const unsigned char*)text, (int)size);
    } else {
      reply.property = None;
    }
    XSendEvent(display, request->requestor, False, NoEventMask, (XEvent*)&reply);
    XFlush(display);
    if (reply.property != None && request->target != targets) {
      printf("sent\n");
      fflush(stdout);
    }
  }
  XCloseDisplay(display);
  free(text);
  return 0;
}
