#!/usr/bin/python3
"""The browser build played in headless Chromium: the main menu comes up, a game starts
and the hero walks, a game saved from the in-game menu is restored after a reload, and a
block placed in the level editor of the 640 x 480 page is saved and kept.

    play_in_browser.py WEB_DIR SOURCE_DIR [SHOTS_DIR]

WEB_DIR is what scripts/build-web wrote; SOURCE_DIR/data holds the pictures the canvas is
compared with; screenshots of the page go to SHOTS_DIR when it is given.
"""
import functools
import http.server
import os
import socketserver
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import tga  # noqa: E402

VIEW = (16, 16, 208, 176)  # the game's view of the level on the screen: x0, y0, x1, y1
DETAIL = (278, 2, 278 + 22 * 16, 2 + 16 * 16)  # the level editor's view of the level


class Failure(Exception):
    pass


def check(ok, what):
    if not ok:
        raise Failure(what)
    print('ok:', what, flush=True)


def serve(folder):
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=folder)
    handler.log_message = lambda *args: None
    server = socketserver.ThreadingTCPServer(('127.0.0.1', 0), handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class Screen:
    """The canvas as the game drew it, pixel by pixel."""

    def __init__(self, browser):
        self.w, self.h, self.rgba = browser.canvas()

    def rgb(self, x, y):
        i = 4 * (y * self.w + x)
        return tuple(self.rgba[i:i + 3])

    def likeness(self, rows, area=None, skip=None):
        """Share of the pixels in `area` (all of `rows` by default) that match the picture,
        leaving out the rectangle `skip`."""
        x0, y0, x1, y1 = area or (0, 0, len(rows[0]), len(rows))
        same = total = 0
        for y in range(y0, y1):
            for x in range(x0, x1):
                if skip and skip[0] <= x < skip[2] and skip[1] <= y < skip[3]:
                    continue
                total += 1
                same += self.rgb(x, y) == rows[y][x]
        return same / total

    def changed_from(self, other, area):
        x0, y0, x1, y1 = area
        diff = sum(self.rgb(x, y) != other.rgb(x, y) for y in range(y0, y1) for x in range(x0, x1))
        return diff / ((x1 - x0) * (y1 - y0))


def wait_for(browser, test, what, timeout=30):
    deadline = time.time() + timeout
    while True:
        try:
            screen = Screen(browser)
        except RuntimeError:  # the page is still loading
            screen = None
        if screen and test(screen):
            return screen
        if time.time() > deadline:
            raise Failure('%s: not seen within %d s' % (what, timeout))
        time.sleep(0.1)


def stored(browser, path, timeout=15):
    """The bytes of a file in the game's store (IndexedDB), once it is there."""
    deadline = time.time() + timeout
    while True:
        contents = browser.eval('''new Promise(done => {
            const open = indexedDB.open('/store');
            open.onsuccess = () => {
                const names = open.result.objectStoreNames;
                if (!names.contains('FILE_DATA')) return done(null);
                const get = open.result.transaction('FILE_DATA').objectStore('FILE_DATA')
                    .get('/store/%s');
                get.onsuccess = () => done(get.result ? Array.from(get.result.contents) : null);
                get.onerror = () => done(null);
            };
            open.onerror = () => done(null);
        })''' % path)
        if contents is not None:
            return bytes(contents)
        if time.time() > deadline:
            return None
        time.sleep(0.2)


def main():
    web, source = sys.argv[1], sys.argv[2]
    shots = sys.argv[3] if len(sys.argv) > 3 else None
    data = os.path.join(source, 'data')
    _, _, menu_pic = tga.read_tga(os.path.join(data, 'main.tga'))
    _, _, skin_pic = tga.read_tga(os.path.join(data, 'gameskin.tga'))

    def menu_shown(s):  # the menu's box and rows cover a part of the picture
        return s.likeness(menu_pic, (0, 0, 320, 200)) > 0.6

    def game_shown(s):  # the skin around the view, where the panel draws nothing
        return s.likeness(skin_pic, (0, 0, 320, 200), skip=(VIEW[0], VIEW[1], 320, 200)) > 0.9

    def shot(name):
        if shots:
            os.makedirs(shots, exist_ok=True)
            browser.screenshot(os.path.join(shots, name + '.png'))

    server = serve(web)
    page = 'http://127.0.0.1:%d/index.html' % server.server_address[1]
    browser = cdp.Browser()
    try:
        # The main menu, and how long it takes to come up.
        start = time.time()
        browser.navigate(page)
        wait_for(browser, menu_shown, 'main menu', timeout=60)
        print('page load to main menu: %.2f s' % (time.time() - start), flush=True)
        check(browser.eval('document.documentElement.scrollHeight <= innerHeight'),
              'the page fits the window')
        scale = browser.eval('canvas.getBoundingClientRect().width / canvas.width')
        check(scale == int(scale) and scale >= 2, 'the canvas is shown at a whole scale (%g)' % scale)
        shot('menu')

        # A game, and the hero walking: the view changes more than standing still does.
        browser.press('Enter')
        wait_for(browser, game_shown, 'the game after Enter')
        time.sleep(1.0)
        before = Screen(browser)
        time.sleep(1.0)
        idle = Screen(browser).changed_from(before, VIEW)
        before = Screen(browser)
        browser.key('Right', True)
        time.sleep(1.5)
        browser.key('Right', False)
        walked = Screen(browser).changed_from(before, VIEW)
        check(walked > idle + 0.08,
              'walking right changes the view (%.0f %% of it, standing %.0f %%)' % (100 * walked, 100 * idle))
        check(browser.eval('scrollY === 0 && scrollX === 0'), 'the arrows do not scroll the page')
        shot('game')

        # On to the second level (L with the action key), seen at its start, then saved.
        browser.key('l', True)
        browser.press('Up')
        browser.key('l', False)
        wait_for(browser, lambda s: game_shown(s) and s.changed_from(before, VIEW) > 0.3,
                 'the next level')
        time.sleep(1.0)  # past its first frames
        level2 = Screen(browser)
        browser.press('Escape')
        time.sleep(0.5)
        browser.press('Down')
        time.sleep(0.3)
        browser.press('Enter')  # Save Game
        saved = stored(browser, 'savegame.zapmor')
        check(saved is not None and saved.startswith(b'1\n'),
              'the saved game of level 2 is in the browser\'s store')
        log = stored(browser, 'BrekZapmor.log')
        check(log is not None and b'Application Init Complete' in log, 'the log is kept with it')
        time.sleep(0.5)

        # Reload: a new game starts on level 1; restoring brings level 2 back.
        browser.navigate(page)
        wait_for(browser, menu_shown, 'main menu after the reload', timeout=60)
        browser.press('Enter')
        wait_for(browser, game_shown, 'the game after the reload')
        time.sleep(1.0)
        level1 = Screen(browser)
        check(level1.changed_from(level2, VIEW) > 0.3, 'a new game starts elsewhere than the saved one')
        browser.press('Escape')
        time.sleep(0.5)
        browser.press('Down')
        time.sleep(0.2)
        browser.press('Down')
        time.sleep(0.3)
        browser.press('Enter')  # Restore Game
        wait_for(browser, lambda s: s.changed_from(level2, VIEW) < 0.1, 'the saved level, restored')
        shot('restored')
        print('ok: the restored game shows the saved level')

        # The editors' page: the level editor, a block placed and saved with F1.
        browser.navigate(page + '?640')
        wait_for(browser, lambda s: s.w == 640 and menu_shown(s), 'main menu of the 640 x 480 page', 60)
        browser.press('Enter')
        wait_for(browser, game_shown, 'the game in the 640 x 480 page')
        browser.press('F5')
        editor = wait_for(browser, lambda s: not game_shown(s), 'the level editor')
        check(editor.w == 640 and editor.h == 480, 'the level editor is open at 640 x 480')
        browser.mouse_move(DETAIL[0] + 6 * 16, DETAIL[1] + 8 * 16)
        time.sleep(0.5)
        unedited = Screen(browser)
        browser.press('1')  # macro 1 at the pointer
        placed = wait_for(browser, lambda s: s.changed_from(unedited, DETAIL) > 0.005, 'the placed block')
        browser.press('F1')
        level = stored(browser, 'data/levels/campaign1.lvl')
        shot('editor')
        with open(os.path.join(data, 'levels', 'campaign1.lvl'), 'rb') as f:
            shipped = f.read()
        check(level is not None and len(level) == len(shipped), 'the saved level is in the browser\'s store')
        check(level != shipped, 'the saved level holds the placed block')

        # Reloaded, the editor opens the player's copy of the level, not the shipped one.
        browser.navigate(page + '?640')
        wait_for(browser, lambda s: s.w == 640 and menu_shown(s), 'main menu of the reloaded 640 x 480 page', 60)
        browser.press('Enter')
        wait_for(browser, game_shown, 'the game in the reloaded 640 x 480 page')
        browser.press('F5')
        browser.mouse_move(DETAIL[0] + 6 * 16, DETAIL[1] + 8 * 16)
        wait_for(browser, lambda s: not game_shown(s) and s.changed_from(placed, DETAIL) < 0.002,
                 'the saved block in the editor after the reload')
        print('ok: the editor shows the saved level after the reload', flush=True)
    except Failure as e:
        print('FAILED:', e)
        print('\n'.join(browser.console[-40:]))
        shot('failure')
        return 1
    finally:
        browser.close()
        server.shutdown()
    print('all checks passed')
    return 0


if __name__ == '__main__':
    sys.exit(main())
