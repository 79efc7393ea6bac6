// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

/* Times what a player sees of the game's window under an X server:
 *   window_timing first-paint PROGRAM [ARG...]
 *       starts PROGRAM and prints the milliseconds from the start to the first
 *       moment the window's centre shows the board's blue (the first full paint),
 *       then ends it
 *   window_timing key-latency COUNT
 *       presses an arrow key COUNT times in the window titled "Palace Rivers"
 *       (Right and Left by turns, so that the cursor never meets an edge) and
 *       prints, for each press, the milliseconds until the window's pixels change
 *   window_timing key-repeats SECONDS RATE
 *       sends arrow key presses at RATE a second for SECONDS, as a held key's
 *       repeats arrive, three Right then three Left, so that no edge beeps
 *   window_timing click-moves ROUNDS X,Y X,Y ...
 *       plays the moves given as pairs of points (pick up, put down; in the
 *       window's pixels) by clicks, ROUNDS times over, and prints for each
 *       put-down click the milliseconds until the window's pixels change
 *   window_timing link-moves ROUNDS WINDOW_A WINDOW_B W:X,Y W:X,Y ...
 *       the same with two copies joined by their link, each a window given by
 *       its id (as xdotool prints it); each point names its window, A or B.
 *       Prints for each put-down the milliseconds until the mover's window
 *       changes and until the other copy's window does
 *   window_timing link-key WINDOW_A WINDOW_B KEY
 *       presses KEY (a keysym name) in window A and prints the milliseconds
 *       until the last change of each window, once both have been still for
 *       half a second (a game loaded on one copy, drawn on both)
 * The window is the viewable one titled "Palace Rivers", or as BENCH_WINDOW
 * names it (XBoard's is "xboard").
 * Built by bench/window_bench.sh; needs libx11, libxdamage and libxtst. */
#define _DEFAULT_SOURCE

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static const char* kTitle = "Palace Rivers";
/* The board's colour (palette index 1) in the 640 x 480 mode. */
static const unsigned long kBoardRgb = 0x0000AA;

static double NowMs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int IgnoreErrors(Display* display, XErrorEvent* error) {
  (void)display;
  (void)error;
  return 0;
}

/* The name's bytes whatever its type: under a UTF-8 locale SDL gives WM_NAME
 * the type UTF8_STRING, which XFetchName does not return. */
static int HasTitle(Display* display, Window window) {
  XTextProperty name;
  int same = 0;
  if (XGetWMName(display, window, &name) && name.value != NULL) {
    same = name.format == 8 && strlen(kTitle) == name.nitems &&
           memcmp(name.value, kTitle, name.nitems) == 0;
    XFree(name.value);
  }
  return same;
}

static Window FindWindow(Display* display) {
  Window root_return, parent, *children = NULL;
  unsigned int count = 0;
  Window found = None;
  if (!XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count)) {
    return None;
  }
  for (unsigned int i = 0; i < count && found == None; ++i) {
    XWindowAttributes attributes;
    if (HasTitle(display, children[i]) && XGetWindowAttributes(display, children[i], &attributes) &&
        attributes.map_state == IsViewable) {
      found = children[i];
    }
  }
  if (children != NULL) XFree(children);
  return found;
}

/* Prints the visible windows titled kTitle, one id a line (xdotool's search
 * misses a name of type UTF8_STRING). */
static int ListWindows(Display* display) {
  Window root_return, parent, *children = NULL;
  unsigned int count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count)) {
    return 1;
  }
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (HasTitle(display, children[i]) && XGetWindowAttributes(display, children[i], &attributes) &&
        attributes.map_state == IsViewable) {
      printf("%lu\n", children[i]);
    }
  }
  if (children != NULL) XFree(children);
  return 0;
}

