"""genota9 on a pseudo-terminal read by a terminal emulator (pyte): the run
shows its status line as text and the whole field as a picture under it,
which fits the terminal and follows its size, costs a bounded number of bytes
a second, and leaves the terminal as it was on every way out.

Usage: picture_screen_test.py GENOTA9 [unittest options]
"""

import fcntl
import os
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest

import pyte

PROGRAM = None

# A guard against a hang, not a measure.
PATIENCE = 30.0

PAGE_WIDTH, PAGE_HEIGHT = 640, 350
# The palette the program gives colours 1 to 15, as 8-bit levels.
LEVELS = [(63, 63, 42), (63, 63, 21), (63, 63, 0), (63, 42, 0), (63, 21, 0), (63, 0, 0), (63, 0, 21),
          (63, 0, 42), (42, 0, 63), (21, 0, 63), (0, 0, 63), (0, 21, 63), (0, 63, 63), (63, 63, 63),
          (63, 0, 63)]
PALETTE = {'%02x%02x%02x' % tuple((level << 2) | (level >> 4) for level in rgb): index + 1
           for index, rgb in enumerate(LEVELS)}
MAGENTA = 'ff00ff'

# The quarters a block symbol fills: upper left, upper right, lower left, lower right.
QUARTERS = {' ': 0, '\u2598': 1, '\u259d': 2, '\u2580': 3, '\u2596': 4, '\u258c': 5, '\u259e': 6, '\u259b': 7,
            '\u2597': 8, '\u259a': 9, '\u2590': 10, '\u259c': 11, '\u2584': 12, '\u2599': 13, '\u259f': 14,
            '\u2588': 15}

# The program keeps the picture under 32 KiB a second; sending whole frames
# ten times a second would cost several times that.
BYTES_PER_SECOND_BOUND = 40 * 1024


