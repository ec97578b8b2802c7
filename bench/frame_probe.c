/* Frame probe for bench/window_bench.sh: preloaded into the game, it wraps
 * SDL_RenderPresent and writes one line per presented frame to the file named
 * by GLENROW_FRAME_PROBE: the wall clock (CLOCK_REALTIME, microseconds) and
 * the process's CPU time (all threads, microseconds). It works on any build
 * of the game, so the same measurement runs on an older one beside it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static int probe_fd = -2;
static void (*real_present)(void*) = 0;
static void* (*window_of)(void*) = 0;
static unsigned (*window_flags)(void*) = 0;
enum { kWindowShown = 0x4 }; /* SDL_WINDOW_SHOWN */

static long long micros(clockid_t clock) {
  struct timespec ts;
  clock_gettime(clock, &ts);
  return (long long)ts.tv_sec * 1000000LL + ts.tv_nsec / 1000;
}

void SDL_RenderPresent(void* renderer) {
  if (real_present == 0) real_present = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
  if (real_present != 0) real_present(renderer);
  if (window_of == 0) {
    window_of = (void* (*)(void*))dlsym(RTLD_DEFAULT, "SDL_RenderGetWindow");
    window_flags = (unsigned (*)(void*))dlsym(RTLD_DEFAULT, "SDL_GetWindowFlags");
  }
  if (window_of != 0 && window_flags != 0) {
    void* window = window_of(renderer);
    if (window == 0 || (window_flags(window) & kWindowShown) == 0) return;
  }
  if (probe_fd == -2) {
    const char* path = getenv("GLENROW_FRAME_PROBE");
    probe_fd = path != 0 ? open(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644) : -1;
  }
  if (probe_fd < 0) return;
  char line[64];
  const int n = snprintf(line, sizeof line, "%lld %lld\n", micros(CLOCK_REALTIME), micros(CLOCK_PROCESS_CPUTIME_ID));
  if (n > 0 && write(probe_fd, line, (size_t)n) < 0) probe_fd = -1;
}