/* Waits up to `timeout_ms` for an event of the display; 0 on timeout. */
static int WaitForEvent(Display* display, double timeout_ms) {
  const double until = NowMs() + timeout_ms;
  while (XPending(display) == 0) {
    const double left = until - NowMs();
    if (left <= 0) return 0;
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(ConnectionNumber(display), &fds);
    struct timeval tv = {(time_t)(left / 1000), (suseconds_t)((long)left % 1000 * 1000)};
    select(ConnectionNumber(display) + 1, &fds, NULL, NULL, &tv);
  }
  return 1;
}

static int CentreIsBoard(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) {
    return 0;
  }
  XImage* image = XGetImage(display, window, attributes.width / 2, attributes.height / 2, 1, 1,
                            AllPlanes, ZPixmap);
  if (image == NULL) return 0;
  const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel == kBoardRgb;
}

static int FirstPaint(Display* display, char** program) {
  int damage_event, damage_error;
  XDamageQueryExtension(display, &damage_event, &damage_error);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  const double start = NowMs();
  const pid_t child = fork();
  if (child == 0) {
    execvp(program[0], program);
    _exit(127);
  }
  Window window = None;
  Damage damage = None;
  int painted = 0;
  while (!painted && NowMs() - start < 10000) {
    if (!WaitForEvent(display, 100)) continue;
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify && window == None && HasTitle(display, event.xmap.window)) {
      /* The title is set before the window is mapped, and the game draws
       * only after that: from here on every change is reported. */
      window = event.xmap.window;
      damage = XDamageCreate(display, window, XDamageReportNonEmpty);
      painted = CentreIsBoard(display, window);
    } else if (window != None && event.type == damage_event + XDamageNotify) {
      XDamageSubtract(display, damage, None, None);
      painted = CentreIsBoard(display, window);
    }
  }
  const double end = NowMs();
  kill(child, SIGTERM);
  waitpid(child, NULL, 0);
  if (!painted) {
    fprintf(stderr, "window_timing: no board painted within 10 s\n");
    return 1;
  }
  printf("%.1f\n", end - start);
  return 0;
}

static Window FocusedGameWindow(Display* display) {
  Window window = None;
  for (int i = 0; i < 200 && window == None; ++i) {
    window = FindWindow(display);
    if (window == None) usleep(50000);
  }
  if (window == None) {
    fprintf(stderr, "window_timing: no window titled \"%s\"\n", kTitle);
    return None;
  }
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);
  return window;
}

static void Press(Display* display, KeyCode code) {
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XFlush(display);
}

static int KeyLatency(Display* display, int count) {
  const Window window = FocusedGameWindow(display);
  if (window == None) return 1;
  int damage_event, damage_error;
  XDamageQueryExtension(display, &damage_event, &damage_error);
  const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
  const KeyCode right = XKeysymToKeycode(display, XK_Right);
  const KeyCode left = XKeysymToKeycode(display, XK_Left);
  for (int i = 0; i < count; ++i) {
    /* Whatever is still arriving from the last press is let go first. */
    while (WaitForEvent(display, 150)) {
      XEvent event;
      XNextEvent(display, &event);
    }
    XDamageSubtract(display, damage, None, None);
    XSync(display, False);
    const double start = NowMs();
    XTestFakeKeyEvent(display, i % 2 == 0 ? right : left, True, CurrentTime);
    XFlush(display);
    double end = -1;
    while (end < 0 && WaitForEvent(display, 2000)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == damage_event + XDamageNotify) end = NowMs();
    }
    XTestFakeKeyEvent(display, i % 2 == 0 ? right : left, False, CurrentTime);
    XFlush(display);
    if (end < 0) {
      fprintf(stderr, "window_timing: press %d changed no pixels within 2 s\n", i + 1);
      return 1;
    }
    printf("%.3f\n", end - start);
  }
  return 0;
}

static int KeyRepeats(Display* display, double seconds, double rate) {
  if (FocusedGameWindow(display) == None) return 1;
  const KeyCode keys[2] = {XKeysymToKeycode(display, XK_Right), XKeysymToKeycode(display, XK_Left)};
  const double step_ms = 1000.0 / rate;
  const double start = NowMs();
  for (int i = 0; NowMs() - start < seconds * 1000; ++i) {
    Press(display, keys[(i / 3) % 2]);
    const double next = start + (i + 1) * step_ms;
    const double left = next - NowMs();
    if (left > 0) usleep((useconds_t)(left * 1000));
  }
  return 0;
}

