// Preloaded by pty_sandbox.sh. A pseudo-terminal has no modem lines, so the
// TIOCMGET/TIOCMSET/TIOCMBIS/TIOCMBIC ioctls fail there with ENOTTY and
// libserialport refuses to open or configure it. Here they succeed on a pty
// slave, against one copy of the lines per pty (not per descriptor), so the
// device side of a test sees what the code under test set (DTR, RTS).
//
// Tests run as root, which the kernel lets open any node whatever its mode.
// So that a test can have a port refused as a user outside the dialout group
// sees it, opening a pty slave whose node grants nobody read or write
// (chmod 0) fails here with EACCES, for root too.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>

enum { kSlots = 4096 };
// Lines as a present device shows them: DSR, CTS and carrier up.
static const int kDefaultLines = TIOCM_DTR | TIOCM_RTS | TIOCM_CTS | TIOCM_DSR | TIOCM_CAR;
static const int kTouched = 1 << 30;
static int lines[kSlots];  // without kTouched: never set, so kDefaultLines

static int is_pty_slave(const struct stat *st) {
  // Unix98 pty slaves use majors 136 to 143.
  return S_ISCHR(st->st_mode) && major(st->st_rdev) >= 136 && major(st->st_rdev) <= 143;
}

typedef int (*ioctl_fn)(int, unsigned long, ...);

// The lines of the pty behind fd, or NULL when fd is not a pty slave.
static int *lines_of(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !is_pty_slave(&st)) return 0;
  int *slot = &lines[st.st_rdev % kSlots];
  int expected = __atomic_load_n(slot, __ATOMIC_RELAXED);
  if (!(expected & kTouched))
    __atomic_compare_exchange_n(slot, &expected, kDefaultLines | kTouched, 0, __ATOMIC_RELAXED, __ATOMIC_RELAXED);
  return slot;
}

static int access_refused(const char *path) {
  struct stat st;
  if (!path || stat(path, &st) != 0 || !is_pty_slave(&st) || (st.st_mode & 0666) != 0) return 0;
  errno = EACCES;
  return 1;
}

typedef int (*open_fn)(const char *, int, ...);
typedef int (*open2_fn)(const char *, int);

int open(const char *path, int flags, ...) {
  static open_fn real_open;
  if (!real_open) real_open = (open_fn)dlsym(RTLD_NEXT, "open");
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  if (access_refused(path)) return -1;
  return real_open(path, flags, mode);
}

// What open() becomes in code built with _FORTIFY_SOURCE.
int __open_2(const char *path, int flags) {
  static open2_fn real_open_2;
  if (!real_open_2) real_open_2 = (open2_fn)dlsym(RTLD_NEXT, "__open_2");
  if (access_refused(path)) return -1;
  return real_open_2(path, flags);
}

int ioctl(int fd, unsigned long request, ...) {
  static ioctl_fn real_ioctl;
  if (!real_ioctl) real_ioctl = (ioctl_fn)dlsym(RTLD_NEXT, "ioctl");

  va_list args;
  va_start(args, request);
  void *arg = va_arg(args, void *);
  va_end(args);

  int saved_errno = errno;
  int result = real_ioctl(fd, request, arg);
  if (result == 0 || errno != ENOTTY || !arg) return result;
  if (request != TIOCMGET && request != TIOCMSET && request != TIOCMBIS && request != TIOCMBIC) return result;
  int *current = lines_of(fd);
  if (!current) return result;

  int value = request == TIOCMGET ? 0 : *(int *)arg & ~kTouched;
  switch (request) {
    case TIOCMGET: *(int *)arg = __atomic_load_n(current, __ATOMIC_RELAXED) & ~kTouched; break;
    case TIOCMSET: __atomic_store_n(current, value | kTouched, __ATOMIC_RELAXED); break;
    case TIOCMBIS: __atomic_or_fetch(current, value, __ATOMIC_RELAXED); break;
    case TIOCMBIC: __atomic_and_fetch(current, ~value, __ATOMIC_RELAXED); break;
  }
  errno = saved_errno;
  return 0;
}