def expected_layout(columns, rows):
    """Where the picture must lie: (column, row, width, height) in cells
    twice as high as wide, at the 4:3 look, under the status line."""
    if columns < 40 or rows < 12:
        return None
    room = min(rows - 1, PAGE_HEIGHT // 3)
    across = room * 16 * 4 // (3 * 8)
    width_room = min(columns, PAGE_WIDTH // 2)
    if across <= width_room:
        width, height = across, room
    else:
        width, height = width_room, max(1, min(room, width_room * 8 * 3 // (4 * 16)))
    return ((columns - width) // 2, 1, width, height)


class Session:
    def __init__(self, columns, rows, **environment):
        self.folder = tempfile.mkdtemp(prefix='genota9-picture-')
        self.master, self.slave = os.openpty()
        self.resize_pty(columns, rows)
        self.before = termios.tcgetattr(self.slave)
        env = {'PATH': '/usr/bin:/bin', 'TERM': 'xterm-256color', 'COLORTERM': 'truecolor'}
        env.update(environment)
        slave = self.slave

        def controlling_terminal():
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)

        self.process = subprocess.Popen([PROGRAM], cwd=self.folder, env=env, stdin=slave, stdout=slave,
                                        stderr=slave, preexec_fn=controlling_terminal, close_fds=True)
        self.screen = pyte.Screen(columns, rows)
        self.stream = pyte.ByteStream(self.screen)
        self.output = bytearray()

    def resize_pty(self, columns, rows):
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack('HHHH', rows, columns, 0, 0))

    def resize(self, columns, rows):
        # the terminal's own part first, as a terminal window does
        self.screen.resize(rows, columns)
        self.resize_pty(columns, rows)

    def pump(self, seconds):
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            ready, _, _ = select.select([self.master], [], [], min(left, 0.05))
            if ready:
                try:
                    data = os.read(self.master, 65536)
                except OSError:
                    time.sleep(min(left, 0.05))
                    continue
                self.output.extend(data)
                self.stream.feed(data)

    def await_that(self, holds):
        end = time.monotonic() + PATIENCE
        while not holds():
            if time.monotonic() > end:
                return False
            self.pump(0.05)
        return True

    def await_text(self, text):
        return self.await_that(lambda: text.encode() in self.output)

    def type(self, data):
        os.write(self.master, data)

    def start_default_run(self, test):
        test.assertTrue(self.await_text('(y/n)'))
        self.type(b'n')
        test.assertTrue(self.await_text('Number of microbes'))
        self.type(b'\r' * 21)
        test.assertTrue(self.await_text('Save settings'))
        self.type(b'n')
        test.assertTrue(self.await_that(lambda: '-Energy' in self.screen.display[0]))

    def finish(self):
        end = time.monotonic() + PATIENCE
        while self.process.poll() is None and time.monotonic() < end:
            self.pump(0.05)
        if self.process.poll() is None:
            self.process.kill()
        self.pump(0.1)
        return self.process.wait()

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        os.close(self.master)
        os.close(self.slave)
        shutil.rmtree(self.folder, ignore_errors=True)

    def shows(self, text):
        return any(text in line for line in self.screen.display)

    def cell(self, row, column):
        return self.screen.buffer[row][column]

    def picture_box(self):
        """The cells under the status line that show anything: (column, row,
        width, height), or None."""
        found = [(y, x) for y in range(1, self.screen.lines) for x in range(self.screen.columns)
                 if self.cell(y, x).data != ' ' or self.cell(y, x).bg != 'default']
        if not found:
            return None
        top = min(y for y, _ in found)
        bottom = max(y for y, _ in found)
        left = min(x for _, x in found)
        right = max(x for _, x in found)
        return (left, top, right - left + 1, bottom - top + 1)

    def quarter_colours(self, row, column):
        """The colours of a cell's four quarters, or None for text."""
        cell = self.cell(row, column)
        quarters = QUARTERS.get(cell.data)
        if quarters is None:
            return None
        return [cell.fg if quarters & (1 << bit) else cell.bg for bit in range(4)]


def palette_indexes(colours):
    """The palette colours among the colours, in order, repeats run together."""
    indexes = []
    for colour in colours:
        index = PALETTE.get(colour)
        if index is not None and (not indexes or indexes[-1] != index):
            indexes.append(index)
    return indexes


class PictureTest(unittest.TestCase):
    def session(self, columns, rows, **environment):
        session = Session(columns, rows, **environment)
        self.addCleanup(session.close)
        return session

    def check_picture(self, session, columns, rows):
        layout = expected_layout(columns, rows)
        self.assertTrue(session.await_that(lambda: session.picture_box() == layout),
                        'picture at %s, not %s' % (session.picture_box(), layout))
        column, row, width, height = layout
        # the status line is text on the first row
        self.assertEqual(session.screen.display[0][15:22], '-Energy')

        # the legend, swatches 1 to 14 of 8 pixels each from pixel 4 across,
        # in page rows 4 to 12: read across the samples of the picture rows
        # there, with the marker's white (colour 14) frame and the bacteria
        # of the field below left aside
        legend_cells = (4 + 14 * 8) * width // PAGE_WIDTH
        best = []
        for y in range(row + 4 * height // PAGE_HEIGHT, row + 12 * height // PAGE_HEIGHT + 1):
            for half in (0, 2):
                colours = []
                for x in range(column, column + legend_cells):
                    quarters = session.quarter_colours(y, x)
                    if quarters:
                        colours += quarters[half:half + 2]
                indexes = palette_indexes(colour for colour in colours if PALETTE.get(colour) not in (14, 15))
                if len(indexes) > len(best):
                    best = indexes
        self.assertEqual(best, sorted(best), 'legend out of order: %s' % best)
        self.assertGreaterEqual(len(best), 11 if width < 100 else 13, 'legend: %s' % best)
        self.assertEqual(best[0], 1)

        # magenta cells for bacteria on the field, below the status strip
        field_top = row + 16 * height // PAGE_HEIGHT + 1
        magenta = sum(1 for y in range(field_top, row + height) for x in range(column, column + width)
                      if MAGENTA in (session.quarter_colours(y, x) or []))
        self.assertGreater(magenta, width // 2)

    def test_the_field_fills_the_terminal_at_the_four_to_three_look(self):
        for columns, rows in ((80, 24), (200, 60)):
            with self.subTest(size='%d x %d' % (columns, rows)):
                session = self.session(columns, rows)
                session.start_default_run(self)
                self.check_picture(session, columns, rows)
                # the bytes a second of a running world, a few seconds long
                started = len(session.output)
                clock = time.monotonic()
                session.pump(3.0)
                rate = (len(session.output) - started) / (time.monotonic() - clock)
                print('%d x %d: %.0f bytes a second' % (columns, rows, rate), file=sys.stderr)
                self.assertLess(rate, BYTES_PER_SECOND_BOUND)
                session.type(b'\x1b')
                self.assertTrue(session.await_text('PRESS ANY KEY TO RESTART'))
                session.type(b'x')
                self.assertTrue(session.await_text('(y/n)'))
                session.type(b'n')
                self.assertTrue(session.await_text('Number of microbes'))
                session.type(b'@\r')
                self.assertEqual(session.finish(), 0)
                self.assertEqual(termios.tcgetattr(session.slave), session.before)

    def test_the_picture_follows_the_terminals_size(self):
        for (columns, rows), (new_columns, new_rows) in (((80, 24), (120, 40)), ((200, 60), (80, 24)),
                                                         ((80, 24), (39, 24))):
            with self.subTest(size='%d x %d to %d x %d' % (columns, rows, new_columns, new_rows)):
                session = self.session(columns, rows)
                session.start_default_run(self)
                self.assertTrue(session.await_that(
                    lambda: session.picture_box() == expected_layout(columns, rows)),
                    'picture at %s' % (session.picture_box(),))
                session.resize(new_columns, new_rows)
                if expected_layout(new_columns, new_rows) is None:
                    # too small for a picture: the status line alone
                    self.assertTrue(session.await_that(lambda: session.picture_box() is None))
                    self.assertTrue(session.await_that(lambda: '-Energy' in session.screen.display[0]))
                else:
                    self.check_picture(session, new_columns, new_rows)
                session.type(b'\x03')
                self.assertEqual(session.finish(), -signal.SIGINT)
                self.assertEqual(termios.tcgetattr(session.slave), session.before)
                # the colours, the line wrap and the cursor are the terminal's again
                self.assertIn(b'\x1b[0m\x1b[?7h\x1b[?25h\r', session.output[-24:])

    def test_the_switch_and_a_small_terminal_keep_the_status_line_alone(self):
        for columns, rows, environment in ((80, 24, {'GENOTA_TERMINAL_PICTURE': 'off'}), (39, 30, {}),
                                           (80, 11, {})):
            with self.subTest(size='%d x %d' % (columns, rows), environment=environment):
                session = self.session(columns, rows, **environment)
                session.start_default_run(self)
                session.pump(0.5)
                self.assertIsNone(session.picture_box())
                self.assertNotIn(b'38;2;', session.output)
                # help and hide pages are text as ever
                session.type(b'h')
                self.assertTrue(session.await_that(lambda: session.shows('HELP SCREEN')))
                session.type(b' ')
                self.assertTrue(session.await_that(lambda: not session.shows('HELP SCREEN')))
                session.type(b'\x03')
                self.assertEqual(session.finish(), -signal.SIGINT)

    def test_help_page_is_text_and_the_picture_comes_back(self):
        session = self.session(80, 24)
        session.start_default_run(self)
        self.assertTrue(session.await_that(lambda: session.picture_box() == expected_layout(80, 24)))
        session.type(b'h')
        self.assertTrue(session.await_that(lambda: session.shows('HELP SCREEN')))
        session.pump(0.3)
        shown = [session.cell(y, x) for y in range(session.screen.lines) for x in range(session.screen.columns)]
        self.assertTrue(all(cell.bg == 'default' and (cell.data == ' ' or cell.data not in QUARTERS)
                            for cell in shown))
        session.type(b' ')
        self.check_picture(session, 80, 24)
        session.type(b'\x1b')
        self.assertTrue(session.await_text('PRESS ANY KEY TO RESTART'))
        session.process.terminate()
        self.assertEqual(session.finish(), -signal.SIGTERM)
        self.assertEqual(termios.tcgetattr(session.slave), session.before)


if __name__ == '__main__':
    PROGRAM = sys.argv.pop(1)
    unittest.main()
