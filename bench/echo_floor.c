/* The floor the terminal benchmark compares against: a bare raw-mode echo loop.
 * It switches the terminal to raw mode, writes a one-line prompt, echoes every
 * byte it reads, and ends (restoring the terminal) on Enter or end of input. */
#include <stdio.h>
#include <termios.h>
#include <unistd.h>

int main(void) {
  struct termios saved, raw;
  if (tcgetattr(0, &saved) != 0) return 1;
  raw = saved;
  cfmakeraw(&raw);
  tcsetattr(0, TCSANOW, &raw);
  static const char prompt[] = "\x1b[H\x1b[2JInput voltage (in volts)= ";
  if (write(1, prompt, sizeof prompt - 1) < 0) perror("echo_floor: write");
  char c;
  while (read(0, &c, 1) == 1 && c != '\r' && c != '\n') {
    if (write(1, &c, 1) != 1) break;
  }
  tcsetattr(0, TCSANOW, &saved);
  return 0;
}
