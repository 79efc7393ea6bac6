/* Times the game's answer to keys while text floods its message area:
 *   flood_timing key-answer SECONDS INTERVAL_MS
 *       presses Right and Left by turns in the window titled "Palace Rivers",
 *       one every INTERVAL_MS for SECONDS, and prints for each press the
 *       milliseconds until the board's part of the window (its left 77 %,
 *       where the cursor moves; the flood's text is in the right-hand panel)
 *       shows other pixels, or "miss" when it does not within 2 s
 * Built by bench/flood_bench.sh; needs libx11, libxdamage and libxtst. */
#define _DEFAULT_SOURCE

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

static const char kTitle[] = "Palace Rivers";
static const double kAnswerLimitMs = 2000;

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

/* The top-level window with the game's title, or None. */
static Window GameWindow(Display* display) {
  Window root, parent, *children = NULL, found = None;
  unsigned int count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
    return None;
  }
  for (unsigned int i = 0; i < count && found == None; ++i) {
    char* name = NULL;
    if (XFetchName(display, children[i], &name) && name != NULL) {
      if (strcmp(name, kTitle) == 0) found = children[i];
      XFree(name);
    }
  }
  if (children != NULL) XFree(children);
  return found;
}

/* Up to `timeout_ms` for an event; 0 when none came. */
static int EventWithin(Display* display, double timeout_ms) {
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

/* The board's part of the window as raw pixel bytes (caller frees), or NULL. */
static char* BoardPixels(Display* display, Window window, size_t* size) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return NULL;
  const int width = attributes.width * 77 / 100;
  XImage* image = XGetImage(display, window, 0, 0, width, attributes.height, AllPlanes, ZPixmap);
  if (image == NULL) return NULL;
  *size = (size_t)image->bytes_per_line * image->height;
  char* copy = malloc(*size);
  if (copy != NULL) memcpy(copy, image->data, *size);
  XDestroyImage(image);
  return copy;
}

/* Milliseconds from the press of `key` to other pixels on the board; -1
 * when none within the limit. */
static double AnswerTime(Display* display, Window window, Damage damage, int damage_event,
                         KeyCode key) {
  size_t size = 0, now_size = 0;
  char* before = BoardPixels(display, window, &size);
  if (before == NULL) return -1;
  XDamageSubtract(display, damage, None, None);
  XSync(display, False);
  const double start = NowMs();
  XTestFakeKeyEvent(display, key, True, CurrentTime);
  XTestFakeKeyEvent(display, key, False, CurrentTime);
  XFlush(display);
  double answer = -1;
  while (answer < 0 && NowMs() - start < kAnswerLimitMs) {
    /* A damage report, or a look every 20 ms in case one was merged away. */
    if (EventWithin(display, 20)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != damage_event + XDamageNotify) continue;
      XDamageSubtract(display, damage, None, None);
    }
    char* now = BoardPixels(display, window, &now_size);
    if (now != NULL && (now_size != size || memcmp(now, before, size) != 0)) {
      answer = NowMs() - start;
    }
    free(now);
  }
  free(before);
  return answer;
}

static int KeyAnswer(Display* display, double seconds, double interval_ms) {
  Window window = None;
  for (int i = 0; i < 200 && window == None; ++i) {
    window = GameWindow(display);
    if (window == None) usleep(50000);
  }
  if (window == None) {
    fprintf(stderr, "flood_timing: no window titled \"%s\"\n", kTitle);
    return 1;
  }
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  int damage_event, damage_error;
  XDamageQueryExtension(display, &damage_event, &damage_error);
  const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
  const KeyCode keys[2] = {XKeysymToKeycode(display, XK_Right), XKeysymToKeycode(display, XK_Left)};
  const double start = NowMs();
  for (int i = 0; NowMs() - start < seconds * 1000; ++i) {
    const double pressed = NowMs();
    const double answer = AnswerTime(display, window, damage, damage_event, keys[i % 2]);
    if (answer < 0) {
      printf("miss\n");
    } else {
      printf("%.1f\n", answer);
    }
    fflush(stdout);
    const double left = pressed + interval_ms - NowMs();
    if (left > 0) usleep((useconds_t)(left * 1000));
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 4 || strcmp(argv[1], "key-answer") != 0) {
    fprintf(stderr, "usage: flood_timing key-answer SECONDS INTERVAL_MS\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "flood_timing: cannot open the display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreErrors);
  const int status = KeyAnswer(display, atof(argv[2]), atof(argv[3]));
  XCloseDisplay(display);
  return status;
}
