/* Timing probe for the benchmark: looks at a window's pixels through X.
 *
 *   xprobe startup ROW COL -- PROGRAM
 *       starts PROGRAM and prints the milliseconds until a window titled
 *       "Untitled" shows something other than black in text cell ROW, COL,
 *       the milliseconds since the last whole second of the clock then (the
 *       program waits for a whole second before it makes its window), and
 *       the program's process id. PROGRAM's output goes to /dev/null, so
 *       that whoever reads xprobe's output to its end does not wait for
 *       PROGRAM to end too.
 *   xprobe keyecho WINDOW CHAR ROW COL
 *       sends the key CHAR to WINDOW and prints the milliseconds until text
 *       cell ROW, COL changes.
 */
#define _DEFAULT_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int ignore_errors(Display *d, XErrorEvent *e) {
  (void)d;
  (void)e;
  return 0;
}

/* Sum of the cell's pixels, or -1 when it cannot be read yet. */
static long cell_sum(Display *d, Window w, int row, int col) {
  XImage *img = XGetImage(d, w, (col - 1) * 8, (row - 1) * 16, 8, 16, AllPlanes, ZPixmap);
  if (!img) return -1;
  long sum = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) sum += (long)(XGetPixel(img, x, y) & 0xFFFFFF) * (1 + x + 8 * y);
  XDestroyImage(img);
  return sum;
}

static Window find_untitled(Display *d, Window parent) {
  Window root, up, *kids = NULL;
  unsigned n = 0;
  Window found = 0;
  if (!XQueryTree(d, parent, &root, &up, &kids, &n)) return 0;
  for (unsigned i = 0; i < n && !found; ++i) {
    char *name = NULL;
    if (XFetchName(d, kids[i], &name) && name) {
      if (strcmp(name, "Untitled") == 0) found = kids[i];
      XFree(name);
    }
    if (!found) found = find_untitled(d, kids[i]);
  }
  if (kids) XFree(kids);
  return found;
}

int main(int argc, char **argv) {
  Display *d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "xprobe: no display\n");
    return 1;
  }
  XSetErrorHandler(ignore_errors);
  if (argc >= 6 && strcmp(argv[1], "startup") == 0 && strcmp(argv[4], "--") == 0) {
    int row = atoi(argv[2]), col = atoi(argv[3]);
    double t0 = now_ms();
    pid_t pid = fork();
    if (pid == 0) {
      int null_fd = open("/dev/null", O_WRONLY);
      if (null_fd >= 0) {
        dup2(null_fd, 1);
        dup2(null_fd, 2);
        close(null_fd);
      }
      execvp(argv[5], argv + 5);
      _exit(127);
    }
    Window w = 0;
    while (now_ms() - t0 < 30000) {
      if (!w) w = find_untitled(d, DefaultRootWindow(d));
      if (w && cell_sum(d, w, row, col) > 0) {
        struct timespec wall;
        clock_gettime(CLOCK_REALTIME, &wall);
        printf("%.1f %.1f %d\n", now_ms() - t0, wall.tv_nsec / 1e6, (int)pid);
        return 0;
      }
      usleep(500);
    }
    fprintf(stderr, "xprobe: nothing shown in 30 s\n");
    return 1;
  }
  if (argc == 6 && strcmp(argv[1], "keyecho") == 0) {
    Window w = strtoul(argv[2], NULL, 0);
    int row = atoi(argv[4]), col = atoi(argv[5]);
    long before = cell_sum(d, w, row, col);
    XKeyEvent e;
    memset(&e, 0, sizeof e);
    e.display = d;
    e.window = w;
    e.root = DefaultRootWindow(d);
    e.same_screen = True;
    e.keycode = XKeysymToKeycode(d, XStringToKeysym(argv[3]));
    e.type = KeyPress;
    double t0 = now_ms();
    XSendEvent(d, w, True, KeyPressMask, (XEvent *)&e);
    e.type = KeyRelease;
    XSendEvent(d, w, True, KeyReleaseMask, (XEvent *)&e);
    XFlush(d);
    while (now_ms() - t0 < 5000) {
      if (cell_sum(d, w, row, col) != before) {
        printf("%.1f\n", now_ms() - t0);
        return 0;
      }
      usleep(200);
    }
    fprintf(stderr, "xprobe: the cell did not change in 5 s\n");
    return 1;
  }
  fprintf(stderr, "usage: xprobe startup ROW COL -- PROGRAM | xprobe keyecho WINDOW CHAR ROW COL\n");
  return 2;
}
