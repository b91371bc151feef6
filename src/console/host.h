// What the core asks of whatever shows the console on a device (terminal, window,
// or the headless runner): keys, the bell, the short pause of a fatal stop, and
// the chance to end the run during long work.
// Implementations live under src/host; the core only calls through this.
#pragma once

#include "console/console.h"
#include "console/keys.h"

namespace vesk {

enum class WaitKind : uint8_t {
  ReadLine,  // read_line is about to read a new line; its prompt is written
  WaitKey,   // the "Hit any key" wait of a fatal stop or break
};

// Every call hands over the console the program runs on, so a host that shows
// it never keeps a console of its own.
struct Host {
  virtual ~Host() = default;
  // Called once each time the program starts waiting for input.
  virtual void waiting(const Console& con, WaitKind kind) {
    (void)con;
    (void)kind;
  }
  // The next key, in the order typed; blocks until there is one. A host whose
  // input has ended throws ProgramExit.
  virtual Key read_key(const Console& con) = 0;
  // Forget keys typed ahead (before the wait of a fatal stop).
  virtual void discard_typeahead(const Console& con) { (void)con; }
  // A pause the user should see the console through.
  virtual void pause_ms(const Console& con, int ms) {
    (void)con;
    (void)ms;
  }
  // Called between the blocks of long work (reading a table file). A host
  // that has been asked to end the program throws ProgramExit here.
  virtual void check_interrupt(const Console& con) { (void)con; }
  virtual void beep(const Console& con) { (void)con; }
};

}  // namespace vesk