/* Clicks the left button at (x, y) of `window`. */
static void Click(Display* display, Window window, int x, int y) {
  int rootX = 0, rootY = 0;
  Window child;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
  XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XFlush(display);
}

/* Lets whatever still arrives from the last change go first. */
static void Settle(Display* display) {
  while (WaitForEvent(display, 150)) {
    XEvent event;
    XNextEvent(display, &event);
  }
}

static int ClickMoves(Display* display, int rounds, int count, char** points) {
  const Window window = FocusedGameWindow(display);
  if (window == None || count < 2 || count % 2 != 0) return 1;
  int damage_event, damage_error;
  XDamageQueryExtension(display, &damage_event, &damage_error);
  const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
  for (int round = 0; round < rounds; ++round) {
    for (int i = 0; i < count; i += 2) {
      int x1, y1, x2, y2;
      if (sscanf(points[i], "%d,%d", &x1, &y1) != 2 ||
          sscanf(points[i + 1], "%d,%d", &x2, &y2) != 2) {
        fprintf(stderr, "window_timing: a point is X,Y\n");
        return 2;
      }
      Click(display, window, x1, y1);
      Settle(display);
      XDamageSubtract(display, damage, None, None);
      XSync(display, False);
      const double start = NowMs();
      Click(display, window, x2, y2);
      double end = -1;
      while (end < 0 && WaitForEvent(display, 2000)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == damage_event + XDamageNotify) end = NowMs();
      }
      if (end < 0) {
        fprintf(stderr, "window_timing: the click at %s changed no pixels within 2 s\n",
                points[i + 1]);
        return 1;
      }
      printf("%.3f\n", end - start);
      fflush(stdout);
      Settle(display);
    }
  }
  return 0;
}

/* Waits for the first damage of `damage_a` and of `damage_b` after `start`;
 * -1 for one that did not come within 2 s. */
static void FirstDamages(Display* display, int damage_event, Damage damage_a, Damage damage_b,
                         double start, double* a_ms, double* b_ms) {
  *a_ms = -1;
  *b_ms = -1;
  while ((*a_ms < 0 || *b_ms < 0) && WaitForEvent(display, 2000)) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != damage_event + XDamageNotify) continue;
    const XDamageNotifyEvent* notify = (const XDamageNotifyEvent*)&event;
    if (notify->damage == damage_a && *a_ms < 0) *a_ms = NowMs() - start;
    if (notify->damage == damage_b && *b_ms < 0) *b_ms = NowMs() - start;
  }
}

static int LinkMoves(Display* display, int rounds, Window a, Window b, int count, char** points) {
  if (count < 2 || count % 2 != 0) return 2;
  int damage_event, damage_error;
  XDamageQueryExtension(display, &damage_event, &damage_error);
  const Damage damage_a = XDamageCreate(display, a, XDamageReportNonEmpty);
  const Damage damage_b = XDamageCreate(display, b, XDamageReportNonEmpty);
  for (int round = 0; round < rounds; ++round) {
    for (int i = 0; i < count; i += 2) {
      char which, which_put;
      int x1, y1, x2, y2;
      if (sscanf(points[i], "%c:%d,%d", &which, &x1, &y1) != 3 ||
          sscanf(points[i + 1], "%c:%d,%d", &which_put, &x2, &y2) != 3) {
        fprintf(stderr, "window_timing: a point is A:X,Y or B:X,Y\n");
        return 2;
      }
      const Window mover = which == 'B' ? b : a;
      Click(display, mover, x1, y1);
      Settle(display);
      XDamageSubtract(display, damage_a, None, None);
      XDamageSubtract(display, damage_b, None, None);
      XSync(display, False);
      const double start = NowMs();
      Click(display, mover, x2, y2);
      double a_ms, b_ms;
      FirstDamages(display, damage_event, damage_a, damage_b, start, &a_ms, &b_ms);
      const double own = which == 'B' ? b_ms : a_ms;
      const double other = which == 'B' ? a_ms : b_ms;
      if (own < 0 || other < 0) {
        fprintf(stderr, "window_timing: the put-down at %s was not drawn on %s within 2 s\n",
                points[i + 1], own < 0 ? "the mover's window" : "the other copy's window");
        return 1;
      }
      printf("%c %.3f %.3f\n", which, own, other);
      fflush(stdout);
      Settle(display);
    }
  }
  return 0;
}

