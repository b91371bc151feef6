"""A tiny terminal screen model for the benchmark harness.

It keeps what an xterm-like terminal would show: the characters of each cell
(colours are dropped), the cursor position and whether the cursor is visible.
It understands the sequences that vesk, dialog (ncurses), whiptail (newt/slang)
and the echo floor send, and answers the queries a plain xterm answers (device
attributes, device status, cursor position); everything else is read and
ignored, as a terminal that lacks a feature would.

The harness does not need a faithful emulator: it compares the model with the
state the same program settled in during a calibration run, so the model only
has to be deterministic and track the cursor well.
"""

import codecs
import re

# What a plain xterm (decTerminalID vt420, no sixel) answers to ESC [ c.
XTERM_DEVICE_ATTRIBUTES = b"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c"

_TOKEN = re.compile(
    r"(?P<text>[^\x00-\x1f\x7f\x1b\x9b]+)"
    r"|\x1b\[(?P<csi>[0-?]*[ -/]*[@-~])"
    r"|\x1b\](?P<osc>.*?)(?:\x07|\x1b\\)"
    r"|\x1b(?P<str>[P_^X]).*?\x1b\\"
    r"|\x1b(?P<esc>[ -/]*[0-OQ-WYZ\\`-~])"
    r"|(?P<ctl>[\x00-\x1a\x1c-\x1f\x7f])",
    re.S,
)
# The start of a sequence that the next chunk may finish.
_PARTIAL = re.compile(r"\x1b(\[[0-?]*[ -/]*|\][^\x07]*|[P_^X].*|[ -/]*)?", re.S)
_CSI_PARTS = re.compile(r"([<=>?]?)([0-9;:]*)([ -/]*)([@-~])")


