/* Measures how long a window's thread stays busy, from outside: pings the
 * window with _NET_WM_PING every 10 ms for SECONDS and prints the longest
 * wait for an answer and how many pings went. A toolkit answers the ping from
 * its event loop, so a long wait is a block of the GUI thread.
 *
 *   cc -O2 -o window_ping scripts/lib/window_ping.c -lX11
 *   window_ping $(xdotool search --name Kilvo | head -1) 20
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/select.h>
#include <time.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static void send_ping(Display* display, Window window, Atom protocols, Atom ping, long serial) {
  XEvent event = {0};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)ping;
  event.xclient.data.l[1] = serial; /* stands for the timestamp: echoed back */
  event.xclient.data.l[2] = (long)window;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

/* Waits for the answer to `serial`; its delay in ms, or -1 after `limit_ms`. */
static double wait_answer(Display* display, Atom ping, long serial, double sent, double limit_ms) {
  const int fd = ConnectionNumber(display);
  for (;;) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == ClientMessage && (Atom)event.xclient.data.l[0] == ping && event.xclient.data.l[1] == serial)
        return now_ms() - sent;
    }
    const double left = sent + limit_ms - now_ms();
    if (left <= 0) return -1;
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(fd, &ready);
    struct timeval wait = {(time_t)(left / 1000), (suseconds_t)((long)left % 1000) * 1000};
    select(fd + 1, &ready, NULL, NULL, &wait);
  }
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: window_ping WINDOW_ID SECONDS\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "window_ping: no display\n");
    return 1;
  }
  const Window window = (Window)strtoul(argv[1], NULL, 0);
  const double seconds = atof(argv[2]);
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
  /* The answer goes to the root window. */
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  const double end = now_ms() + seconds * 1000;
  double longest = 0;
  long count = 0;
  int unanswered = 0;
  while (now_ms() < end) {
    const double sent = now_ms();
    send_ping(display, window, protocols, ping, ++count);
    const double waited = wait_answer(display, ping, count, sent, 30000);
    if (waited < 0) {
      ++unanswered;
      continue;
    }
    if (waited > longest) longest = waited;
    const double pause = sent + 10 - now_ms();
    if (pause > 0) {
      struct timespec t = {0, (long)(pause * 1e6)};
      nanosleep(&t, NULL);
    }
  }
  printf("longest %.0f ms over %ld pings, %d unanswered\n", longest, count, unanswered);
  XCloseDisplay(display);
  return 0;
}