static int LinkKey(Display* display, Window a, Window b, const char* key) {
  const KeySym sym = XStringToKeysym(key);
  if (sym == NoSymbol) return 2;
  int damage_event, damage_error;
  XDamageQueryExtension(display, &damage_event, &damage_error);
  const Damage damage_a = XDamageCreate(display, a, XDamageReportNonEmpty);
  const Damage damage_b = XDamageCreate(display, b, XDamageReportNonEmpty);
  XSetInputFocus(display, a, RevertToParent, CurrentTime);
  Settle(display);
  XDamageSubtract(display, damage_a, None, None);
  XDamageSubtract(display, damage_b, None, None);
  XSync(display, False);
  const double start = NowMs();
  Press(display, XKeysymToKeycode(display, sym));
  double last_a = -1, last_b = -1;
  while (WaitForEvent(display, 500)) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != damage_event + XDamageNotify) continue;
    const XDamageNotifyEvent* notify = (const XDamageNotifyEvent*)&event;
    if (notify->damage == damage_a) last_a = NowMs() - start;
    if (notify->damage == damage_b) last_b = NowMs() - start;
    XDamageSubtract(display, notify->damage, None, None);
  }
  if (last_a < 0 || last_b < 0) {
    fprintf(stderr, "window_timing: %s changed %s\n", key,
            last_a < 0 ? "nothing in A" : "nothing in B");
    return 1;
  }
  printf("%.3f %.3f\n", last_a, last_b);
  return 0;
}

int main(int argc, char** argv) {
  if (getenv("BENCH_WINDOW") != NULL) kTitle = getenv("BENCH_WINDOW");
  if (argc < 3 && !(argc == 2 && strcmp(argv[1], "windows") == 0)) {
    fprintf(stderr,
            "usage: window_timing windows | first-paint PROGRAM [ARG...] | key-latency COUNT |"
            " key-repeats SECONDS RATE | click-moves ROUNDS X,Y X,Y ... |"
            " link-moves ROUNDS WINDOW_A WINDOW_B W:X,Y W:X,Y ... |"
            " link-key WINDOW_A WINDOW_B KEY\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "window_timing: cannot open the display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreErrors);
  int status = 2;
  if (strcmp(argv[1], "windows") == 0) {
    status = ListWindows(display);
  } else if (strcmp(argv[1], "first-paint") == 0) {
    status = FirstPaint(display, argv + 2);
  } else if (strcmp(argv[1], "key-latency") == 0) {
    status = KeyLatency(display, atoi(argv[2]));
  } else if (strcmp(argv[1], "key-repeats") == 0 && argc >= 4) {
    status = KeyRepeats(display, atof(argv[2]), atof(argv[3]));
  } else if (strcmp(argv[1], "link-moves") == 0 && argc >= 5) {
    status = LinkMoves(display, atoi(argv[2]), (Window)strtoul(argv[3], NULL, 0),
                       (Window)strtoul(argv[4], NULL, 0), argc - 5, argv + 5);
  } else if (strcmp(argv[1], "link-key") == 0 && argc >= 5) {
    status = LinkKey(display, (Window)strtoul(argv[2], NULL, 0), (Window)strtoul(argv[3], NULL, 0),
                     argv[4]);
  } else if (strcmp(argv[1], "click-moves") == 0) {
    status = ClickMoves(display, atoi(argv[2]), argc - 3, argv + 3);
  }
  XCloseDisplay(display);
  return status;
}