class Screen:
    def __init__(self, rows, cols):
        self.rows = rows
        self.cols = cols
        self.answers = bytearray()  # replies to queries, for the caller to send
        self._decoder = codecs.getincrementaldecoder("utf-8")("replace")
        self._pending = ""
        self._reset()

    def _reset(self):
        self.cells = [[" "] * self.cols for _ in range(self.rows)]
        self.row = 0
        self.col = 0
        self.cursor_visible = True
        self._wrap_pending = False
        self._autowrap = True
        self._top = 0
        self._bottom = self.rows - 1
        self._saved = (0, 0)
        self._last_char = " "
        self._main_screen = None

    def snapshot(self):
        """What the screen shows: the rows, the cursor and its visibility."""
        return ("\n".join("".join(r) for r in self.cells), self.row, self.col, self.cursor_visible)

    def feed(self, data):
        text = self._pending + self._decoder.decode(data)
        self._pending = ""
        pos = 0
        end = len(text)
        while pos < end:
            m = _TOKEN.match(text, pos)
            if m is None:
                if _PARTIAL.fullmatch(text, pos):
                    self._pending = text[pos:]
                    return
                pos += 1  # a stray escape: skip it
                continue
            pos = m.end()
            kind = m.lastgroup
            if kind == "text":
                self._put_text(m.group("text"))
            elif kind == "csi":
                self._csi(m.group("csi"))
            elif kind == "esc":
                self._esc(m.group("esc"))
            elif kind == "ctl":
                self._control(m.group("ctl"))
            # OSC, DCS, APC, PM and SOS strings (titles, pictures, queries) are ignored.

    # ---- text ----
    def _put_text(self, text):
        i = 0
        n = len(text)
        while i < n:
            if self._wrap_pending:
                if self._autowrap:
                    self.col = 0
                    self._line_feed()
                self._wrap_pending = False
            room = self.cols - self.col
            part = text[i : i + room]
            self.cells[self.row][self.col : self.col + len(part)] = list(part)
            i += len(part)
            self._last_char = part[-1]
            if self.col + len(part) >= self.cols:
                self.col = self.cols - 1
                self._wrap_pending = True
                if not self._autowrap:
                    # Without autowrap the rest of the run lands in the last column.
                    if i < n:
                        self.cells[self.row][self.col] = text[n - 1]
                        self._last_char = text[n - 1]
                    return
            else:
                self.col += len(part)

    # ---- cursor and scrolling ----
    def _move(self, row, col):
        self.row = max(0, min(self.rows - 1, row))
        self.col = max(0, min(self.cols - 1, col))
        self._wrap_pending = False

    def _scroll_up(self, count=1):
        for _ in range(count):
            del self.cells[self._top]
            self.cells.insert(self._bottom, [" "] * self.cols)

    def _scroll_down(self, count=1):
        for _ in range(count):
            del self.cells[self._bottom]
            self.cells.insert(self._top, [" "] * self.cols)

    def _line_feed(self):
        if self.row == self._bottom:
            self._scroll_up()
        elif self.row < self.rows - 1:
            self.row += 1

    def _control(self, ch):
        if ch == "\r":
            self.col = 0
            self._wrap_pending = False
        elif ch in "\n\x0b\x0c":
            self._line_feed()
            self._wrap_pending = False
        elif ch == "\b":
            self._move(self.row, self.col - 1)
        elif ch == "\t":
            self._move(self.row, (self.col // 8 + 1) * 8)
        # BEL, SO, SI and the rest change nothing that is shown here.

    def _esc(self, seq):
        if seq == "7":
            self._saved = (self.row, self.col)
        elif seq == "8":
            self._move(*self._saved)
        elif seq == "D":
            self._line_feed()
        elif seq == "E":
            self.col = 0
            self._line_feed()
        elif seq == "M":
            if self.row == self._top:
                self._scroll_down()
            elif self.row > 0:
                self.row -= 1
        elif seq == "c":
            self._reset()
        # Character sets, keypad modes and the like are ignored.

    def _erase(self, row, start, stop):
        self.cells[row][start:stop] = [" "] * (stop - start)

    def _csi(self, body):
        m = _CSI_PARTS.fullmatch(body)
        if m is None:
            return
        private, params, inter, final = m.groups()
        p = [int(x) if x.isdigit() else 0 for x in params.replace(":", ";").split(";")] if params else []

        def arg(i, default=1):
            return p[i] if i < len(p) and p[i] != 0 else default

        if inter:
            return  # cursor style (SP q) and the like
        if private == "?":
            if final in "hl":
                self._dec_modes(p, final == "h")
            return
        if private:
            return  # secondary attributes and other queries: not answered
        r, c = self.row, self.col
        if final in "Hf":
            self._move(arg(0) - 1, arg(1) - 1)
        elif final == "A":
            self._move(r - arg(0), c)
        elif final in "Be":
            self._move(r + arg(0), c)
        elif final in "Ca":
            self._move(r, c + arg(0))
        elif final == "D":
            self._move(r, c - arg(0))
        elif final == "E":
            self._move(r + arg(0), 0)
        elif final == "F":
            self._move(r - arg(0), 0)
        elif final in "G`":
            self._move(r, arg(0) - 1)
        elif final == "d":
            self._move(arg(0) - 1, c)
        elif final == "J":
            mode = arg(0, 0)
            if mode == 0:
                self._erase(r, c, self.cols)
                for row in range(r + 1, self.rows):
                    self._erase(row, 0, self.cols)
            elif mode == 1:
                self._erase(r, 0, c + 1)
                for row in range(r):
                    self._erase(row, 0, self.cols)
            else:
                for row in range(self.rows):
                    self._erase(row, 0, self.cols)
        elif final == "K":
            mode = arg(0, 0)
            if mode == 0:
                self._erase(r, c, self.cols)
            elif mode == 1:
                self._erase(r, 0, c + 1)
            else:
                self._erase(r, 0, self.cols)
        elif final == "X":
            self._erase(r, c, min(self.cols, c + arg(0)))
        elif final == "@":
            line = self.cells[r]
            n = min(arg(0), self.cols - c)
            line[c:] = [" "] * n + line[c : self.cols - n]
        elif final == "P":
            line = self.cells[r]
            n = min(arg(0), self.cols - c)
            line[c:] = line[c + n :] + [" "] * n
        elif final in "LM":
            if self._top <= r <= self._bottom:
                saved_top, self._top = self._top, r
                for _ in range(min(arg(0), self._bottom - r + 1)):
                    self._scroll_down() if final == "L" else self._scroll_up()
                self._top = saved_top
                self.col = 0
        elif final == "S":
            self._scroll_up(arg(0))
        elif final == "T":
            self._scroll_down(arg(0))
        elif final == "r":
            top, bottom = arg(0) - 1, arg(1, self.rows) - 1
            if 0 <= top < bottom < self.rows:
                self._top, self._bottom = top, bottom
                self._move(0, 0)
        elif final == "b":
            self._put_text(self._last_char * arg(0))
        elif final == "s":
            self._saved = (r, c)
        elif final == "u":
            self._move(*self._saved)
        elif final == "n":
            if arg(0, 0) == 5:
                self.answers += b"\x1b[0n"
            elif arg(0, 0) == 6:
                self.answers += b"\x1b[%d;%dR" % (r + 1, c + 1)
        elif final == "c" and arg(0, 0) == 0:
            self.answers += XTERM_DEVICE_ATTRIBUTES
        # SGR (m), window operations (t) and the rest do not change the cells.

    def _dec_modes(self, modes, on):
        for mode in modes:
            if mode == 25:
                self.cursor_visible = on
            elif mode == 7:
                self._autowrap = on
            elif mode in (47, 1047, 1049):
                if on and self._main_screen is None:
                    self._main_screen = (self.cells, self.row, self.col)
                    self.cells = [[" "] * self.cols for _ in range(self.rows)]
                elif not on and self._main_screen is not None:
                    self.cells, row, col = self._main_screen
                    self._main_screen = None
                    if mode == 1049:
                        self._move(row, col)
